// @file UnitActiveSkill: aiming, the stop-unit timing, and creating the skill's units.
#include "battle/UnitActiveSkill.h"

#include "battle/GameBoard.h"
#include "battle/Hero.h"
#include "battle/SkillParams.h"
#include "battle/mlUnitInfo.h"
#include "foundation/Convert.h"
#include "foundation/Geometry.h"

#include <pugixml.hpp>

// Loads a player-aimed skill from XML and drives each run of it. startExecution arms the run with
// a point; update then waits for a permitted unit state, calls execute once, and calls stop either
// in that same frame or after the stop duration. Each end fires its own event list and tells a
// Hero about it. _executing and _started carry the run from frame to frame.
bool UnitActiveSkill::init(const pugi::xml_node& e, Unit* unit)
{
  if (!UnitSkill::init(e, unit))
    return false;
  _skillName = e.attribute("skillname").as_string();
  _unitName = e.attribute("name").as_string();
  if (pugi::xml_attribute a = e.attribute("melee"))
    _melee = strToBool(a.as_string());
  if (pugi::xml_attribute a = e.attribute("stopunit"))
    _stopUnit = strToBool(a.as_string());
  _stopDuration = strToFloat(e.attribute("stopduration").as_string());
  if (pugi::xml_attribute a = e.attribute("count"))
    _uses = strToInt(a.as_string());
  for (const std::string& s : split(e.attribute("onlystates").as_string(), ','))
    _onlyStates.insert(s);
  loadEventsList(_events, e.child("eventlist"));
  loadEventsList(_eventsOnStop, e.child("eventlistonstop"));
  return true;
}

bool UnitActiveSkill::startExecution(const eng::Vec2& point)
{
  // A skill with no use left must not report a start (the screen would run its cooldown for nothing).
  if (_uses == 0)
    return false;
  _targetPoint = point;
  bool nearRoad = false;
  if (GameBoard* b = GameBoard::current())
    nearRoad = b->checkPointOnRoute(point, SkillParams::shared().getDistanceToRoad(),
                                    mlUnitInfo::shared().info(_skillName).layer);
  // Melee may start anywhere because execute replaces the point with the unit's own position; with
  // no current board, only melee can start.
  _executing = nearRoad || _melee;
  _started = false;
  _stopTimer = 0;
  return _executing;
}

void UnitActiveSkill::update(float dt, Unit* unit)
{
  if (!_executing || !unit)
    return;
  // The state list decides whether the skill may begin; once begun it runs to its stop.
  if (!_started && !_onlyStates.empty() &&
      !_onlyStates.count(MachineUnit::stateName(unit->current_state_id())))
    return;
  if (!_stopUnit) {
    execute(unit);
    stop(unit);
    return;
  }
  if (!_started) {
    _started = true;
    execute(unit);
  }
  // The timer is tested before dt is added: with duration 1 and frames of 0.4 it reads 0, 0.4,
  // 0.8, 1.2 and stops on the fourth frame. Duration 0 stops in the frame that ran execute.
  if (_stopTimer >= _stopDuration) {
    stop(unit);
    _stopTimer = 0;
  } else {
    _stopTimer += dt;
  }
}

void UnitActiveSkill::execute(Unit* unit)
{
  if (_uses == 0)
    return;
  // A negative count, the default, is never lowered and so never runs out.
  if (_uses > 0)
    --_uses;
  eng::IntrusivePtr<Unit> keep(unit);
  if (auto* hero = dynamic_cast<Hero*>(unit)) {
    hero->skillExecution(true);
    if (_stopUnit) {
      hero->stop();
      hero->moveTo(hero->getPosition());
    }
  }
  _events.execute(unit);
  if (_melee)
    _targetPoint = unit->getPosition();
  unsigned count = 1;
  float lifetime = 0;
  // The level is clamped first, as a negative one would wrap to a huge size_t.
  SkillParams::shared().get(_skillName, static_cast<std::size_t>(std::max(_needUnitSkillLevel, 0)), count,
                            lifetime);
  if (GameBoard* b = GameBoard::current())
    createActiveSkillUnit(*b, _unitName, _targetPoint, lifetime, count);
}

void UnitActiveSkill::stop(Unit* unit)
{
  _eventsOnStop.execute(unit);
  _executing = false;
  _started = false;
  if (auto* hero = dynamic_cast<Hero*>(unit))
    hero->skillExecution(false);
}
