// @file ScoreByTime: fuel clock and play time.
#include "progress/ScoreByTime.h"

#include "engine/core/Director.h"
#include "engine/core/Scheduler.h"
#include "foundation/LogOnce.h"
#include "foundation/UserData.h"
#include "progress/ScoreCounter.h"
#include "progress/WallClock.h"
#include "progress/XmlResource.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>

namespace {
std::int64_t listenerKey(const ScoreByTime* self)
{
  return static_cast<std::int64_t>(reinterpret_cast<std::intptr_t>(self));
}
long secondsOfYear(int yday, int hour, int minute, int second)
{
  return yday * 86400L + hour * 3600L + minute * 60L + second;
}
} // namespace

ScoreByTime::~ScoreByTime()
{
  if (_listening)
    ScoreCounter::shared().observer(Counter::fuelTimer).remove(listenerKey(this));
}

void ScoreByTime::onCreate()
{
  init();
  auto& scheduler = eng::Director::getInstance().getScheduler();
  // The battle's speed-up scales the scheduler; fuel and play time follow the wall clock instead.
  scheduler.schedule(
      [this, &scheduler](float dt) {
        const float scale = scheduler.getTimeScale();
        update(scale > 0 ? dt / scale : dt);
      },
      this, "scorebytime", 1.0f, false);
}

void ScoreByTime::init()
{
  ScoreCounter::shared().observer(Counter::fuelTimer).add(listenerKey(this), [this](int v) {
    changeTime(v);
  });
  _listening = true;
  readFuelFile();
  _gameTime = std::max(0, strTo<int>(UserData::shared().get_string("gametime", "0")));
  _gameTimeFraction = 0;
  checktime();
}

void ScoreByTime::readFuelFile()
{
  _cap = 0;
  _delay = 0;
  pugi::xml_document doc;
  if (!loadXmlResource(kFuelFile, doc))
    return;
  const pugi::xml_node root = doc.first_child();
  _cap = root.child("max").attribute("value").as_int(0);
  _delay = root.child("delay").attribute("value").as_int(0);
}

std::string ScoreByTime::makeStamp(std::time_t now)
{
  const std::tm t = WallClock::local(now);
  char text[64];
  std::snprintf(text, sizeof text, "%d-%d-%d-%d-%d", t.tm_sec, t.tm_min, t.tm_hour, t.tm_yday,
                t.tm_year + 1900);
  return text;
}

long ScoreByTime::elapsedSince(const std::string& stamp, std::time_t now)
{
  int f[5] = {0, 0, 0, 0, 0};
  const int n = std::sscanf(stamp.c_str(), "%d-%d-%d-%d-%d", &f[0], &f[1], &f[2], &f[3], &f[4]);
  const std::tm t = WallClock::local(now);
  long elapsed = 0;
  if (n >= 5) {
    std::tm then{};
    then.tm_year = f[4] - 1900;
    then.tm_mon = 0;
    then.tm_mday = f[3] + 1;
    then.tm_hour = f[2];
    then.tm_min = f[1];
    then.tm_sec = f[0];
    then.tm_isdst = -1;
    const std::time_t stored = std::mktime(&then);
    elapsed = stored == static_cast<std::time_t>(-1) ? 0 : static_cast<long>(std::difftime(now, stored));
  } else {
    elapsed = secondsOfYear(t.tm_yday, t.tm_hour, t.tm_min, t.tm_sec) - secondsOfYear(f[3], f[2], f[1], f[0]);
  }
  return std::max(elapsed, 0L);
}

void ScoreByTime::checktime()
{
  const std::string stamp = UserData::shared().get_string("score_timer");
  auto& counters = ScoreCounter::shared();
  if (stamp.empty()) {
    counters.setMoney(Counter::fuelTimer, _delay, true);
    counters.setMoney(Counter::fuel, _cap, true);
  } else {
    const long elapsed = elapsedSince(stamp, WallClock::now());
    counters.subMoney(Counter::fuelTimer, static_cast<int>(std::min(elapsed, 1000000000L)), true);
  }
  savetime();
}

void ScoreByTime::changeTime(int value)
{
  auto& counters = ScoreCounter::shared();
  // A countdown longer than the delay itself is corrupt; one up to the delay is legitimate even when the
  // delay is above 10000, which would otherwise reset and re-pay for ever.
  if (value > std::max(10000, _delay)) {
    counters.setMoney(Counter::fuelTimer, 0, true);
    return;
  }
  if (value >= 1)
    return;
  int n = 0;
  if (_delay != 0) {
    n = (-value / _delay) + 1;
    const long long add = static_cast<long long>(_delay) * n;
    if (add > 0)
      counters.addMoney(Counter::fuelTimer, static_cast<int>(add), true);
  } else {
    n = 1 - value;
  }
  const int fuel = counters.getMoney(Counter::fuel);
  if (fuel + n > _cap)
    n = _cap - fuel;
  if (n > 0)
    counters.addMoney(Counter::fuel, n, true);
  savetime();
}

void ScoreByTime::update(float dt)
{
  auto& counters = ScoreCounter::shared();
  if (counters.getMoney(Counter::fuel) >= _cap) {
    counters.setMoney(Counter::fuelTimer, _delay, true);
    savetime();
  }
  _accumulator += dt;
  // Whole seconds go to the stored total, the rest waits for the next tick; the total stops at the
  // largest int instead of wrapping.
  if (std::isfinite(dt) && dt > 0)
    _gameTimeFraction += dt;
  if (_gameTimeFraction >= 1) {
    const double whole = std::floor(_gameTimeFraction);
    _gameTimeFraction -= whole;
    _gameTime = static_cast<int>(std::min<double>(INT_MAX, static_cast<double>(_gameTime) + whole));
  }
  if (_accumulator > 1.0f) {
    _accumulator -= 1.0f;
    counters.subMoney(Counter::fuelTimer, 1, true);
    // The stored countdown and its stamp must move together, or the next cold start counts the same
    // seconds twice.
    savetime();
  }
}

void ScoreByTime::savetime()
{
  UserData::shared().write_string("score_timer", makeStamp(WallClock::now()));
  UserData::shared().write_string("gametime", std::to_string(_gameTime));
}

void ScoreByTime::onBackground()
{
  savetime();
  UserData::shared().save();
}
