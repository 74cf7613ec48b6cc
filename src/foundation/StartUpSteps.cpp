// @file The foundation's start-up steps.
#include "foundation/StartUpSteps.h"

#include "engine/core/FileUtils.h"
#include "engine/core/Log.h"
#include "foundation/Config.h"
#include "foundation/Language.h"
#include "foundation/LogOnce.h"
#include "foundation/Macros.h"
#include "foundation/ParamCollection.h"

#include <pugixml.hpp>

namespace startup {

// Builds the list in two passes, so each language subfolder sits directly before its plain
// counterpart. With folder "hd" and language "en", the first pass gives {"hd", ""} and the second
// "hd/en", "hd", "en", "". An empty folder gives "en", "" twice, which repeats entries but adds no
// new place.
std::vector<std::string> searchPathsFor(const std::string& folder, const std::string& language)
{
  // Roots other than the resource root itself would go in this list.
  const std::vector<std::string> roots = {std::string()};
  std::vector<std::string> first;
  for (const std::string& root : roots) {
    first.push_back(root + (root.empty() ? "" : "/") + folder);
    first.push_back(root);
  }
  std::vector<std::string> paths;
  for (const auto& entry : first) {
    paths.push_back(entry + (entry.empty() ? "" : "/") + language);
    paths.push_back(entry);
  }
  return paths;
}

std::string configureSearchPaths(const std::string& folder)
{
  auto& files = eng::FileUtils::getInstance();
  // This bare root is in force only while the language is created on the next line; the second
  // setSearchPaths call below replaces it with the full list.
  files.setSearchPaths({""});
  std::string language = Language::shared().getCurrentLanguage();
  eng::log("start-up: language \"%s\"", language.c_str());
  // An empty language would turn the entry for "hd" into "hd/" and repeat the root. The fallback
  // reaches the paths and the return value, but it is not written back to Language, and the log
  // line above still shows the empty name.
  if (language.empty())
    language = "en";
  files.setSearchPaths(searchPathsFor(folder, language));
  return language;
}

std::vector<std::pair<std::string, std::string>> configDefaults(const std::string& marketId)
{
  return {
      {"useFuel", "yes"},
      {"useFreeFuel", "yes"},
      {"useFreeGold", "yes"},
      {"freeGoldAsVideo", "yes"},
      {"useStarsForUnlock", "no"},
      {"useads", "yes"},
      {"useLeaderboards", "no"},
      {"useEula", "no"},
      {"useUsersGift", "no"},
      {"useRateSpeedButton", "no"},
      {"speedRate", "2"},
      {"useDailyReward", "no"},
      {"hideMainLogo", "no"},
      {"desertBuild", "yes"},
      {"hideMoreButton", marketId == "telecom" ? "no" : "yes"},
      {"useCustomBackGame", "yes"},
      {"useRateMe", "no"},
      {"useMoreButton", "no"},
      {"useAboutButton", "no"},
      {"useStatistic", "no"},
      {"levelMapSize", "1024x768"},
      {"resourceGameSceneFolder", "images/gamescene/"},
      {"resourceHeroRoomFolder", "images/heroroom/"},
      {"designresolution", "default"},
      {"launchversion", "1"},
      {"shopversion", "1"},
      {"lab_usepopup", "no"},
      {"SmartSceneOpacityBackLayer", "204"},
      {"towerparameter_maxvalue", "10"},
      {"blockHeroesBeforeFirstWave", "no"},
      {"showAdInPause", "true"},
      {"multipleActiveSkills", "no"},
      {"useFreeCoinsButton", "no"},
      {"useDialogs", "no"},
      {"useHeroRoom", "yes"},
      {"heroesCountSelectMin", "1"},
  };
}

void applyConfigDefaults(Config& config, const std::string& marketId)
{
  // Run this before loadSoundMacros, which reads "useHeroRoom" from the configuration; its
  // built-in "yes" comes from this list.
  for (const auto& [key, value] : configDefaults(marketId))
    config.setDefaultValue(key, value);
}

void copyConfigToMacros(const Config& config)
{
  // Values are passed on as stored, without the macros::parse step that the sound aliases get.
  for (const auto& [key, value] : config)
    macros::set(key, value);
}

// Works in layers where the later one wins: an alias in the XML file can replace "sound_dir", but
// it cannot replace the platform macros, because those are set last. A missing or malformed file
// costs only the aliases; the other macros are set all the same.
void loadSoundMacros(const Config& config)
{
  // Set after the configuration was copied, so they win over keys of the same name.
  macros::set("sound_dir", "audio/sound/");
  macros::set("sound_ext", ".mp3");
  macros::set("music_dir", "audio/music/");
  macros::set("music_ext", ".mp3");

  bool found = false;
  const std::string xml = eng::FileUtils::getInstance().getStringFromFile(kSoundsFile, &found);
  if (!found) {
    log_once("%s: /: file not found; no sound aliases", kSoundsFile);
  } else {
    pugi::xml_document doc;
    const auto result = doc.load_buffer(xml.data(), xml.size());
    if (!result || !doc.document_element()) {
      log_once("%s: /: expected an XML document (%s); no sound aliases", kSoundsFile, result.description());
    } else {
      // Read as every other parameter list; each alias may use the ones before it.
      forEachParamElement(doc.document_element(), [](const std::string& key, const std::string& value) {
        // The value is expanded before it is stored, so an alias sees the macros set so far and
        // not those further down the file.
        macros::set(key, macros::parse(value));
      });
    }
  }

  // The two hero room macros are kept opposite, so exactly one of them is "yes".
  const bool heroRoom = config.get<bool>("useHeroRoom");
  macros::set("PLATFORM_MOBILE", "yes");
  macros::set("USE_HEROROOM", heroRoom ? "yes" : "no");
  macros::set("NOUSE_HEROROOM", heroRoom ? "no" : "yes");
}

} // namespace startup
