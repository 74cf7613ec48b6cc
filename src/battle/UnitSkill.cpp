// @file Unit skills: reading and the per-frame rules of each kind.
#include "battle/UnitSkill.h"

#include "battle/BattleView.h"
#include "battle/GameBoard.h"
#include "battle/Targeting.h"
#include "battle/Unit.h"
#include "engine/core/Action.h"
#include "foundation/Convert.h"
#include "foundation/Geometry.h"
#include "foundation/LogOnce.h"
#include "framework/xmlLoader.h"

#include <pugixml.hpp>

namespace {

// Builds unit skills from XML elements and advances them over time. create picks the class by
// element name, and init reads the shared state and skill filters before the kind's own
// attributes. From then on update runs the timers and calls back into the unit to stop it, move
// it, fire events, shoot or report a toggle. Medic and sniper look for targets through the unit's
// board and find none without one. Skills keep a plain pointer to the unit or receive it per call,
// so the unit must outlive them.
bool has(const pugi::xml_node& e, const char* name)
{
  return static_cast<bool>(e.attribute(name));
}
// The default covers a missing attribute only; one that is present but empty still goes through
// the conversion.
float getFloat(const pugi::xml_node& e, const char* name, float def = 0)
{
  pugi::xml_attribute a = e.attribute(name);
  return a ? strToFloat(a.as_string()) : def;
}
int getInt(const pugi::xml_node& e, const char* name, int def = 0)
{
  pugi::xml_attribute a = e.attribute(name);
  return a ? strToInt(a.as_string()) : def;
}
bool getBool(const pugi::xml_node& e, const char* name, bool def)
{
  pugi::xml_attribute a = e.attribute(name);
  return a ? strToBool(a.as_string()) : def;
}

} // namespace

void loadEventsList(EventsList& list, const pugi::xml_node& element)
{
  for (pugi::xml_node child : element.children())
    if (EventPtr e = xmlLoader::load_event(child))
      list.push_back(e);
}

// ---- base ---------------------------------------------------------------------------------------------

UnitSkill::~UnitSkill() = default;

UnitSkillPtr UnitSkill::create(const pugi::xml_node& element, Unit* unit)
{
  const std::string kind = element.name();
  UnitSkillPtr skill;
  if (kind == "skillcounter")
    skill = eng::make<UnitSkillCounter>();
  else if (kind == "medic")
    skill = eng::make<UnitSkillMedic>();
  else if (kind == "rateparameter")
    skill = eng::make<UnitSkillRateParameter>();
  else if (kind == "runeventsbytime")
    skill = eng::make<UnitSkillRunTasksByTime>();
  else if (kind == "sniper")
    skill = eng::make<UnitSniper>();
  // An unknown element name leaves the pointer null, so init is reached only with a real skill.
  if (!skill || !skill->init(element, unit))
    return nullptr;
  return skill;
}

bool UnitSkill::init(const pugi::xml_node& element, Unit* unit)
{
  if (!unit)
    return false;
  _unit = unit;
  _onlyState = element.attribute("onlystate").as_string();
  _onlyStateIds = 0;
  // Turns the state name into a bit mask: if state 3 bears the name, the mask is 8. A name that
  // matches no state leaves 0, and actsInState then refuses every id.
  for (int id = 0; id < 32; ++id)
    if (!_onlyState.empty() && _onlyState == MachineUnit::stateName(id))
      _onlyStateIds |= 1u << id;
  _needUnitSkill = element.attribute("unitskill").as_string();
  _needUnitSkillLevel = getInt(element, "unitskilllevel", 0);
  return true;
}

// ---- counter ------------------------------------------------------------------------------------------

bool UnitSkillCounter::init(const pugi::xml_node& e, Unit* unit)
{
  if (!UnitSkill::init(e, unit))
    return false;
  // A missing attribute reads as 0 with present false; update and onDamage test that flag first,
  // otherwise the 0 would toggle the skill at once.
  auto read = [&](Counter& c, const char* name, bool isInt) {
    c.present = has(e, name);
    c.start = isInt ? static_cast<float>(getInt(e, name)) : getFloat(e, name);
    c.reset();
  };
  read(_damage, "damage", true);
  read(_damageActive, "damageactive", true);
  read(_time, "time", false);
  read(_timeActive, "timeactive", false);
  _skillType = e.attribute("skilltype").as_string();
  _skillValue = getFloat(e, "skillvalue");
  return true;
}

// Only the timer of the current phase runs: with time 5 and timeactive 2 the skill is off for 5,
// on for 2, and so on. Without timeactive, time alone never switches it off.
void UnitSkillCounter::update(float dt, Unit*)
{
  Counter& c = _active ? _timeActive : _time;
  if (!c.present)
    return;
  c.current -= dt;
  if (c.current <= 0) {
    c.reset();
    toggle();
  }
}

// Counts hits and ignores how strong they are. With damage 3 the counter goes 2, 1, 0 and the
// third hit toggles; a value of 0 or 1 toggles on the first.
void UnitSkillCounter::onDamage(float)
{
  Counter& c = _active ? _damageActive : _damage;
  if (!c.present)
    return;
  c.current -= 1;
  if (c.current < 1) {
    c.reset();
    toggle();
  }
}

void UnitSkillCounter::toggle()
{
  if (_active)
    executeBack();
  else
    execute();
}

void UnitSkillCounter::execute()
{
  // Set before the callback, so the unit already sees the skill as active.
  _active = true;
  if (_unit)
    _unit->skillActivated(this);
}

void UnitSkillCounter::executeBack()
{
  // Either counter may have ended the active phase, so both are refilled; the other would
  // otherwise enter the next phase partly used.
  _damageActive.reset();
  _timeActive.reset();
  _active = false;
  if (_unit)
    _unit->skillDeactivated(this);
}

// ---- medic ----------------------------------------------------------------------------------------------

bool UnitSkillMedic::init(const pugi::xml_node& e, Unit* unit)
{
  if (!UnitSkill::init(e, unit))
    return false;
  _radius = getFloat(e, "radius");
  _frequence = getFloat(e, "frequence");
  _health = getFloat(e, "health");
  _duration = getFloat(e, "duration");
  _maxTargets = getInt(e, "maxtargets");
  for (const std::string& n : split(e.attribute("units").as_string(), ','))
    _units.insert(n);
  _effectDescription = e.attribute("effect_description").as_string();
  return true;
}

// Returns true if at least one creep gained health, which is what makes update halt the medic.
bool UnitSkillMedic::heal(Unit* unit)
{
  GameBoard* b = unit->board();
  if (!b)
    return false;
  const TargetingMetrics m = TargetingMetrics::current();
  std::vector<UnitPtr> near;
  getTargetsByRadius(near, b->getUnits(), unit->getPosition(), _radius, m);
  int left = _maxTargets;
  bool healed = false;
  for (const UnitPtr& u : near) {
    // A maxtargets of 0 or less means no limit. Creeps skipped below do not use up the allowance,
    // as left drops only after a heal.
    if (_maxTargets > 0 && left <= 0)
      break;
    if (u->getType() != UnitType::creep || (!_units.empty() && !_units.count(u->getName())))
      continue;
    // Full health scales with the creep's rate: default 100 at rate 1.5 gives 150, so a creep at
    // 140 healed by 30 ends at 150, not 170.
    const float full = u->getDefaultHealth() * u->getRate();
    if (!(u->getCurrentHealth() < full))
      continue;
    u->setCurrentHealth(std::min(u->getCurrentHealth() + _health, full));
    if (BattleView* v = b->getView())
      v->createEffect(unit, u.get(), _effectDescription);
    --left;
    healed = true;
  }
  return healed;
}

void UnitSkillMedic::update(float dt, Unit* unit)
{
  _timer += dt;
  if (!(_timer > _frequence))
    return;
  // An active time near 0 marks the start of a cycle, so the frames that wait out the duration do
  // not heal again. A try that heals nobody waits out the duration too, but leaves the unit
  // walking.
  if (_activeTime < 0.001f && heal(unit)) {
    _executing = true;
    unit->stop();
    unit->runEvent("on_healing");
  }
  if (_activeTime < _duration) {
    _activeTime += dt;
    if (_activeTime < _duration)
      return;
  }
  // Only a medic that stopped to heal walks on again: a halt ordered by someone else stays.
  if (_executing)
    unit->move();
  _executing = false;
  // The timer kept growing during the wait, so it is cleared here; with frequence 5 and duration 1
  // a cycle takes about 6.
  _timer = 0;
  _activeTime = 0;
}

// ---- rate parameter -------------------------------------------------------------------------------------

bool UnitSkillRateParameter::init(const pugi::xml_node& e, Unit* unit)
{
  if (!UnitSkill::init(e, unit))
    return false;
  _rate = getFloat(e, "rate", 1);
  _parameter = e.attribute("parameter").as_string();
  return true;
}

// ---- events by time ---------------------------------------------------------------------------------

bool UnitSkillRunTasksByTime::init(const pugi::xml_node& e, Unit* unit)
{
  if (!UnitSkill::init(e, unit))
    return false;
  _frequence = getFloat(e, "frequence");
  _stopUnit = getBool(e, "stopunit", false);
  _stopDuration = getFloat(e, "stopduration");
  _waitExecution = getBool(e, "waitexecution", true);
  _count = getInt(e, "count", -1);
  for (const std::string& s : split(e.attribute("onlystates").as_string(), ','))
    _onlyStates.insert(s);
  _onlyStatesHasEmpty = _onlyStates.count("") != 0;
  _onlyStatesIds = 0;
  for (int id = 0; id < 32; ++id)
    if (_onlyStates.count(MachineUnit::stateName(id)))
      _onlyStatesIds |= 1u << id;
  loadEventsList(_events, e.child("eventlist"));
  loadEventsList(_eventsOnStop, e.child("eventlistonstop"));
  // A period of 0 would run the list every frame and freeze the unit for good.
  if (!(_frequence > 0)) {
    log_once("%s: skills/runeventsbytime/frequence: expected a period above 0; the skill does nothing",
             unit->getDescriptionFile().c_str());
    _inert = true;
  }
  return true;
}

// With waitexecution on, this holds from the moment the period runs out until the stop timer
// passes stopduration.
bool UnitSkillRunTasksByTime::execution() const
{
  return !_inert && _waitExecution && _timer > _frequence && _stopTimer <= _stopDuration;
}

void UnitSkillRunTasksByTime::update(float dt, Unit* unit)
{
  if (_inert)
    return;
  // A stop under way must reach its end: the last step usually takes the stop timer past "stopduration",
  // where execution() is false and the stopped unit is outside "onlystates" — it would stand for ever.
  const bool stopUnderWay = _stopUnit && _timer > _frequence;
  const int stateId = unit->current_state_id();
  const bool inOnlyStates =
      stateId >= 0 && stateId < 32 ? (_onlyStatesIds >> stateId & 1u) != 0 : _onlyStatesHasEmpty;
  if (!_onlyStates.empty() && !inOnlyStates && !execution() && !stopUnderWay)
    return;
  _timer += dt;
  if (!(_timer > _frequence))
    return;
  if (!_stopUnit) {
    // Subtracting keeps the overshoot: a period of 2 reached at 2.1 leaves 0.1 toward the next
    // run. The halting path below starts again from 0.
    _timer -= _frequence;
    execute(unit);
    // Nothing was halted on this path, so _stopped is false and the call just runs the second
    // event list.
    stop(unit);
    return;
  }
  // A stop timer near 0 marks the first frame of the halt, when the events run and the unit is
  // stopped.
  if (_stopTimer < 0.001f)
    execute(unit);
  // Tested before the timer grows: with stopduration 1 and steps of 0.4 it reaches 1.2 on the
  // third frame and the halt ends on the fourth. A duration of 0 starts and ends in one frame.
  if (_stopTimer >= _stopDuration) {
    stop(unit);
    _timer = 0;
    _stopTimer = 0;
  } else {
    _stopTimer += dt;
  }
}

void UnitSkillRunTasksByTime::execute(Unit* unit)
{
  // A negative count runs the events without limit. A count of 2 runs them twice; at 0 they are
  // skipped, though the halt below still takes place.
  if (_count != 0) {
    if (_count > 0)
      --_count;
    _events.execute(unit);
  }
  if (_stopUnit) {
    // Read after the events, which may change the state. Only a unit found moving is halted, and
    // stop walks on only such a unit.
    _stopped = unit->isState(MachineUnit::state_move);
    if (_stopped)
      unit->stop();
  }
}

void UnitSkillRunTasksByTime::stop(Unit* unit)
{
  if (_stopped)
    unit->move();
  _stopped = false;
  _eventsOnStop.execute(unit);
}

// ---- sniper -------------------------------------------------------------------------------------------

bool UnitSniper::init(const pugi::xml_node& e, Unit* unit)
{
  if (!UnitSkill::init(e, unit))
    return false;
  _delay = getFloat(e, "delay");
  _prepare = getFloat(e, "prepare");
  _colling = getFloat(e, "colling");
  _radius = getFloat(e, "radius");
  if (pugi::xml_node aim = e.child("aim"))
    _aim = xmlLoader::load_node(aim);
  if (pugi::xml_node action = e.child("aim_action"))
    _aimAction = xmlLoader::load_action(action);
  _effect.load(e.child("effects"));
  return true;
}

void UnitSniper::dropAim()
{
  // Only the mark's actions and parent are dropped; _aim still owns the node, so it can serve the
  // next target.
  if (_aim) {
    _aim->stopAllActions();
    _aim->removeFromParent();
  }
  _target = nullptr;
}

// Cycles through waiting, aiming and shot. With delay 3, prepare 1 and colling 2, a shot comes
// about 4 after the start and the next wait begins about 2 later. The frame that finds a target
// adds nothing to the prepare time.
void UnitSniper::update(float dt, Unit* unit)
{
  GameBoard* b = unit->board();
  switch (_phase) {
  case Phase::waiting:
    _timer += dt;
    if (_timer >= _delay) {
      _phase = Phase::aiming;
      _timer = 0;
    }
    break;
  case Phase::aiming: {
    const bool targetGone =
        _target && (!(_target->getCurrentHealth() > 0) || (b && !b->hasUnit(_target.get())));
    // Aiming while ordered to walk would freeze the unit for good; a gone target is not shot at.
    if (unit->isState(MachineUnit::state_move) || targetGone) {
      // A walking unit without a target stays in the aiming phase, so it searches again as soon as
      // it stands, with no new delay.
      if (_target || targetGone) {
        dropAim();
        _phase = Phase::waiting;
        _timer = 0;
      }
      break;
    }
    if (!_target) {
      if (!b)
        break;
      std::vector<UnitPtr> near;
      getTargetsByRadius(near, b->getUnits(), unit->getPosition(), _radius, TargetingMetrics::current());
      // Goes from the end of the list, so the last fitting creep in it is taken; the shooter
      // itself is skipped.
      for (auto it = near.rbegin(); it != near.rend(); ++it)
        if ((*it)->getType() == UnitType::creep && it->get() != unit) {
          _target = *it;
          break;
        }
      if (_target && _aim) {
        if (_aim->getParent())
          _aim->removeFromParent();
        if (BattleView* v = b->getView())
          v->addObject(_aim.get(), 999);
        _aim->setPosition(_target->getPosition());
        _aim->setLocalZOrder(999);
        // Runs a clone, which leaves the loaded action unused as a template for later targets.
        if (_aimAction)
          _aim->runAction(_aimAction->clone());
      }
      break;
    }
    _timer += dt;
    if (_timer >= _prepare) {
      _timer = 0;
      unit->forceShoot(_target.get(), _effect);
      _phase = Phase::shot;
    }
    break;
  }
  case Phase::shot:
    // The target is held through this phase, so execution() stays true until dropAim clears it.
    _timer += dt;
    if (_timer >= _colling) {
      _timer = 0;
      dropAim();
      _phase = Phase::waiting;
    }
    break;
  }
}
