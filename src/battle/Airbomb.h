// @file Airbomb: the air strike, three bombs that fall at the ends of the description's bomb actions.
#pragma once

#include "battle/Unit.h"

#include <array>

class Airbomb : public Unit {
public:
  static eng::IntrusivePtr<Airbomb> create(const std::string& directory, const std::string& fileName,
                                           const eng::Vec2& point);

  bool init(const std::string& directory, const std::string& fileName, const eng::Vec2& point);
  /// Runs the strike's own clock (the strike is not a board unit).
  void update(float dt) override;
  /// Area damage at the point, as attacker, and a shake of the screen.
  void explosion(const eng::Vec2& point);
  /// The strike leaves the scene.
  void die();

  const eng::Vec2& getStrikePoint() const { return _point; }
  const std::array<eng::Vec2, 3>& getBombPoints() const { return _bombs; }
  const std::array<float, 3>& getBombTimes() const { return _times; }
  float getEndTime() const { return _end; }
  int getExplosions() const { return _exploded; }

private:
  eng::Vec2 _point;
  std::array<eng::Vec2, 3> _bombs;
  std::array<float, 3> _times{};
  std::array<bool, 3> _done{};
  float _end = 0;
  float _elapsed = 0;
  int _exploded = 0;
  bool _finished = false;
};
