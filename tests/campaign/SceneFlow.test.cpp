// @file The campaign's scene flow: title → map → loading → battle, and back to the map after the battle.
#include "CampaignFixture.h"

#include "campaign/CampaignScenes.h"
#include "campaign/MainGS.h"
#include "engine/core/Menu.h"
#include "foundation/ImageManager.h"
#include "framework/ScrollMenu.h"
#include "framework/SmartScene.h"

namespace {

// Walks the campaign's scene stack from the title through the map and the loading scene to a
// battle and back, then checks pieces of the loading scene on their own: the creeps a level
// spawns, the atlases it preloads and the loading of a single group. The walk moves by calling a
// scene's callback, advancing time and reading the name of the running scene. Raw scene pointers
// are kept across steps, so each holds only while its scene is still on the stack.
class SceneFlowTest : public campaigntest::Stage {
protected:
  // The checks here are EXPECT_ because gtest's ASSERT_ macros return without a value and cannot
  // stand in a function that returns one. The result may therefore be null, and the caller has to
  // assert on it before use.
  MainGS* startTitle()
  {
    runScene(createFirstScene());
    EXPECT_EQ(runningName(), "TitleScene");
    advance(0.5f);
    MainGS* title = MainGS::getInstance();
    EXPECT_NE(title, nullptr);
    return title;
  }
  MapLayer* runningMap() const
  {
    // Both casts can fail: the result is null unless the running scene is a SmartScene whose main
    // layer is a MapLayer. Look the map up again after a scene change rather than keeping the old
    // pointer.
    auto* scene = dynamic_cast<SmartScene*>(eng::Director::getInstance().getRunningScene());
    return scene ? dynamic_cast<MapLayer*>(scene->getMainLayer()) : nullptr;
  }
};

TEST_F(SceneFlowTest, TitleMapLoadingBattleAndBack)
{
  ScoreCounter::shared().setMoney(Counter::fuel, 10, false);
  MainGS* title = startTitle();
  ASSERT_NE(title, nullptr);
  ASSERT_TRUE(title->isLoadedResources());
  ASSERT_TRUE(title->getMainMenu()->isEnabled());

  // A quick second tap finds the menu disabled by the first one.
  title->pushGame(nullptr);
  title->pushGame(nullptr);
  advance(0.1f);
  EXPECT_EQ(runningName(), "MapScene");
  // The count tells a doubled push apart: title plus one map is 2, while two maps would also run
  // as "MapScene" but give 3.
  EXPECT_EQ(eng::Director::getInstance().getSceneCount(), 2u);
  EXPECT_FALSE(title->getMainMenu()->isEnabled()) << "the title's menu stays off under the map";
  MapLayer* map = runningMap();
  ASSERT_NE(map, nullptr);
  EXPECT_EQ(map->getLocationsMenu()->getItemsCount(), 2u) << "first flag and the survival flag";

  // The level is chosen before cb_game(), which takes only the mode; the pair checked in
  // battles[0] joins the two.
  map->setSelectedLevel(0);
  map->cb_game(GameMode::hard);
  advance(0.1f);
  ASSERT_EQ(runningName(), "LoadLevelScene");
  LoadLevelScene* loading = LoadLevelScene::getInstance();
  ASSERT_NE(loading, nullptr);
  EXPECT_EQ(loading->getMode(), GameMode::hard);
  EXPECT_TRUE(battles.empty()) << "the loading screen stays at least minloading_duration";

  advance(1.0f);
  ASSERT_EQ(battles.size(), 1u);
  EXPECT_EQ(battles[0], std::make_pair(0, GameMode::hard));
  EXPECT_EQ(runningName(), "battle");
  EXPECT_TRUE(loading->isBattlePushed());

  // The battle is won: progress and the result as the battle screen writes them.
  setProgress(1);
  UserData::shared().write("lastgameresult", std::string("2"));
  // The loading scene stayed on the stack below the battle, so this pop uncovers it. The result is
  // written first, to be in place for the scenes that follow.
  eng::Director::getInstance().popScene();
  advance(0.05f);
  ASSERT_EQ(runningName(), "LoadLevelScene");
  EXPECT_EQ(loading->getChildByTag(LoadLevelScene::kLoaderTag), nullptr) << "the bar is gone on return";
  // Together with the 0.05 s above this makes 1.85 s, just short of the 2.0 s stay; the next 0.3 s
  // brings it to 2.15 s and past it.
  advance(1.8f);
  EXPECT_EQ(runningName(), "LoadLevelScene") << "the loading scene stays 2.0 s";
  advance(0.3f);
  ASSERT_EQ(runningName(), "MapScene");
  // From here on the local loading pointer must not be used either.
  EXPECT_EQ(LoadLevelScene::getInstance(), nullptr) << "the pointer goes with the scene";
  map = runningMap();
  ASSERT_NE(map, nullptr);
  EXPECT_EQ(map->getLocationsMenu()->getItemsCount(), 3u) << "the won level opened the next flag";
  advance(0.1f);
  // The map has consumed the result "2" and left 0. The default of -1 keeps a missing key from
  // passing as that 0.
  EXPECT_EQ(UserData::shared().get<int>("lastgameresult", -1), 0);

  // The map's back button uncovers the title.
  map->get_callback_by_description("back")(nullptr);
  advance(0.05f);
  EXPECT_EQ(runningName(), "TitleScene");
  EXPECT_TRUE(title->getMainMenu()->isEnabled()) << "and comes back with the title";
}

TEST_F(SceneFlowTest, BattleThatCannotBeBuiltLeavesForTheMap)
{
  // The factory returns an empty pointer, which stands for a battle that could not be made.
  LoadLevelScene::setBattleFactory(
      [](int, GameMode, const LevelFile&) { return eng::IntrusivePtr<eng::Scene>(); });
  ScoreCounter::shared().setMoney(Counter::fuel, 10, false);
  runScene(MapLayer::scene());
  runningMap()->setSelectedLevel(0);
  runningMap()->cb_game(GameMode::normal);
  // One second covers both the loading and the return, so this path does not wait out the 2.0 s
  // stay that follows a real battle.
  advance(1.0f);
  EXPECT_EQ(runningName(), "MapScene");
}

TEST_F(SceneFlowTest, UnitsOfTheLevelByMode)
{
  using Names = std::set<std::string>;
  // The creeps the waves spawn: an entry's "name", else its wave's "defaultname" (an entry's own
  // "defaultname" means nothing), a repeated wave's default; repeats count once.
  EXPECT_EQ(LoadLevelScene::unitsOfLevel(0, GameMode::normal), (Names{"gnat", "boiler", "rivet"}));
  EXPECT_EQ(LoadLevelScene::unitsOfLevel(0, GameMode::hard), (Names{"anvil"}));
  EXPECT_EQ(LoadLevelScene::unitsOfLevel(0, GameMode::survival), (Names{"piston"}));
  // An index with no level gives an empty set rather than an error.
  EXPECT_TRUE(LoadLevelScene::unitsOfLevel(42, GameMode::normal).empty());
}

// Hero indices count from 0 and group names from 1: 0 asks for "hero1", which has no group and is
// passed over, and 1 gives "hero2". The "game" atlas is expected although the call does not name
// it.
TEST_F(SceneFlowTest, PreloadedAtlasesComeOnceEach)
{
  auto loading = LoadLevelScene::create(0, GameMode::normal);
  ASSERT_NE(loading, nullptr);
  using Atlases = LoadLevelScene::Atlases;
  // gnat's atlas is in its own group and in "game"; "boiler" and "hero1" have no group.
  EXPECT_EQ(loading->atlasesToPreload({"gnat", "boiler"}, {0, 1}),
            (Atlases{{"images/gnat.plist", "gnat"},
                     {"images/game.plist", "game"},
                     {"images/hero2.plist", "hero2"}}));
}

TEST_F(SceneFlowTest, InGameResourcesLoadTheirGroupOnly)
{
  auto loading = LoadLevelScene::create(0, GameMode::normal);
  ASSERT_NE(loading, nullptr);
  // The atlas may already be loaded in the shared ImageManager, and then the check after the
  // unknown group would fail for the wrong reason.
  ImageManager::shared().unload_plist("images/gnat.plist");
  loading->loadInGameResources("no such group");
  EXPECT_FALSE(ImageManager::shared().isPlistLoaded("images/gnat.plist"));
  loading->loadInGameResources("gnat");
  EXPECT_TRUE(ImageManager::shared().isPlistLoaded("images/gnat.plist"));
  // ImageManager is shared, so the atlas is dropped again to keep it out of later tests.
  ImageManager::shared().unload_plist("images/gnat.plist");
}

TEST_F(SceneFlowTest, SplashIsSkippedWithoutItsDescription)
{
  // A precondition on the test's resources: with a splash description present, createFirstScene()
  // would not have to start at the title.
  EXPECT_FALSE(eng::FileUtils::getInstance().isFileExist("splash/splash.xml"));
  auto first = createFirstScene();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->getName(), "TitleScene");
}

} // namespace
