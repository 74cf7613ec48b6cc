// @file ProgressData: the reset of the process-wide data of the progress services.
#include "progress/ProgressData.h"

#include "framework/FrameworkData.h"
#include "progress/Achievements.h"
#include "progress/HeroExp.h"
#include "progress/LevelParams.h"
#include "progress/ScoreCounter.h"

void resetProgressData()
{
  // Read again at their next use, from the resources and the store set by then (as in a fresh process).
  ScoreCounter::shared().reset();
  ScoreCounter::rearm();
  LevelParams::rearm();
  HeroExp::rearm();
  Achievements::shared().reset();
  // The layer below last: it points the store at its folder before anything reads it again.
  resetFrameworkData();
}
