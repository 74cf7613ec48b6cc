// @file UnitDesant: a dropped soldier that guards the point it was dropped on, walks up to the creeps
// it holds and walks back when none is left.
#pragma once

#include "battle/Unit.h"

class UnitDesant : public Unit {
public:
  static eng::IntrusivePtr<UnitDesant> create(const std::string& directory, const std::string& fileName);

  bool setProperty(const std::string& name, const std::string& value) override;
  using Unit::setProperty;
  /// The range is measured from the base: soldiers guard their spot.
  bool checkTargetByRadius(const Unit* target) const override;
  void capture_targets(const std::vector<UnitPtr>& offered) override;
  /// A soldier's capture walks, holds and lets go of creeps: it is always made.
  bool captureChangesNothing(const std::vector<UnitPtr>&) override { return false; }
  void on_die() override;
  /// Leaving the scene for good (expiry, removal) releases the creeps it stopped.
  void cleanup() override;
  void clear() override;

  virtual const eng::Vec2& getBasePosition() const { return _basePosition; }
  virtual void setBasePosition(const eng::Vec2& p) { _basePosition = p; }
  bool isNearestTarget() const;
  bool isNearestBase() const;
  void buildRouteToTarget(std::vector<eng::Vec2>& out) const;
  void buildRouteToBase(std::vector<eng::Vec2>& out) const;
  /// Every held creep captures nothing and walks on.
  void releaseHeld();

  float getHandRadius() const { return _handRadius; }
  float getHandRadiusSector() const { return _handRadiusSector; }
  const std::vector<UnitPtr>& getHeld() const { return _held; }

protected:
  float _handRadius = 60;
  float _handRadiusSector = 30;
  eng::Vec2 _basePosition;
  std::vector<UnitPtr> _held;
};
