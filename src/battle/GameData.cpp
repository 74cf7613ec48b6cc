// @file GameData: the reset of the process-wide game data.
#include "battle/GameData.h"

#include "battle/SkillParams.h"
#include "battle/WaveGenerator.h"
#include "battle/mlUnitInfo.h"
#include "engine/core/BitmapFont.h"
#include "engine/core/FileUtils.h"
#include "engine/core/SpriteFrame.h"
#include "engine/core/TextureCache.h"
#include "foundation/ImageManager.h"
#include "foundation/LogOnce.h"
#include "progress/Achievements.h"
#include "progress/ScoreCounter.h"

void resetGameData()
{
  WaveGenerator::shared().clear();
  mlUnitInfo::shared().clear();
  SkillParams::shared().clear();
  ScoreCounter::shared().reset();
  Achievements::shared().reset();
  // Frames hold textures: drop them first, then the textures nobody else holds.
  ImageManager::shared().clear();
  eng::SpriteFrameCache::getInstance().removeSpriteFrames();
  eng::BitmapFontConfig::purgeCache();
  eng::TextureCache::getInstance().removeAllTextures();
  eng::FileUtils::getInstance().purgeCachedEntries();
  log_once_clear();
}
