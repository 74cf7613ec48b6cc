// @file Mover: route stepping and facing snap.
#include "battle/Mover.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>

float Mover::angleOf(const eng::Vec2& v)
{
  float a = -eng::radiansToDegrees(std::atan2(v.y, v.x));
  // Below 360 either way fmod gives a back unchanged (zeros keep their sign): only what lies outside,
  // and nan, go through the library call, which turns and moves pay for every frame.
  if (!(std::fabs(a) < 360.f))
    a = std::fmod(a, 360.f);
  if (a < 0)
    a += 360.f;
  return a;
}

void Mover::setRoute(const std::vector<eng::Vec2>& points)
{
  _route = points;
  if (_route.empty()) {
    if (_onFinish)
      _onFinish();
    return;
  }
  const eng::Vec2 dir = _route.size() > 1 ? (_route[1] - _route[0]) : eng::Vec2{1, 0};
  setDirection(dir);
  setLocation(_route[0]);
}

void Mover::setLocation(const eng::Vec2& point)
{
  // The zero vector normalises to zero: standing still must not produce NaN directions.
  _direction = (point - _position).getNormalized();
  _position = point;
  setDirection(_direction);
  if (_onChangePosition)
    _onChangePosition(_position, _direction);
}

void Mover::setDirection(const eng::Vec2& direction)
{
  if ((direction.x == 0 && direction.y == 0) || _allowAngles.empty())
    return;
  // Bit for bit the same floats give the same angle and the same match (nan included).
  if (!_snapKnown || std::bit_cast<std::uint64_t>(_snapFrom) != std::bit_cast<std::uint64_t>(direction)) {
    _snapFrom = direction;
    _snapKnown = true;
    _snapTo = -1;
    const float a = angleOf(direction);
    const float t = static_cast<float>(_angleThresold);
    for (std::size_t i = 0; i < _allowAngles.size(); ++i) {
      // Circular difference: a sector that crosses 0/360 matches on both sides of it.
      float diff = std::fabs(a - static_cast<float>(_allowAngles[i] % 360));
      diff = std::min(diff, 360.f - diff);
      if (diff < t) {
        _snapTo = static_cast<int>(i);
        break;
      }
    }
  }
  if (_snapTo >= 0)
    _currentAngle = _allowAngles[static_cast<std::size_t>(_snapTo)];
}

void Mover::update(float dt)
{
  if (_route.empty())
    return;
  eng::Vec2 d;
  float length = 0; // of d: the same figure getNormalized() would work out again
  if (_velocity > 0) {
    const float step = _velocity * dt;
    while (!_route.empty()) {
      d = _route.front() - _position;
      length = d.length();
      if (length >= step)
        break;
      _route.erase(_route.begin());
    }
  }
  const eng::Vec2 n = length > 0 ? eng::Vec2{d.x / length, d.y / length} : eng::Vec2{};
  const float factor = (std::fabs(n.x) + 1) / 2;
  setLocation(_position + n * (dt * _velocity * factor));
  if (_route.empty() && _onFinish)
    _onFinish();
}

float Mover::getRandomAngle() const
{
  if (_allowAngles.empty())
    return 0;
  return static_cast<float>(_allowAngles[static_cast<std::size_t>(std::rand()) % _allowAngles.size()]);
}
