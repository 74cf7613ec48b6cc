// @file A small event-driven state machine: integer states and events, per-state transition tables with
// inheritance, activation callbacks, and an event queue that any thread may push to.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace FiniteState {

class Machine;

/// Something a machine reacts to. Owned by its machine.
class Event {
public:
  explicit Event(Machine& machine) : _machine(machine) {}
  Event(const Event&) = delete;
  Event& operator=(const Event&) = delete;

  Machine& machine() const { return _machine; }
  void set_name(int name);
  int get_name() const { return _name; }
  void set_string_name(const std::string& name) { _stringName = name; }
  const std::string& get_string_name() const { return _stringName; }

private:
  Machine& _machine;
  int _name = -1;
  std::string _stringName;
};

/// One state: its own transitions, the states whose transitions it falls back on, and its callbacks.
class State {
public:
  using Callback = std::function<void()>;
  using UpdateCallback = std::function<void(void*)>;

  explicit State(Machine& machine) : _machine(machine) {}
  State(const State&) = delete;
  State& operator=(const State&) = delete;
  virtual ~State() = default;

  /// event -> state; the first transition recorded for an event wins. An unknown event is refused.
  virtual void add_transition(int eventName, int stateName);
  /// The transitions of `stateName` are consulted after this state's own, in the order added.
  virtual void inherit_transitions(int stateName);
  /// The state this event leads to, or -1 to stay.
  virtual int process(const Event& event);
  /// Per-frame step; the owner calls it on the current state.
  virtual void update(void* data);
  virtual void onActivate();
  virtual void onDeactivate();

  void add_onActivateCallBack(Callback cb);
  void add_onDeactivateCallBack(Callback cb);
  void clear_onActivateCallBack() { _onActivate.clear(); }
  void clear_onDeactivateCallBack() { _onDeactivate.clear(); }
  void set_updateCallback(UpdateCallback cb) { _update = std::move(cb); }

  Machine& machine() const { return _machine; }
  void set_name(int name);
  int get_name() const { return _name; }
  void set_string_name(const std::string& name) { _stringName = name; }
  const std::string& get_string_name() const { return _stringName; }

  const std::vector<int>& inherited() const { return _inherited; }

private:
  Machine& _machine;
  int _name = -1;
  std::string _stringName;
  // A handful of entries per state: a flat list is faster to search than a tree.
  std::vector<std::pair<const Event*, int>> _transitions;
  std::vector<int> _inherited;
  std::vector<Callback> _onActivate;
  std::vector<Callback> _onDeactivate;
  UpdateCallback _update;
  // Set while this state is being asked for a transition: an inheritance cycle then ends here
  // instead of recursing for ever.
  bool _consulting = false;
};

/// Owns states and events; applies queued events in order when the owner calls process().
class Machine {
public:
  Machine() = default;
  Machine(const Machine&) = delete;
  Machine& operator=(const Machine&) = delete;
  virtual ~Machine();

  State& add_state(int name, State::Callback onActivate = {});
  /// Room for that many states and events, for a machine that knows what it will add.
  void reserve(std::size_t states, std::size_t events);
  Event& add_event(int name);

  /// Lookups return null when nothing has that name (no shared placeholder: a machine must never
  /// enter or extend a state it does not own).
  State* state(int name) const;
  State* state(const std::string& textName) const;
  Event* event(int name) const;
  Event* event(const std::string& textName) const;
  bool is_exist_state(int name) const { return state(name) != nullptr; }
  bool is_exist_state(const std::string& textName) const { return state(textName) != nullptr; }
  bool is_exist_event(int name) const { return event(name) != nullptr; }
  bool is_exist_event(const std::string& textName) const { return event(textName) != nullptr; }

  /// Deactivates the current state (if any) and activates the named one. An unknown name is ignored.
  void start(int name);
  /// Queues an event; safe from any thread. The name is resolved when the queue is processed.
  void push_event(int name);
  /// Applies every event queued so far, in order. Events pushed meanwhile wait for the next call.
  void process()
  {
    // Most frames of most units have nothing queued.
    if (_queued.load(std::memory_order_acquire))
      processQueued();
  }
  /// push_event then process, for the thread that owns the machine: with nothing else queued the event
  /// is applied at once, without taking the queue's lock or allocating.
  void push_and_process(int name);
  /// True when push_and_process(name) would change nothing now: nothing is queued and the current state
  /// (with what it inherits) has no transition for the event. An unknown event or a machine not started
  /// answers false, so that its log line is still written.
  bool would_ignore(int name)
  {
    // Asked for every tower every frame, nearly always with the answer of the frame before.
    if (_memoValid && _memoState == _current && _memoEvent == name && _current &&
        !_queued.load(std::memory_order_acquire))
      return _memoTarget == -1;
    return would_ignore_asked(name);
  }

  State* current_state() const { return _current; }
  /// The current state's name, 0 before start (kept beside the pointer: asked every frame).
  int current_state_name() const
  {
    if (!_indexValid)
      rebuildIndex();
    return _currentName;
  }
  /// A state or event of this machine got another name: the lookups find it by the new one.
  void nameChanged()
  {
    _indexValid = false;
    _memoValid = false;
  }
  /// A state's transitions or inheritance changed: answers remembered from before no longer hold.
  void transitionsChanged() { _memoValid = false; }

protected:
  void _set_state(State& next);

private:
  /// The current state's answer to one event, and the switch it names.
  void apply(int name);

  void rebuildIndex() const;
  bool would_ignore_asked(int name);
  void processQueued();

  // Names and objects side by side (the first of each name), rebuilt after any addition or renaming:
  // a lookup reads one short contiguous list instead of visiting every state or event.
  std::vector<std::unique_ptr<State>> _states;
  std::vector<std::unique_ptr<Event>> _events;
  mutable std::vector<std::pair<int, State*>> _stateIndex;
  mutable std::vector<std::pair<int, Event*>> _eventIndex;
  std::mutex _queueMutex;
  std::vector<int> _queue;
  // What every frame reads, side by side at the end (a unit's own fields follow it): the current state,
  // whether anything is queued and the last answer.
  State* _current = nullptr;
  mutable int _currentName = 0;
  mutable bool _indexValid = false;
  // Set under the lock with every push, cleared with the hand-over: a frame with nothing queued reads
  // this flag alone.
  std::atomic<bool> _queued{false};
  // The last answer of a state to an event: a unit hears the same event in the same state frame after
  // frame. Machines hold plain States only (add_state makes them), so an answer depends on the tables
  // alone, and any change of those forgets it.
  bool _memoValid = false;
  int _memoEvent = 0;
  int _memoTarget = -1;
  const State* _memoState = nullptr;
};

} // namespace FiniteState
