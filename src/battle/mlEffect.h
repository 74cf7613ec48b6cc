// @file mlEffect: a unit's attack values, armour, resistances and the slows and burns currently on it.
#pragma once

#include <bit>
#include <cstdint>

namespace pugi {
class xml_node;
}
class Unit;

class mlEffect {
public:
  explicit mlEffect(Unit* unit = nullptr) : _unit(unit) {}

  /// Reads "positive" and "negative"; only attributes that are present are assigned, so values set
  /// earlier by root attributes survive a section that does not mention them.
  void load(const pugi::xml_node& effects);

  /// What a hit of `attacker` leaves on this record (burns, freezes, shocks, slows).
  void applyHitEffects(const mlEffect& attacker);
  /// Damage over time of this frame, before the shield multiplier (never negative).
  float timedDamage(float dt) const;
  /// Runs every effect timer down by dt; an expired effect loses its strength.
  void update(float dt);
  /// 1 when no slow is active, else the slow factor (never below 0).
  float speedFactor() const;
  /// True when nothing runs on the unit, in exactly the state update() leaves behind: update(dt) would
  /// change no bit, timedDamage(dt) is +0 and speedFactor() is 1. Most units are in it most frames.
  bool settled(float dt) const
  {
    // A bit test, not ==: -0 and NaN are not what update leaves, and must take the full step. dt >= 0 is
    // false for NaN, and a negative dt would wind the timers up.
    const auto bits = [](float f) { return std::bit_cast<std::uint32_t>(f); };
    return dt >= 0 && bits(velocityMoveRate) == bits(1.f) &&
           (bits(velocityMoveTimeLeft) | bits(armorLowTimeLeft) | bits(fireTimeLeft) | bits(fireDps) |
            bits(fireTotal) | bits(iceTimeLeft) | bits(iceDps) | bits(iceTotal) | bits(electroTimeLeft) |
            bits(electroDps) | bits(electroTotal)) == 0;
  }
  /// Drops every effect on the unit (slow, armour reduction, elements); attack values stay.
  void clear();

  Unit* getUnit() const { return _unit; }
  void setUnit(Unit* unit) { _unit = unit; }

  // Attack values.
  float damage = 0;
  float armor = 0;
  bool isCanStoppedMove = false;
  float fireRate = 0, iceRate = 0, electroRate = 0;
  float velocityRate = 1;
  float fireTime = 0, iceTime = 0, electroTime = 0, velocityTime = 0;
  float fireResist = 1, electroResist = 1, iceResist = 1;

  // Effects on the unit.
  float velocityMoveRate = 1;
  float velocityMoveTimeLeft = 0;
  float armorLowRate = 0;
  float armorLowTimeLeft = 0;
  float fireTimeLeft = 0, fireDps = 0, fireTotal = 0;
  float iceTimeLeft = 0, iceDps = 0, iceTotal = 0;
  float electroTimeLeft = 0, electroDps = 0, electroTotal = 0;

private:
  Unit* _unit;
};
