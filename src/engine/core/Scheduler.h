// @file The frame scheduler: a time scale, per-step update targets by priority, and keyed timers per target.
// Callbacks may schedule and unschedule anything, themselves included: every pass walks a snapshot.
#pragma once

#include "engine/core/Node.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace eng {

class Scheduler {
public:
  using Callback = std::function<void(float)>;
  /// The priority the action manager runs at: before every update target.
  static constexpr int kPrioritySystem = INT_MIN;

  Scheduler() = default;
  Scheduler(const Scheduler&) = delete;
  Scheduler& operator=(const Scheduler&) = delete;

  /// Multiplies every dt given to update() (the battle's speed-up). Negative values count as 0.
  void setTimeScale(float scale) { timeScale_ = scale > 0 ? scale : 0; }
  float getTimeScale() const { return timeScale_; }

  /// Runs one step: update targets in ascending priority (ties in arrival order), then keyed timers.
  void update(float dt);

  /// `callback(dt)` every step for `target` (one per target: a second call changes the priority).
  void scheduleUpdate(const void* target, int priority, bool paused, Callback callback);
  void unscheduleUpdate(const void* target);

  /// A keyed timer: first call after `delay` (or after `interval` when delay is 0 and interval > 0), then
  /// every `interval` seconds (0: every step), `repeat` more times (kRepeatForever: until unscheduled).
  /// Scheduling an existing key of the same target replaces its settings (and keeps it where it was).
  void schedule(Callback callback, const void* target, const std::string& key, float interval,
                unsigned repeat, float delay, bool paused);
  void schedule(Callback callback, const void* target, const std::string& key, float interval, bool paused)
  {
    schedule(std::move(callback), target, key, interval, kRepeatForever, 0, paused);
  }
  void unschedule(const std::string& key, const void* target);
  bool isScheduled(const std::string& key, const void* target) const;
  /// Drops every timer and the update entry of a target.
  void unscheduleAllForTarget(const void* target);
  void unscheduleAll();

  void pauseTarget(const void* target);
  void resumeTarget(const void* target);
  bool isTargetPaused(const void* target) const;

  /// Runs a function on the next step (from any callback; main thread only).
  void performInNextStep(std::function<void()> function);

  /// Seconds of scaled time stepped so far.
  double getElapsed() const { return elapsed_; }

private:
  struct UpdateEntry {
    const void* target;
    int priority;
    std::uint64_t arrival;
    bool paused;
    bool removed;
    Callback callback;
    // A callback that reschedules its own target while it runs: the new one takes over after the call
    // (replacing a std::function while it runs would destroy the running code).
    int running = 0;
    std::unique_ptr<Callback> next;
  };
  struct Timer {
    const void* target;
    std::string key;
    Callback callback;
    float interval;
    unsigned repeat;
    float delay;
    double elapsed = 0;
    unsigned timesExecuted = 0;
    bool useDelay = false;
    bool removed = false;
    int running = 0;
    std::unique_ptr<Callback> next; // set again while it ran: takes over after the call
  };
  std::vector<std::shared_ptr<UpdateEntry>> updates_;
  // False once an entry changed its priority in place: the list is then sorted again at the next arrival.
  bool updatesInOrder_ = true;
  std::vector<std::shared_ptr<Timer>> timers_;
  std::map<const void*, bool> paused_; // targets known to be paused
  std::vector<std::function<void()>> nextStep_;
  float timeScale_ = 1;
  double elapsed_ = 0;
  std::uint64_t arrival_ = 0;
  // While a step walks its lists, removed entries stay in them (marked) and are swept once the walk is
  // over: the walk holds plain pointers, so nothing it will visit may be destroyed under it.
  int walking_ = 0;
  bool sweepPending_ = false;
  std::vector<UpdateEntry*> updateWalk_;
  std::vector<Timer*> timerWalk_;
  void runTimer(Timer& timer, float dt);
  template <class Entries> void sweepOrDefer(Entries& list);
};

} // namespace eng
