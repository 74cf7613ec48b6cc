// @file The scripted events that act on the battle model: spawning units, area damage, shot effects,
// destroying creeps, speeding up towers and opening the hero trial.
#pragma once

#include "battle/BattleTypes.h"
#include "battle/GameBoard.h"
#include "framework/EventBase.h"

#include <set>
#include <string>
#include <vector>

/// "createunit": units around the runner; creeps take the runner's route, reward and health rate.
class EventCreateUnit : public EventBase {
public:
  void execute(NodeExt* owner) override;
  void setParam(const std::string& name, const std::string& value) override;
  std::string getParam(const std::string& name) const override;
  UnitList createUnits(NodeExt* owner);

protected:
  std::vector<std::string> _units;
  float _radius = 0;
  UnitType _unitType = UnitType::creep;
  // Accepted and kept for descriptions that give it; summons take their skill lifetime instead.
  float _lifetime = 30;
};

/// "createunit_reverseroute": the new units walk the nearest route backwards.
class EventCreateUnitReverseRoute : public EventCreateUnit {
public:
  void execute(NodeExt* owner) override;
  void setParam(const std::string& name, const std::string& value) override;
  std::string getParam(const std::string& name) const override;

private:
  bool _runFullRoute = false;
};

/// "areadamage": one hit of the runner's damage on everything in a radius, as another unit type.
class EventAreaDamage : public EventBase {
public:
  void execute(NodeExt* owner) override;
  void setParam(const std::string& name, const std::string& value) override;
  std::string getParam(const std::string& name) const override;

private:
  float _radius = 0;
  float _sector = 360;
  UnitType _asUnitType = UnitType::tower;
};

/// "createeffect": shot effects with the runner as source and target.
class EventCreateEffect : public EventBase {
public:
  void execute(NodeExt* owner) override;
  void setParam(const std::string& name, const std::string& value) override;
  std::string getParam(const std::string& name) const override;

private:
  std::string _description;
};

/// "destroytarget": kills up to "count" allowed units around the runner, paying "gears" for each.
class EventDestroyTarget : public EventBase {
public:
  void execute(NodeExt* owner) override;
  void setParam(const std::string& name, const std::string& value) override;
  std::string getParam(const std::string& name) const override;

private:
  std::set<std::string> _allowUnits;
  std::string _action;
  int _count = 0;
  int _gears = 0;
  float _radius = 0;
};

/// "ratetowers": scales the shot delay of the towers around the runner.
class EventRateTowers : public EventBase {
public:
  void execute(NodeExt* owner) override;
  void setParam(const std::string& name, const std::string& value) override;
  std::string getParam(const std::string& name) const override;

private:
  std::string _property;
  float _rate = 1;
  float _radius = 0;
  std::string _action;
  bool _inverted = false;
};

/// "herotestsrive" (spelled so): opens the hero trial through the hook the battle screen installs.
class EventHeroTestDrive : public EventBase {
public:
  void execute(NodeExt* owner) override;
  void setParam(const std::string& name, const std::string& value) override;
  std::string getParam(const std::string& name) const override;

private:
  std::string _hero;
};

class Factory;
/// Books the battle events and the awards under their description names ("createunit", "awardscore", …).
void registerBattleEvents(Factory& factory);
