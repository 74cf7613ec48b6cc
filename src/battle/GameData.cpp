// @file GameData: the reset of the process-wide game data.
#include "battle/GameData.h"

#include "battle/DescriptionCache.h"
#include "battle/GameBoard.h"
#include "battle/SkillParams.h"
#include "battle/Targeting.h"
#include "battle/WaveGenerator.h"
#include "battle/mlTowersInfo.h"
#include "battle/mlUnitInfo.h"
#include "progress/ProgressData.h"

void resetGameData()
{
  WaveGenerator::shared().clear();
  mlUnitInfo::shared().clear();
  SkillParams::shared().clear();
  SkillParams::rearm();
  mlTowersInfo::rearm();
  descriptions::clear();
  TargetingMetrics::resetCurrent();
  GameBoard::setDesignScale(1);
  // The layer below last: making the singletons above may read files and log once.
  resetProgressData();
}
