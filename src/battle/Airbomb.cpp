// @file Airbomb: bomb points, the timed explosions and the end of the strike.
#include "battle/Airbomb.h"

#include "battle/BattleView.h"
#include "battle/GameBoard.h"
#include "battle/Targeting.h"
#include "engine/core/Action.h"
#include "foundation/Convert.h"
#include "foundation/LogOnce.h"
#include "foundation/Macros.h"

#include <algorithm>
#include <cstdlib>

namespace {

// Maps the generator's range linearly onto -50 to 50: a draw in the middle gives 0.
float uniform50()
{
  return static_cast<float>(std::rand()) / (static_cast<float>(RAND_MAX) + 1.f) * 100.f - 50.f;
}

} // namespace

eng::IntrusivePtr<Airbomb> Airbomb::create(const std::string& directory, const std::string& fileName,
                                           const eng::Vec2& point)
{
  auto a = eng::make<Airbomb>();
  if (!a->init(directory, fileName, point))
    return nullptr;
  return a;
}

bool Airbomb::init(const std::string& directory, const std::string& fileName, const eng::Vec2& point)
{
  _point = point;
  for (int i = 0; i < 3; ++i) {
    // The points are drawn and published as macros before Unit::init, so that they are defined
    // while the description is loaded. Array slot 0 goes with the macro ending in 1.
    _bombs[i] = point + eng::Vec2{uniform50(), uniform50()};
    macros::set("airplane_bomb_posx" + std::to_string(i + 1), floatToStr(_bombs[i].x));
    macros::set("airplane_bomb_posy" + std::to_string(i + 1), floatToStr(_bombs[i].y));
  }
  const bool ok = Unit::init(directory, fileName);
  // Erased before the result is checked, so a failed load does not leave the macros behind either.
  for (int i = 1; i <= 3; ++i) {
    macros::erase("airplane_bomb_posx" + std::to_string(i));
    macros::erase("airplane_bomb_posy" + std::to_string(i));
  }
  if (!ok)
    return false;
  // A missing or untimed action counts as 0 seconds, so its bomb goes off on the first update.
  auto duration = [this](const std::string& name) {
    auto action = eng::dynamic_pointer_cast<eng::FiniteTimeAction>(getAction(name));
    if (!action) {
      log_once("%s: actions/%s: expected a timed action; counting 0 seconds", _file.c_str(), name.c_str());
      return 0.f;
    }
    return action->getDuration();
  };
  for (int i = 0; i < 3; ++i)
    _times[i] = duration(std::to_string(i + 1) + "_bomb_move");
  // The strike must outlive every bomb, whatever order the description gives the durations in.
  _end = std::max({duration("3_place"), _times[0], _times[1], _times[2]});
  runEvent("run");
  scheduleUpdate();
  return true;
}

void Airbomb::update(float dt)
{
  if (_finished)
    return;
  // die() may drop the last outside reference to the strike; this one keeps it alive until the
  // method returns.
  eng::IntrusivePtr<Airbomb> keep(this);
  _elapsed += dt;
  // A long frame can set off several bombs. With times 0.5, 0.7 and 0.9 and 0.8 seconds elapsed,
  // the first two explode now. The flags keep a bomb from exploding again.
  for (int i = 0; i < 3; ++i)
    if (!_done[i] && _elapsed >= _times[i]) {
      _done[i] = true;
      explosion(_bombs[i]);
    }
  if (_elapsed >= _end && _done[0] && _done[1] && _done[2])
    die();
}

void Airbomb::explosion(const eng::Vec2& point)
{
  ++_exploded;
  // The strike itself is the attacker, so it is moved to the bomb's point before damage is dealt.
  // Its z-order is put back after the move.
  const int z = getLocalZOrder();
  setPosition(point);
  setLocalZOrder(z);
  GameBoard* b = board();
  if (!b)
    return;
  applyDamageBySector(this, b->getUnits(), TargetingMetrics::current(), b->getView());
  if (BattleView* v = b->getView()) {
    // Each bomb is seen to land, whatever pictures the strike's description brings.
    v->createExplosion(point);
    v->shake(1);
  }
}

void Airbomb::die()
{
  // Set first, so that a further update does nothing.
  _finished = true;
  unscheduleUpdate();
  GameBoard* b = board();
  if (b && b->getView())
    b->getView()->removeObject(this);
  // Checked only now, because removing the object from the view may already have detached it.
  if (getParent())
    removeFromParent();
}
