// @file SkillParams: reading skills.xml and creating summoned units.
#include "battle/SkillParams.h"

#include "battle/Airbomb.h"
#include "battle/BattleView.h"
#include "battle/GameBoard.h"
#include "battle/UnitDesant.h"
#include "battle/UnitUnstoppable.h"
#include "battle/mlUnitInfo.h"
#include "engine/core/Problems.h"
#include "foundation/Convert.h"
#include "foundation/LogOnce.h"
#include "foundation/Resources.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <pugixml.hpp>

// Turns the skill XML into per-skill lists indexed by level, then uses them to put summoned units
// on a board. Loading fills the map that the two lookups read, and both fall back to the last
// level when asked beyond the list. Unit creation takes its count and lifetime from the same data,
// checks the aim point against the routes, then builds, places and registers units one by one.
void SkillParams::clear()
{
  _distanceToRoad = 0;
  _params.clear();
}

void SkillParams::load(const std::string& path)
{
  // Levels are appended to the lists below, so without this a second load would add its levels
  // after the old ones. It also means a failed read leaves no skills and a zero road distance.
  clear();
  const std::string full = resourceFullPath(path);
  pugi::xml_document doc;
  if (full.empty() || !doc.load_file(full.c_str()) || !doc.first_child()) {
    report_once(path, "skill parameters", "expected a readable XML file");
    return;
  }
  const eng::ReadingScope reading(path);
  pugi::xml_node root = doc.first_child();
  _distanceToRoad = strToFloat(root.attribute("distance_to_road").as_string());
  for (pugi::xml_node skill : root.children()) {
    // A skill element without children still gets an entry here, with empty lists; the lookups
    // test for that before they compute size() - 1.
    Params& p = _params[skill.name()];
    for (pugi::xml_node level : skill.children()) {
      pugi::xml_attribute c = level.attribute("count");
      int count = c ? strToInt(c.as_string()) : 1;
      if (count < 0) {
        report_once(path, std::string(skill.name()) + "/" + level.name() + "/count",
                    "expected a count of 0 or more, got " + std::to_string(count) + "; using 1");
        count = 1;
      }
      // The three lists grow together, one item per level, so an index bounded by the count list
      // is also valid for lifetimes.
      p.count.push_back(std::min(static_cast<unsigned>(count), kMaxCount));
      p.cooldown.push_back(strToFloat(level.attribute("cooldown").as_string()));
      p.lifetime.push_back(strToFloat(level.attribute("lifetime").as_string()));
    }
  }
}

bool SkillParams::get(const std::string& name, std::size_t level, unsigned& count, float& lifetime) const
{
  auto it = _params.find(name);
  if (it == _params.end() || it->second.count.empty())
    return false;
  // With three entries, level 5 reads index 2.
  const std::size_t i = std::min(level, it->second.count.size() - 1);
  if (i != level)
    log_once("ini/skills.xml: %s: no entry for level %zu; using the last one", name.c_str(), level);
  count = it->second.count[i];
  lifetime = it->second.lifetime[i];
  return true;
}

float SkillParams::getCooldown(const std::string& name, std::size_t level) const
{
  auto it = _params.find(name);
  if (it == _params.end() || it->second.cooldown.empty())
    return 0;
  return it->second.cooldown[std::min(level, it->second.cooldown.size() - 1)];
}

eng::IntrusivePtr<Unit> createActiveSkillUnit(GameBoard& board, const std::string& name,
                                              const eng::Vec2& point, float lifetime, unsigned count)
{
  if (name.empty())
    return nullptr;
  const std::string dir = "ini/units";
  const std::string file = name + ".xml";
  const mlUnitInfo::Info info = mlUnitInfo::shared().info(name);
  const SkillParams& params = SkillParams::shared();
  // Level 0 is used for every request. For a skill without entries the result is false and the
  // caller's count and lifetime stand, which is why the cap is applied again below.
  params.get(name, 0, count, lifetime);
  count = std::min(count, SkillParams::kMaxCount);
  if (!board.checkPointOnRoute(point, params.getDistanceToRoad(), info.layer))
    return nullptr;

  eng::IntrusivePtr<Unit> last;
  for (unsigned i = 0; i < count; ++i) {
    eng::Vec2 position = point;
    // A lone unit stands exactly on the point. The square root keeps scattered units from crowding
    // the centre: with radius 80 and a draw of 0.25, r is 20 * 0.5 = 10.
    if (count >= 2) {
      // A uniform point of the disc of a quarter of the catalogue radius.
      const float r =
          info.radius / 4 * std::sqrt(static_cast<float>(std::rand()) / (static_cast<float>(RAND_MAX) + 1.f));
      const float a =
          static_cast<float>(std::rand()) / (static_cast<float>(RAND_MAX) + 1.f) * 2 * 3.14159265f;
      position += eng::Vec2{std::cos(a) * r, std::sin(a) * r};
    }
    eng::IntrusivePtr<Unit> unit;
    switch (info.type) {
    case UnitType::desant: {
      auto d = UnitDesant::create(dir, file);
      if (d)
        d->setBasePosition(position);
      unit = d;
      break;
    }
    case UnitType::airbomb: {
      auto bomb = Airbomb::create(dir, file, point);
      if (bomb) {
        if (BattleView* v = board.getView())
          v->addObject(bomb.get(), 9999);
        bomb->setLocalZOrder(9999);
      }
      return bomb; // one strike per request; it is not a board unit
    }
    case UnitType::unstoppable: unit = UnitUnstoppable::create(dir, file); break;
    default: unit = Unit::create(dir, file); break;
    }
    // A unit that could not be created is skipped, so the result may come from an earlier pass, or
    // be null if none succeeded.
    if (!unit)
      continue;
    unit->placeAt(position);
    board.addUnit(unit);
    unit->applyZOrder();
    if (info.type == UnitType::desant)
      board.addSummon(unit, lifetime); // a lifetime of 0 or less never expires
    last = unit;
  }
  return last;
}
