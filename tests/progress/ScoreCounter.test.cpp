// @file Tests of the currency counters: changes, listeners, storage and spending reports.
#include "ProgressFixture.h"

#include <climits>

namespace {
using ScoreCounterTest = ProgressTest;

TEST_F(ScoreCounterTest, ChangesNotifyListenersInKeyOrderAndStoreOnlyPlayerCounters)
{
  auto& c = ScoreCounter::shared();
  std::vector<std::string> seen;
  // Key 20 is registered before key 10, so the order of the entries in seen shows that the key
  // decides and not the order of registration.
  c.observer(Counter::gold).add(20, [&](int v) { seen.push_back("b" + std::to_string(v)); });
  c.observer(Counter::gold).add(10, [&](int v) { seen.push_back("a" + std::to_string(v)); });
  c.addMoney(Counter::gold, 30, true);
  // 30 - 50 leaves -20: a counter may go below zero, and a listener is given the new value, not
  // the change.
  c.subMoney(Counter::gold, 50, true);
  c.setMoney(Counter::gold, 7, false);
  EXPECT_EQ((std::vector<std::string>{"a30", "b30", "a-20", "b-20", "a7", "b7"}), seen);
  EXPECT_EQ(7, c.getMoney(Counter::gold));
  EXPECT_EQ("-20", stored("scores_1")) << "the unsaved set leaves the stored value alone";
  EXPECT_EQ(0, c.getMoney(42)) << "an untouched id reads 0";

  // Gears and lives belong to one battle: even a change asked to be saved is never stored.
  c.addMoney(Counter::gears, 5, true);
  c.addMoney(Counter::lives, 5, true);
  EXPECT_EQ("", stored("scores_0"));
  EXPECT_EQ("", stored("scores_2"));

  // Only the listener under key 20 is left, so the step from 7 to 8 is recorded once.
  c.observer(Counter::gold).remove(10);
  seen.clear();
  c.addMoney(Counter::gold, 1, false);
  EXPECT_EQ((std::vector<std::string>{"b8"}), seen);
}

TEST_F(ScoreCounterTest, LoadingTakesOnlyPositiveStoredValues)
{
  auto& store = UserData::shared();
  store.write_string("scores_1", "120");
  // A negative value and a text that is no number both leave their counter at 0.
  store.write_string("scores_5", "-4");
  store.write_string("scores_6", "abc");
  ScoreCounter::shared().load();
  EXPECT_EQ(120, money(Counter::gold));
  EXPECT_EQ(0, money(Counter::stars));
  EXPECT_EQ(0, money(Counter::tickets));
}

TEST_F(ScoreCounterTest, ANestedChangeIsAppliedBeforeTheOuterCallReturns)
{
  auto& c = ScoreCounter::shared();
  // The listener changes the counter it is being told about. 0 - 5 = -5 triggers the refill, and
  // -5 + 60 = 55 must already stand when subMoney returns. The refill itself notifies again with
  // 55, which fails the condition, so the nesting ends there.
  c.observer(Counter::fuelTimer).add(1, [&](int v) {
    if (v <= 0)
      c.addMoney(Counter::fuelTimer, 60, false);
  });
  c.subMoney(Counter::fuelTimer, 5, false);
  EXPECT_EQ(55, money(Counter::fuelTimer));
}

TEST_F(ScoreCounterTest, SpendingWithAPlaceNameReportsWhenStatisticsAreOn)
{
  auto& c = ScoreCounter::shared();
  Config::shared().set("useStatistic", "yes");
  c.subMoney(Counter::gold, 10, true, "shop");
  c.subMoney(Counter::tickets, 1, true, "roulette");
  c.subMoney(Counter::stars, 1, true, "map");
  // Without a place name nothing is reported, and the last call below names a place while
  // statistics are off, so five calls give three events.
  c.subMoney(Counter::gold, 10, true);
  Config::shared().set("useStatistic", "no");
  c.subMoney(Counter::gold, 10, true, "shop");
  const auto& events = Achievements::shared().events();
  // An assertion that stops the test, because the lines below index the list.
  ASSERT_EQ(3u, events.size());
  EXPECT_EQ("SpentGold", events[0].first);
  EXPECT_EQ((Achievements::Params{{"event", "SpentGold"}, {"where", "shop"}}), events[0].second);
  EXPECT_EQ("SpentTickets", events[1].first);
  EXPECT_EQ("", events[2].first) << "other counters report with an empty event";
}
// A stored counter at the end of int plus a reward, or a debt past the other end, stays at the end.
TEST_F(ScoreCounterTest, CountersStopAtTheEndsOfInt)
{
  auto& c = ScoreCounter::shared();
  c.setMoney(Counter::gold, INT_MAX, true);
  // Plain int arithmetic would overflow here, which C++ leaves undefined, so the sum has to be
  // limited before it is stored.
  c.addMoney(Counter::gold, 5, true);
  EXPECT_EQ(INT_MAX, c.getMoney(Counter::gold));
  EXPECT_EQ("2147483647", stored("scores_1"));
  c.setMoney(Counter::gold, INT_MIN, false);
  c.subMoney(Counter::gold, 5, false);
  EXPECT_EQ(INT_MIN, c.getMoney(Counter::gold));
  c.setMoney(Counter::gold, INT_MAX, false);
  // The distance between the two ends does not fit in an int, so a set worked out as a difference
  // in int would overflow.
  EXPECT_EQ(INT_MAX, c.getMoney(Counter::gold)) << "from INT_MIN to INT_MAX in one set";
}

} // namespace
