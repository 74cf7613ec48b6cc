// @file The yes/no dialog, its shop offer, and the restart price that sends the player there.
#include "SceneFixture.h"

#include "scene/BattleDialogs.h"
#include "scene/DialogLayer.h"
#include "framework/ScreenOpeners.h"

#include <optional>
#include <vector>

namespace {
// Gives null when the screen hangs under a node of another type.
SmartScene* sceneOf(GameGS* screen)
{
  return dynamic_cast<SmartScene*>(screen->getParent());
}
// Looks at the topmost window only and gives null if it is of another type. The stack must not be
// empty, and the pointer is borrowed: a caller who needs the window after it closes must hold it
// himself.
template <class T> T* top(SmartScene* scene)
{
  return dynamic_cast<T*>(scene->getStack().back().get());
}
} // namespace

class DialogLayerTest : public SceneTest {
protected:
  GameGS* screen = nullptr;
  // Arguments of each call to the shop opener, in order; the tests check both the count and the
  // text.
  std::vector<std::string> shopCalls;
  void SetUp() override
  {
    SceneTest::SetUp();
    Config::shared().set("useDialogs", "yes");
    screen = startBattle(0);
    untilPlayable(screen);
    // The opener captures this fixture, so it must not stay registered after the test; TearDown
    // removes it.
    ScreenOpeners::shared().set("shop", [this](const std::string& argument) {
      shopCalls.push_back(argument);
      return true;
    });
  }
  void TearDown() override
  {
    ScreenOpeners::shared().set("shop", nullptr);
    SceneTest::TearDown();
  }
};

TEST_F(DialogLayerTest, AMissingDescriptionGivesNoDialog)
{
  auto* scene = sceneOf(screen);
  EXPECT_EQ(DialogLayer::createAndRun("ini/dialogs/nosuchdialog.xml", [](bool) {}), nullptr);
  // The one entry left is the battle itself, so a failed load has put nothing on the stack.
  EXPECT_EQ(scene->getStack().size(), 1u);
}

TEST_F(DialogLayerTest, TheFirstAnswerReachesTheCallbackOnceAndClosesTheDialog)
{
  struct Case {
    const char* name;
    bool viaKey;
    bool first;
    bool second;
  };
  // The second answer is the opposite of the first in each case, so a callback that took the later
  // one would be noticed. The back key counts as "no".
  const Case cases[] = {
      {"yes then no", false, true, false},
      {"no then yes", false, false, true},
      {"back key then yes", true, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto* scene = sceneOf(screen);
    std::vector<bool> answers;
    auto dialog =
        DialogLayer::createAndRun("ini/dialogs/nofuel.xml", [&](bool yes) { answers.push_back(yes); });
    ASSERT_NE(dialog, nullptr);
    ASSERT_EQ(scene->getStack().size(), 2u);
    EXPECT_NE(dialog->getButtons()->getChildByName("yes"), nullptr);
    EXPECT_NE(dialog->getButtons()->getChildByName("no"), nullptr);
    if (c.viaKey) {
      eng::EventDispatcher::getInstance().dispatchKey(eng::KeyCode::Back, true);
      eng::EventDispatcher::getInstance().dispatchKey(eng::KeyCode::Back, false);
    } else {
      dialog->cb_answer(c.first);
    }
    // Given before any step runs, so the dialog has had no time to leave the scene and must itself
    // refuse the second answer.
    dialog->cb_answer(c.second);
    steps(30);
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0], c.first);
    EXPECT_EQ(scene->getStack().size(), 1u);
    EXPECT_EQ(dialog->getParent(), nullptr);
  }
}

TEST_F(DialogLayerTest, TheShopOfferOpensTheSecondShopScreenOnlyOnYes)
{
  // "No" goes first, and the record is emptied each round, so a call from one round cannot pass
  // for the other's.
  for (const bool yes : {false, true}) {
    SCOPED_TRACE(yes ? "yes" : "no");
    shopCalls.clear();
    auto dialog = DialogLayer::showForShop("ini/dialogs/nofuel.xml", 1, 2);
    ASSERT_NE(dialog, nullptr);
    dialog->cb_answer(yes);
    steps(30);
    // The two numbers given to showForShop reach the opener joined by a comma.
    EXPECT_EQ(shopCalls, yes ? std::vector<std::string>{"1,2"} : std::vector<std::string>{});
  }
}

TEST_F(DialogLayerTest, TheRestartPriceIsFuelOrGoldAndOnlyCompared)
{
  struct Case {
    int counter;
    int amount;
    int owned;
    bool affordable;
  };
  // The cases sit at the border: 29 of 30 is too little, exactly 30 is enough, and a price of 0
  // can be paid with nothing.
  const Case cases[] = {
      {Counter::fuel, 1, 0, false},   {Counter::fuel, 1, 1, true},   {Counter::fuel, 2, 5, true},
      {Counter::gold, 30, 29, false}, {Counter::gold, 30, 30, true}, {Counter::gold, 0, 0, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.counter) + ":" + std::to_string(c.amount) + "/" + std::to_string(c.owned));
    ScoreCounter::shared().setMoney(c.counter, c.owned, false);
    RestartPrice price;
    price.counter = c.counter;
    price.amount = c.amount;
    EXPECT_EQ(price.affordable(), c.affordable);
    EXPECT_EQ(ScoreCounter::shared().getMoney(c.counter), c.owned) << "a check never charges";
  }
  // The fixture started level 0, so the price has to equal that level's fuel.
  const RestartPrice shipped = restartPrice();
  EXPECT_EQ(shipped.counter, Counter::fuel);
  EXPECT_EQ(shipped.amount, LevelParams::shared().getFuel(0, false));
}

TEST_F(DialogLayerTest, ARestartShortOfFuelOffersTheShopAndKeepsTheBattle)
{
  struct Case {
    const char* useDialogs;
    bool dialogShown;
  };
  const Case cases[] = {{"yes", true}, {"no", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.useDialogs);
    // Set anew in each round; SetUp writes "yes" again for the next test, so the last value here
    // does no harm.
    Config::shared().set("useDialogs", c.useDialogs);
    shopCalls.clear();
    ScoreCounter::shared().setMoney(Counter::fuel, 0, false);
    auto* scene = sceneOf(screen);
    screen->menuPause(nullptr);
    auto* pause = top<GamePauseLayer>(scene);
    ASSERT_NE(pause, nullptr);
    pause->restartGame();
    steps(1);
    // The fuel is 0, so the same battle must still be the registered one after the step.
    EXPECT_EQ(GameGS::getInstance(), screen) << "no restart without the price";
    EXPECT_FALSE(pause->isDone()) << "the window stays usable";
    if (c.dialogShown) {
      auto* dialog = top<DialogLayer>(scene);
      ASSERT_NE(dialog, nullptr);
      EXPECT_TRUE(shopCalls.empty());
      dialog->cb_answer(true);
      steps(2);
    }
    // Both ways end in the same single call: with dialogs after the "yes", without them straight
    // from the restart button.
    EXPECT_EQ(shopCalls, std::vector<std::string>{"1,2"});
    // Compared by pointer: the very window that was open before must be on top again, not a new
    // one.
    ASSERT_EQ(top<GamePauseLayer>(scene), pause);
    pause->resumeGame();
    steps(30);
    // The next round opens its own pause, so the stack must be back to the bare battle.
    ASSERT_EQ(scene->getStack().size(), 1u);
  }
}

TEST_F(DialogLayerTest, ARestartWithTheFuelRestartsOnce)
{
  ScoreCounter::shared().setMoney(Counter::fuel, 5, false);
  auto* scene = sceneOf(screen);
  screen->menuPause(nullptr);
  // Held by a counted pointer because restartGame is called twice, and the first call may take the
  // window off the stack.
  const eng::IntrusivePtr<GamePauseLayer> pause(top<GamePauseLayer>(scene));
  ASSERT_NE(pause, nullptr);
  // Both calls come before a step, like a double tap. A second restart would show as a second fuel
  // charge below.
  pause->restartGame();
  pause->restartGame();
  steps(2);
  // The old screen may be gone by now, so its pointer is only compared, not followed.
  EXPECT_NE(GameGS::getInstance(), screen);
  EXPECT_EQ(ScoreCounter::shared().getMoney(Counter::fuel), 5 - LevelParams::shared().getFuel(0, false))
      << "the window only compares; the new start charges once";
  EXPECT_EQ(scene->getStack().size(), 1u);
}
