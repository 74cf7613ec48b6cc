// @file ScoreCounter: changes, notifications, storage and spending reports.
#include "progress/ScoreCounter.h"

#include "engine/core/Numbers.h"

#include "foundation/Config.h"
#include "foundation/UserData.h"
#include "progress/Achievements.h"

namespace {
std::string key(int id)
{
  return "scores_" + std::to_string(id);
}
// The battle's own counters are set anew by every battle and never stored.
bool storable(int id)
{
  return id != Counter::gears && id != Counter::lives;
}
} // namespace

void ScoreCounter::onCreate()
{
  load();
}

void ScoreCounter::load()
{
  for (int id = 0; id <= 6; ++id) {
    const int stored = strTo<int>(UserData::shared().get_string(key(id), "0"));
    if (stored > 0)
      change(id, static_cast<long long>(stored) - getMoney(id), false);
  }
}

void ScoreCounter::reset()
{
  _values.clear();
  _observers.clear();
}

int ScoreCounter::getMoney(int id) const
{
  const auto it = _values.find(static_cast<std::uint32_t>(id));
  return it == _values.end() ? 0 : it->second;
}

void ScoreCounter::addMoney(int id, int amount, bool save)
{
  change(id, amount, save);
}

void ScoreCounter::subMoney(int id, int amount, bool save, const std::string& where)
{
  change(id, -static_cast<long long>(amount), save);
  if (where.empty() || !Config::shared().get_bool("useStatistic"))
    return;
  std::string event;
  if (id == Counter::gold)
    event = "SpentGold";
  else if (id == Counter::tickets)
    event = "SpentTickets";
  else if (id == Counter::gears)
    event = "SpentGears";
  Achievements::shared().logEvent(event, {{"event", event}, {"where", where}});
}

void ScoreCounter::setMoney(int id, int value, bool save)
{
  change(id, static_cast<long long>(value) - getMoney(id), save);
}

ScoreCounter::Observer& ScoreCounter::observer(int id)
{
  return _observers[id];
}

void ScoreCounter::change(int id, long long delta, bool save)
{
  int& value = _values[static_cast<std::uint32_t>(id)];
  // Counters stop at the ends of int: a stored INT_MAX plus a reward must not wrap to a debt.
  value = eng::clampToInt(static_cast<long long>(value) + delta);
  const int now = value;
  const auto it = _observers.find(id);
  if (it != _observers.end())
    it->second.notify(now);
  // A gears or lives change asked to be saved is still not stored: those counters are per battle.
  if (save && storable(id))
    UserData::shared().write_string(key(id), std::to_string(now));
}
