// @file Bullet: aiming, the line and parabolic flights, and the impact.
#include "battle/Bullet.h"

#include "battle/GameBoard.h"
#include "battle/Targeting.h"
#include "foundation/Convert.h"
#include "foundation/LogOnce.h"

#include <cmath>
#include <cstdlib>
#include <string_view>

namespace {

float randomSpread(float half)
{
  return (static_cast<float>(std::rand()) / (static_cast<float>(RAND_MAX) + 1.f) * 2.f - 1.f) * half;
}

constexpr float kMinParabolicDuration = 0.05f;

} // namespace

Bullet::Bullet()
{
  _parabolicDuration = 0.5f + randomSpread(0.2f);
}

Bullet::~Bullet() = default;

BulletPtr Bullet::create(const std::string& file, Unit* shooter, Unit* target, int rotation,
                         const eng::Vec2& start, const mlEffect& effect)
{
  BulletPtr b = eng::make<Bullet>();
  if (!b->init("", file))
    return nullptr;
  b->aim(shooter, target, rotation, start, effect);
  return b;
}

bool Bullet::setProperty(const std::string& name, const std::string& value)
{
  // Compared as a view: a string compared with a literal compares bytes before lengths.
  const std::string_view n = name;
  if (n == "trajectory") {
    if (value == "line")
      _trajectory = Trajectory::line;
    else if (value == "parabolic")
      _trajectory = Trajectory::parabolic;
  } else if (n == "parabolicheight")
    _parabolicHeight = strToFloat(value);
  else if (n == "parabolic_duration")
    _parabolicDuration = strToFloat(value) + randomSpread(0.2f);
  else if (n == "steering")
    _steering = strToBool(value);
  else if (n == "stuck")
    _stuck = strToBool(value);
  else if (n == "bodypart")
    _bodypart = value;
  else
    return Unit::setProperty(name, value);
  return true;
}

eng::Vec2 Bullet::bodypartOffset(Unit* target) const
{
  if (!target || _bodypart.empty())
    return {};
  const std::string text = target->getParamCollection().get(_bodypart, std::string());
  return text.empty() ? eng::Vec2{} : strToPoint(text);
}

void Bullet::aim(Unit* shooter, Unit* target, int rotation, const eng::Vec2& start, const mlEffect& effect)
{
  _shooter = shooter;
  _bulletTarget = target;
  _shotEffect = effect;
  if (shooter) {
    _damageBySector = shooter->getDamageBySector();
    _allowTargets = shooter->getAllowTargets();
  }
  _aimOffset = bodypartOffset(target);
  if (target) {
    const std::string spread = target->getParamCollection().get("random_bullet", std::string());
    if (!spread.empty()) {
      const eng::Vec2 wh = strToPoint(spread);
      _aimOffset += eng::Vec2{randomSpread(wh.x / 2), randomSpread(wh.y / 2)};
    }
  }
  // A duration at or below zero would never land (t never reaches 1).
  if (!(_parabolicDuration >= kMinParabolicDuration)) {
    log_once("%s: parabolic_duration: expected more than 0.2 seconds; using %.2f", _file.c_str(),
             kMinParabolicDuration);
    _parabolicDuration = kMinParabolicDuration;
  }
  _startPosition = start;
  computeTargetPoint();
  if (_trajectory == Trajectory::parabolic && _parabolicHeight == 0)
    _parabolicHeight = 200;
  _elapsed = 0;
  placeAt(start);
  setRotation(static_cast<float>(rotation));
}

void Bullet::computeTargetPoint()
{
  if (_bulletTarget)
    _targetPoint = _bulletTarget->getPosition() + _aimOffset;
}

void Bullet::readyfireStep(float dt)
{
  readyfire_update(dt);
  if (_steering || (_targetPoint.x == 0 && _targetPoint.y == 0))
    computeTargetPoint();
  const eng::Vec2 here = getPosition();
  eng::Vec2 next = here;
  eng::Vec2 motion;
  bool arrived = false;
  if (_trajectory == Trajectory::line) {
    const eng::Vec2 toTarget = _targetPoint - here;
    const float remaining = toTarget.length();
    const float speed = _mover.getVelocity();
    if (!(speed > 0)) {
      log_once("%s: velocity: a line bullet needs a speed above 0; it lands at once", _file.c_str());
      next = _targetPoint;
    } else {
      next = here + toTarget.getNormalized() * std::min(dt * speed, remaining);
    }
    const float k = TargetingMetrics::current().isometric;
    if (ellipticDistance(next, _targetPoint, k) <= _radius || next == _targetPoint)
      arrived = true;
    motion = _targetPoint - next;
    if (arrived)
      next = _targetPoint; // a line bullet lands on its target point
  } else {
    _elapsed += dt;
    float t = _elapsed / _parabolicDuration;
    float h = 0;
    if (t <= 1)
      h = 1 - (2 * t - 1) * (2 * t - 1);
    else
      t = 1;
    next = _startPosition + (_targetPoint - _startPosition) * t;
    next.y += h * _parabolicHeight;
    motion = next - here;
    arrived = t >= 1;
  }
  if (arrived) {
    placeAt(next);
    pushAndProcess(event_die);
    if (isState(state_death))
      return;
  }
  if (!(motion.x == 0 && motion.y == 0))
    setRotation(-eng::radiansToDegrees(std::atan2(motion.y, motion.x)));
  if (!arrived)
    placeAt(next);
}

void Bullet::on_die()
{
  UnitPtr keep(this);
  push_event(event_notarget);
  runEvent("on_die");
  stopMoveSound();
  GameBoard* b = board();
  Unit* target = _bulletTarget.get();
  // The target must still be in the battle: a creep that already escaped or died cannot be hit.
  const bool targetAlive = target && target->getCurrentHealth() > 0 && (!b || b->hasUnit(target));
  if (_shooter && targetAlive) {
    const float d = getPosition().distance(target->getPosition() + bodypartOffset(target));
    _effect = _shotEffect;
    _effect.setUnit(this);
    if (d < _radius || _damageBySector) {
      _hit = true;
      _type = _shooter->getType();
      applyDamageToTarget(target);
      if (_stuck) {
        eng::Node* holder = target->getChildByName("bullet_node");
        if (!holder)
          holder = target;
        const eng::Vec2 world = getParent() ? getParent()->convertToWorldSpace(getPosition()) : getPosition();
        eng::IntrusivePtr<eng::Node> self(this);
        removeFromParentAndCleanup(false);
        holder->addChild(self, -10);
        setPosition(holder->convertToNodeSpace(world));
      }
    }
  }
  _shooter = nullptr;
  _bulletTarget = nullptr;
}

void Bullet::on_die_finish()
{
  UnitPtr keep(this);
  runEvent("on_die_finish");
  // A bullet never dies as a unit: it leaves the board when its death ends, paying nothing.
  GameBoard* b = board();
  if (!b || !b->hasUnit(this))
    return;
  eng::Node* holder = _hit && _stuck ? getParent() : nullptr;
  const eng::Vec2 pos = getPosition();
  const int z = getLocalZOrder();
  b->remove(this);
  if (holder && getParent() != holder) {
    holder->addChild(eng::IntrusivePtr<eng::Node>(this), z);
    setPosition(pos);
  }
}

void Bullet::clear()
{
  _shooter = nullptr;
  _bulletTarget = nullptr;
  Unit::clear();
}
