// @file The statistics result window: its description per result, its macros, and its choice by the screen.
#include "SceneFixture.h"

#include "foundation/Macros.h"
#include "scene/LevelStatisticLayer.h"
#include "scene/ScoreLayer.h"

using Result = LevelStatisticLayer::Result;

// Builds the result window directly, and once through the battle screen, to check its description,
// its stars and its buttons. Creating the window fills macros from the result, and those live in a
// table shared by the process, so the tests look at that table after each creation. The last test
// follows the full path, from the screen's parameter to the window on the stack and out of the
// battle.
class LevelStatisticLayerTest : public SceneTest {
protected:
  // Not owned here: the screen belongs to the running scene, so the pointer is good only until the
  // teardown resets the director.
  GameGS* screen = nullptr;
  void SetUp() override
  {
    SceneTest::SetUp();
    screen = startBattle(0);
  }
};

TEST_F(LevelStatisticLayerTest, EachResultHasItsDescription)
{
  const std::pair<Result, const char*> cases[] = {
      {Result::victory, "ini/gamescene/victory2.xml"},
      {Result::survival, "ini/gamescene/neutral2.xml"},
      {Result::defeat, "ini/gamescene/defeat2.xml"},
  };
  for (const auto& [result, file] : cases) {
    EXPECT_EQ(LevelStatisticLayer::descriptionFor(result), file);
    // Checked as well as the name, since a matching path would still pass if the file were absent
    // from the resources.
    EXPECT_TRUE(eng::FileUtils::getInstance().isFileExist(file)) << file;
  }
}

TEST_F(LevelStatisticLayerTest, TheEarnedStarsShowAndTheMacrosStayWithTheWindow)
{
  struct Case {
    Result result;
    int stars;
  };
  const Case cases[] = {
      {Result::victory, 2}, {Result::victory, 3}, {Result::defeat, 0}, {Result::survival, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(LevelStatisticLayer::descriptionFor(c.result) + " stars " + std::to_string(c.stars));
    FinishLevelParams params;
    params.stars = c.stars;
    params.wavesFinished = 6;
    params.creepsKilled = 41;
    params.score = 900;
    auto window = LevelStatisticLayer::create(c.result, 50, 1, 1, params);
    ASSERT_NE(window, nullptr);
    for (int i = 1; i <= 3; ++i) {
      eng::Node* star = window->getChildByName("star" + std::to_string(i));
      ASSERT_NE(star, nullptr) << i;
      // With 2 stars, star1 and star2 are visible and star3 is hidden; with 0 all three nodes
      // exist but none shows.
      EXPECT_EQ(star->isVisible(), i <= c.stars) << i;
    }
    // These names may serve while the window is built, but must be gone afterwards, or the next
    // window could pick up old values.
    for (const char* name : {"awardgold", "awardtickets", "costfuel", "waves_count", "zombies_count",
                             "score_count", "star1_visible", "star3_visible"})
      EXPECT_FALSE(macros::isExist(name)) << name;
    EXPECT_NE(window->getButtons()->getChildByName("restart"), nullptr);
    EXPECT_NE(window->getButtons()->getChildByName("close"), nullptr);
  }
}

TEST_F(LevelStatisticLayerTest, AnEarlierMacroOfTheSameNameIsKept)
{
  macros::set("awardgold", "outer");
  auto window = LevelStatisticLayer::create(Result::victory, 50, 1, 1, FinishLevelParams());
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(macros::get("awardgold"), "outer");
  // Erased by hand because the table outlives the test.
  macros::erase("awardgold");
}

TEST_F(LevelStatisticLayerTest, TheScreenPicksItByItsParameterAndCloseLeavesTheBattle)
{
  screen->getParamCollection().set("levelstatistic_type", LevelStatisticLayer::kTypeName);
  auto* scene = dynamic_cast<SmartScene*>(screen->getParent());
  FinishLevelParams params;
  // No lives left is what makes the screen choose the defeat result.
  params.livesLeft = 0;
  screen->openStatisticWindow(&params);
  auto* window = dynamic_cast<LevelStatisticLayer*>(scene->getStack().back().get());
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->getResult(), Result::defeat);
  steps(1);
  EXPECT_NE(scene->getChildByName(ScoreLayer::kName), nullptr) << "the currency bar comes with the window";
  window->get_callback_by_description("close")(nullptr);
  window->get_callback_by_description("restart")(nullptr); // the window is done after the first choice
  steps(1);
  EXPECT_TRUE(eng::Director::getInstance().isEnded())
      << "alone on the stack, leaving the battle ends the run";
  // Had the second choice been obeyed, a restart would have put another screen here.
  EXPECT_EQ(GameGS::getInstance(), screen);
}
