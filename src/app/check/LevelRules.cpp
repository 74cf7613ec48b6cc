// @file Content check rules for levels: each mode loaded and played for a short battle.
#include "app/check/Checker.h"

#include "app/check/BattlePlay.h"
#include "battle/GameBoard.h"
#include "battle/SkillParams.h"
#include "battle/UnitRegistration.h"
#include "battle/WaveGenerator.h"
#include "battle/mlTowersInfo.h"
#include "battle/mlUnitInfo.h"
#include "engine/core/Director.h"
#include "engine/core/Log.h"
#include "foundation/Config.h"
#include "foundation/Geometry.h"
#include "framework/NodeExt_.h"
#include "framework/xmlLoader.h"
#include "progress/LevelParams.h"
#include "progress/ScoreCounter.h"

#include <pugixml.hpp>

#include <algorithm>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace check {

void Checker::checkLevels()
{
  std::vector<int> indices;
  const std::regex mapName(R"(ini/maps/map([0-9]+)\.xml)");
  for (const auto& file : filesUnder("ini/maps/map", ".xml")) {
    std::smatch m;
    if (std::regex_match(file, m, mapName))
      indices.push_back(std::stoi(m[1]));
  }
  std::sort(indices.begin(), indices.end());
  for (std::size_t i = 0; i < indices.size(); ++i)
    if (indices[i] != static_cast<int>(i)) {
      add("ini/maps/map" + std::to_string(i) + ".xml", "",
          "file not found (level files run from map0 without gaps)");
      break;
    }
  for (int index : indices)
    checkLevel(index);
  if (!indices.empty())
    checkUnitsOnRoads(indices);
  pugi::xml_document levels;
  if (exists("ini/levels.xml") && openXml("ini/levels.xml", levels))
    for (const pugi::xml_node level : levels.document_element().first_child().children()) {
      const std::string name = level.name();
      if (!startsWith(name, "level_"))
        continue;
      const int index = std::atoi(name.c_str() + 6) - 1;
      const std::string map = LevelParams::kDirectoryToMaps + std::to_string(index) + ".xml";
      if (index < 0 || !exists(map))
        add("ini/levels.xml", xmlLoader::elementPath(level), "level file \"" + map + "\": file not found");
    }
}

/// Skill units and bonus items are dropped on a road of their own layer: each must be created there
/// on the first level that has such a road.
void Checker::checkUnitsOnRoads(const std::vector<int>& levels)
{
  std::vector<std::pair<std::string, bool>> units; // name, is a bonus item
  for (const auto& [name, p] : SkillParams::shared().getSkillParams()) {
    if (name == "airplane")
      continue; // the strike is one of its two layer variants
    if (mlUnitInfo::shared().isUnitExist(name))
      units.emplace_back(name, false);
  }
  pugi::xml_document bonus;
  if (doc(bonus, "ini/bonusitems.xml"))
    for (const pugi::xml_node item : bonus.document_element().first_child().children())
      if (item.type() == pugi::node_element && mlUnitInfo::shared().isUnitExist(item.name()))
        units.emplace_back(item.name(), true);
  for (const auto& unit : units) {
    // Plain names: a lambda below captures them (structured bindings cannot be captured in C++20 by
    // every compiler).
    const std::string& name = unit.first;
    const bool isBonus = unit.second;
    const std::string file = std::string(kUnitsFolder) + "/" + name + ".xml";
    const UnitLayer layer = mlUnitInfo::shared().info(name).layer;
    bool placed = false, roadFound = false;
    for (int index : levels) {
      CheckView view;
      WaveGenerator::shared().clear();
      GameBoard board;
      board.setView(&view);
      // The level's own lines were reported by the level check; only the unit's count here.
      captured(LevelParams::kDirectoryToMaps + std::to_string(index) + ".xml", "level/normal",
               [&] { board.loadLevel(index, GameMode::normal); });
      const TripleRoute* road = nullptr;
      for (const TripleRoute& r : board.getCreepsRoutes())
        if (r.type == layer && !r.onlyForHero && r.main.size() >= 2)
          road = &r;
      if (road) {
        roadFound = true;
        const eng::Vec2 point = road->main[road->main.size() / 2];
        captured(file, "", [&] {
          placed = isBonus ? board.createBonusItem(point, name) != nullptr
                           : createActiveSkillUnit(board, name, point, 1, 1) != nullptr;
        });
      }
      board.clear();
      if (road)
        break;
    }
    // A variant for a layer no level has a road of (the strike over water) is never asked for.
    if (roadFound && !placed)
      add(file, "",
          "cannot be created on a road of its layer " + unitLayerToStr(layer) +
              " (the first level with such a road)");
    else if (!roadFound && (isBonus || layer == UnitLayer::earth))
      add(file, "", "no level has a road of its layer " + unitLayerToStr(layer));
  }
}

void Checker::checkLevel(int index)
{
  const std::string file = LevelParams::kDirectoryToMaps + std::to_string(index) + ".xml";
  pugi::xml_document doc;
  if (!openXml(file, doc))
    return;
  const pugi::xml_node root = doc.document_element();
  std::vector<GameMode> modes = {GameMode::normal, GameMode::hard};
  if (root.child("waves_survival") || root.child("survival"))
    modes.push_back(GameMode::survival);
  for (GameMode mode : modes)
    checkLevelMode(index, mode, file, root);

  const std::string background = "images/maps/map" + std::to_string(index + 1) + ".jpg";
  if (!exists(background))
    add(file, root.name(), "background \"" + background + "\": file not found");
  std::set<std::string> routeNames;
  for (const pugi::xml_node r : root.child("routes").children()) {
    if (!routeNames.insert(r.attribute("name").value()).second)
      add(file, xmlLoader::elementPath(r), "expected a route name of its own");
    for (const char* lane : {"main", "left", "right"})
      if (std::distance(r.child(lane).children().begin(), r.child(lane).children().end()) < 2)
        add(file, xmlLoader::elementPath(r) + "/" + lane, "expected at least 2 points");
  }
  for (const pugi::xml_node d : root.child("decorations").children()) {
    if (d.type() != pugi::node_element)
      continue;
    const std::string path = std::string("ini/maps/animations/") + d.name() + ".xml";
    if (!exists(path))
      add(file, xmlLoader::elementPath(d), "decoration \"" + path + "\": file not found");
  }
  if (Config::shared().get_bool("useHero") && Config::shared().get_int("minLevelHero") <= index &&
      !root.child("decorations").child("base_point"))
    add(file, std::string(root.name()) + "/decorations", "expected a \"base_point\" for the heroes");
}

void Checker::checkLevelMode(int index, GameMode mode, const std::string& file, const pugi::xml_node& root)
{
  const std::string modeText = gameModeToStr(mode);
  const std::string element = std::string(root.name()) + "/" + modeText;
  const pugi::xml_node params = root.child(modeText.c_str());
  const std::string wavesName = mode == GameMode::normal ? "waves" : "waves_" + modeText;
  if (!params)
    add(file, element, "expected the mode's parameters");
  else {
    if (params.attribute("healths").as_int(0) < 1)
      add(file, element, "expected healths >= 1");
    const int s1 = params.attribute("star1").as_int(0), s2 = params.attribute("star2").as_int(0),
              s3 = params.attribute("star3").as_int(0);
    if (!(s1 >= 1 && s1 <= s2 && s2 <= s3))
      add(file, element, "expected 1 <= star1 <= star2 <= star3");
  }
  if (!root.child(wavesName.c_str()))
    add(file, std::string(root.name()) + "/" + wavesName, "expected the mode's waves");

  CheckView view;
  captured(file, element, [&] {
    WaveGenerator::shared().clear();
    ScoreCounter::shared().reset();
    GameBoard board;
    board.setView(&view);
    // With an events owner the board also runs the scene's "oncreate" list, as on the real screen.
    auto owner = NodeExt_::create();
    board.setEventsOwner(owner.get());
    board.loadLevel(index, mode);
    const auto& waves = WaveGenerator::shared().getWaves();
    if (waves.empty())
      eng::log("%s: expected at least one wave", wavesName.c_str());
    if (mode == GameMode::survival && waves.size() < 3)
      eng::log("%s: expected at least 3 waves for survival", wavesName.c_str());
    for (const WaveInfo& wave : waves)
      for (std::size_t i = 0; i < wave.names.size(); ++i) {
        const std::string& name = wave.names[i];
        const std::string where = wavesName + "/wave[" + std::to_string(wave.index + 1) + "]";
        if (!mlUnitInfo::shared().isUnitExist(name)) {
          eng::log("%s: creep \"%s\": expected the unit ini/units/%s.xml", where.c_str(), name.c_str(),
                   name.c_str());
          continue;
        }
        const UnitLayer layer = mlUnitInfo::shared().info(name).layer;
        const int routeIndex = i < wave.routeIndices.size() ? wave.routeIndices[i] : 0;
        if (!board.getRouteForCreeps(layer, routeIndex))
          eng::log("%s: creep \"%s\": expected a route of layer %s (route index %d)", where.c_str(),
                   name.c_str(), unitLayerToStr(layer).c_str(), routeIndex);
      }
    playShortBattle(board, view);
    for (const auto& tower : view.excluded)
      if (!tower.empty() && tower != "hero" && !mlTowersInfo::shared().info(tower))
        eng::log("exclude: \"%s\": expected a tower of ini/towers.xml or \"hero\"", tower.c_str());
    board.clear();
  });
}

} // namespace check
