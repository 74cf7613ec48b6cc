// @file UnitWithFadeEffects: a creep that pulses toward an element's colour while it burns, freezes or
// is shocked.
#pragma once

#include "battle/Unit.h"

class UnitWithFadeEffects : public Unit {
public:
  static eng::IntrusivePtr<UnitWithFadeEffects> create(const std::string& directory,
                                                       const std::string& fileName);
  UnitWithFadeEffects();

  bool setProperty(const std::string& name, const std::string& value) override;
  using Unit::setProperty;
  void update(float dt) override;

  const eng::Color3B& getFireColor() const { return _colors[0]; }
  const eng::Color3B& getIceColor() const { return _colors[1]; }
  const eng::Color3B& getElectroColor() const { return _colors[2]; }

private:
  // An absent attribute leaves black: that is what descriptions written without colours show.
  eng::Color3B _colors[3] = {eng::Color3B::black(), eng::Color3B::black(), eng::Color3B::black()};
  float _phase = 0;
  unsigned _turn = 0;
};
