// @file The currency bar: it follows the counters while it is on the scene and is put there once.
#include "SceneFixture.h"

#include "progress/ScoreByTime.h"
#include "scene/BattleDialogs.h"
#include "scene/ScoreLayer.h"

// Checks the currency bar against the shared counters: a counter is set, and the bar's label must
// follow without a frame being stepped. The bar hangs on the running scene, beside the battle
// screen and not inside it, so a battle is started first where the scene matters. The other tests
// cover a missing description file, the pause window that brings the bar along, and the fuel
// refill time.
class ScoreLayerTest : public SceneTest {};

TEST_F(ScoreLayerTest, FollowsGoldFuelAndTicketsWhileOnTheScene)
{
  GameGS* screen = startBattle(0);
  // Set before the bar exists, to show that a new bar reads the current value and does not wait
  // for the next change.
  ScoreCounter::shared().setMoney(Counter::gold, 12, false);
  ScoreLayer* bar = ScoreLayer::addToRunningScene();
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(ScoreLayer::addToRunningScene(), bar) << "one bar per scene";
  EXPECT_EQ(bar->getParent(), screen->getParent());
  EXPECT_EQ(bar->getLocalZOrder(), ScoreLayer::kZOrder);
  struct Case {
    int counter;
    int value;
    const char* shown;
  };
  // Gold comes twice on purpose: it rises to 40 and then goes to -5, which is shown as "0". That
  // last text is also what the check after the removal relies on.
  const Case cases[] = {
      {Counter::gold, 40, "40"},
      {Counter::fuel, 3, "3"},
      {Counter::tickets, 7, "7"},
      {Counter::gold, -5, "0"},
  };
  ASSERT_NE(bar->getLabel(Counter::gold), nullptr);
  EXPECT_EQ(bar->getLabel(Counter::gold)->getString(), "12") << "the first value shows at once";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.counter);
    ScoreCounter::shared().setMoney(c.counter, c.value, false);
    ASSERT_NE(bar->getLabel(c.counter), nullptr);
    EXPECT_EQ(bar->getLabel(c.counter)->getString(), c.shown);
  }
  // Holds a reference, so the bar can still be examined once the scene has let go of it.
  const eng::IntrusivePtr<ScoreLayer> keep(bar);
  ScoreLayer::removeFromRunningScene();
  EXPECT_EQ(keep->getParent(), nullptr);
  ScoreCounter::shared().setMoney(Counter::gold, 99, false);
  EXPECT_EQ(keep->getLabel(Counter::gold)->getString(), "0") << "a removed bar stops listening";
}

TEST_F(ScoreLayerTest, AMissingDescriptionStillBuildsEveryLabel)
{
  auto bar = ScoreLayer::create("ini/nosuchscorelayer.xml");
  ASSERT_NE(bar, nullptr);
  for (const int counter : {Counter::gold, Counter::fuel, Counter::tickets})
    EXPECT_NE(bar->getLabel(counter), nullptr) << counter;
}

TEST_F(ScoreLayerTest, ThePauseWindowShowsTheBarUntilItCloses)
{
  GameGS* screen = startBattle(0);
  untilPlayable(screen);
  auto* scene = dynamic_cast<SmartScene*>(screen->getParent());
  screen->menuPause(nullptr);
  steps(1);
  EXPECT_NE(dynamic_cast<ScoreLayer*>(scene->getChildByName(ScoreLayer::kName)), nullptr);
  dynamic_cast<BattleDialog*>(scene->getStack().back().get())->resumeGame();
  // Half a second of frames lets the window finish closing, and the bar goes with it.
  steps(30);
  EXPECT_EQ(scene->getChildByName(ScoreLayer::kName), nullptr);
}

TEST_F(ScoreLayerTest, TheRefillTimeIsWrittenInMinutesAndSeconds)
{
  struct Case {
    int seconds;
    const char* text;
  };
  // 125 is 2 * 60 + 5, so both parts show. At 120 the seconds are left out but the space after the
  // minutes stays, and zero or less gives an empty text.
  const Case cases[] = {{125, "2m 5s"}, {120, "2m "}, {5, "5s"}, {0, ""}, {-3, ""}};
  for (const Case& c : cases)
    EXPECT_EQ(ScoreLayer::timeText(c.seconds), c.text) << c.seconds;
}

TEST_F(ScoreLayerTest, TheRefillTimeShowsOnlyBelowTheFuelCap)
{
  GameGS* screen = startBattle(0);
  (void)screen;
  // The cap decides visibility: with 4 of 10 fuel the 65 seconds show as "1m 5s", and at exactly
  // 10 the label hides.
  ScoreByTime::shared().setCap(10);
  ScoreLayer* bar = ScoreLayer::addToRunningScene();
  ASSERT_NE(bar, nullptr);
  eng::Label* time = bar->getLabel(Counter::fuelTimer);
  ASSERT_NE(time, nullptr);
  ScoreCounter::shared().setMoney(Counter::fuel, 4, false);
  ScoreCounter::shared().setMoney(Counter::fuelTimer, 65, false);
  EXPECT_TRUE(time->isVisible());
  EXPECT_EQ(time->getString(), "1m 5s");
  ScoreCounter::shared().setMoney(Counter::fuel, 10, false);
  EXPECT_FALSE(time->isVisible()) << "a full tank has nothing to wait for";
  EXPECT_EQ(bar->getLabel(Counter::stars) != nullptr, true);
}
