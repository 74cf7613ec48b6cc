// @file UnitActiveSkill: a hero skill the player aims: it runs events and creates its units at the point.
#pragma once

#include "battle/UnitSkill.h"

#include <set>

class UnitActiveSkill : public UnitSkill {
public:
  bool init(const pugi::xml_node& element, Unit* unit) override;
  void update(float dt, Unit* unit) override;
  bool execution() const override { return _executing; }
  /// Starts when the point is near a road of the skill unit's layer (anywhere for melee); false, and
  /// nothing started, when no use is left.
  virtual bool startExecution(const eng::Vec2& point);
  virtual const std::string& getName() const { return _skillName; }

  void execute(Unit* unit);
  void stop(Unit* unit);

  const std::string& getUnitName() const { return _unitName; }
  bool isMelee() const { return _melee; }
  int getUses() const { return _uses; }
  const eng::Vec2& getTargetPoint() const { return _targetPoint; }

private:
  std::string _skillName, _unitName;
  bool _melee = false;
  bool _stopUnit = true;
  float _stopDuration = 0;
  int _uses = -1;
  std::set<std::string> _onlyStates;
  EventsList _events, _eventsOnStop;
  bool _executing = false;
  bool _started = false; // the first frame ran (a flag, not a timer test: a zero dt frame must not re-run it)
  eng::Vec2 _targetPoint;
  float _stopTimer = 0;
};
