// @file The daily gift: its days on a clock the tests set (first visit, streak, a missed day, 23:59 and
// 00:01, New Year, a clock set back, 24 hours for the wheel), and the pop-up paying once.
#include "../CampaignFixture.h"

#include "campaign/rewards/DailyReward.h"
#include "engine/core/Menu.h"
#include "foundation/NodeHelpers.h"
#include "framework/SmartScene.h"
#include "progress/WallClock.h"

#include <cstdlib>
#include <ctime>

namespace {

/// Seconds of a UTC date (the tests run the local clock on UTC).
std::int64_t at(int year, int month, int day, int hour, int minute)
{
  // Zeroing the struct also sets the seconds and the daylight-saving flag, which are not filled in
  // below.
  std::tm tm{};
  // tm counts years from 1900 and months from 0, but days from 1: 3 May 2026 becomes 126, 4 and 3.
  tm.tm_year = year - 1900;
  tm.tm_mon = month - 1;
  tm.tm_mday = day;
  tm.tm_hour = hour;
  tm.tm_min = minute;
  // timegm() reads the fields as UTC whatever the local zone is, where mktime() would apply that
  // zone.
  return static_cast<std::int64_t>(timegm(&tm));
}

// Puts the daily gift on a clock set by WallClock::set() and a last payment stored as text in
// UserData. Both are chosen before a window is built or a day question is asked, because the
// answers come from comparing the two.
class DailyRewardTest : public campaigntest::Stage {
protected:
  DailyRewardTest()
  {
    resourceRoot = BG_RESOURCES_DIR "/";
    design = {1024, 768};
  }
  void SetUp() override
  {
    // The day checks use the local calendar while at() gives UTC. In a zone two hours ahead, 23:59
    // and 00:01 UTC would be 01:59 and 02:01 of one local day, and the midnight cases would fail.
    // tzset() makes the C library take up the new zone.
    setenv("TZ", "UTC", 1);
    tzset();
    Stage::SetUp();
  }
  void TearDown() override
  {
    // The set time is shared by the process and would otherwise carry over into later tests.
    WallClock::release();
    Stage::TearDown();
  }
  // Stores the time directly, as decimal seconds, so a case can begin with a past payment without
  // making one.
  static void lastGift(std::int64_t t)
  {
    UserData::shared().write_string(DailyReward::kLastTimeKey, std::to_string(t));
  }
  static int money(int id) { return ScoreCounter::shared().getMoney(id); }
};

TEST_F(DailyRewardTest, DaysCompareTheCalendarDayOfTheYearAndTheYear)
{
  struct Case {
    const char* what;
    std::int64_t last, now;
    bool today, yesterday, passed24h;
  };
  // Calendar days and elapsed time are separate questions. 12:00 plus 86399 s is 11:59:59 on the
  // next day: yesterday's gift, but not yet 24 hours. Two seconds more and both hold. New Year
  // needs the year as well as the day, and so does the same date a year later, which must not
  // count as today. A clock set back counts as today, so it earns no second gift.
  const Case cases[] = {
      {"23:59 then 00:01", at(2026, 5, 3, 23, 59), at(2026, 5, 4, 0, 1), false, true, false},
      {"same day", at(2026, 5, 3, 8, 0), at(2026, 5, 3, 22, 0), true, false, false},
      {"a missed day", at(2026, 5, 3, 12, 0), at(2026, 5, 5, 9, 0), false, false, true},
      {"New Year", at(2026, 12, 31, 20, 0), at(2027, 1, 1, 9, 0), false, true, false},
      {"a leap year's last day", at(2028, 12, 31, 20, 0), at(2029, 1, 1, 9, 0), false, true, false},
      {"the same day a year later", at(2026, 5, 3, 12, 0), at(2027, 5, 3, 12, 0), false, false, true},
      {"clock set back", at(2026, 5, 3, 12, 0), at(2026, 4, 20, 12, 0), true, false, false},
      {"just under 24 hours", at(2026, 5, 3, 12, 0), at(2026, 5, 3, 12, 0) + 86399, false, true, false},
      {"just over 24 hours", at(2026, 5, 3, 12, 0), at(2026, 5, 3, 12, 0) + 86401, false, true, true},
      {"after 2038", at(2040, 2, 1, 12, 0), at(2040, 2, 2, 9, 0), false, true, false},
  };
  for (const Case& c : cases) {
    lastGift(c.last);
    WallClock::set(static_cast<std::time_t>(c.now));
    EXPECT_EQ(c.today, DailyReward::isGiftedToday()) << c.what;
    EXPECT_EQ(c.yesterday, DailyReward::isGiftedYesterday()) << c.what;
    EXPECT_EQ(c.passed24h, DailyReward::isGifted24hPassed()) << c.what;
  }
  // The last case is still stored. Its time in 2040 is above 2147483647, the limit of signed
  // 32-bit seconds, so a narrower type on the way would change it.
  EXPECT_EQ(at(2040, 2, 1, 12, 0), DailyReward::getLastGiftTime().value())
      << "64-bit seconds read back whole";

  // A new player has never been paid, also on 1 January.
  UserData::shared().clear();
  WallClock::set(static_cast<std::time_t>(at(2027, 1, 1, 0, 30)));
  EXPECT_FALSE(DailyReward::getLastGiftTime().has_value());
  EXPECT_FALSE(DailyReward::isGiftedToday());
  // Never having been paid counts as the wait being over, so a new player need not wait.
  EXPECT_TRUE(DailyReward::isGifted24hPassed());
  // The leading digits must not be accepted as 12; the whole text has to be a number.
  UserData::shared().write_string(DailyReward::kLastTimeKey, "12ab");
  EXPECT_FALSE(DailyReward::getLastGiftTime().has_value()) << "a broken stored time reads as never";
  // 23 * 3600 + 59 * 60 + 59 is 86399. A negative remainder is shown as zeros.
  EXPECT_EQ("23 : 59 : 59", DailyReward::formatCountdown(86399));
  EXPECT_EQ("00 : 00 : 00", DailyReward::formatCountdown(-5));
}

TEST_F(DailyRewardTest, GiftListTypeCodes)
{
  // Numbered items follow 6 + n, so "item1" is 7 and "item6" is 12; "crate" is a second name for
  // that last code.
  const std::vector<std::pair<std::string, int>> names = {
      {"gold", 0}, {"fuel", 1}, {"ticket", 6}, {"item1", 7}, {"item5", 11}, {"item6", 12}, {"crate", 12}};
  for (const auto& [name, code] : names)
    EXPECT_EQ(code, DailyReward::typeOfName(name)) << name;
  const auto gifts = DailyReward::readGifts();
  // The size is asserted because the entries are indexed below. Order matters as well, since a
  // short streak picks its gift by position.
  ASSERT_EQ(7u, gifts.size());
  EXPECT_EQ((DailyReward::Gift{0, 50}), gifts[0]);
  EXPECT_EQ((DailyReward::Gift{1, 5}), gifts[1]);
}

TEST_F(DailyRewardTest, ThePopUpOfANewDayPaysOnceAndTheStreakGrowsOnlyWhenPaid)
{
  runScene(MapLayer::scene());
  const auto gifts = DailyReward::readGifts();
  WallClock::set(static_cast<std::time_t>(at(2026, 6, 1, 23, 59)));
  ASSERT_TRUE(DailyRewardInstant::open(""));
  advance(0.1f);
  auto* scene = dynamic_cast<SmartScene*>(eng::Director::getInstance().getRunningScene());
  auto* popup = dynamic_cast<DailyRewardInstant*>(scene->getStack().back().get());
  ASSERT_NE(popup, nullptr);
  EXPECT_EQ(0, popup->getStreak()) << "a first visit starts the streak";
  EXPECT_EQ(gifts[0], popup->getGift());
  // Read before the window closes, so the difference shows exactly what was paid.
  const int gold = money(Counter::gold);
  auto* close = dynamic_cast<eng::MenuItem*>(getNodeByPath(popup, "bg/menu/close"));
  ASSERT_NE(close, nullptr);
  close->activate();
  close->activate();
  // No time passes between the three calls, so all of them reach the same window before it has
  // left; only the first may pay.
  popup->disappearance();
  EXPECT_EQ(gold + gifts[0].count, money(Counter::gold)) << "a double tap and the back key pay once";
  // The streak is stored with the payment. The default of -1 tells a stored 0 from a key that was
  // never written.
  EXPECT_EQ(0, UserData::shared().get<int>(DailyReward::kComboKey, -1));
  advance(0.5f);
  EXPECT_FALSE(DailyRewardInstant::open("")) << "today is paid";

  // The payment reached the disk with the day.
  UserData::shared().open();
  // Gold is kept under "scores_1" while a gift of gold has type 0: gift types and counter ids are
  // different numberings and must not be mixed.
  EXPECT_EQ(toStr(gold + gifts[0].count), UserData::shared().get_string("scores_1"));
  EXPECT_EQ(toStr(at(2026, 6, 1, 23, 59)), UserData::shared().get_string(DailyReward::kLastTimeKey));

  // Two minutes later it is the next day: the second gift. Built twice (a kill before closing), the streak
  // still counts the day once.
  WallClock::set(static_cast<std::time_t>(at(2026, 6, 2, 0, 1)));
  auto first = DailyRewardInstant::create();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(1, first->getStreak());
  // The first window was built but not paid, so the stored streak is still 0 and this one also
  // arrives at 1.
  auto again = DailyRewardInstant::create();
  EXPECT_EQ(1, again->getStreak());
  EXPECT_EQ(gifts[1], again->getGift());
  const int fuel = money(Counter::fuel);
  EXPECT_TRUE(again->giveGift());
  EXPECT_FALSE(again->giveGift());
  EXPECT_EQ(fuel + gifts[1].count, money(Counter::fuel));
  EXPECT_EQ(1, UserData::shared().get<int>(DailyReward::kComboKey, -1));

  // A missed day resets the streak to the first gift.
  WallClock::set(static_cast<std::time_t>(at(2026, 6, 4, 10, 0)));
  // The last payment was on 2 June, so on 4 June it is neither today nor yesterday, and the streak
  // starts again at 0.
  auto late = DailyRewardInstant::create();
  EXPECT_EQ(0, late->getStreak());
  EXPECT_EQ(gifts[0], late->getGift());
}

TEST_F(DailyRewardTest, ALongStreakDrawsFromTheWholeList)
{
  // A stored 20 with a gift yesterday gives 21, far past the 7 entries, so the position can no
  // longer pick the gift.
  UserData::shared().write(DailyReward::kComboKey, 20);
  WallClock::set(static_cast<std::time_t>(at(2026, 6, 2, 9, 0)));
  lastGift(at(2026, 6, 1, 9, 0));
  // Seeded before create(), which makes the draw, so that runs repeat. The check asks only that
  // the gift is in the list, because the sequence of rand() differs between C libraries.
  std::srand(3);
  auto popup = DailyRewardInstant::create();
  ASSERT_NE(popup, nullptr);
  EXPECT_EQ(21, popup->getStreak());
  const auto& gifts = popup->getGifts();
  EXPECT_NE(std::find(gifts.begin(), gifts.end(), popup->getGift()), gifts.end());
}

TEST_F(DailyRewardTest, TheWheelTurnsOnceEvery24Hours)
{
  runScene(MapLayer::scene());
  WallClock::set(static_cast<std::time_t>(at(2026, 6, 1, 12, 0)));
  // From 13:00 on 31 May to 12:00 on 1 June is 23 hours. The calendar day has changed, but the
  // wheel goes by the hours.
  lastGift(at(2026, 5, 31, 13, 0));
  ASSERT_TRUE(DailyRewardRoulette::open(""));
  advance(0.1f);
  auto* scene = dynamic_cast<SmartScene*>(eng::Director::getInstance().getRunningScene());
  auto* wheel = dynamic_cast<DailyRewardRoulette*>(scene->getStack().back().get());
  ASSERT_NE(wheel, nullptr);
  eng::Node* button = getNodeByPath(wheel, "menu/spin");
  ASSERT_NE(button, nullptr);
  EXPECT_FALSE(button->isVisible()) << "23 hours: hidden from the start";
  eng::Node* timer = wheel->getChildByName("timer");
  ASSERT_NE(timer, nullptr);
  EXPECT_TRUE(timer->isVisible()) << "the wait is shown";
  EXPECT_FALSE(wheel->spin(nullptr)) << "and a spin is refused";

  WallClock::set(static_cast<std::time_t>(at(2026, 6, 1, 13, 1)));
  // The clock now stands 24 hours and one minute after the gift; the open window needs some
  // running time to notice and swap the countdown for the button.
  advance(0.6f);
  EXPECT_TRUE(button->isVisible());
  EXPECT_FALSE(timer->isVisible()) << "no countdown of zeros beside the spin button";
  EXPECT_FALSE(wheel->getChildByName("next")->isVisible());
  // The gift is settled before the spin, so it can be read now and compared with what is paid when
  // the wheel stops.
  const DailyReward::Gift gift = wheel->getGift();
  const int gold = money(Counter::gold), fuel = money(Counter::fuel), tickets = money(Counter::tickets);
  EXPECT_TRUE(wheel->spin(button));
  EXPECT_FALSE(wheel->spin(button)) << "one spin at a time";
  // Closing is refused during a spin. If the window could leave here, the pointer would not be fit
  // for the checks after the wait.
  wheel->disappearance();
  EXPECT_EQ(wheel, scene->getStack().back().get()) << "the window stays until the wheel stops";
  advance(5.5f);
  EXPECT_TRUE(wheel->isPaid());
  // The gift may be of any type in the list, so all three balances are checked: the one that was
  // won grows by the count and the others must not move. For types other than 0, 1 and 6, isPaid()
  // alone shows the payment.
  EXPECT_EQ(gold + (gift.type == 0 ? gift.count : 0), money(Counter::gold));
  EXPECT_EQ(fuel + (gift.type == 1 ? gift.count : 0), money(Counter::fuel));
  EXPECT_EQ(tickets + (gift.type == 6 ? gift.count : 0), money(Counter::tickets));
  EXPECT_FALSE(button->isVisible());
  EXPECT_TRUE(timer->isVisible()) << "paid: the next day's wait";
  EXPECT_FALSE(wheel->spin(button));
}

} // namespace
