// @file Tests of the fuel clock: first run, catch-up after an absence, the cap, corrupt countdowns and the
// year in the stamp.
#include "ProgressFixture.h"

#include "progress/ScoreByTime.h"

namespace {
class ScoreByTimeTest : public ProgressTest {
protected:
  // 2026-06-15 12:00:00 UTC.
  static constexpr std::time_t kNoon = 1781524800;

  void SetUp() override
  {
    ProgressTest::SetUp();
    WallClock::set(kNoon);
  }
  // A clock in the state of a previous run: fuel, countdown and a stamp `ago` seconds old.
  void previousRun(int fuel, int countdown, long ago)
  {
    auto& store = UserData::shared();
    store.write_string("scores_3", std::to_string(fuel));
    store.write_string("scores_4", std::to_string(countdown));
    store.write_string("score_timer", ScoreByTime::makeStamp(kNoon - ago));
    ScoreCounter::shared().load();
  }
};

TEST_F(ScoreByTimeTest, AFreshInstallStartsWithAFullTank)
{
  ScoreByTime clock;
  clock.init();
  EXPECT_EQ(10, money(Counter::fuel));
  EXPECT_EQ(60, money(Counter::fuelTimer));
  EXPECT_EQ(ScoreByTime::makeStamp(kNoon), stored("score_timer"));
}

TEST_F(ScoreByTimeTest, AnAbsencePaysFuelUpToTheCapAndRestartsTheCountdown)
{
  struct Case {
    int fuel, countdown;
    long away;
    int fuelAfter, countdownAfter;
  };
  const Case cases[] = {
      {0, 5, 200, 4, 45},     // n = 195/60 + 1 = 4 units, 45 s left
      {8, 5, 200, 10, 45},    // capped at 10
      {10, 30, 5000, 10, 60}, // a full tank holds the countdown once the clock ticks
      {3, 50, 10, 3, 40},     // not yet due
  };
  for (const Case& c : cases) {
    UserData::shared().clear();
    ScoreCounter::shared().reset();
    previousRun(c.fuel, c.countdown, c.away);
    ScoreByTime clock;
    clock.init();
    if (c.fuel >= 10)
      clock.update(0.5f);
    EXPECT_EQ(c.fuelAfter, money(Counter::fuel)) << "fuel " << c.fuel << " away " << c.away;
    EXPECT_EQ(c.countdownAfter, money(Counter::fuelTimer)) << "fuel " << c.fuel << " away " << c.away;
  }
}

TEST_F(ScoreByTimeTest, ACorruptCountdownIsResetAndPaysOneUnit)
{
  previousRun(0, 20000, 0);
  ScoreByTime clock;
  clock.init();
  EXPECT_EQ(1, money(Counter::fuel));
  EXPECT_EQ(60, money(Counter::fuelTimer));
}

TEST_F(ScoreByTimeTest, ADelayAboveTenThousandIsNotMistakenForCorruption)
{
  // With a three-hour delay a full countdown is above 10000; resetting it would pay a unit every time.
  previousRun(0, 100, 0);
  ScoreByTime clock;
  clock.init();
  clock.setDelay(10800);
  ScoreCounter::shared().setMoney(Counter::fuelTimer, 10800, true);
  EXPECT_EQ(10800, money(Counter::fuelTimer));
  EXPECT_EQ(0, money(Counter::fuel));
}

TEST_F(ScoreByTimeTest, TicksCountDownPayAtZeroAndKeepTheStampWithTheCountdown)
{
  previousRun(0, 2, 0);
  ScoreByTime clock;
  clock.init();
  WallClock::advance(1);
  clock.update(1.01f);
  EXPECT_EQ(1, money(Counter::fuelTimer));
  // A flush now must not let the next start count this second again.
  EXPECT_EQ(ScoreByTime::makeStamp(kNoon + 1), stored("score_timer"));
  EXPECT_EQ("1", stored("scores_4"));
  clock.update(1.0f); // accumulator 1.01 - 1 + 1 = 1.01 > 1
  EXPECT_EQ(1, money(Counter::fuel));
  EXPECT_EQ(60, money(Counter::fuelTimer));
  EXPECT_EQ(2, clock.getTotalGameTime());
}

TEST_F(ScoreByTimeTest, PlayTimeFollowsRealTimeAtEverySpeed)
{
  // At 2x and 4x speed the clock ticks every half and quarter real second.
  for (const float tick : {1.0f, 0.5f, 0.25f}) {
    UserData::shared().clear();
    ScoreCounter::shared().reset();
    ScoreByTime clock;
    clock.init();
    for (int i = 0; i < static_cast<int>(60 / tick); ++i)
      clock.update(tick);
    EXPECT_EQ(60, clock.getTotalGameTime()) << "ticks of " << tick << " s";
    clock.savetime();
    EXPECT_EQ("60", stored("gametime")) << "ticks of " << tick << " s";
  }
}

TEST_F(ScoreByTimeTest, TimeAwayAcrossNewYearCounts)
{
  // 2026-12-31 23:50 to 2027-01-01 00:10: twenty minutes away.
  const std::time_t before = 1798761000;
  EXPECT_EQ(1200, ScoreByTime::elapsedSince(ScoreByTime::makeStamp(before), before + 1200));
  // An old four-field stamp has no year and is read as before: across New Year it counts nothing.
  EXPECT_EQ(0, ScoreByTime::elapsedSince("0-50-23-364", before + 1200));
  EXPECT_EQ(600, ScoreByTime::elapsedSince("0-40-23-364", before));
  // A stamp in the future counts as no time.
  EXPECT_EQ(0, ScoreByTime::elapsedSince(ScoreByTime::makeStamp(before + 50), before));
}

TEST_F(ScoreByTimeTest, FuelIsPaidForTimeAwayAcrossNewYear)
{
  const std::time_t before = 1798761000; // 2026-12-31 23:50 UTC
  auto& store = UserData::shared();
  store.write_string("scores_3", "0");
  store.write_string("scores_4", "60");
  store.write_string("score_timer", ScoreByTime::makeStamp(before));
  ScoreCounter::shared().load();
  WallClock::set(before + 1200);
  ScoreByTime clock;
  clock.init();
  EXPECT_EQ(10, money(Counter::fuel)) << "1200 s at 60 s a unit fills the tank";
}

TEST_F(ScoreByTimeTest, GoingToTheBackgroundWritesTheStampAndFlushes)
{
  ScoreByTime clock;
  clock.init();
  WallClock::advance(30);
  clock.onBackground();
  UserData reread(UserData::shared().folder());
  EXPECT_EQ(ScoreByTime::makeStamp(kNoon + 30), reread.get_string("score_timer"));
}
} // namespace

// Ticks shorter than a second still add up, and a total at the largest int stays there.
TEST_F(ScoreByTimeTest, PlayTimeCountsPartSecondsAndStopsAtTheLargestInt)
{
  previousRun(0, 100, 0);
  {
    ScoreByTime clock;
    clock.init();
    for (int i = 0; i < 4; ++i)
      clock.update(0.5f);
    EXPECT_EQ(2, clock.getTotalGameTime());
  }
  UserData::shared().write_string("gametime", "2147483647");
  ScoreByTime clock;
  clock.init();
  clock.update(1.0f);
  clock.update(1.5f);
  EXPECT_EQ(2147483647, clock.getTotalGameTime());
  EXPECT_EQ("2147483647", stored("gametime"));
}
