// @file The battle's scripted events.
#include "battle/BattleEvents.h"

#include "framework/ScreenOpeners.h"

#include "battle/Awards.h"
#include "battle/BattleView.h"
#include "battle/Bullet.h"
#include "battle/SkillParams.h"
#include "battle/Targeting.h"
#include "battle/Unit.h"
#include "engine/core/Action.h"
#include "engine/core/Sprite.h"
#include "foundation/Config.h"
#include "foundation/Geometry.h"
#include "foundation/LogOnce.h"
#include "framework/Factory.h"
#include "framework/xmlLoader.h"
#include "progress/ScoreCounter.h"

#include <algorithm>
#include <cstdlib>

namespace {
// Gives null both for no owner and for an owner that is not a unit, so callers need a single test.
Unit* runnerOf(NodeExt* owner)
{
  return owner ? dynamic_cast<Unit*>(owner->as_node_pointer()) : nullptr;
}

// A sprite at `point` running a copy of the action described by `text`.
void runActionSprite(GameBoard& board, const std::string& text, const eng::Vec2& point, int z)
{
  if (text.empty())
    return;
  // Parsed before the sprite is made, so a text that yields no action leaves no sprite on the
  // board.
  const eng::IntrusivePtr<eng::Action> action = xmlLoader::load_action(text);
  if (!action)
    return;
  auto sprite = eng::Sprite::create();
  sprite->setPosition(point);
  if (BattleView* view = board.getView())
    view->addObject(sprite.get(), z);
  if (z != 0)
    sprite->setLocalZOrder(z);
  sprite->runAction(action->clone());
}

} // namespace

// --- createunit -----------------------------------------------------------------------------------

void EventCreateUnit::setParam(const std::string& name, const std::string& value)
{
  if (name == "units") {
    // Names are added to those already there, and empty pieces are skipped: "a,,b" gives two
    // units. A repeated name creates that unit more than once.
    for (const std::string& n : split(value, ','))
      if (!n.empty())
        _units.push_back(n);
  } else if (name == "radius") {
    _radius = strTo<float>(value);
  } else if (name == "unittype") {
    _unitType = strToUnitType(value);
  } else if (name == "lifetime") {
    _lifetime = strTo<float>(value);
  } else {
    EventBase::setParam(name, value);
  }
}

// The unit names and the lifetime are not readable here; asking for them gives an empty string.
std::string EventCreateUnit::getParam(const std::string& name) const
{
  if (name == "radius")
    return toStr(_radius);
  if (name == "unittype")
    return unitTypeToStr(_unitType);
  return {};
}

// Returns the new units so that the reverse-route event can redirect them; names the board could
// not turn into a unit are missing from the list.
UnitList EventCreateUnit::createUnits(NodeExt* owner)
{
  UnitList created;
  Unit* runner = runnerOf(owner);
  GameBoard* board = GameBoard::current();
  const unsigned n = static_cast<unsigned>(_units.size());
  // With no names there is nothing to place (and 360 / 0 must not be taken).
  if (!runner || !board || n == 0)
    return created;
  // A random factor from -1 up to, but not including, 1. It scales the angle between neighbours,
  // in whole degrees: 4 names give 90, so the angle passed on lies between -90 and 90 and the
  // formation differs from call to call.
  const float t = static_cast<float>(std::rand() / (RAND_MAX + 1.0) * 2.0 - 1.0);
  std::vector<eng::Vec2> offsets;
  computePointsByRadius(offsets, n, _radius, static_cast<float>(static_cast<int>(360 / n)) * t);
  // Holds the runner while the board creates units, since its position, route, cost and rate are
  // read again for later names.
  const UnitPtr keep(runner);
  for (unsigned i = 0; i < n; ++i) {
    // Should there be fewer offsets than names, the remaining units appear on the runner itself.
    const eng::Vec2 position = runner->getPosition() + (i < offsets.size() ? offsets[i] : eng::Vec2{});
    UnitPtr unit;
    switch (_unitType) {
    case UnitType::creep:
      // A creep takes over the runner's route, and then its cost and rate in place of its own.
      unit = board->createCreep(_units[i], runner->getMover().getRoute(), position);
      if (unit) {
        unit->setCost(runner->getCost());
        unit->setRate(runner->getRate());
      }
      break;
    case UnitType::desant:
    case UnitType::unstoppable: unit = createActiveSkillUnit(*board, _units[i], position, 0, 1); break;
    // For other unit types the pointer stays null and nothing is created.
    default: break;
    }
    if (unit)
      created.push_back(unit);
  }
  return created;
}

void EventCreateUnit::execute(NodeExt* owner)
{
  createUnits(owner);
}

void EventCreateUnitReverseRoute::setParam(const std::string& name, const std::string& value)
{
  if (name == "runfullroute")
    _runFullRoute = strToBool(value);
  else
    EventCreateUnit::setParam(name, value);
}

std::string EventCreateUnitReverseRoute::getParam(const std::string& name) const
{
  if (name == "runfullroute")
    return boolToStr(_runFullRoute);
  return EventCreateUnit::getParam(name);
}

void EventCreateUnitReverseRoute::execute(NodeExt* owner)
{
  // The units are created first in the ordinary way and then sent along a new route. Without a
  // board the list is already empty.
  const UnitList units = createUnits(owner);
  GameBoard* board = GameBoard::current();
  if (!board)
    return;
  float limit = 200;
  for (const UnitPtr& unit : units) {
    // The route is looked up for each unit, because layer and position can differ between them.
    const TripleRoute route =
        board->getRoute(unit->getUnitLayer(), unit->getPosition(), limit, _runFullRoute);
    // A unit with no route found is left as it was created.
    if (route.main.empty())
      continue;
    // Only the main line is used, back to front: points A, B, C become C, B, A.
    Polyline reversed(route.main.rbegin(), route.main.rend());
    // For the full route the unit is first put on the first reversed point, the far end of the
    // original line. Otherwise it sets off from where it was created.
    if (_runFullRoute)
      unit->placeAt(reversed.front());
    unit->moveByRoute(reversed);
  }
}

// --- areadamage -----------------------------------------------------------------------------------

void EventAreaDamage::setParam(const std::string& name, const std::string& value)
{
  if (name == "radius")
    _radius = strTo<float>(value);
  else if (name == "sector")
    _sector = strTo<float>(value);
  else if (name == "asunittype")
    _asUnitType = strToUnitType(value);
  else
    EventBase::setParam(name, value);
}

std::string EventAreaDamage::getParam(const std::string& name) const
{
  if (name == "radius")
    return toStr(_radius);
  if (name == "sector")
    return toStr(_sector);
  if (name == "asunittype")
    return unitTypeToStr(_asUnitType);
  return {};
}

// The runner serves as the attacker, with the event's radius, sector and type lent to it for one
// strike. Its own values are saved before and put back after, so a return added in between must
// restore them too.
void EventAreaDamage::execute(NodeExt* owner)
{
  Unit* runner = runnerOf(owner);
  GameBoard* board = GameBoard::current();
  if (!runner || !board)
    return;
  // Keeps the runner alive through the damage, so that the values can still be written back to it.
  const UnitPtr keep(runner);
  const float radius = runner->getRadius();
  const float sector = runner->getDamageBySectorAngle();
  const UnitType type = runner->getType();
  runner->setRadius(_radius);
  runner->setDamageBySectorAngle(_sector);
  runner->setType(_asUnitType);
  applyDamageBySector(runner, board->getUnits(), TargetingMetrics::fromConfig(), board->getView());
  runner->setRadius(radius);
  runner->setDamageBySectorAngle(sector);
  runner->setType(type);
}

// --- createeffect ---------------------------------------------------------------------------------

void EventCreateEffect::setParam(const std::string& name, const std::string& value)
{
  if (name == "description")
    _description = value;
  else
    EventBase::setParam(name, value);
}

std::string EventCreateEffect::getParam(const std::string& name) const
{
  return name == "description" ? _description : std::string();
}

void EventCreateEffect::execute(NodeExt* owner)
{
  Unit* runner = runnerOf(owner);
  GameBoard* board = GameBoard::current();
  // The runner is passed for both unit arguments of the effect. Without a view there is nowhere to
  // show it, and the event does nothing.
  if (runner && board && board->getView())
    board->getView()->createEffect(runner, runner, _description);
}

// --- destroytarget --------------------------------------------------------------------------------

void EventDestroyTarget::setParam(const std::string& name, const std::string& value)
{
  if (name == "allowunits") {
    // Added to a set, so repeated names make no difference. If no names are given, execute finds
    // no unit it may destroy.
    for (const std::string& n : split(value, ','))
      _allowUnits.insert(n);
  } else if (name == "action") {
    _action = value;
  } else if (name == "count") {
    _count = strTo<int>(value);
  } else if (name == "gears") {
    _gears = strTo<int>(value);
  } else if (name == "radius") {
    _radius = strTo<float>(value);
  } else {
    EventBase::setParam(name, value);
  }
}

std::string EventDestroyTarget::getParam(const std::string& name) const
{
  if (name == "count")
    return toStr(_count);
  if (name == "gears")
    return toStr(_gears);
  if (name == "radius")
    return toStr(_radius);
  if (name == "action")
    return _action;
  return {};
}

void EventDestroyTarget::execute(NodeExt* owner)
{
  Unit* runner = runnerOf(owner);
  GameBoard* board = GameBoard::current();
  // Refusing counts of 0 or less also protects the unsigned conversion below, where -1 would turn
  // into a huge number.
  if (!runner || !board || _count <= 0)
    return;
  UnitList around;
  getTargetsByRadius(around, board->getUnits(), runner->getPosition(), _radius,
                     TargetingMetrics::fromConfig());
  UnitList kept;
  // Filtering by name comes before the count is applied, so units that are not allowed do not use
  // it up: a count of 3 with 2 allowed units nearby destroys 2.
  for (const UnitPtr& u : around)
    if (_allowUnits.count(u->getName()))
      kept.push_back(u);
  const std::size_t n = std::min(static_cast<std::size_t>(_count), kept.size());
  for (std::size_t i = 0; i < n; ++i) {
    Unit* u = kept[i].get();
    // The unit's health is set to 0 and the unit is not removed here; its position is still read
    // for the effect and the money.
    u->setCurrentHealth(0);
    runActionSprite(*board, _action, u->getPosition(), 0);
    // Paid per unit: 3 units at 10 gears bring 30. The view only shows the amount, so the gears
    // are added even when there is none.
    if (_gears > 0) {
      if (BattleView* view = board->getView())
        view->createAddMoneyNode(_gears, u->convertToWorldSpaceAR({}));
      ScoreCounter::shared().addMoney(Counter::gears, _gears, false);
    }
  }
}

// --- ratetowers -----------------------------------------------------------------------------------

void EventRateTowers::setParam(const std::string& name, const std::string& value)
{
  if (name == "property")
    _property = value;
  else if (name == "rate")
    _rate = strTo<float>(value);
  else if (name == "radius")
    _radius = strTo<float>(value);
  else if (name == "action")
    _action = value;
  else if (name == "inverted")
    _inverted = strToBool(value);
  else
    EventBase::setParam(name, value);
}

std::string EventRateTowers::getParam(const std::string& name) const
{
  if (name == "property")
    return _property;
  if (name == "rate")
    return toStr(_rate);
  if (name == "radius")
    return toStr(_radius);
  if (name == "inverted")
    return boolToStr(_inverted);
  return _action;
}

void EventRateTowers::execute(NodeExt* owner)
{
  Unit* runner = runnerOf(owner);
  GameBoard* board = GameBoard::current();
  if (!runner || !board)
    return;
  UnitList around;
  // The search covers the board's units around the runner; the loop below then narrows it down to
  // towers, leaving out the runner itself.
  getTargetsByRadius(around, board->getUnits(), runner->getPosition(), _radius,
                     TargetingMetrics::fromConfig());
  UnitList towers;
  for (const UnitPtr& u : around)
    // Bullets are board units of type tower too; only real towers are sped up.
    if (u.get() != runner && u->getType() == UnitType::tower && !dynamic_cast<const Bullet*>(u.get()))
      towers.push_back(u);
  // A rate of 0 or less would stop the towers for good (or fire every frame); such data is refused.
  const bool rateUsable = _rate > 0;
  // The warning concerns the "rate" property alone, because other properties do not use the
  // number.
  if (_property == "rate" && !rateUsable)
    log_once("ratetowers: rate: expected a value above 0, got %g; ignored", static_cast<double>(_rate));
  for (const UnitPtr& t : towers) {
    // The action is played on each tower found, even when its delay is left alone.
    runActionSprite(*board, _action, t->getPosition(), 9999);
    // The rate multiplies the delay between shots, so values below 1 speed a tower up: a delay of
    // 2 at rate 0.5 becomes 1, or 4 when inverted. The change stays on the tower and repeated
    // events add up; an inverted event with the same rate takes it back.
    if (_property == "rate" && rateUsable)
      t->setDelay(_inverted ? t->getDelay() / _rate : t->getDelay() * _rate);
  }
}

// --- herotestsrive --------------------------------------------------------------------------------

void EventHeroTestDrive::setParam(const std::string& name, const std::string& value)
{
  if (name == "hero")
    _hero = value;
  else
    EventBase::setParam(name, value);
}

std::string EventHeroTestDrive::getParam(const std::string& name) const
{
  return name == "hero" ? _hero : std::string();
}

void EventHeroTestDrive::execute(NodeExt*)
{
  // With heroes switched off the opener is not called and nothing is logged. The message appears
  // only when the opener answers false.
  if (Config::shared().get_bool("useHero") && !ScreenOpeners::shared().open("herotrial", _hero))
    log_once("herotestsrive: the hero trial is not available");
}

// The strings are the keys under which the factory knows these types, so they have to keep the
// exact spelling used in the data, "herotestsrive" included. Events and awards share one factory
// and must not use the same key.
void registerBattleEvents(Factory& factory)
{
  factory.book<EventCreateUnit>("createunit");
  factory.book<EventCreateUnitReverseRoute>("createunit_reverseroute");
  factory.book<EventAreaDamage>("areadamage");
  factory.book<EventCreateEffect>("createeffect");
  factory.book<EventDestroyTarget>("destroytarget");
  factory.book<EventRateTowers>("ratetowers");
  factory.book<EventHeroTestDrive>("herotestsrive");
  factory.book<AwardScore>("awardscore");
  factory.book<AwardTowerUpgrade>("awardtowerupgrade");
  factory.book<AwardHeroPoint>("awardheropoint");
  factory.book<AwardBonus>("awardbonus");
}
