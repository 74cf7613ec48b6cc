// @file FoundationData: the reset of the process-wide data of the foundation.
#include "foundation/FoundationData.h"

#include "engine/core/BitmapFont.h"
#include "engine/core/FileUtils.h"
#include "engine/core/SpriteFrame.h"
#include "engine/core/TextureCache.h"
#include "foundation/Config.h"
#include "foundation/ImageManager.h"
#include "foundation/Language.h"
#include "foundation/LogOnce.h"
#include "foundation/Macros.h"
#include "foundation/UserData.h"

void resetFoundationData()
{
  // The configuration and the language packs are read again at their next use, from the resources
  // set by then, as the first use in a fresh process reads them.
  Config::shared().clear();
  Config::rearm();
  Language::rearm();
  Language::setDeviceLanguage("en");
  Language::setLanguageOverride("");
  macros::clear();
  // Frames hold textures: drop them first, then the textures nobody else holds.
  ImageManager::shared().clear();
  eng::SpriteFrameCache::getInstance().removeSpriteFrames();
  eng::BitmapFontConfig::purgeCache();
  eng::TextureCache::getInstance().removeAllTextures();
  UserData::resetShared();
  eng::FileUtils::getInstance().purgeCachedEntries();
  log_once_clear();
}
