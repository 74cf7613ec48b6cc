// @file Mover: walks a unit along a polyline (vertical at half speed) and snaps its facing to the
// directions its pictures have.
#pragma once

#include "engine/core/Types.h"

#include <functional>
#include <vector>

class Mover final {
public:
  using OnChangePosition = std::function<void(const eng::Vec2& position, const eng::Vec2& direction)>;
  using OnFinish = std::function<void()>;

  Mover() = default;
  Mover(const Mover&) = default;
  Mover& operator=(const Mover&) = default;
  virtual ~Mover() = default;

  /// An empty list finishes at once; otherwise the mover jumps to the first point, which the next
  /// update consumes.
  virtual void setRoute(const std::vector<eng::Vec2>& points);
  virtual void setLocation(const eng::Vec2& point);
  /// Snaps the facing; the zero vector and an empty angle list leave it as it is.
  virtual void setDirection(const eng::Vec2& direction);
  virtual void update(float dt);
  /// One of the allowed angles drawn at random; 0 when there are none.
  virtual float getRandomAngle() const;

  float getVelocity() const { return _velocity; }
  void setVelocity(float v) { _velocity = v; }
  float getDefaultVelocity() const { return _defaultVelocity; }
  void setDefaultVelocity(float v) { _defaultVelocity = v; }
  const std::vector<unsigned>& getAllowAngles() const { return _allowAngles; }
  void setAllowAngles(const std::vector<unsigned>& angles)
  {
    _allowAngles = angles;
    _snapKnown = false;
  }
  unsigned getAngleThresold() const { return _angleThresold; }
  void setAngleThresold(unsigned t)
  {
    _angleThresold = t;
    _snapKnown = false;
  }
  unsigned getCurrentAngle() const { return _currentAngle; }
  void setCurrentAngle(unsigned a) { _currentAngle = a; }
  const std::vector<eng::Vec2>& getRoute() const { return _route; }
  const eng::Vec2& getPosition() const { return _position; }
  const eng::Vec2& getDirection() const { return _direction; }
  const OnChangePosition& getOnChangePosition() const { return _onChangePosition; }
  void setOnChangePosition(OnChangePosition cb) { _onChangePosition = std::move(cb); }
  const OnFinish& getOnFinish() const { return _onFinish; }
  void setOnFinish(OnFinish cb) { _onFinish = std::move(cb); }

  /// The facing angle of a vector in [0, 360): right 0, down 90 (the y axis points up).
  static float angleOf(const eng::Vec2& v);

private:
  std::vector<eng::Vec2> _route;
  eng::Vec2 _position;
  eng::Vec2 _direction;
  float _velocity = 0;
  float _defaultVelocity = 0;
  std::vector<unsigned> _allowAngles;
  unsigned _angleThresold = 0;
  unsigned _currentAngle = 0;
  // The last direction snapped and what it snapped to (an index into _allowAngles, or none): a walking
  // unit's direction is mostly the very same floats from one frame to the next, and the angle is the
  // dearest part of its step.
  eng::Vec2 _snapFrom;
  int _snapTo = -1;
  bool _snapKnown = false;
  OnChangePosition _onChangePosition;
  OnFinish _onFinish;
};
