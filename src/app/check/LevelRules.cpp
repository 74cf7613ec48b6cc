// @file Content check rules for levels: each mode loaded and played for a short battle.
#include "app/check/Checker.h"

#include "app/check/BattlePlay.h"
#include "battle/GameBoard.h"
#include "battle/SkillParams.h"
#include "battle/UnitRegistration.h"
#include "battle/WaveGenerator.h"
#include "battle/mlTowersInfo.h"
#include "battle/mlUnitInfo.h"
#include "engine/core/Problems.h"
#include "foundation/Config.h"
#include "foundation/Geometry.h"
#include "framework/NodeExt_.h"
#include "framework/xmlLoader.h"
#include "progress/LevelFile.h"
#include "progress/LevelParams.h"
#include "progress/ScoreCounter.h"

#include <pugixml.hpp>

#include <algorithm>
#include <map>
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
  // The level table's entries are the root's children, as the level table reads them.
  pugi::xml_document levels;
  if (exists(LevelParams::kLevelsFile) && openXml(LevelParams::kLevelsFile, levels))
    for (const pugi::xml_node level : levels.document_element().children()) {
      const std::string name = level.name();
      if (!startsWith(name, "level_"))
        continue;
      const int index = std::atoi(name.c_str() + 6) - 1;
      const std::string map = levelFileName(index);
      if (index < 0 || !exists(map))
        add(LevelParams::kLevelsFile, xmlLoader::elementPath(level),
            "level file \"" + map + "\": file not found");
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
      captured(levelFileName(index), "level/normal",
               [&] { board.loadLevel(index, GameMode::normal, level(index)); });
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

const LevelFile& Checker::level(int index)
{
  const auto it = _levels.find(index);
  if (it != _levels.end())
    return it->second;
  const std::string file = levelFileName(index);
  LevelFile read;
  if (_broken.count(file)) {
    // Reported by the parse check; the reader would only say it again.
    LogCapture quiet;
    eng::ProblemCollector dropped;
    read = readLevelFile(file);
  } else {
    // The reader's problems are the level's format rules: they reach the list through the collector.
    captured(file, "", [&] { read = readLevelFile(file); });
  }
  return _levels.emplace(index, std::move(read)).first->second;
}

void Checker::checkLevel(int index)
{
  const LevelFile& level = this->level(index);
  if (!level.loaded)
    return;
  const std::string& file = level.file;
  const std::string root = level.root().name();
  // Every campaign level offers hard mode beside normal; survival where the level has a part of it.
  std::vector<GameMode> modes = {GameMode::normal, GameMode::hard};
  if (level.waves(GameMode::survival).present || level.params(GameMode::survival).ownElement)
    modes.push_back(GameMode::survival);
  for (GameMode mode : modes)
    checkLevelMode(index, mode, level);

  const std::string background = "images/maps/map" + std::to_string(index + 1) + ".jpg";
  if (!exists(background))
    add(file, root, "background \"" + background + "\": file not found");
  std::map<std::string, int> seen;
  for (const LevelFile::Decoration& d : level.decorations) {
    // Named as the reader names the element: the n-th of its name.
    const std::string at = root + "/decorations/" + d.name + "[" + std::to_string(++seen[d.name]) + "]";
    const std::string path = "ini/maps/animations/" + d.name + ".xml";
    if (!exists(path))
      add(file, at, "decoration \"" + path + "\": file not found");
  }
  if (Config::shared().get_bool("useHero") && Config::shared().get_int("minLevelHero") <= index &&
      !seen.count("base_point"))
    add(file, root + "/decorations", "expected a \"base_point\" for the heroes");
}

void Checker::checkLevelMode(int index, GameMode mode, const LevelFile& level)
{
  const std::string& file = level.file;
  const std::string root = level.root().name();
  const std::string modeText = gameModeToStr(mode);
  const std::string element = root + "/" + modeText;
  const std::string wavesPath = root + "/" + (mode == GameMode::normal ? "waves" : "waves_" + modeText);
  const LevelFile::Waves& waves = level.waves(mode);
  const LevelFile::Params& params = level.params(mode);
  const std::string paramsPath = params.ownElement ? element : root;

  for (const std::string& tower : params.excludeList())
    if (!tower.empty() && tower != "hero" && !mlTowersInfo::shared().info(tower))
      add(file, paramsPath, "exclude: \"" + tower + "\": expected a tower of ini/towers.xml or \"hero\"");

  CheckView view;
  captured(file, element, [&] {
    WaveGenerator::shared().clear();
    ScoreCounter::shared().reset();
    GameBoard board;
    board.setView(&view);
    // With an events owner the board also runs the scene's "oncreate" list, as on the real screen.
    auto owner = NodeExt_::create();
    board.setEventsOwner(owner.get());
    board.loadLevel(index, mode, level);
    // Every wave, the developer's too: the test mode plays them.
    for (std::size_t w = 0; w < waves.waves.size(); ++w) {
      const std::string at = wavesPath + "/wave[" + std::to_string(w + 1) + "]";
      for (const LevelFile::Entry& entry : waves.waves[w].entries) {
        const std::string& name = entry.name;
        if (name.empty())
          continue; // the reader names it
        if (!mlUnitInfo::shared().isUnitExist(name)) {
          add(file, at, "creep \"" + name + "\": expected the unit " + kUnitsFolder + "/" + name + ".xml");
          continue;
        }
        const UnitLayer layer = mlUnitInfo::shared().info(name).layer;
        if (!board.getRouteForCreeps(layer, entry.routeIndex))
          add(file, at,
              "creep \"" + name + "\": expected a route of layer " + unitLayerToStr(layer) +
                  " (route index " + std::to_string(entry.routeIndex) + ")");
      }
    }
    playShortBattle(board, view);
    board.clear();
  });
}

} // namespace check
