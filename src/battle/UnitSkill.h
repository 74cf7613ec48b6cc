// @file UnitSkill and its kinds: counter (shield, rage), medic, rate parameter, events by time, sniper.
#pragma once

#include "battle/Unit.h"
#include "battle/mlEffect.h"
#include "engine/core/Node.h"
#include "framework/EventBase.h"

#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace pugi {
class xml_node;
}
namespace eng {
class Action;
}
class Unit;

class UnitSkill : public eng::Ref {
public:
  ~UnitSkill() override;
  /// The skill of the element's kind ("medic", "runeventsbytime", "skillcounter", "rateparameter",
  /// "sniper"); null for other names or when initialisation fails.
  static eng::IntrusivePtr<UnitSkill> create(const pugi::xml_node& element, Unit* unit);

  /// Fails without a unit.
  virtual bool init(const pugi::xml_node& element, Unit* unit);
  virtual void update(float dt, Unit* unit) {}
  virtual void onDamage(float damage) {}
  virtual bool execution() const { return false; }
  virtual const std::string& getOnlyState() const { return _onlyState; }
  virtual const std::string& getNeedUnitSkill() const { return _needUnitSkill; }
  virtual int getNeedUnitSkillLevel() const { return _needUnitSkillLevel; }

  Unit* getUnit() const { return _unit; }
  /// Whether the skill acts in the unit state with that id: always without "onlystate", else only in
  /// the state of that name. Asked for every skill of every unit each frame, so the names are compared
  /// once, when the skill is read.
  bool actsInState(int stateId) const
  {
    return _onlyState.empty() || (stateId >= 0 && stateId < 32 && (_onlyStateIds >> stateId & 1u) != 0);
  }

protected:
  // The owner holds its skills; a back reference would keep both alive for ever.
  Unit* _unit = nullptr;
  std::string _onlyState;
  std::uint32_t _onlyStateIds = 0; // bit n: state n is named _onlyState
  std::string _needUnitSkill;
  int _needUnitSkillLevel = 0;
};
using UnitSkillPtr = eng::IntrusivePtr<UnitSkill>;

class UnitSkillCounter : public UnitSkill {
public:
  bool init(const pugi::xml_node& element, Unit* unit) override;
  void update(float dt, Unit* unit) override;
  void onDamage(float damage) override;
  void execute();
  void executeBack();
  const std::string& getType() const { return _skillType; }
  float getValue() const { return _skillValue; }
  bool isActive() const { return _active; }

private:
  struct Counter {
    bool present = false;
    float start = 0;
    float current = 0;
    void reset() { current = start; }
  };
  void toggle();

  Counter _damage, _time, _damageActive, _timeActive;
  std::string _skillType;
  float _skillValue = 0;
  bool _active = false;
};

class UnitSkillMedic : public UnitSkill {
public:
  bool init(const pugi::xml_node& element, Unit* unit) override;
  void update(float dt, Unit* unit) override;
  bool execution() const override { return _executing; }

private:
  bool heal(Unit* unit);

  float _radius = 0, _frequence = 0, _health = 0, _duration = 0;
  int _maxTargets = 0;
  std::set<std::string> _units;
  std::string _effectDescription;
  float _timer = 0, _activeTime = 0;
  bool _executing = false;
};

class UnitSkillRateParameter : public UnitSkill {
public:
  bool init(const pugi::xml_node& element, Unit* unit) override;
  float getRate() const { return _rate; }
  const std::string& getParameter() const { return _parameter; }

private:
  float _rate = 1;
  std::string _parameter;
};

class UnitSkillRunTasksByTime : public UnitSkill {
public:
  bool init(const pugi::xml_node& element, Unit* unit) override;
  void update(float dt, Unit* unit) override;
  bool execution() const override;

private:
  void execute(Unit* unit);
  void stop(Unit* unit);

  float _frequence = 0;
  bool _stopUnit = false;
  float _stopDuration = 0;
  bool _waitExecution = true;
  int _count = -1;
  std::set<std::string> _onlyStates;
  std::uint32_t _onlyStatesIds = 0; // bit n: the name of state n is one of _onlyStates
  bool _onlyStatesHasEmpty = false; // a state id without a name counts as ""
  EventsList _events, _eventsOnStop;
  float _timer = 0, _stopTimer = 0;
  bool _stopped = false;
  bool _inert = false;
};

class UnitSniper : public UnitSkill {
public:
  enum class Phase { waiting, aiming, shot };
  bool init(const pugi::xml_node& element, Unit* unit) override;
  void update(float dt, Unit* unit) override;
  bool execution() const override { return _phase != Phase::waiting && _target; }
  Phase getPhase() const { return _phase; }
  Unit* getTarget() const { return _target.get(); }

private:
  void dropAim();

  float _delay = 0, _prepare = 0, _colling = 0, _radius = 0;
  eng::IntrusivePtr<eng::Node> _aim;
  eng::IntrusivePtr<eng::Action> _aimAction;
  mlEffect _effect;
  Phase _phase = Phase::waiting;
  float _timer = 0;
  eng::IntrusivePtr<Unit> _target;
};

/// Reads the events of every child element of `element` into the list, in document order.
void loadEventsList(EventsList& list, const pugi::xml_node& element);
