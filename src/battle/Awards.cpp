// @file Awards: reading and handing out.
#include "battle/Awards.h"

#include "battle/mlTowersInfo.h"
#include "foundation/LogOnce.h"
#include "foundation/UserData.h"
#include "progress/ScoreCounter.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cstdlib>

void AwardScore::load(const pugi::xml_node& element)
{
  _count = element.attribute("count").as_int(0);
  const std::string score = element.attribute("score").as_string();
  // Cleared before the name is examined, so loading again with an unknown name does not leave the
  // old currency in place.
  _scoreName.clear();
  _counter = -1;
  if (score == "gold") {
    _scoreName = score;
    _counter = Counter::gold;
  } else if (score == "ticket") {
    _scoreName = score;
    _counter = Counter::tickets;
  } else {
    // Battle gears between battles would be lost at the next battle start: such an award pays nothing.
    log_once("award: awardscore/score: expected \"gold\" or \"ticket\", got \"%s\"", score.c_str());
  }
}

void AwardScore::get()
{
  // A counter of -1 marks an award without a known currency.
  if (_counter >= 0)
    ScoreCounter::shared().addMoney(_counter, _count, true);
}

void AwardTowerUpgrade::load(const pugi::xml_node& element)
{
  _tower = element.attribute("tower").as_string();
  // The random choice is made while loading and not on hand-out, so getTowerName already names the
  // tower that get() will raise.
  if (_tower != "random")
    return;
  std::vector<std::string> names;
  mlTowersInfo::shared().fetch(names);
  if (names.empty()) {
    log_once("award: awardtowerupgrade/tower: \"random\" with no towers in the catalogue");
    _tower.clear();
    return;
  }
  _tower = names[static_cast<std::size_t>(std::rand()) % names.size()];
}

void AwardTowerUpgrade::get()
{
  // Empty when the catalogue had no towers to draw from or the element named none.
  if (_tower.empty())
    return;
  auto& store = UserData::shared();
  // Reads the stored level, adds one and writes it back, capped: 4 becomes 5, and 5 stays 5.
  store.tower_upgradeLevel(_tower, std::min(store.tower_upgradeLevel(_tower) + 1, 5));
}

void AwardHeroPoint::load(const pugi::xml_node& element)
{
  _points = element.attribute("points").as_int(0);
}

void AwardHeroPoint::get()
{
  auto& store = UserData::shared();
  // The total is kept as text and a missing entry counts as 0: with "2" stored, an award of 3
  // writes "5".
  store.write_string("heropoints_gift",
                     std::to_string(strTo<int>(store.get_string("heropoints_gift", "0")) + _points));
}

// Attributes that are missing read as 0.
void AwardBonus::load(const pugi::xml_node& element)
{
  _index = element.attribute("index").as_int(0);
  _count = element.attribute("count").as_int(0);
}

void AwardBonus::get()
{
  UserData::shared().bonusitem_add(_index, _count);
}
