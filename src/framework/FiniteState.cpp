// @file The generic state machine: transition lookup, state switching and the event queue.
#include "framework/FiniteState.h"

#include "foundation/LogOnce.h"

#include <algorithm>
#include <utility>

namespace FiniteState {

void Event::set_name(int name)
{
  _name = name;
  _machine.nameChanged();
}

void State::set_name(int name)
{
  _name = name;
  _machine.nameChanged();
}

void State::add_transition(int eventName, int stateName)
{
  const Event* e = _machine.event(eventName);
  if (!e) {
    log_once("FiniteState: state %d: add_transition: no event %d", _name, eventName);
    return;
  }
  for (const auto& [event, state] : _transitions)
    if (event == e)
      return; // the first one recorded stays
  _transitions.emplace_back(e, stateName);
  _machine.transitionsChanged();
}

void State::inherit_transitions(int stateName)
{
  _inherited.push_back(stateName);
  _machine.transitionsChanged();
}

int State::process(const Event& event)
{
  if (_consulting)
    return -1;
  for (const auto& [e, state] : _transitions)
    if (e == &event)
      return state;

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
  nameChanged();
  return *_states.back();
}

void Machine::reserve(std::size_t states, std::size_t events)
{
  _states.reserve(states);
  _events.reserve(events);
}

Event& Machine::add_event(int name)
{
  auto e = std::make_unique<Event>(*this);
  e->set_name(name);
  _events.push_back(std::move(e));
  nameChanged();
  return *_events.back();
}

void Machine::rebuildIndex() const
{
  // The first state or event with a name is the one every lookup answers.
  const auto fill = [](const auto& list, auto& index) {
    index.clear();
    index.reserve(list.size()); // built for every unit and shot: one allocation, not one per doubling
    for (const auto& item : list) {
      const int name = item->get_name();
      if (std::none_of(index.begin(), index.end(), [name](const auto& entry) { return entry.first == name; }))
        index.emplace_back(name, item.get());
    }
  };
  fill(_states, _stateIndex);
  fill(_events, _eventIndex);
  _currentName = _current ? _current->get_name() : 0;
  _indexValid = true;
}

State* Machine::state(int name) const
{
  if (!_indexValid)
    rebuildIndex();
  for (const auto& [n, s] : _stateIndex)
    if (n == name)
      return s;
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
  if (!_indexValid)
    rebuildIndex();
  for (const auto& [n, e] : _eventIndex)
    if (n == name)
      return e;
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
  _queued.store(true, std::memory_order_release);
}

void Machine::processQueued()
{
  std::vector<int> taken;
  {
    // The lock is released before any event is applied: state callbacks push and even process
    // re-entrantly, which would deadlock under a held lock.
    std::lock_guard<std::mutex> lock(_queueMutex);
    taken.swap(_queue);
    _queued.store(false, std::memory_order_release);
  }
  for (int name : taken)
    apply(name);
}

void Machine::push_and_process(int name)
{
  if (_queued.load(std::memory_order_acquire)) {
    push_event(name);
    process();
    return;
  }
  // The queue is empty, so pushing and taking it out again would hand over exactly this event.
  apply(name);
}

bool Machine::would_ignore_asked(int name)
{
  if (_queued.load(std::memory_order_acquire) || !_current)
    return false;
  if (_memoValid && _memoState == _current && _memoEvent == name)
    return _memoTarget == -1;
  const Event* e = event(name);
  if (!e)
    return false;
  // Asking is what apply() would do first; the answer is remembered for it as well.
  const int target = _current->process(*e);
  _memoState = _current;
  _memoEvent = name;
  _memoTarget = target;
  _memoValid = true;
  return target == -1;
}

void Machine::apply(int name)
{
  if (_memoValid && _memoState == _current && _memoEvent == name && _current) {
    if (_memoTarget == -1)
      return;
    if (State* next = state(_memoTarget))
      _set_state(*next);
    return;
  }
  const Event* e = event(name);
  if (!e) {
    log_once("FiniteState: process: no event %d", name);
    return;
  }
  if (!_current) {
    // Not started yet: an event has nowhere to lead, exactly as if there were no transition.
    log_once("FiniteState: event %d dropped: machine not started", name);
    return;
  }
  const int target = _current->process(*e);
  _memoState = _current;
  _memoEvent = name;
  _memoTarget = target;
  _memoValid = true;
  if (target == -1)
    return;
  if (State* next = state(target))
    _set_state(*next);
}

void Machine::_set_state(State& next)
{
  if (_current)
    _current->onDeactivate();
  _current = &next;
  _currentName = next.get_name();
  next.onActivate();
}

} // namespace FiniteState
