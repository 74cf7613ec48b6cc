// @file MachineExt and MachineUnit: description reading, the state entries and the per-frame steps.
#include "battle/MachineUnit.h"

#include "battle/Unit.h"
#include "foundation/Convert.h"
#include "foundation/LogOnce.h"

#include <pugixml.hpp>

#include <cstring>

namespace {

// Drives a unit or a shot as a timed state machine. The constructor registers states and events,
// the description adds the transitions and durations, and machineUpdate runs one step of the
// current state per call. Entering a timed state loads _timer; when it runs out the step pushes an
// event, and the loaded transitions decide where that leads. move, stop, die and capture_target
// push their events through the same path. Derived classes act through the on_ hooks at state
// changes and the _update hooks in each step.
constexpr const char* kStateNames[] = {"",           "enter",     "sleep",    "cocking",
                                       "relaxation", "readyfire", "charging", "waittarget",
                                       "move",       "stop",      "death"};
// Both name tables are indexed by id, so their order must follow the state and event ids; index 0
// is unused. The names are also what the description's transitions are matched against.
constexpr const char* kEventNames[] = {"",      "seetarget", "ready", "charge", "notarget",
                                       "relax", "sleep",     "move",  "stop",   "die"};

} // namespace

// ---- MachineExt -------------------------------------------------------------------------------------------

void MachineExt::load(const pugi::xml_node& element, const std::string& fileForLog)
{
  // The start state's name is only stored here; load does not switch to it.
  _startState = element.attribute("start_state").as_string();
  // The tag is the state to leave, the attribute name the event, its value the state to enter:
  // <sleep move="move"/> leads from sleep to move on that event. Just the first attribute is read,
  // so a state with several transitions needs several elements. A bad one is logged and skipped,
  // and the rest still load.
  for (pugi::xml_node t : element.child("transitions").children()) {
    pugi::xml_attribute a = t.first_attribute();
    FiniteState::State* from = state(std::string(t.name()));
    FiniteState::Event* ev = a ? event(std::string(a.name())) : nullptr;
    FiniteState::State* to = a ? state(std::string(a.value())) : nullptr;
    if (!from || !ev || !to) {
      log_once("%s: machine_unit/transitions/%s: expected a known state with one attribute naming a known "
               "event and a known state",
               fileForLog.c_str(), t.name());
      continue;
    }
    from->add_transition(ev->get_name(), to->get_name());
  }
  for (pugi::xml_node child : element.children()) {
    const std::string name = child.name();
    if (name == "transitions")
      continue;
    if (name == "params")
      load_params(child);
    else
      load_other(child);
  }
}

// Does nothing by default; MachineUnit overrides it to read durations and charges.
void MachineExt::load_params(const pugi::xml_node&) {}
void MachineExt::load_other(const pugi::xml_node&) {}

// ---- MachineUnit ------------------------------------------------------------------------------------------

const char* MachineUnit::stateName(int id)
{
  // An unknown id gives an empty string, not null, so the result can be compared with a
  // std::string.
  return id >= 1 && id <= 10 ? kStateNames[id] : "";
}

const char* MachineUnit::eventName(int id)
{
  // Asked first because event_live has no entry in the table.
  if (id == event_live)
    return "live";
  return id >= 1 && id <= 9 ? kEventNames[id] : "";
}

MachineUnit::MachineUnit()
{
  // Built for every unit and every shot: the entries go straight onto the states as they are added, so
  // the lookups are never asked while the machine is being put together.
  reserve(state_death, event_die);
  // Relies on the ids from event_seetarget to event_die being consecutive.
  for (int e = event_seetarget; e <= event_die; ++e)
    add_event(e).set_string_name(kEventNames[e]);
  const auto add = [this](int s, FiniteState::State::Callback entry) -> FiniteState::State& {
    FiniteState::State& added = add_state(s, std::move(entry));
    added.set_string_name(kStateNames[s]);
    return added;
  };
  // Here and below the timer is loaded before the hook. In the other order, a hook that led into
  // another state would have that state's timer overwritten on return.
  add(state_enter, [this] {
    _timer = _durations[state_enter];
    on_enter();
  });
  add(state_sleep, [this] {
    _timer = 0;
    on_sleep();
  });
  add(state_cocking, [this] {
    _timer = _durations[state_cocking];
    on_cocking();
  });
  add(state_relaxation, [this] {
    _timer = _durations[state_relaxation];
    on_relaxation();
  });
  // A timer of 0 lets the first step shoot without waiting; _delay counts between shots.
  add(state_readyfire, [this] {
    _timer = 0;
    on_readyfire(_delay);
  });
  add(state_charging, [this] {
    _timer = _durations[state_charging];
    on_charging();
  });
  add(state_waittarget, [this] {
    _timer = _durations[state_waittarget];
    on_waittarget();
  });
  // Moving and stopping have no time limit here, so their entries leave _timer alone.
  add(state_move, [this] { on_move(); });
  add(state_stop, [this] { on_stop(); });
  // on_die_finish hangs on leaving the state, so it runs whichever event ends death.
  add(state_death, [this] {
    _timer = _durations[state_death];
    on_die();
  }).add_onDeactivateCallBack([this] { on_die_finish(); });
  // A hook called during construction reaches MachineUnit's own version, since the derived part of
  // the object does not exist yet.
  start(state_sleep);
}

MachineUnit::~MachineUnit() = default;

// The check makes a second call harmless.
void MachineUnit::addLiveEvent()
{
  if (!event(event_live))
    add_event(event_live).set_string_name("live");
}

void MachineUnit::pushAndProcess(int ev)
{
  push_and_process(ev);
}

void MachineUnit::move()
{
  pushAndProcess(event_move);
}

void MachineUnit::stop()
{
  pushAndProcess(event_stop);
}

void MachineUnit::die()
{
  pushAndProcess(event_die);
}

// The target is stored before the event, so callbacks it sets off already see the new one. Null
// lets the target go and reports event_notarget.
void MachineUnit::capture_target(Unit* t)
{
  _target = t;
  pushAndProcess(t ? event_seetarget : event_notarget);
}

Unit* MachineUnit::get_target() const
{
  return _target.get();
}

// An id outside 1 to 10 reads as 0 here and is ignored by setDuration, which keeps both inside the
// array.
float MachineUnit::getDuration(int s) const
{
  return s >= 1 && s <= 10 ? _durations[s] : 0;
}

void MachineUnit::setDuration(int s, float seconds)
{
  if (s >= 1 && s <= 10)
    _durations[s] = seconds;
}

void MachineUnit::load_params(const pugi::xml_node& element)
{
  // Read for every unit and every shot: the elements are found in one walk (the first of each name
  // counts), then read in the order below.
  constexpr const char* kNames[] = {"state_readyfire",  "state_waittarget", "state_cocking", "state_charging",
                                    "state_relaxation", "state_death",      "state_enter"};
  // Runs parallel to kNames: entry i of one belongs to entry i of the other. state_readyfire must
  // stay first, because it is read apart and the duration loop starts at 1.
  constexpr int kIds[] = {state_readyfire,  state_waittarget, state_cocking, state_charging,
                          state_relaxation, state_death,      state_enter};
  constexpr std::size_t kCount = sizeof(kNames) / sizeof(kNames[0]);
  pugi::xml_node found[kCount];
  for (pugi::xml_node child : element.children())
    for (std::size_t i = 0; i < kCount; ++i)
      if (!found[i] && std::strcmp(child.name(), kNames[i]) == 0) {
        found[i] = child;
        break;
      }
  if (pugi::xml_node r = found[0]) {
    setChargeVolume(strToInt(r.attribute("charge_volume").as_string()));
    _delay = strToFloat(r.attribute("delay").as_string());
    // An absent flag keeps its default (true); only a written value is read.
    if (pugi::xml_attribute h = r.attribute("havetarget"))
      _haveTarget = strToBool(h.as_string());
  }
  // A state whose element is absent keeps the duration it had.
  for (std::size_t i = 1; i < kCount; ++i)
    if (found[i])
      _durations[kIds[i]] = strToFloat(found[i].attribute("duration").as_string());
}

// Fires at most one shot per step. With 3 charges, a delay of 0.5 and steps of 0.25, shots 0, 1
// and 2 come in steps 1, 2 and 4, and step 6 asks for a recharge. A machine that needs a target
// and has none reports event_notarget instead.
void MachineUnit::readyfireStep(float dt)
{
  readyfire_update(dt);
  if (!_haveTarget || _target) {
    _timer -= dt;
    if (_timer <= 0 && _charges > 0) {
      // Adding the delay, not assigning it, carries the overshoot of a long step into the next
      // wait.
      _timer += _delay;
      const unsigned shot = static_cast<unsigned>(_chargeVolume - _charges);
      // The charge is taken before on_shoot, so the count is already right if the shot changes the
      // state.
      --_charges;
      on_shoot(shot);
    } else if (_timer <= 0) {
      pushAndProcess(event_charge);
    }
  } else {
    pushAndProcess(event_notarget);
  }
}

void MachineUnit::machineUpdate(float dt)
{
  // Events still waiting are handled first, so the switch steps the state they lead to.
  process();
  switch (current_state_id()) {
  case state_enter:
    _timer -= dt;
    enter_update(dt);
    if (_timer <= 0)
      pushAndProcess(event_stop);
    break;
  // Running out has no effect here: sleep ends through an event pushed from elsewhere.
  case state_sleep: _timer -= dt; break;
  case state_cocking:
    _timer -= dt;
    if (_timer <= 0)
      pushAndProcess(event_ready);
    break;
  case state_relaxation:
    _timer -= dt;
    if (_timer <= 0)
      pushAndProcess(event_sleep);
    break;
  case state_readyfire: readyfireStep(dt); break;
  case state_charging:
    _timer -= dt;
    if (_timer <= 0) {
      // Refilled before the event, because readyfire with no charges would ask to charge again.
      _charges = _chargeVolume;
      pushAndProcess(event_ready);
    }
    break;
  case state_waittarget:
    _timer -= dt;
    if (_timer <= 0)
      pushAndProcess(event_relax);
    break;
  case state_move: move_update(dt); break;
  case state_stop: stop_update(dt); break;
  case state_death:
    _timer -= dt;
    // Runs before the time check, so the last frame of death is still reported before event_stop
    // can end it.
    die_update(dt);
    if (_timer <= 0)
      pushAndProcess(event_stop);
    break;
  default: break;
  }
}
