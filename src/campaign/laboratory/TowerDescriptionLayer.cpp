// @file TowerDescriptionLayer: the figures of a tower and its research button.
#include "campaign/laboratory/TowerDescriptionLayer.h"

#include "battle/mlTowersInfo.h"
#include "engine/core/Log.h"
#include "foundation/Config.h"
#include "foundation/Convert.h"
#include "foundation/Language.h"
#include "foundation/Macros.h"
#include "foundation/UserData.h"

#include <algorithm>

namespace {
// Fills a tower's description window with its present and next-level figures and passes the
// research tap on to the caller. The stored level and the tower table become text macros, set
// before init() loads the description and erased after it. The upgrade button then runs the
// caller's action, whose answer decides whether the window closes.
constexpr int kMaxLevel = 5;
}

std::map<std::string, std::string> TowerDescriptionLayer::macrosFor(const std::string& name)
{
  const mlTowersInfo& towers = mlTowersInfo::shared();
  const int level = std::clamp(UserData::shared().tower_upgradeLevel(name), 0, kMaxLevel);
  // At level 5 next stays 5, so both figures come from the same level and no gain is shown.
  const int next = std::min(level + 1, kMaxLevel);
  std::map<std::string, std::string> m;
  m["tower_name"] = name;
  m["tower_name_localised"] = Language::string(name + "_name");
  m["tower_level"] = toStr(level);
  m["tower_levelnext"] = toStr(next);
  const std::pair<const char*, int (mlTowersInfo::*)(const std::string&, int) const> figures[] = {
      {"dmg", &mlTowersInfo::get_dmg}, {"rng", &mlTowersInfo::get_rng}, {"rte", &mlTowersInfo::get_spd}};
  for (const auto& [key, figure] : figures) {
    const int now = (towers.*figure)(name, level);
    const int later = (towers.*figure)(name, next);
    const std::string base = std::string("tower_") + key;
    m[base] = toStr(now);
    // Only a gain is written: 12 now and 15 later give "+3", while an equal or lower later value
    // gives an empty text and a false "_vis".
    m[base + "_inc"] = later > now ? "+" + toStr(later - now) : std::string();
    m[base + "_vis"] = toStr(later > now);
  }
  m["tower_price"] = toStr(towers.getCostLab(name, next));
  m["upgrade_availabled"] = toStr(level < kMaxLevel);
  return m;
}

eng::IntrusivePtr<TowerDescriptionLayer> TowerDescriptionLayer::create(const std::string& name, Action action,
                                                                       const std::string& file)
{
  auto layer = eng::make<TowerDescriptionLayer>();
  if (!layer->init(name, std::move(action), file))
    return nullptr;
  return layer;
}

bool TowerDescriptionLayer::init(const std::string& name, Action action, const std::string& file)
{
  if (!Config::shared().get<bool>("lab_usepopup", false))
    return false;
  if (!LayerExt::init())
    return false;
  _tower = name;
  _action = std::move(action);
  setName("towerdescription");
  // One copy serves both loops, so the names erased after loading are exactly the names set before
  // it.
  const auto values = macrosFor(name);
  for (const auto& [key, value] : values)
    macros::set(key, value);
  NodeExt::load(file);
  for (const auto& entry : values)
    macros::erase(entry.first);
  setDisapparanceOnBackButton();
  return true;
}

MenuCallback TowerDescriptionLayer::get_callback_by_description(const std::string& name)
{
  if (name == "upgrade")
    return [this](eng::Ref*) { cb_upgrade(); };
  return LayerExt::get_callback_by_description(name);
}

void TowerDescriptionLayer::cb_upgrade()
{
  // Once an action has answered true, later taps are ignored while the window is leaving.
  if (_closing || !_action)
    return;
  // The action may drop the last outside reference to this window; keep holds it alive until
  // disappearance() has been called.
  eng::IntrusivePtr<TowerDescriptionLayer> keep(this);
  if (_action()) {
    _closing = true;
    disappearance();
  }
}
