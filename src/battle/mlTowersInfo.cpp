// @file mlTowersInfo: reading the tower list and level files, figures, prices and availability.
#include "battle/mlTowersInfo.h"

#include "engine/core/Problems.h"
#include "foundation/Config.h"
#include "foundation/Geometry.h"
#include "foundation/Language.h"
#include "foundation/LogOnce.h"
#include "foundation/TemplateChain.h"
#include "foundation/UserData.h"
#include "progress/XmlResource.h"

#include <algorithm>
#include <set>

namespace {
// Prices are listed by level, so "10,20,30" gives 10 for level 1. Empty text gives an empty list,
// which leaves every level out of range.
std::vector<int> intList(const std::string& text)
{
  std::vector<int> out;
  if (text.empty())
    return out;
  for (const std::string& part : split(text, ','))
    out.push_back(strTo<int>(part));
  return out;
}

// Figures of one level before scaling. When ok is false the numbers are all zero.
struct RawFigures {
  float dmg = 0, rng = 0, spd = 0;
  int maxLevel = 0;
  bool ok = false;
};

// Reads one level's description with its templates merged in. An unreadable file gives zeros and
// ok false, and load() decides whether that ends the tower's list.
RawFigures readTowerLevelFigures(const std::string& file)
{
  RawFigures r;
  pugi::xml_document doc;
  if (!templates::loadResolved(file, doc)) {
    // Read again only for the log line that names the file and the fault.
    loadXmlResource(file, doc);
    return r;
  }
  const eng::ReadingScope reading(file, "unit");
  const pugi::xml_node root = doc.first_child();
  r.ok = true;
  r.maxLevel = root.attribute("maxlevel").as_int(0);
  const pugi::xml_node positive = root.child("effects").child("positive");
  float damage = attrFloat(positive.attribute("damage"), 0);
  // The root value is used only when the section has no damage attribute at all; an explicit 0
  // there stands.
  if (!positive.attribute("damage"))
    damage = attrFloat(root.attribute("damage"), 0);
  // Each element adds its full rate times time, so damage 10 with fireRate 4 and fireTime 3 counts
  // as 22. Resistances play no part here.
  r.dmg = damage +
          attrFloat(positive.attribute("fireRate"), 0) * attrFloat(positive.attribute("fireTime"), 0) +
          attrFloat(positive.attribute("iceRate"), 0) * attrFloat(positive.attribute("iceTime"), 0) +
          attrFloat(positive.attribute("electroRate"), 0) * attrFloat(positive.attribute("electroTime"), 0);
  r.rng = attrFloat(root.attribute("radius"), 0);
  const pugi::xml_node params = root.child("machine_unit").child("params");
  const float charging = attrFloat(params.child("state_charging").attribute("duration"), 0);
  const pugi::xml_node ready = params.child("state_readyfire");
  // Speed is full cycles per unit of time: charging 1 plus charge_volume 4 times delay 0.25 makes
  // a cycle of 2, so 0.5. A cycle of zero gives 0 instead of a division by zero.
  const float cycle =
      charging + attrFloat(ready.attribute("charge_volume"), 0) * attrFloat(ready.attribute("delay"), 0);
  r.spd = cycle > 0 ? 1 / cycle : 0;
  return r;
}
} // namespace

// Works in two passes: the first reads raw figures and finds the largest of each kind over all
// towers, the second scales every tower against them. The state is reset first because a reload
// must not keep old towers or old maxima.
void mlTowersInfo::load()
{
  _towers.clear();
  _defaultPlayable.clear();
  _laboratoryUpgrade.clear();
  _digCost = 0;
  _maxDmg = _maxRng = _maxSpd = 0;
  _scaleMax = Config::shared().get<float>("towerparameter_maxvalue", 10.0f);

  pugi::xml_document doc;
  loadXmlResource(kFile, doc);
  const pugi::xml_node root = doc.first_child();
  _digCost = root.attribute("digcost").as_int(0);
  const std::string playable = root.attribute("default_playable").as_string();
  for (const std::string& v : split(root.child("laboratory_upgrade").attribute("value").as_string(), ','))
    if (!v.empty())
      _laboratoryUpgrade.push_back(strTo<float>(v));

  for (const pugi::xml_node e : root.children()) {
    if (std::string(e.name()) == "laboratory_upgrade")
      continue;
    towerInfo t;
    t.name = e.attribute("name").as_string();
    if (t.name.empty()) {
      report_once(kFile, e.name(), "expected a \"name\"");
      continue;
    }
    t.cost = intList(e.child("cost").attribute("value").as_string());
    t.costLab = intList(e.child("costlab").attribute("value").as_string());
    t.sellRate = attrFloat(e.child("sell").attribute("value"), 0);
    t.minLevel = e.child("minlevel").attribute("value").as_int(0);
    // -1 means no coin price, and get_purchased() then treats the tower as owned by default.
    t.coinPrice = e.child("price").attribute("value").as_int(-1);
    t.desc = Language::string(e.child("desc").attribute("value").as_string());
    const pugi::xml_node lab = e.child("laboratories_params");
    t.labDmg = static_cast<float>(lab.attribute("dmg").as_int(0));
    t.labRng = static_cast<float>(lab.attribute("rng").as_int(0));
    t.labSpd = static_cast<float>(lab.attribute("spd").as_int(0));
    // Starts at 1 so that the first file is always tried; its maxlevel then sets how far the loop
    // goes, with 100 as the upper limit.
    int maxLevel = 1;
    for (int level = 1; level <= maxLevel && level <= 100; ++level) {
      const RawFigures r = readTowerLevelFigures("ini/units/" + t.name + std::to_string(level) + ".xml");
      if (level == 1)
        maxLevel = std::max(1, r.maxLevel);
      // Stopping at the first unreadable level keeps entry level - 1 matched to its level. Level 1
      // is stored even when unreadable, as zeros.
      if (!r.ok && level > 1)
        break;
      t.dmg.push_back(r.dmg);
      t.rng.push_back(r.rng);
      t.spd.push_back(r.spd);
      // Kept apart from rng, which is scaled below, while radiusInPixels() needs the raw value.
      t.radius.push_back(r.rng);
      _maxDmg = std::max(_maxDmg, r.dmg);
      _maxRng = std::max(_maxRng, r.rng);
      _maxSpd = std::max(_maxSpd, r.spd);
    }
    _towers[t.name] = t;
  }

  // Filled only now: an empty list means every tower, which is known only after reading them all.
  if (playable.empty()) {
    for (const auto& [name, t] : _towers)
      _defaultPlayable.insert(name);
  } else {
    for (const std::string& name : split(playable, ','))
      _defaultPlayable.insert(name);
  }

  // Maps 0 to 1 and the largest value to _scaleMax. With a maximum of 10 and a largest of 50, a
  // raw 25 becomes 9 * 0.5 + 1 = 5.5. If all values are zero, each becomes 1.
  auto scale = [this](std::vector<float>& list, float largest) {
    for (float& x : list)
      x = largest > 0 ? (_scaleMax - 1) * (x / largest) + 1 : 1;
  };
  for (auto& [name, t] : _towers) {
    // Must read the store, since the playable field is not set yet; the default set it falls back
    // on was filled just above.
    t.playable = get_playable(name, true);
    scale(t.dmg, _maxDmg);
    scale(t.rng, _maxRng);
    scale(t.spd, _maxSpd);
  }
  checkAvailabledTowers();
}

const mlTowersInfo::towerInfo* mlTowersInfo::info(const std::string& name) const
{
  const auto it = _towers.find(name);
  return it == _towers.end() ? nullptr : &it->second;
}

int mlTowersInfo::getCost(const std::string& name, int level) const
{
  const towerInfo* t = info(name);
  if (!t)
    return 0;
  // The two failures differ: an unknown tower costs 0, a level outside the price list costs 999.
  return level >= 1 && level <= static_cast<int>(t->cost.size()) ? t->cost[level - 1] : 999;
}

int mlTowersInfo::getCostLab(const std::string& name, int level) const
{
  const towerInfo* t = info(name);
  if (!t)
    return 0;
  return level >= 1 && level <= static_cast<int>(t->costLab.size()) ? t->costLab[level - 1] : 999;
}

int mlTowersInfo::getSellCost(const std::string& name, int level) const
{
  const towerInfo* t = info(name);
  if (!t || level < 1 || level > static_cast<int>(t->cost.size()))
    return 0;
  // The refund is based on the price of this level alone, not the sum paid so far, and drops the
  // fraction: 75 at a rate of 0.5 gives 37.
  return static_cast<int>(static_cast<float>(t->cost[level - 1]) * t->sellRate);
}

int mlTowersInfo::get_coin_price(const std::string& name) const
{
  const towerInfo* t = info(name);
  return t ? t->coinPrice : -1;
}

int mlTowersInfo::figure(const std::vector<float>& list, int level) const
{
  // Levels count from 1, and the fraction is cut off, so a scaled 5.5 is reported as 5.
  return level >= 1 && level <= static_cast<int>(list.size()) ? static_cast<int>(list[level - 1]) : 0;
}

int mlTowersInfo::get_dmg(const std::string& name, int level) const
{
  const towerInfo* t = info(name);
  return t ? figure(t->dmg, level) : 0;
}

int mlTowersInfo::get_rng(const std::string& name, int level) const
{
  const towerInfo* t = info(name);
  return t ? figure(t->rng, level) : 0;
}

int mlTowersInfo::get_spd(const std::string& name, int level) const
{
  const towerInfo* t = info(name);
  return t ? figure(t->spd, level) : 0;
}

int mlTowersInfo::get_dmg_forlab(const std::string& name) const
{
  const towerInfo* t = info(name);
  return t ? static_cast<int>(t->labDmg) : 0;
}

int mlTowersInfo::get_rng_forlab(const std::string& name) const
{
  const towerInfo* t = info(name);
  return t ? static_cast<int>(t->labRng) : 0;
}

int mlTowersInfo::get_spd_forlab(const std::string& name) const
{
  const towerInfo* t = info(name);
  return t ? static_cast<int>(t->labSpd) : 0;
}

float mlTowersInfo::radiusInPixels(const std::string& name, int level) const
{
  // The raw radius is what the scaled figure came from; returning it avoids dividing by (maximum − 1).
  const towerInfo* t = info(name);
  if (!t || level < 1 || level > static_cast<int>(t->radius.size()))
    return 0;
  return t->radius[level - 1];
}

std::string mlTowersInfo::get_desc(const std::string& name, int) const
{
  const towerInfo* t = info(name);
  return t ? t->desc : std::string();
}

// With fromStore the saved choice is read, falling back on the default set; without it the value
// held in memory answers, and an unknown tower is not playable.
bool mlTowersInfo::get_playable(const std::string& name, bool fromStore) const
{
  if (!fromStore) {
    const towerInfo* t = info(name);
    return t && t->playable;
  }
  const bool def = _defaultPlayable.count(name) != 0;
  return strTo<bool>(UserData::shared().get_string("tower_playable_" + name, boolToStr(def)));
}

bool mlTowersInfo::set_playable(const std::string& name, bool flag)
{
  auto it = _towers.find(name);
  if (it == _towers.end())
    return false;
  // The limits apply only when a tower goes from off to on. With four default towers, a fifth is
  // refused until another is switched off, and a tower at upgrade level 0 is refused in any case.
  if (flag && !it->second.playable) {
    if (get_playable_count() >= get_playable_count_max() || UserData::shared().tower_upgradeLevel(name) == 0)
      return false;
  }
  it->second.playable = flag;
  UserData::shared().write_string("tower_playable_" + name, boolToStr(flag));
  return true;
}

int mlTowersInfo::get_playable_count() const
{
  int n = 0;
  for (const auto& [name, t] : _towers)
    n += t.playable ? 1 : 0;
  return n;
}

std::vector<std::string> mlTowersInfo::fetch_playable_tower_names() const
{
  std::vector<std::string> out;
  // The map is sorted by name, so the index used by get_playable_tower_name() follows that order
  // and shifts when a tower is switched on or off.
  for (const auto& [name, t] : _towers)
    if (t.playable)
      out.push_back(name);
  return out;
}

std::string mlTowersInfo::get_playable_tower_name(int i) const
{
  const std::vector<std::string> names = fetch_playable_tower_names();
  return i >= 0 && i < static_cast<int>(names.size()) ? names[i] : std::string();
}

bool mlTowersInfo::get_purchased(const std::string& name) const
{
  // An unknown name also has price -1, so it counts as purchased unless the store says otherwise.
  const bool def = get_coin_price(name) == -1;
  return strTo<bool>(UserData::shared().get_string("tower_purchased_" + name, boolToStr(def)));
}

void mlTowersInfo::set_purchased(const std::string& name)
{
  UserData::shared().write_string("tower_purchased_" + name, boolToStr(true));
}

void mlTowersInfo::fetch(std::vector<std::string>& names) const
{
  names.clear();
  for (const auto& [name, t] : _towers)
    names.push_back(name);
}

// Raises towers from level 0 to 1 once enough levels are passed: minlevel 3 opens at the third.
// Higher upgrade levels are left alone, so repeated calls do no harm.
void mlTowersInfo::checkAvailabledTowers()
{
  auto& store = UserData::shared();
  const int passed = store.level_getCountPassed();
  for (const auto& [name, t] : _towers)
    if (t.minLevel <= passed && store.tower_upgradeLevel(name) < 1)
      store.tower_upgradeLevel(name, 1);
}
