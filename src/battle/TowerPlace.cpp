// @file TowerPlace: activation, view and the click test of a tower place.
#include "battle/TowerPlace.h"

#include "battle/Targeting.h"
#include "engine/core/Actions.h"
#include "engine/core/Problems.h"
#include "foundation/Animations.h"
#include "foundation/Config.h"
#include "foundation/ImageManager.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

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

namespace {
constexpr const char* kClosedPicture = "unactive_slot.png";
constexpr const char* kOpenLoopPrefix = "active_slot/active_slot_";
constexpr int kOpenLoopFrames = 15;
} // namespace

std::vector<std::string> TowerPlace::pictureNames()
{
  std::vector<std::string> names = {kClosedPicture};
  for (const std::string& frame : numberedFrameNames(kOpenLoopPrefix, 1, kOpenLoopFrames, ".png"))
    names.push_back(frame);
  return names;
}

void TowerPlace::changeView()
{
  // An endless animation from an earlier activation must not keep running beside a new one.
  stopAllActions();
  if (!_active) {
    _viewFrame = gameSceneFolder() + kClosedPicture;
    if (eng::SpriteFrame* frame = ImageManager::shared().spriteFrame(_viewFrame))
      setSpriteFrame(eng::IntrusivePtr<eng::SpriteFrame>(frame));
    else if (const auto texture = ImageManager::shared().texture(_viewFrame))
      setTexture(texture);
    return;
  }
  _viewFrame = gameSceneFolder() + numberedFrameNames(kOpenLoopPrefix, 1, kOpenLoopFrames, ".png").front();
  const float duration = 0.5f + static_cast<float>(std::rand() / (RAND_MAX + 1.0) * 0.2 - 0.1);
  // A missing frame of the ring's own series is the pictures' fault, not that of the level being read.
  const eng::ReadingScope reading(gameSceneFolder() + kOpenLoopPrefix);
  // With no frame found there is nothing to loop (a zero-length loop would spin for ever).
  if (const auto animation =
          createAnimation(gameSceneFolder() + kOpenLoopPrefix, 1, kOpenLoopFrames, ".png", duration))
    if (animation->getDuration() > 0)
      runAction(eng::RepeatForever::create(eng::Animate::create(animation)));
}

void TowerPlace::setActive()
{
  _active = true;
  changeView();
}
