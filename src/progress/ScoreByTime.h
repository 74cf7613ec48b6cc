// @file ScoreByTime: the fuel clock. A countdown in counter 4 pays fuel into counter 3 up to a cap, also for
// time spent away, and the total play time is kept.
#pragma once

#include "foundation/Singlton.h"

#include <ctime>
#include <string>

class ScoreByTime : public Singlton<ScoreByTime> {
public:
  static constexpr const char* kFuelFile = "ini/fuel.xml";

  ScoreByTime() = default;
  ~ScoreByTime() override;

  /// The creation steps without the engine timer: listener, fuel file, stored play time, catch-up.
  void init();
  int getTotalGameTime() const { return _gameTime; }
  /// Writes "score_timer" (second-minute-hour-dayOfYear-year, local time) and "gametime".
  void savetime();
  /// Catch-up after an absence.
  void checktime();
  /// Going to the background: the stamp is written and the store flushed, so nothing is counted twice.
  void onBackground();
  void onForeground() { checktime(); }

  /// One tick of about a second of real (unscaled) time.
  void update(float dt);
  int getDelay() const { return _delay; }
  int getCap() const { return _cap; }
  void setDelay(int delay) { _delay = delay; }
  void setCap(int cap) { _cap = cap; }

  /// Seconds elapsed since a stored stamp, never negative. A five-field stamp carries its year; an
  /// old four-field one is read as before (the day of the year only).
  static long elapsedSince(const std::string& stamp, std::time_t now);
  static std::string makeStamp(std::time_t now);

protected:
  void onCreate() override;

private:
  void changeTime(int value);
  void readFuelFile();

  float _accumulator = 0;
  int _delay = 0;
  int _cap = 0;
  int _gameTime = 0;
  double _gameTimeFraction = 0;
  bool _listening = false;
};
