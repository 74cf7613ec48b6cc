// @file mlEffect tests: elemental damage over time, slows, resistances, expiry.
#include "battle/mlEffect.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <gtest/gtest.h>
#include <limits>
#include <pugixml.hpp>

namespace {

TEST(mlEffect, ElementsBurnAtTheResistedRateForTheirTimeThenWearOff)
{
  struct Element {
    const char* name;
    float mlEffect::*rate;
    float mlEffect::*time;
    float mlEffect::*resist;
    float mlEffect::*dps;
    float mlEffect::*total;
  };
  const Element elements[] = {
      {"fire", &mlEffect::fireRate, &mlEffect::fireTime, &mlEffect::fireResist, &mlEffect::fireDps,
       &mlEffect::fireTotal},
      {"ice", &mlEffect::iceRate, &mlEffect::iceTime, &mlEffect::iceResist, &mlEffect::iceDps,
       &mlEffect::iceTotal},
      {"electro", &mlEffect::electroRate, &mlEffect::electroTime, &mlEffect::electroResist,
       &mlEffect::electroDps, &mlEffect::electroTotal},
  };
  for (const Element& e : elements) {
    mlEffect attacker, victim;
    attacker.*e.rate = 10;
    attacker.*e.time = 3;
    victim.*e.resist = 2;
    victim.applyHitEffects(attacker);
    EXPECT_FLOAT_EQ(victim.*e.total, 15) << e.name;
    EXPECT_FLOAT_EQ(victim.*e.dps, 5) << e.name;
    float dealt = 0;
    for (int i = 0; i < 240; ++i) {
      victim.update(1.f / 60);
      dealt += victim.timedDamage(1.f / 60);
    }
    // Timers run down before the damage is taken, so the last frame of the three seconds deals nothing.
    EXPECT_NEAR(dealt, 15 - 5.f / 60, 0.01f) << e.name;
    EXPECT_FLOAT_EQ(victim.*e.total, 0) << e.name;
  }
}

TEST(mlEffect, StrongestSlowAndLongestTimeWinThenWearOff)
{
  mlEffect a, b, victim;
  a.velocityRate = 0.5f;
  a.velocityTime = 2;
  b.velocityRate = 0.8f;
  b.velocityTime = 5;
  victim.applyHitEffects(a);
  victim.applyHitEffects(b);
  EXPECT_FLOAT_EQ(victim.speedFactor(), 0.5f);
  victim.update(4.9f);
  EXPECT_FLOAT_EQ(victim.speedFactor(), 0.5f);
  victim.update(0.2f);
  EXPECT_FLOAT_EQ(victim.speedFactor(), 1);
  // An expired slow leaves no trace: a later weaker slow applies its own factor.
  victim.applyHitEffects(b);
  EXPECT_FLOAT_EQ(victim.speedFactor(), 0.8f);
}

TEST(mlEffect, ExpiredBurnDoesNotLendItsRateToAWeakerOne)
{
  mlEffect strong, weak, victim;
  strong.fireRate = 20;
  strong.fireTime = 1;
  weak.fireRate = 2;
  weak.fireTime = 1;
  victim.applyHitEffects(strong);
  victim.update(1.5f);
  victim.applyHitEffects(weak);
  EXPECT_FLOAT_EQ(victim.fireDps, 2);
}

TEST(mlEffect, ZeroResistFromDataReadsAsOneAndNeverGivesNaN)
{
  pugi::xml_document doc;
  doc.load_string(R"(<effects><positive fireResist="0" damage="3"/></effects>)");
  mlEffect victim;
  victim.damage = 9;
  victim.load(doc.first_child());
  EXPECT_FLOAT_EQ(victim.fireResist, 1);
  EXPECT_FLOAT_EQ(victim.damage, 3);

  mlEffect coded, attacker;
  coded.fireResist = 0;
  attacker.fireRate = 5;
  attacker.fireTime = 1;
  coded.applyHitEffects(attacker);
  EXPECT_FLOAT_EQ(coded.timedDamage(0.1f), 0);
}

TEST(mlEffect, SectionsAssignOnlyWhatTheyName)
{
  pugi::xml_document doc;
  doc.load_string(
      R"(<effects><positive armor="4"/><negative velocityMoveRate="0.5" velocityMoveTimeLeft="2"/></effects>)");
  mlEffect e;
  e.damage = 12;
  e.velocityRate = 0.3f;
  e.load(doc.first_child());
  EXPECT_FLOAT_EQ(e.damage, 12);
  EXPECT_FLOAT_EQ(e.velocityRate, 0.3f);
  EXPECT_FLOAT_EQ(e.armor, 4);
  EXPECT_FLOAT_EQ(e.speedFactor(), 0.5f);
}

// Every float a frame step may touch.
constexpr float mlEffect::*kEffectFields[] = {
    &mlEffect::velocityMoveRate, &mlEffect::velocityMoveTimeLeft, &mlEffect::armorLowRate,
    &mlEffect::armorLowTimeLeft, &mlEffect::fireTimeLeft,         &mlEffect::fireDps,
    &mlEffect::fireTotal,        &mlEffect::iceTimeLeft,          &mlEffect::iceDps,
    &mlEffect::iceTotal,         &mlEffect::electroTimeLeft,      &mlEffect::electroDps,
    &mlEffect::electroTotal};

std::uint32_t bitsOf(float f)
{
  return std::bit_cast<std::uint32_t>(f);
}

// A unit whose record is settled skips the effect step: that is only sound if the step would have
// changed no bit, burnt +0 and left the speed alone.
void expectStepIsANoOp(const mlEffect& e, float dt, const char* what)
{
  mlEffect stepped = e;
  stepped.update(dt);
  for (auto field : kEffectFields)
    EXPECT_EQ(bitsOf(stepped.*field), bitsOf(e.*field)) << what;
  EXPECT_EQ(bitsOf(stepped.timedDamage(dt)), bitsOf(0.f)) << what;
  EXPECT_EQ(bitsOf(stepped.speedFactor()), bitsOf(1.f)) << what;
}

TEST(mlEffect, SettledOnlyWhenTheStepChangesNothing)
{
  const float dts[] = {1.f / 60, 0.f, 5.f, std::numeric_limits<float>::infinity()};
  mlEffect fresh;
  for (float dt : dts) {
    EXPECT_TRUE(fresh.settled(dt)) << dt;
    expectStepIsANoOp(fresh, dt, "fresh");
  }
  // The armour reduction rate is not touched by the step and does not unsettle a record.
  mlEffect reduced;
  reduced.armorLowRate = 3;
  EXPECT_TRUE(reduced.settled(1.f / 60));
  expectStepIsANoOp(reduced, 1.f / 60, "armorLowRate");

  // Anything else off its resting bits takes the full step: a running timer, a left-over rate or total,
  // a negative zero, a NaN, and a frame time the step would not leave at rest.
  for (auto field : kEffectFields) {
    if (field == &mlEffect::armorLowRate)
      continue;
    for (float value : {0.5f, -0.f, std::nanf("")}) {
      mlEffect e;
      e.*field = value;
      EXPECT_FALSE(e.settled(1.f / 60)) << value;
    }
  }
  EXPECT_FALSE(fresh.settled(-1.f / 60));
  EXPECT_FALSE(fresh.settled(std::nanf("")));
}

TEST(mlEffect, EveryEffectSettlesOnceItWearsOff)
{
  mlEffect attacker;
  attacker.fireRate = attacker.iceRate = attacker.electroRate = 4;
  attacker.fireTime = 0.5f;
  attacker.iceTime = 1;
  attacker.electroTime = 1.f / 60; // ends on a frame boundary
  attacker.velocityRate = 0.5f;
  attacker.velocityTime = 2;
  mlEffect victim;
  victim.armorLowTimeLeft = 0.25f;
  victim.applyHitEffects(attacker);
  int frames = 0;
  while (!victim.settled(1.f / 60) && frames < 1000) {
    victim.update(1.f / 60);
    ++frames;
  }
  EXPECT_NEAR(frames, 120, 1); // the slow lasts longest
  expectStepIsANoOp(victim, 1.f / 60, "worn off");
}

} // namespace
