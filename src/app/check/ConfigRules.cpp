// @file Content check rules for the configuration, its macros and the progress tables.
#include "app/check/Checker.h"

#include "foundation/Config.h"
#include "foundation/Language.h"
#include "framework/xmlLoader.h"
#include "progress/HeroExp.h"
#include "progress/LevelParams.h"
#include "progress/ScoreByTime.h"
#include "progress/ScoreCounter.h"

#include <pugixml.hpp>

#include <regex>
#include <set>
#include <string>
#include <vector>

namespace check {

void Checker::checkConfiguration()
{
  const std::string file = Config::kFileName;
  const Config& config = Config::shared();
  for (const char* key : {"heroesCount", "heroesCountSelectMax", "adsTypeInterstitial", "adsTypeRewardVideo",
                          "adsTypeOfferWall", "useHero", "minLevelHero", "isometricValue", "labversion"})
    if (!config.isExist(key))
      add(file, key, "expected a value (there is no built-in default)");
  if (config.isExist("isometricValue") && !(config.get<float>("isometricValue") > 0))
    add(file, "isometricValue", "expected a number above 0");
  if (config.get<int>("heroesCountSelectMax") < config.get<int>("heroesCountSelectMin"))
    add(file, "heroesCountSelectMax", "expected at least heroesCountSelectMin");
  requireKey("window_title", Language::kListFile, "languages");
  requireKey("novideoads_now", Language::kListFile, "languages");
  requireKey("gamechoose_level", Language::kListFile, "languages");
  for (int hero = 1; hero <= config.get<int>("heroesCount"); ++hero) {
    const std::string path = "ini/units/hero/hero" + std::to_string(hero) + ".xml";
    if (!exists(path))
      add(file, "heroesCount", "hero \"" + path + "\": file not found");
  }
}

/// Every configuration key is a macro, its text expanded as it is read: a text that names its own key,
/// or a name that is neither a key nor a macro, reads as that bare name, and the value the author meant
/// is never seen.
void Checker::checkMacros()
{
  const std::string file = Config::kFileName;
  pugi::xml_document config;
  if (!doc(config, file))
    return;
  std::set<std::string> before;
  std::vector<pugi::xml_node> keys;
  for (const pugi::xml_node e : config.document_element().children())
    if (e.type() == pugi::node_element && std::string(e.name()) != "platforms")
      keys.push_back(e);
  for (const pugi::xml_node platform : config.document_element().child("platforms").children())
    for (const pugi::xml_node e : platform.children())
      if (e.type() == pugi::node_element)
        keys.push_back(e);
  static const std::regex reference("##([A-Za-z0-9_.]+)##");
  for (const pugi::xml_node e : keys) {
    const std::string name = e.name();
    const std::string text = e.text().get();
    for (auto it = std::sregex_iterator(text.begin(), text.end(), reference); it != std::sregex_iterator();
         ++it) {
      const std::string used = (*it)[1];
      if (used == name)
        add(file, xmlLoader::elementPath(e),
            "\"" + text + "\": the key refers to itself; \"##" + used + "##\" reads as \"" + used + "\"");
      else if (!before.count(used) && !Config::shared().isExist(used))
        add(file, xmlLoader::elementPath(e),
            "\"" + text + "\": \"##" + used + "##\" is no key read before it; it reads as \"" + used + "\"");
    }
    before.insert(name);
  }
}

void Checker::checkProgressFiles()
{
  captured("ini/levels.xml", "", [] { LevelParams::shared().load(); });
  captured("ini/herolevels.xml", "", [] { HeroExp::shared().load(); });
  captured("ini/fuel.xml", "", [] {
    ScoreCounter::shared().load();
    // Read explicitly: a clock made by an earlier check in this process read its own fuel file.
    ScoreByTime::shared().init();
  });
}

} // namespace check
