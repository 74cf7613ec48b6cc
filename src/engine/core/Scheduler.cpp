// @file The frame scheduler.
#include "engine/core/Scheduler.h"

#include <algorithm>
#include <iterator>

namespace eng {

namespace {

/// Takes the removed entries out of `list` and destroys them only once `list` is whole again: a dying
/// callback may hold the last reference to a node, whose destructor unschedules itself in this very list.
template <class Entries> void sweepRemoved(Entries& list)
{
  const auto kept =
      std::stable_partition(list.begin(), list.end(), [](const auto& e) { return !e->removed; });
  Entries gone(std::make_move_iterator(kept), std::make_move_iterator(list.end()));
  list.erase(kept, list.end());
}

template <class Entries> void dropAll(Entries& list)
{
  Entries gone;
  gone.swap(list);
}

} // namespace

void Scheduler::scheduleUpdate(const void* target, int priority, bool paused, Callback callback)
{
  for (auto& u : updates_)
    if (u->target == target && !u->removed) {
      // The list is put in order again with the next arrival, as it always was.
      if (u->priority != priority)
        updatesInOrder_ = false;
      u->priority = priority;
      if (u->running)
        u->next = std::make_unique<Callback>(std::move(callback));
      else
        u->callback = std::move(callback);
      return;
    }
  const bool knownPaused = paused_.count(target) ? paused_[target] : paused;
  auto entry = std::make_shared<UpdateEntry>(UpdateEntry{target, priority, ++arrival_, knownPaused || paused,
                                                         false, std::move(callback), 0, nullptr});
  if (updatesInOrder_) {
    // The newest arrival goes after every entry of its priority: the place a stable sort would give it,
    // without sorting the whole list for every effect that starts in a crowded battle.
    const auto at = std::upper_bound(updates_.begin(), updates_.end(), priority,
                                     [](int p, const auto& e) { return p < e->priority; });
    updates_.insert(at, std::move(entry));
    return;
  }
  updates_.push_back(std::move(entry));
  std::stable_sort(updates_.begin(), updates_.end(), [](const auto& a, const auto& b) {
    return a->priority != b->priority ? a->priority < b->priority : a->arrival < b->arrival;
  });
  updatesInOrder_ = true;
}

void Scheduler::unscheduleUpdate(const void* target)
{
  for (auto& u : updates_)
    if (u->target == target)
      u->removed = true;
  sweepOrDefer(updates_);
}

template <class Entries> void Scheduler::sweepOrDefer(Entries& list)
{
  if (walking_ > 0)
    sweepPending_ = true;
  else
    sweepRemoved(list);
}

void Scheduler::schedule(Callback callback, const void* target, const std::string& key, float interval,
                         unsigned repeat, float delay, bool paused)
{
  const float safeInterval = interval > 0 ? interval : 0;
  for (auto& t : timers_)
    if (t->target == target && t->key == key && !t->removed) {
      if (t->running)
        t->next = std::make_unique<Callback>(std::move(callback));
      else
        t->callback = std::move(callback);
      t->interval = safeInterval;
      t->repeat = repeat;
      t->delay = delay > 0 ? delay : 0;
      t->useDelay = t->delay > 0;
      t->elapsed = 0;
      t->timesExecuted = 0;
      return;
    }
  auto timer = std::make_shared<Timer>();
  timer->target = target;
  timer->key = key;
  timer->callback = std::move(callback);
  timer->interval = safeInterval;
  timer->repeat = repeat;
  timer->delay = delay > 0 ? delay : 0;
  timer->useDelay = timer->delay > 0;
  timers_.push_back(std::move(timer));
  if (paused)
    paused_[target] = true;
}

void Scheduler::unschedule(const std::string& key, const void* target)
{
  for (auto& t : timers_)
    if (t->target == target && t->key == key)
      t->removed = true;
  sweepOrDefer(timers_);
}

bool Scheduler::isScheduled(const std::string& key, const void* target) const
{
  return std::any_of(timers_.begin(), timers_.end(),
                     [&](const auto& t) { return !t->removed && t->target == target && t->key == key; });
}

void Scheduler::unscheduleAllForTarget(const void* target)
{
  for (auto& t : timers_)
    if (t->target == target)
      t->removed = true;
  sweepOrDefer(timers_);
  unscheduleUpdate(target);
  paused_.erase(target);
}

void Scheduler::unscheduleAll()
{
  for (auto& t : timers_)
    t->removed = true;
  for (auto& u : updates_)
    u->removed = true;
  if (walking_ > 0) {
    // Entries scheduled later in this very step must survive: only the marked ones go, after the walk.
    sweepPending_ = true;
  } else {
    dropAll(timers_);
    dropAll(updates_);
  }
  paused_.clear();
  auto functions = std::move(nextStep_);
  nextStep_.clear();
}

void Scheduler::pauseTarget(const void* target)
{
  paused_[target] = true;
  for (auto& u : updates_)
    if (u->target == target)
      u->paused = true;
}

void Scheduler::resumeTarget(const void* target)
{
  paused_.erase(target);
  for (auto& u : updates_)
    if (u->target == target)
      u->paused = false;
}

bool Scheduler::isTargetPaused(const void* target) const
{
  auto it = paused_.find(target);
  return it != paused_.end() && it->second;
}

void Scheduler::performInNextStep(std::function<void()> function)
{
  nextStep_.push_back(std::move(function));
}

void Scheduler::update(float rawDt)
{
  const float dt = rawDt * timeScale_;
  elapsed_ += dt;

  auto functions = std::move(nextStep_);
  nextStep_.clear();
  for (auto& f : functions)
    if (f)
      f();

  // The walks visit the entries as they stood when each began: callbacks may add or remove entries
  // (their own included); removed ones are skipped and swept after both walks, newer ones wait for the
  // next step. A nested step walks lists of its own.
  struct Walk {
    Scheduler& s;
    explicit Walk(Scheduler& scheduler) : s(scheduler) { ++s.walking_; }
    ~Walk() { --s.walking_; }
  };
  std::vector<UpdateEntry*> nestedUpdates;
  std::vector<Timer*> nestedTimers;
  {
    Walk walk(*this);
    auto& updates = walking_ == 1 ? updateWalk_ : nestedUpdates;
    updates.clear();
    for (const auto& u : updates_)
      updates.push_back(u.get());
    for (UpdateEntry* u : updates)
      if (!u->removed && !u->paused && u->callback) {
        ++u->running;
        u->callback(dt);
        if (--u->running == 0 && u->next) {
          u->callback = std::move(*u->next);
          u->next.reset();
        }
      }

    auto& timers = walking_ == 1 ? timerWalk_ : nestedTimers;
    timers.clear();
    for (const auto& t : timers_)
      timers.push_back(t.get());
    for (Timer* t : timers)
      if (!t->removed && (paused_.empty() || !isTargetPaused(t->target)))
        runTimer(*t, dt);
  }

  if (walking_ > 0)
    return; // the outer step sweeps
  // Timers before updates: the order in which the entries' callbacks are let go.
  sweepRemoved(timers_);
  if (sweepPending_) {
    sweepPending_ = false;
    sweepRemoved(updates_);
  }
}

void Scheduler::runTimer(Timer& t, float dt)
{
  t.elapsed += dt;
  // A bounded number of catch-up calls per step, so a huge dt cannot hang the frame.
  for (int guard = 0; guard < 64 && !t.removed; ++guard) {
    double due;
    if (t.useDelay)
      due = t.delay;
    else
      due = t.interval;
    if (t.elapsed + 1e-6 < due)
      return;
    const double callDt = t.interval > 0 || t.useDelay ? due : t.elapsed;
    t.elapsed -= due;
    if (t.interval <= 0 && !t.useDelay)
      t.elapsed = 0;
    t.useDelay = false;
    const bool last = t.repeat != kRepeatForever && t.timesExecuted >= t.repeat;
    ++t.timesExecuted;
    if (last)
      t.removed = true;
    ++t.running;
    t.callback(static_cast<float>(callDt));
    if (--t.running == 0 && t.next) {
      t.callback = std::move(*t.next);
      t.next.reset();
    }
    if (t.interval <= 0)
      return; // every-step timers run once per step
  }
}

} // namespace eng
