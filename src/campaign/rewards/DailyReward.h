// @file DailyReward: the daily gift — the gift list, the last gift time and the streak — and its two
// windows, the pop-up of the first map visit of a day and the wheel that turns once every 24 hours.
#pragma once

#include "framework/LayerExt.h"

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

namespace eng {
class Label;
}

class DailyReward : public LayerExt {
public:
  static constexpr const char* kGiftsFile = "ini/daily_reward/gifts.xml";
  static constexpr const char* kLastTimeKey = "GameOpenLastTime";
  static constexpr const char* kComboKey = "GameOpenComboCount";

  struct Gift {
    int type = 0;
    int count = 0;
    bool operator==(const Gift&) const = default;
  };

  /// The type code an element name of the gift list stands for ("gold" 0, "fuel" 1, "ticket" 6,
  /// "item1".."item5" 7..11, anything else 12); the codes reach descriptions as macro values.
  static int typeOfName(const std::string& name);
  /// The gifts of the file in order; empty (and logged) when it is missing or has no "gifts".
  static std::vector<Gift> readGifts(const std::string& path = kGiftsFile);
  /// Hands the gift out by its type; counters are written to the store, not flushed.
  static void pay(const Gift& gift);

  // ---- the stored day (all read through the game's clock) ----
  /// The last paid gift's time; empty when no gift was ever paid (or the stored text is not a number).
  static std::optional<std::int64_t> getLastGiftTime();
  static int getComboCount();
  /// The local calendar day of a moment as one comparable number (year × 1000 + day of the year).
  static int dayOf(std::int64_t seconds);
  /// The local day before the day of `seconds`, found on the calendar (a day with a clock change is not
  /// 86400 seconds long).
  static int dayBefore(std::int64_t seconds);
  /// Today's gift is paid. A clock set back before the last gift counts as paid too: moving the clock
  /// must not hand out the day again.
  static bool isGiftedToday();
  static bool isGiftedYesterday();
  static bool isGifted24hPassed();
  /// max(last gift + 24 h − now, 0) in seconds (the whole span when nothing was ever paid: 0).
  static std::int64_t getSecondsToNext24hGift();
  /// The countdown text "HH : MM : SS" of the wheel.
  static std::string formatCountdown(std::int64_t seconds);

  const std::vector<Gift>& getGifts() const { return _gifts; }
  const Gift& getGift() const { return _gift; }
  bool isPaid() const { return _paid; }

  /// Pays the chosen gift once, stores the time (and what the window adds to it), then flushes once.
  /// False when it was paid already.
  bool giveGift();

protected:
  /// Reads the gift list and chooses this opening's gift; false when the gift list is missing.
  bool initGifts();
  virtual Gift generateGift() = 0;
  /// Extra values stored with the time when the gift is paid (before the one flush).
  virtual void storeWithGift() {}

  std::vector<Gift> _gifts;
  Gift _gift;
  bool _paid = false;
};

/// The pop-up the map opens on the first visit of a day: the streak picks the gift, closing pays it.
class DailyRewardInstant : public DailyReward {
public:
  static constexpr const char* kDescription = "ini/daily_reward/popup.xml";
  /// The screen opener "dailyrewardinstant": refuses when today's gift is paid or the files are missing.
  static bool open(const std::string& argument);
  static eng::IntrusivePtr<DailyRewardInstant> create();
  bool init() override;
  MenuCallback get_callback_by_description(const std::string& name) override;
  void disappearance() override;

  /// The streak this opening stands for: one more than the stored one after a gift yesterday, else 0.
  int getStreak() const { return _streak; }
  void playIntro();
  void playOutro();
  void cb_close(eng::Ref* sender);

protected:
  Gift generateGift() override;
  void storeWithGift() override;

private:
  int _streak = 0;
};

/// The wheel of the map's "daily_reward" button: one spin every 24 hours, a uniformly drawn gift.
class DailyRewardRoulette : public DailyReward {
public:
  static constexpr const char* kDescription = "ini/daily_reward/roulette.xml";
  static constexpr float kDefaultSpinSeconds = 5.0f;
  static bool open(const std::string& argument);
  static eng::IntrusivePtr<DailyRewardRoulette> create();
  bool init() override;
  void update(float dt) override;
  MenuCallback get_callback_by_description(const std::string& name) override;
  void disappearance() override;

  int getIndex() const { return _index; }
  float getAngle() const { return _angle; }
  bool isSpinning() const { return _spinning; }
  /// The spin: refused unless 24 hours have passed and no spin runs; pays when the wheel stops.
  bool spin(eng::Ref* sender);
  /// The countdown label and the spin button's visibility.
  void refresh();

protected:
  Gift generateGift() override;

private:
  int _index = 0;
  float _angle = 0;
  float _accumulator = 0;
  bool _spinning = false;
  eng::Label* _timer = nullptr;
  eng::Node* _nextCaption = nullptr; // "next spin in", over the timer
  eng::Node* _spinButton = nullptr;
};
