// @file TowerBarrel: the turning part of a tower.
#include "battle/TowerBarrel.h"

#include "battle/Mover.h"
#include "battle/Unit.h"

#include <cmath>

eng::IntrusivePtr<TowerBarrel> TowerBarrel::create()
{
  return eng::make<TowerBarrel>();
}

void TowerBarrel::onEnter()
{
  eng::Sprite::onEnter();
  scheduleUpdate();
}

void TowerBarrel::onExit()
{
  unscheduleUpdate();
  eng::Sprite::onExit();
}

float TowerBarrel::aimAt(const eng::Vec2& from, const eng::Vec2& to)
{
  // The mover's angles and a node's rotation run the same way (clockwise, 90 toward the viewer).
  return Mover::angleOf(to - from);
}

Unit* TowerBarrel::owner() const
{
  for (eng::Node* n = getParent(); n; n = n->getParent())
    if (auto* unit = dynamic_cast<Unit*>(n))
      return unit;
  return nullptr;
}

void TowerBarrel::update(float dt)
{
  Unit* tower = owner();
  if (!tower || tower->getTargets().empty() || !(dt > 0))
    return;
  const Unit* target = tower->getTargets().front().get();
  const eng::Vec2 from = tower->getPosition(), to = target->getPosition();
  if (from == to)
    return;
  const float wanted = aimAt(from, to);
  // The short way round, never past the aim.
  float turn = std::remainder(wanted - getRotation(), 360.0f);
  const float most = kTurnSpeed * dt;
  if (std::fabs(turn) > most)
    turn = turn > 0 ? most : -most;
  float rotation = std::fmod(getRotation() + turn, 360.0f);
  if (rotation < 0)
    rotation += 360.0f;
  setRotation(rotation);
}
