// @file Bullet: a unit that flies from its shooter to its target (straight or on a parabola) and deals
// the shooter's damage on arrival.
#pragma once

#include "battle/Unit.h"

class Bullet;
using BulletPtr = eng::IntrusivePtr<Bullet>;

class Bullet : public Unit {
public:
  enum class Trajectory { line = 0, parabolic = 1 };

  Bullet();
  ~Bullet() override;

  /// Builds the bullet from its description (a path used as written) and aims it; null when the file
  /// cannot be read. `effect` is the attack record the hit will carry (the shooter's, or a forced one).
  static BulletPtr create(const std::string& file, Unit* shooter, Unit* target, int rotation,
                          const eng::Vec2& start, const mlEffect& effect);

  bool setProperty(const std::string& name, const std::string& value) override;
  using Unit::setProperty;
  /// Bullets hold no target list: the board's assignment must not disturb the flight.
  void capture_targets(const std::vector<UnitPtr>&) override {}
  void on_shoot(unsigned) override {}
  void on_die() override;
  void on_die_finish() override;
  void clear() override;

  Unit* getShooter() const { return _shooter.get(); }
  Unit* getBulletTarget() const { return _bulletTarget.get(); }
  Trajectory getTrajectory() const { return _trajectory; }
  float getParabolicDuration() const { return _parabolicDuration; }
  float getParabolicHeight() const { return _parabolicHeight; }
  const eng::Vec2& getTargetPoint() const { return _targetPoint; }
  bool getSteering() const { return _steering; }
  bool getStuck() const { return _stuck; }
  /// Whether the arrival counted as a hit (false before arrival or on a miss).
  bool hasHit() const { return _hit; }

protected:
  void readyfireStep(float dt) override;
  /// Within a battle, the first bullet of a description is built the loader's way and the next ones from
  /// what that description was worked out to be (the same calls in the same order, without reading the XML
  /// again).
  void loadDescription(const pugi::xml_node& root, std::uint64_t serial) override;
  bool isShot() const override { return true; }

private:
  void aim(Unit* shooter, Unit* target, int rotation, const eng::Vec2& start, const mlEffect& effect);
  eng::Vec2 bodypartOffset(Unit* target) const;
  void computeTargetPoint();

  Trajectory _trajectory = Trajectory::line;
  std::string _bodypart;
  UnitPtr _shooter;
  UnitPtr _bulletTarget;
  eng::Vec2 _startPosition;
  eng::Vec2 _targetPoint;
  eng::Vec2 _aimOffset;
  bool _steering = false;
  bool _stuck = false;
  float _parabolicHeight = 0;
  float _elapsed = 0;
  float _parabolicDuration = 0.5f;
  bool _hit = false;
  mlEffect _shotEffect;
};
