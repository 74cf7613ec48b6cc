// @file TowerPlace: activation, view and the click test of a tower place.
#include "battle/TowerPlace.h"

#include "battle/Targeting.h"
#include "foundation/Config.h"

#include <cmath>
#include <cstdio>

namespace {
// Folder prefix of the battle pictures; the configuration's "resourceGameSceneFolder" default.
std::string gameSceneFolder()
{
  return Config::shared().get("resourceGameSceneFolder", "images/gamescene/");
}
} // namespace

eng::IntrusivePtr<TowerPlace> TowerPlace::create(const TowerPlaseDef& def)
{
  auto place = eng::make<TowerPlace>();
  if (!place->init(def))
    return nullptr;
  return place;
}

bool TowerPlace::init(const TowerPlaseDef& def)
{
  _active = def.active;
  changeView();
  setPosition(def.position);
  return true;
}

bool TowerPlace::checkClick(const eng::Vec2& point, float& distance) const
{
  distance = getPosition().distance(point);
  return ellipticDistance(getPosition(), point, Config::shared().isometricValue()) <= 50;
}

void TowerPlace::changeView()
{
  // An endless animation from an earlier activation must not keep running beside a new one.
  stopAllActions();
  if (!_active) {
    _viewFrame = gameSceneFolder() + "unactive_slot.png";
    return;
  }
  char frame[64];
  std::snprintf(frame, sizeof frame, "active_slot/active_slot_%02d.png", 1);
  _viewFrame = gameSceneFolder() + frame;
}

void TowerPlace::setActive()
{
  _active = true;
  changeView();
}
