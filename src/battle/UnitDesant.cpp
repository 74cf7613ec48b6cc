// @file UnitDesant: holding creeps, hand reach and the walks to a target and back to the base.
#include "battle/UnitDesant.h"

#include "battle/Mover.h"
#include "battle/Targeting.h"
#include "foundation/Convert.h"

#include <algorithm>
#include <cmath>

// Makes a soldier that holds creeps near a base point and walks between them and that base. Each
// capture_targets call prunes and refills _held from the offered units, then attacks the first
// held creep, walks to it, or returns to the base when none is held. Range is measured from the
// base, hand reach from the soldier's own position. Death and cleanup send the held creeps on
// their way, while clear only forgets them.
eng::IntrusivePtr<UnitDesant> UnitDesant::create(const std::string& directory, const std::string& fileName)
{
  auto u = eng::make<UnitDesant>();
  if (!u->init(directory, fileName))
    return nullptr;
  return u;
}

bool UnitDesant::setProperty(const std::string& name, const std::string& value)
{
  if (name == "handradius")
    _handRadius = strToFloat(value);
  else if (name == "handradiussector")
    _handRadiusSector = strToFloat(value);
  else
    return Unit::setProperty(name, value);
  return true;
}

bool UnitDesant::checkTargetByRadius(const Unit* target) const
{
  return ellipticDistance(_basePosition, target->getPosition(), TargetingMetrics::current().isometric) <=
         _radius;
}

void UnitDesant::capture_targets(const std::vector<UnitPtr>& offered)
{
  UnitPtr keep(this);
  // The board empties a falling unit's targets before it dies: that must let its creeps go, not drop them.
  if (!(getCurrentHealth() > 0)) {
    releaseHeld();
    Unit::capture_targets({});
    return;
  }
  auto isOffered = [&](const Unit* u) {
    return std::any_of(offered.begin(), offered.end(), [u](const UnitPtr& o) { return o.get() == u; });
  };
  // Pruning keeps the order of the rest, so the front creep stays the target while it is valid.
  // With room for two, held A, B and offered C, B, A keeps A, B; once A dies, the list becomes B,
  // C.
  _held.erase(std::remove_if(_held.begin(), _held.end(),
                             [&](const UnitPtr& h) {
                               return h->getMoveFinished() || !(h->getCurrentHealth() > 0) ||
                                      !isOffered(h.get());
                             }),
              _held.end());
  const float k = TargetingMetrics::current().isometric;
  for (const UnitPtr& o : offered) {
    if (_held.size() >= _maxTargets)
      break;
    if (std::any_of(_held.begin(), _held.end(), [&](const UnitPtr& h) { return h == o; }))
      continue;
    _held.push_back(o);
    // A creep that can reach the soldier stands and fights.
    if (ellipticDistance(o->getPosition(), getPosition(), k) <= o->getRadius())
      o->stop();
  }
  if (!_held.empty()) {
    // A soldier already walking keeps its route and only receives the target; a new route is built
    // only when it is not moving and the creep is out of reach.
    if (isState(state_move) || isNearestTarget()) {
      Unit::capture_targets({_held.front()});
      return;
    }
    std::vector<eng::Vec2> route;
    buildRouteToTarget(route);
    _mover.setRoute(route);
    move();
    return;
  }
  Unit::capture_targets({});
  if (!isNearestBase() && !isState(state_move)) {
    std::vector<eng::Vec2> route;
    buildRouteToBase(route);
    _mover.setRoute(route);
    move();
  }
}

bool UnitDesant::isNearestTarget() const
{
  if (_held.empty())
    return false;
  const Unit* t = _held.front().get();
  if (getPosition().distance(t->getPosition()) > _handRadius)
    return false;
  // Reach also needs the two roughly level: with a sector of 20, an angle of 350 passes (10 from
  // 360) and 90 fails.
  const float a = Mover::angleOf(getPosition() - t->getPosition());
  return std::fabs(a) <= _handRadiusSector || std::fabs(a - 180) <= _handRadiusSector ||
         std::fabs(a - 360) <= _handRadiusSector;
}

bool UnitDesant::isNearestBase() const
{
  return getPosition().distance(_basePosition) <= 10;
}

void UnitDesant::buildRouteToTarget(std::vector<eng::Vec2>& out) const
{
  out.clear();
  if (_held.empty())
    return;
  const eng::Vec2 t = _held.front()->getPosition();
  // Stand beside the target, on the side the soldier comes from.
  const float side = t.x >= getPosition().x ? -1.f : 1.f;
  out.push_back(getPosition());
  // One unit inside hand reach and at the target's y, so isNearestTarget can hold on arrival.
  // Soldier at x 100, target at 200, reach 30: the route ends at 171, 29 away.
  out.push_back({t.x + side * (_handRadius - 1), t.y});
}

void UnitDesant::buildRouteToBase(std::vector<eng::Vec2>& out) const
{
  out = {getPosition(), _basePosition};
}

void UnitDesant::releaseHeld()
{
  // The list is emptied before any creep is called, so a nested call finds nothing to release
  // twice, and the local copy keeps the creeps alive through the loop.
  auto held = std::move(_held);
  _held.clear();
  for (const UnitPtr& h : held) {
    h->capture_targets({});
    h->move();
  }
}

void UnitDesant::on_die()
{
  Unit::on_die();
  releaseHeld();
}

void UnitDesant::cleanup()
{
  releaseHeld();
  Unit::cleanup();
}

void UnitDesant::clear()
{
  _held.clear();
  Unit::clear();
}
