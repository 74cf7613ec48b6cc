// @file MachineExt and MachineUnit: the unit's behaviour machine with its fixed states and events, whose
// transitions come from the unit's description.
#pragma once

#include "engine/core/Ref.h"
#include "framework/FiniteState.h"

#include <string>

namespace pugi {
class xml_node;
}
class Unit;

/// A machine that reads its transitions and start state from a description element.
class MachineExt : public FiniteState::Machine {
public:
  /// Reads "start_state", "transitions", "params" and offers other children to load_other. Unknown
  /// state or event names are logged and skipped (they never reach a shared placeholder).
  void load(const pugi::xml_node& element, const std::string& fileForLog = std::string());
  virtual void load_params(const pugi::xml_node& element);
  virtual void load_other(const pugi::xml_node& element);

  const std::string& getStartState() const { return _startState; }

protected:
  std::string _startState;
};

class MachineUnit : public MachineExt {
public:
  enum State {
    state_enter = 1,
    state_sleep = 2,
    state_cocking = 3,
    state_relaxation = 4,
    state_readyfire = 5,
    state_charging = 6,
    state_waittarget = 7,
    state_move = 8,
    state_stop = 9,
    state_death = 10,
  };
  enum Event {
    event_seetarget = 1,
    event_ready = 2,
    event_charge = 3,
    event_notarget = 4,
    event_relax = 5,
    event_sleep = 6,
    event_move = 7,
    event_stop = 8,
    event_die = 9,
    event_live = 100,
  };

  MachineUnit();
  ~MachineUnit() override;

  static const char* stateName(int id);
  static const char* eventName(int id);

  void move();
  void stop();
  void die();
  /// Pushes an event and processes the queue at once.
  void pushAndProcess(int event);

  virtual void capture_target(Unit* target);
  virtual Unit* get_target() const;

  /// The current state's id, or 0 before start. Asked several times per unit per frame: inline.
  int current_state_id() const { return current_state_name(); }
  bool isState(int id) const { return current_state_id() == id; }
  /// Restarts the machine in the state (its entry runs).
  void restart(int id) { start(id); }

  /// Pending events, then the current state's frame step.
  void machineUpdate(float dt);

  // Durations and firing.
  float getDuration(int state) const;
  void setDuration(int state, float seconds);
  float getDelay() const { return _delay; }
  void setDelay(float d) { _delay = d; }
  bool getHaveTarget() const { return _haveTarget; }
  int getChargeVolume() const { return _chargeVolume; }
  void setChargeVolume(int v) { _chargeVolume = _charges = v; }
  int getCharges() const { return _charges; }
  void setCharges(int c) { _charges = c; }
  float getTimer() const { return _timer; }
  void setTimer(float t) { _timer = t; }

  void load_params(const pugi::xml_node& element) override;

  // Hooks; empty in the machine, the unit overrides the ones it needs.
  virtual void on_shoot(unsigned index) {}
  virtual void on_sleep() {}
  virtual void on_cocking() {}
  virtual void on_relaxation() {}
  virtual void on_readyfire(float delay) {}
  virtual void on_charging() {}
  virtual void on_waittarget() {}
  virtual void on_move() {}
  virtual void on_stop() {}
  virtual void on_die() {}
  virtual void on_die_finish() {}
  virtual void on_enter() {}
  virtual void move_update(float dt) {}
  virtual void stop_update(float dt) {}
  virtual void die_update(float dt) {}
  virtual void enter_update(float dt) {}
  virtual void readyfire_update(float dt) {}

protected:
  /// The firing step of readyfire; bullets replace it with their flight.
  virtual void readyfireStep(float dt);
  void addLiveEvent();

  // The target first: the target assignment reads it beside the machine's current state.
  eng::IntrusivePtr<Unit> _target;
  float _timer = 0;
  float _delay = 0;
  bool _haveTarget = true;
  int _chargeVolume = 0;
  int _charges = 0;
  float _durations[11] = {};
};
