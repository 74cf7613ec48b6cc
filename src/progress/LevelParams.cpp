// @file LevelParams: the level table, entry prices and end-of-battle rewards.
#include "progress/LevelParams.h"

#include "engine/core/Problems.h"
#include "foundation/Config.h"
#include "foundation/Resources.h"
#include "foundation/UserData.h"
#include "progress/LevelFile.h"
#include "progress/ScoreCounter.h"
#include "progress/XmlResource.h"

#include <algorithm>

// Keeps a table of level prices and rewards by zero-based index, answers queries from it and moves
// the player's counters when a battle starts or ends. load() fills the records from the level
// table; the figures of a level's own file are added by parceLevel() the first time findWithMap()
// serves that level. Price and reward getters use plain find() and so never open a level file.
// onLevelStarted() and onLevelFinished() pick normal or hard figures by _mode, so setGameMode()
// has to come before them, and both save the store after changing the counters.
void LevelParams::load()
{
  _levels.clear();
  _startingGold = 0;
  pugi::xml_document gold;
  if (loadXmlResource(kStartingGoldFile, gold))
    _startingGold = gold.first_child().child("default").attribute("value").as_int(0);

  pugi::xml_document list;
  loadXmlResource(kLevelsFile, list);
  const pugi::xml_node root = list.first_child();
  const bool useFuel = Config::shared().get_bool("useFuel");
  // The file counts levels from 1 and the table from 0, so level_1 becomes index 0. The first
  // missing number ends the loop: with level_1, level_2 and level_4 only indices 0 and 1 are
  // loaded. A list that failed to load has an empty root and leaves the table empty.
  for (int index = 0;; ++index) {
    const pugi::xml_node e = root.child(("level_" + std::to_string(index + 1)).c_str());
    if (!e)
      break;
    Level level;
    level.starAwards = {e.attribute("star1").as_int(1), e.attribute("star2").as_int(1),
                        e.attribute("star3").as_int(1)};
    level.tickets = e.attribute("tickets").as_int(0);
    level.awardHard = e.attribute("starhard").as_int(0);
    level.maxStarsHard = e.attribute("starshard").as_int(0);
    level.ticketsHard = e.attribute("ticketshard").as_int(0);
    level.excludeHard = e.attribute("excludetext").as_string();
    // With useFuel off both fuel prices are 0, which makes onLevelStarted() charge gold instead.
    // With it on, an entry without the attribute costs 1 fuel.
    level.fuel = useFuel ? e.attribute("fuel").as_int(1) : 0;
    level.fuelHard = useFuel ? e.attribute("fuelhard").as_int(1) : 0;
    level.gold = level.goldHard = e.attribute("gold").as_int(0);
    // An entry without its level file is the table's fault: blamed on the entry, not on a missing file.
    // The file itself is read when one of its figures is first asked for.
    const std::string map = levelFileName(index);
    if (resourceFullPath(map).empty()) {
      eng::reportProblem(kLevelsFile, std::string(root.name()) + "/" + e.name(),
                         "level file \"" + map + "\": file not found");
      // Marked as read so that findWithMap() does not try to open the missing file; waves, lives
      // and starting gears stay 0.
      level.mapRead = true;
    }
    _levels[index] = level;
  }

  auto& store = UserData::shared();
  // The flag lives in the store, so a later load() does not pay the starting gold a second time.
  if (strTo<int>(store.get_string("award_was_obtained_for_real_default", "0")) == 0) {
    ScoreCounter::shared().addMoney(1, _startingGold, true);
    store.write_string("award_was_obtained_for_real_default", "1");
  }
}

void LevelParams::parceLevel(int index, Level& level) const
{
  // Set before the read, so a file that fails to load is not tried again at every query; its
  // figures keep their defaults until load() rebuilds the table.
  level.mapRead = true;
  const LevelFile file = readLevelFile(index);
  if (!file.loaded)
    return;
  // The battle's reading of the same file: the waves a battle plays, and the mode's parameters with the
  // root standing in for a missing mode child, so that the launch window shows what the battle starts with.
  level.waveCount = file.normalWaves.playedCount();
  level.waveCountHard = file.hardWaves.playedCount();
  level.startGear = file.normalParams.startScore;
  level.lives = file.normalParams.healths;
  // Only the normal exclusions come from the level file; excludeHard keeps the text load() took
  // from the level table.
  level.exclude = file.normalParams.exclude;
  level.startGearHard = file.hardParams.startScore;
  level.livesHard = file.hardParams.healths;
}

// Gives null for an index outside the table. The pointer aims into _levels, so it must not be kept
// across load(), which clears the map.
const LevelParams::Level* LevelParams::find(int index) const
{
  const auto it = _levels.find(index);
  return it == _levels.end() ? nullptr : &it->second;
}

// Fills the record in place through the mutable map, which is how a const getter can cause a file
// read.
const LevelParams::Level* LevelParams::findWithMap(int index) const
{
  const auto it = _levels.find(index);
  if (it == _levels.end())
    return nullptr;
  if (!it->second.mapRead)
    parceLevel(index, it->second);
  return &it->second;
}

void LevelParams::complain(const char* what, int index)
{
  // The engine's message box is not reachable from a plain process. The fault is the level table's: it
  // has no entry for a level that is played.
  eng::reportProblem(kLevelsFile, "levels/level_" + std::to_string(index + 1),
                     std::string("Sorry, I have not ") + what + " for level [" + std::to_string(index) + "]");
}

int LevelParams::getStartGear(int index, bool hard) const
{
  const Level* l = findWithMap(index);
  return l ? (hard ? l->startGearHard : l->startGear) : 0;
}

int LevelParams::getWaveCount(int index, bool hard) const
{
  const Level* l = findWithMap(index);
  return l ? (hard ? l->waveCountHard : l->waveCount) : 0;
}

int LevelParams::getLives(int index, bool hard) const
{
  const Level* l = findWithMap(index);
  return l ? (hard ? l->livesHard : l->lives) : 0;
}

std::string LevelParams::getExclude(int index, bool hard) const
{
  const Level* l = findWithMap(index);
  return l ? (hard ? l->excludeHard : l->exclude) : std::string();
}

int LevelParams::getMaxStars(int index, bool hard) const
{
  const Level* l = find(index);
  if (!l) {
    complain("award", index);
    return 0;
  }
  return hard ? l->maxStarsHard : static_cast<int>(l->starAwards.size());
}

int LevelParams::getAwardGold(int index, int stars, bool hard) const
{
  const Level* l = find(index);
  if (!l) {
    complain("award", index);
    return 0;
  }
  if (stars <= 0)
    return 0;
  // Hard mode pays one flat award whatever the star count. Normal mode picks by count: 2 stars
  // read starAwards[1], while 5 are cut to 3 and read starAwards[2].
  if (hard)
    return l->awardHard;
  // Only three awards exist; a larger star count is paid as three.
  return l->starAwards[static_cast<std::size_t>(std::min(stars, 3) - 1)];
}

int LevelParams::getTickets(int index, bool hard) const
{
  const Level* l = find(index);
  return l ? (hard ? l->ticketsHard : l->tickets) : 0;
}

int LevelParams::getFuel(int index, bool hard) const
{
  const Level* l = find(index);
  if (!l) {
    complain("fuel", index);
    return 0;
  }
  return hard ? l->fuelHard : l->fuel;
}

int LevelParams::getGold(int index, bool hard) const
{
  const Level* l = find(index);
  if (!l) {
    complain("gold", index);
    return 0;
  }
  return hard ? l->goldHard : l->gold;
}

void LevelParams::onLevelStarted(int index)
{
  const bool hard = _mode == kModeHard;
  auto& counters = ScoreCounter::shared();
  const int price = getFuel(index, hard);
  // A battle is paid for in fuel or in gold, never both; gold is charged only when the fuel price
  // is not positive.
  if (price > 0)
    counters.subMoney(Counter::fuel, price, true);
  else
    counters.subMoney(Counter::gold, getGold(index, hard), true);
  UserData::shared().save();
}

void LevelParams::onLevelFinished(int index, int stars)
{
  const bool hard = _mode == kModeHard;
  auto& counters = ScoreCounter::shared();
  counters.addMoney(Counter::gold, getAwardGold(index, stars, hard), true);
  counters.addMoney(Counter::tickets, getTickets(index, hard), true);
  if (stars > 0) {
    // A hard win counts as every normal star plus the hard ones: 3 normal stars and a maxStarsHard
    // of 2 give 5.
    const int result = hard ? getMaxStars(index, false) + getMaxStars(index, true) : stars;
    auto& store = UserData::shared();
    const std::string key = "levelstars_" + std::to_string(index);
    const int previous = strTo<int>(store.get_string(key, "0"));
    // Only the improvement over the stored result is paid, so replays cannot earn the same stars
    // twice. Stored 2 and result 3 pay 1 and store 3; stored 3 and result 1 pay 0 and keep 3.
    const int gain = std::max(result - previous, 0);
    counters.addMoney(Counter::stars, gain, true);
    store.write_string(key, std::to_string(previous + gain));
  }
  UserData::shared().save();
}

// Pays the normal one-star award once per wave, whatever _mode holds: an award of 10 and 7 waves
// give 70.
void LevelParams::onLevelFinishedSurvival(int index, int waves)
{
  ScoreCounter::shared().addMoney(Counter::gold, getAwardGold(index, 1, false) * waves, true);
}
