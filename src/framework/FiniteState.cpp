// @file The generic state machine: transition lookup, state switching and the event queue.
#include "framework/FiniteState.h"

#include "foundation/LogOnce.h"

#include <utility>

namespace FiniteState {

void State::add_transition(int eventName, int stateName)
{
  const Event* e = _machine.event(eventName);
  if (!e) {
    log_once("FiniteState: state %d: add_transition: no event %d", _name, eventName);
    return;
  }
  _transitions.emplace(e, stateName); // emplace keeps the first one recorded
}

void State::inherit_transitions(int stateName)
{
  _inherited.push_back(stateName);
}

int State::process(const Event& event)
{
  if (_consulting)
    return -1;
  auto it = _transitions.find(&event);
  if (it != _transitions.end())
    return it->second;

  _consulting = true;
  int result = -1;
  for (int name : _inherited) {
    State* base = _machine.state(name);
    if (!base)
      continue;
    result = base->process(event);
    if (result != -1)
      break;
  }
  _consulting = false;
  return result;
}

void State::update(void* data)
{
  if (_update)
    _update(data);
}

void State::onActivate()
{
  // A callback may add callbacks to this very state; iterate by index so the list may grow.
  for (std::size_t i = 0; i < _onActivate.size(); ++i) {
    Callback cb = _onActivate[i];
    if (cb)
      cb();
  }
}

void State::onDeactivate()
{
  for (std::size_t i = 0; i < _onDeactivate.size(); ++i) {
    Callback cb = _onDeactivate[i];
    if (cb)
      cb();
  }
}

void State::add_onActivateCallBack(Callback cb)
{
  _onActivate.push_back(std::move(cb));
}

void State::add_onDeactivateCallBack(Callback cb)
{
  _onDeactivate.push_back(std::move(cb));
}

Machine::~Machine() = default;

State& Machine::add_state(int name, State::Callback onActivate)
{
  auto s = std::make_unique<State>(*this);
  s->set_name(name);
  if (onActivate)
    s->add_onActivateCallBack(std::move(onActivate));
  _states.push_back(std::move(s));
  return *_states.back();
}

Event& Machine::add_event(int name)
{
  auto e = std::make_unique<Event>(*this);
  e->set_name(name);
  _events.push_back(std::move(e));
  return *_events.back();
}

State* Machine::state(int name) const
{
  for (const auto& s : _states)
    if (s->get_name() == name)
      return s.get();
  return nullptr;
}

State* Machine::state(const std::string& textName) const
{
  for (const auto& s : _states)
    if (s->get_string_name() == textName)
      return s.get();
  return nullptr;
}

Event* Machine::event(int name) const
{
  for (const auto& e : _events)
    if (e->get_name() == name)
      return e.get();
  return nullptr;
}

Event* Machine::event(const std::string& textName) const
{
  for (const auto& e : _events)
    if (e->get_string_name() == textName)
      return e.get();
  return nullptr;
}

void Machine::start(int name)
{
  State* s = state(name);
  if (!s) {
    log_once("FiniteState: start: no state %d", name);
    return;
  }
  _set_state(*s);
}

void Machine::push_event(int name)
{
  std::lock_guard<std::mutex> lock(_queueMutex);
  _queue.push_back(name);
}

void Machine::process()
{
  std::deque<int> taken;
  {
    // The lock is released before any event is applied: state callbacks push and even process
    // re-entrantly, which would deadlock under a held lock.
    std::lock_guard<std::mutex> lock(_queueMutex);
    taken.swap(_queue);
  }
  for (int name : taken) {
    const Event* e = event(name);
    if (!e) {
      log_once("FiniteState: process: no event %d", name);
      continue;
    }
    if (!_current) {
      // Not started yet: an event has nowhere to lead, exactly as if there were no transition.
      log_once("FiniteState: event %d dropped: machine not started", name);
      continue;
    }
    const int target = _current->process(*e);
    if (target == -1)
      continue;
    if (State* next = state(target))
      _set_state(*next);
  }
}

void Machine::_set_state(State& next)
{
  if (_current)
    _current->onDeactivate();
  _current = &next;
  next.onActivate();
}

} // namespace FiniteState
