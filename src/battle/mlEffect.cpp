// @file mlEffect: reading the effect sections and the hit, damage-over-time and slow formulas.
#include "battle/mlEffect.h"

#include "foundation/Convert.h"
#include "foundation/LogOnce.h"

#include <algorithm>
#include <pugixml.hpp>

namespace {

void readFloat(const pugi::xml_node& node, const char* name, float& out)
{
  if (pugi::xml_attribute a = node.attribute(name))
    out = strToFloat(a.as_string());
}

// A resist is a divisor: zero or below would give infinite (or NaN) damage, so it stays at 1.
void readResist(const pugi::xml_node& node, const char* name, float& out)
{
  pugi::xml_attribute a = node.attribute(name);
  if (!a)
    return;
  const float value = strToFloat(a.as_string());
  if (value <= 0) {
    log_once("unit: effects/positive/%s: expected a resist above 0, got '%s'; using 1", name, a.as_string());
    out = 1;
    return;
  }
  out = value;
}

struct Element {
  float mlEffect::*rate;
  float mlEffect::*time;
  float mlEffect::*resist;
  float mlEffect::*timeLeft;
  float mlEffect::*dps;
  float mlEffect::*total;
};

constexpr Element kElements[] = {
    {&mlEffect::fireRate, &mlEffect::fireTime, &mlEffect::fireResist, &mlEffect::fireTimeLeft,
     &mlEffect::fireDps, &mlEffect::fireTotal},
    {&mlEffect::iceRate, &mlEffect::iceTime, &mlEffect::iceResist, &mlEffect::iceTimeLeft, &mlEffect::iceDps,
     &mlEffect::iceTotal},
    {&mlEffect::electroRate, &mlEffect::electroTime, &mlEffect::electroResist, &mlEffect::electroTimeLeft,
     &mlEffect::electroDps, &mlEffect::electroTotal},
};

} // namespace

void mlEffect::load(const pugi::xml_node& effects)
{
  if (pugi::xml_node p = effects.child("positive")) {
    readFloat(p, "damage", damage);
    readFloat(p, "armor", armor);
    readFloat(p, "fireRate", fireRate);
    readFloat(p, "iceRate", iceRate);
    readFloat(p, "electroRate", electroRate);
    readFloat(p, "fireTime", fireTime);
    readFloat(p, "iceTime", iceTime);
    readFloat(p, "electroTime", electroTime);
    readFloat(p, "velocityRate", velocityRate);
    readFloat(p, "velocityTime", velocityTime);
    if (pugi::xml_attribute a = p.attribute("isCanStoppedMove"))
      isCanStoppedMove = strToBool(a.as_string());
    readResist(p, "fireResist", fireResist);
    readResist(p, "electroResist", electroResist);
    readResist(p, "iceResist", iceResist);
  }
  if (pugi::xml_node n = effects.child("negative")) {
    readFloat(n, "velocityMoveRate", velocityMoveRate);
    readFloat(n, "velocityMoveTimeLeft", velocityMoveTimeLeft);
    readFloat(n, "armorLowRate", armorLowRate);
    readFloat(n, "armorLowTimeLeft", armorLowTimeLeft);
  }
}

void mlEffect::applyHitEffects(const mlEffect& a)
{
  for (const Element& e : kElements) {
    const float resist = this->*e.resist;
    // Records filled by code (not by load) can still carry a bad resist: such an element is not applied.
    if (!(resist > 0))
      continue;
    this->*e.total += std::max(a.*e.rate * a.*e.time / resist, 0.f);
    this->*e.timeLeft = std::max(std::max(a.*e.time, this->*e.timeLeft), 0.f);
    this->*e.dps = std::max(std::max(a.*e.rate / resist, this->*e.dps), 0.f);
  }
  velocityMoveTimeLeft = std::max(a.velocityTime, velocityMoveTimeLeft);
  velocityMoveRate = std::max(std::min(velocityMoveRate, a.velocityRate), 0.f);
}

float mlEffect::timedDamage(float dt) const
{
  float sum = 0;
  for (const Element& e : kElements)
    sum += std::max(std::min(dt, this->*e.timeLeft), 0.f) * this->*e.dps;
  return std::max(sum, 0.f);
}

void mlEffect::update(float dt)
{
  for (const Element& e : kElements) {
    float& left = this->*e.timeLeft;
    left = std::max(left - dt, 0.f);
    if (left <= 0) {
      // An expired element loses its strength too: a later weaker hit must not burn at the old rate.
      this->*e.total = 0;
      this->*e.dps = 0;
    }
  }
  velocityMoveTimeLeft = std::max(velocityMoveTimeLeft - dt, 0.f);
  if (velocityMoveTimeLeft <= 0)
    velocityMoveRate = 1; // an expired slow must not linger for the next, weaker one
  armorLowTimeLeft = std::max(armorLowTimeLeft - dt, 0.f);
}

float mlEffect::speedFactor() const
{
  if (velocityMoveTimeLeft <= 0)
    return 1;
  return velocityMoveRate > 0 ? velocityMoveRate : 0;
}

void mlEffect::clear()
{
  velocityMoveRate = 1;
  velocityMoveTimeLeft = 0;
  armorLowRate = 0;
  armorLowTimeLeft = 0;
  for (const Element& e : kElements) {
    this->*e.timeLeft = 0;
    this->*e.dps = 0;
    this->*e.total = 0;
  }
}
