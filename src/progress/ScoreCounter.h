// @file ScoreCounter: every amount the player owns, one integer counter per id, with listeners and storage.
#pragma once

#include "foundation/ObServer.h"
#include "foundation/Singlton.h"

#include <cstdint>
#include <map>
#include <string>

/// Counter ids. Nothing in data names them; the numbers are stored in keys ("scores_1").
namespace Counter {
inline constexpr int gears = 0;
inline constexpr int gold = 1;
inline constexpr int lives = 2;
inline constexpr int fuel = 3;
inline constexpr int fuelTimer = 4;
inline constexpr int stars = 5;
inline constexpr int tickets = 6;
} // namespace Counter

class ScoreCounter : public Singlton<ScoreCounter> {
public:
  using Observer = ObServer<void(int)>;

  int getMoney(int id) const;
  void addMoney(int id, int amount, bool save);
  /// With a non-empty `where`, a spending report goes to analytics when "useStatistic" is on.
  void subMoney(int id, int amount, bool save, const std::string& where = std::string());
  void setMoney(int id, int value, bool save);
  /// Created empty when missing.
  Observer& observer(int id);

  /// Reads the stored counters again (start-up does it once; tests after changing the store).
  void load();
  /// Forgets every value and listener (tests).
  void reset();

protected:
  void onCreate() override;

private:
  void change(int id, long long delta, bool save);

  std::map<std::uint32_t, int> _values;
  std::map<int, Observer> _observers;
};
