// @file The campaign run: battles in the map's order, research between them, retries with the next seed.
#include "app/CampaignRun.h"

#include "battle/BattleTypes.h"
#include "battle/mlTowersInfo.h"
#include "campaign/Laboratory.h"
#include "engine/core/Director.h"
#include "engine/core/FileUtils.h"
#include "engine/core/Log.h"
#include "foundation/UserData.h"
#include "progress/LevelFile.h"
#include "progress/LevelParams.h"
#include "progress/ScoreCounter.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <set>
#include <sstream>

namespace {

constexpr const char* kMapDescription = "ini/map/maplayer.xml";

std::set<std::string> split(const std::string& list)
{
  std::set<std::string> names;
  std::stringstream in(list);
  std::string name;
  while (std::getline(in, name, ','))
    if (!name.empty())
      names.insert(name);
  return names;
}

std::string jsonList(const std::vector<std::string>& items)
{
  std::string out = "[";
  for (std::size_t i = 0; i < items.size(); ++i)
    out += (i ? ", \"" : "\"") + items[i] + "\"";
  return out + "]";
}

} // namespace

std::vector<int> CampaignRun::levelsOf(const std::string& mode)
{
  pugi::xml_document doc;
  const std::string text = eng::FileUtils::getInstance().getStringFromFile(kMapDescription);
  if (text.empty() || !doc.load_string(text.c_str())) {
    eng::log("%s: cannot be read: the campaign has no levels", kMapDescription);
    return {};
  }
  const pugi::xml_node root = doc.document_element();
  const auto count = [](pugi::xml_node list) {
    int n = 0;
    for (pugi::xml_node l = list.child("location"); l; l = l.next_sibling("location"))
      ++n;
    return n;
  };
  const int campaign = count(root.child("locations"));
  // Survival flags follow the campaign's in the level numbering, as the map opens them.
  const int survival = count(root.child("locations_survival"));
  std::vector<int> levels;
  const bool survivalMode = mode == "survival";
  for (int i = 0; i < (survivalMode ? survival : campaign); ++i)
    levels.push_back(survivalMode ? campaign + i : i);
  return levels;
}

std::vector<std::string> CampaignRun::researchFor(int level, GameMode mode)
{
  auto& towers = mlTowersInfo::shared();
  // What the battle's build menu leaves out, in the battle's own mode (survival has a list of its own).
  const std::set<std::string> excluded = split(readLevelFile(level).params(mode).exclude);
  std::vector<std::string> done;
  for (;;) {
    std::string cheapest;
    int price = std::numeric_limits<int>::max();
    for (const std::string& name : towers.fetch_playable_tower_names()) {
      if (excluded.count(name))
        continue;
      const int researched =
          std::clamp(UserData::shared().tower_upgradeLevel(name), 0, Laboratory::kMaxLevel);
      if (researched >= Laboratory::kMaxLevel)
        continue;
      const int cost = towers.getCostLab(name, researched + 1);
      if (cost < price) {
        price = cost;
        cheapest = name;
      }
    }
    if (cheapest.empty() || Laboratory::research(cheapest) != Laboratory::Research::done)
      return done;
    done.push_back(cheapest + " " + std::to_string(UserData::shared().tower_upgradeLevel(cheapest)));
  }
}

std::unique_ptr<CampaignRun> CampaignRun::start(const CommandLine& options, std::string& error)
{
  std::unique_ptr<CampaignRun> run(new CampaignRun());
  run->_options = options;
  run->_seed = options.seed.value_or(0);
  run->_levels = levelsOf(options.mode);
  if (run->_levels.empty()) {
    error = std::string("no levels for the mode \"") + options.mode + "\" in " + kMapDescription;
    return nullptr;
  }
  if (!run->startBattle(error))
    return nullptr;
  return run;
}

CampaignRun::~CampaignRun() = default;

bool CampaignRun::startBattle(std::string& error)
{
  const int level = _levels[_next];
  const bool hard = _options.mode == "hard";
  _research = researchFor(level, strToGameMode(_options.mode));
  // The map asks for the level's fuel; a player short of it waits for the clock, which a run does not.
  auto& counters = ScoreCounter::shared();
  const int fuel = LevelParams::shared().getFuel(level, hard);
  _fuelTopUp = counters.getMoney(Counter::fuel) < fuel;
  if (_fuelTopUp)
    counters.setMoney(Counter::fuel, fuel, true);
  // Each battle starts from the run's seed (the next one after a defeat), so that it replays alone.
  std::srand(_seed);
  CommandLine battle = _options;
  battle.battle = level;
  battle.seed = _seed;
  _session = BattleSession::start(battle, error, true);
  return _session != nullptr;
}

std::string CampaignRun::entryJson(long frames) const
{
  std::string entry = _session->reportJson(frames);
  const std::size_t end = entry.rfind("\n}");
  entry.resize(end);
  char extra[160];
  std::snprintf(extra, sizeof extra,
                ",\n  \"seed\": %u,\n  \"attempt\": %d,\n  \"fuelTopUp\": %s,\n  \"research\": ", _seed,
                _attempt + 1, _fuelTopUp ? "true" : "false");
  return entry + extra + jsonList(_research) + "\n}";
}

bool CampaignRun::onFrame(long frames, double gameSeconds)
{
  if (_over)
    return true;
  if (!_session) {
    // The finished battle's screen is gone now (its scene was replaced a frame ago): the next one starts
    // on a clean director, as it would after the map.
    _framesAtStart = frames;
    std::string error;
    if (!startBattle(error)) {
      _over = true;
      _outcome = "campaign: level " + std::to_string(_levels[_next]) + " cannot be played: " + error;
      return true;
    }
    return false;
  }
  _session->onFrame(frames, gameSeconds);
  if (!_session->finished())
    return false;
  const long played = frames - _framesAtStart;
  _entries.push_back(entryJson(played));
  const bool survival = _options.mode == "survival";
  const std::string report = _session->reportJson(played);
  const bool won = report.find("\"victory\": true") != std::string::npos;
  const int level = _levels[_next];
  if (won || survival) {
    ++_next;
    _attempt = 0;
  } else if (++_attempt > kRetries) {
    _over = true;
    _outcome = "campaign: level " + std::to_string(level) + " (" + _options.mode + ") lost " +
               std::to_string(_attempt) + " times; the run stops there";
    return true;
  } else {
    ++_seed;
  }
  if (_next >= _levels.size()) {
    _over = true;
    _outcome = "campaign: " + std::to_string(_levels.size()) + " levels (" + _options.mode + ") played in " +
               std::to_string(_entries.size()) + " battles";
    return true;
  }
  // A battle's screen holds state the next battle must not meet (its units, timers and counters): it
  // leaves first, the next battle starts on the following frame.
  _session.reset();
  eng::Director::getInstance().replaceScene(eng::Scene::create());
  return false;
}

std::string CampaignRun::reportJson(long frames) const
{
  std::vector<std::string> entries = _entries;
  if (!_over && _session)
    entries.push_back(entryJson(frames - _framesAtStart));
  std::string out = "[\n";
  for (std::size_t i = 0; i < entries.size(); ++i)
    out += entries[i] + (i + 1 < entries.size() ? ",\n" : "\n");
  return out + "]\n";
}

bool CampaignRun::writeReport(long frames) const
{
  return _options.report.empty() || writeReportFile(_options.report, reportJson(frames));
}
