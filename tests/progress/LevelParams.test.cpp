// @file Tests of the level table: reading, entry prices, star rewards and the star pool.
#include "ProgressFixture.h"

#include "progress/LevelParams.h"

namespace {
// Gives each test a level table freshly loaded from the fixtures, on top of the reset that the
// base class makes.
class LevelParamsTest : public ProgressTest {
protected:
  void SetUp() override
  {
    // The base call comes first: it sets the resource root and empties the store and counters, and
    // load() then reads the table and grants the starting gold that the tests count from.
    ProgressTest::SetUp();
    Config::shared().set("useFuel", "yes");
    // The table is one shared instance and a test below switches it to hard mode, so the mode is
    // set again here.
    LevelParams::shared().setGameMode(1);
    LevelParams::shared().load();
  }
};

TEST_F(LevelParamsTest, ReadsLevelsUntilTheFirstMissingNumber)
{
  auto& p = LevelParams::shared();
  EXPECT_EQ(2, p.getLevelsCount()) << "level_3 is missing, so level_4 is never read";
  EXPECT_EQ(200, p.getStartGear(0, false));
  EXPECT_EQ(150, p.getStartGear(0, true));
  EXPECT_EQ(20, p.getLives(0, false));
  EXPECT_EQ(3, p.getWaveCount(0, false));
  EXPECT_EQ(2, p.getWaveCount(0, true));
  EXPECT_EQ("tesla", p.getExclude(0, false));
  EXPECT_EQ(80, p.getStartGear(1, false)) << "no normal child: the root's attributes";
  EXPECT_EQ(7, p.getLives(1, true)) << "no hard child: the root's, as the battle reads it";
  EXPECT_EQ(0, p.getAwardGold(7, 1, false)) << "a level outside the table answers 0";
  EXPECT_EQ(0, p.getTickets(7, false));
}

TEST_F(LevelParamsTest, StartingGoldIsGrantedOnce)
{
  EXPECT_EQ(500, money(Counter::gold));
  // A second load over the same store must not add another 500.
  LevelParams::shared().load();
  EXPECT_EQ(500, money(Counter::gold));
}

TEST_F(LevelParamsTest, StartingALevelChargesFuelOrElseGold)
{
  auto& p = LevelParams::shared();
  // The fuel counter starts at 0 after the reset, so a price of one unit takes it to -1: the
  // charge is made without a check of the balance.
  p.onLevelStarted(0);
  EXPECT_EQ(-1, money(Counter::fuel));
  EXPECT_EQ(500, money(Counter::gold));
  // Level 1 costs 7 gold: 500 - 7 = 493.
  p.onLevelStarted(1);
  EXPECT_EQ(493, money(Counter::gold)) << "fuel price 0: the gold price";

  Config::shared().set("useFuel", "no");
  p.load();
  EXPECT_EQ(0, p.getFuel(0, false));
  Config::shared().set("useFuel", "yes");
}

TEST_F(LevelParamsTest, StarsAddOnlyTheImprovementToThePool)
{
  auto& p = LevelParams::shared();
  struct Step {
    int stars, goldGain, poolAfter;
  };
  int gold = money(Counter::gold);
  // The four finishes are on the same level. Gold pays 10 a star every time, while the pool grows
  // only by what beats the best result so far: 2, then 3 - 2 = 1, then nothing for 1 and 0 stars.
  for (const Step s : {Step{2, 20, 2}, Step{3, 30, 3}, Step{1, 10, 3}, Step{0, 0, 3}}) {
    p.onLevelFinished(0, s.stars);
    EXPECT_EQ(gold + s.goldGain, money(Counter::gold)) << s.stars;
    gold = money(Counter::gold);
    EXPECT_EQ(s.poolAfter, money(Counter::stars)) << s.stars;
  }
  EXPECT_EQ("3", stored("levelstars_0"));
  EXPECT_EQ(8, money(Counter::tickets)) << "tickets are paid on every finish, a defeat included";
  EXPECT_EQ(30, p.getAwardGold(0, 7, false)) << "more than three stars pay as three";
}

TEST_F(LevelParamsTest, HardModeRecordsTheNormalMaximumPlusTheHardStars)
{
  auto& p = LevelParams::shared();
  p.setGameMode(LevelParams::kModeHard);
  p.onLevelFinished(0, 1);
  // The normal maximum of 3 plus the 1 star earned here.
  EXPECT_EQ("4", stored("levelstars_0"));
  EXPECT_EQ(4, money(Counter::stars));
  EXPECT_EQ(540, money(Counter::gold));
  EXPECT_EQ(3, money(Counter::tickets));
}

TEST_F(LevelParamsTest, SurvivalPaysTheOneStarAwardPerWave)
{
  LevelParams::shared().onLevelFinishedSurvival(1, 12);
  // Twelve waves at 5 gold each on top of the starting 500.
  EXPECT_EQ(560, money(Counter::gold));
}
} // namespace
