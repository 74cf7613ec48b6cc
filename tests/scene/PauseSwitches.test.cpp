// @file The pause window's switches in battle and the same window as settings outside a battle: music and
// sound show the button that turns them over and are stored, the full-screen switch offers to close the game.
#include "SceneFixture.h"

#include "scene/BattleDialogs.h"
#include "scene/DialogRestartGame.h"
#include "scene/ScoreLayer.h"

namespace {

// Opens the pause window over a battle, and as settings over a plain scene, and presses its
// switches through their callbacks. Each press is checked twice, in the button that shows and in
// the stored value. The setup stores all three switches as on, so each test starts from a known
// state. Windows are found on top of the scene's stack, and frames are stepped after opening or
// closing one before the stack is read.
class PauseSwitchesTest : public SceneTest {
protected:
  void SetUp() override
  {
    SceneTest::SetUp();
    // Comes after the base setup, which clears the stored data; the values written next would be
    // lost the other way round.
    AudioEngine::bindSwitchesToUserData();
    UserData::shared().write("music_enabled", true);
    UserData::shared().write("sound_enabled", true);
    UserData::shared().write("fullscreen", true);
  }

  static SmartScene* running()
  {
    return dynamic_cast<SmartScene*>(eng::Director::getInstance().getRunningScene());
  }
  template <class T> static T* top()
  {
    SmartScene* s = running();
    return s && !s->getStack().empty() ? dynamic_cast<T*>(s->getStack().back().get()) : nullptr;
  }
  static bool visible(GamePauseLayer* layer, const std::string& name)
  {
    // A missing node also counts as not visible, so a false result alone does not prove that the
    // button exists.
    eng::Node* node = layer->getChildByPath("switches/" + name);
    return node && node->isVisible();
  }
};

TEST_F(PauseSwitchesTest, MusicAndSoundSwitchesShowTheOtherStateAndAreStored)
{
  GameGS* screen = startBattle(0);
  // Waits until the screen takes normal touches, for at most 600 frames, before asking for the
  // pause.
  untilPlayable(screen);
  screen->menuPause(nullptr);
  steps(1);
  auto* pause = top<GamePauseLayer>();
  ASSERT_NE(pause, nullptr);
  EXPECT_TRUE(visible(pause, "music_on"));
  EXPECT_FALSE(visible(pause, "music_off"));
  pause->get_callback_by_description("music_on")(nullptr);
  EXPECT_FALSE(visible(pause, "music_on"));
  EXPECT_TRUE(visible(pause, "music_off")) << "switching music off leaves music_off visible";
  // The default passed in is the opposite of the expected value, so a value that was never stored
  // fails the check instead of passing by luck.
  EXPECT_FALSE(UserData::shared().get<bool>("music_enabled", true));
  pause->get_callback_by_description("sound_on")(nullptr);
  EXPECT_TRUE(visible(pause, "sound_off"));
  EXPECT_FALSE(UserData::shared().get<bool>("sound_enabled", true));
  pause->get_callback_by_description("music_off")(nullptr);
  EXPECT_TRUE(UserData::shared().get<bool>("music_enabled", false));
}

TEST_F(PauseSwitchesTest, TheFullScreenSwitchIsStoredAndOffersToCloseTheGame)
{
  GameGS* screen = startBattle(0);
  untilPlayable(screen);
  screen->menuPause(nullptr);
  steps(1);
  auto* pause = top<GamePauseLayer>();
  ASSERT_NE(pause, nullptr);
  pause->get_callback_by_description("fullscreen")(nullptr);
  steps(1);
  EXPECT_FALSE(UserData::shared().get<bool>("fullscreen", true));
  auto* notice = top<DialogRestartGame>();
  ASSERT_NE(notice, nullptr);
  notice->answer(false);
  steps(30);
  EXPECT_EQ(top<GamePauseLayer>(), pause) << "no closes the notice and the pause window is back";
  // The store is opened again before the second read, so the value has to survive a reload.
  UserData::shared().open();
  EXPECT_FALSE(UserData::shared().get<bool>("fullscreen", true)) << "saved at once";
}

TEST_F(PauseSwitchesTest, OutsideABattleTheWindowHasNoRestartAndLeavesTheScenesBar)
{
  // A bare layer stands in the place of the battle screen, which makes this the case without a
  // battle.
  auto main = LayerExt::create();
  auto scene = SmartScene::create(main);
  auto bar = ScoreLayer::create();
  scene->addChild(bar, ScoreLayer::kZOrder);
  eng::Director::getInstance().runWithScene(scene);
  eng::Director::getInstance().applyPendingScenes();
  ASSERT_TRUE(GamePauseLayer::openSettings(""));
  steps(1);
  auto* settings = top<GamePauseLayer>();
  ASSERT_NE(settings, nullptr);
  EXPECT_FALSE(settings->isInBattle());
  EXPECT_EQ(settings->getName(), "settings");
  EXPECT_EQ(settings->getChildByPath("menu/restart"), nullptr);
  EXPECT_EQ(settings->getChildByPath("menu/quit"), nullptr);
  EXPECT_TRUE(visible(settings, "music_on"));
  settings->resumeGame();
  steps(30);
  // Only the main layer is left on the stack, so the settings window has closed.
  EXPECT_EQ(scene->getStack().size(), 1u);
  // Compared by pointer: a bar that was removed and built anew would not pass.
  EXPECT_EQ(scene->getChildByName(ScoreLayer::kName), bar.get()) << "the map's bar stays";
}

} // namespace
