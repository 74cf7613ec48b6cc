// @file Singlton: the lazily created, process-wide instance with a one-time creation hook.
#pragma once

#include "engine/core/Log.h"

#include <atomic>
#include <mutex>

/// Derive as `class Config : public Singlton<Config>`. The instance is created on the first
/// `shared()` and its `onCreate()` runs right after, once. Instances are leaked on purpose: they
/// must outlive every static destructor (engine objects they hold would otherwise be released
/// after the backend has shut down).
template <class T> class Singlton {
public:
  static T& shared()
  {
    static T* instance = new T();
    if (state().load(std::memory_order_acquire) != kReady)
      runCreationHook(*instance);
    return *instance;
  }

  /// Whether the instance exists already; asking does not create it.
  static bool isCreated() { return state().load(std::memory_order_acquire) == kReady; }

  /// The next shared() runs onCreate() again, as the first one did: a catalogue that loads itself on
  /// first use then reads the resources set at that moment, as in a fresh process (the reset of the
  /// process-wide data; the instance itself stays).
  static void rearm()
  {
    int ready = kReady;
    state().compare_exchange_strong(ready, kNone, std::memory_order_acq_rel);
  }

  Singlton(const Singlton&) = delete;
  Singlton& operator=(const Singlton&) = delete;

protected:
  Singlton() = default;
  virtual ~Singlton() = default;
  /// Runs once, right after the instance was created by `shared()`.
  virtual void onCreate() {}

private:
  static constexpr int kNone = 0, kCreating = 1, kReady = 2;
  static std::atomic<int>& state()
  {
    static std::atomic<int> s{kNone};
    return s;
  }

  // A hook that reaches its own shared() (even through another singleton) gets the instance
  // whose hook is still running instead of a deadlock on a function-local static.
  static void runCreationHook(T& instance)
  {
    static std::recursive_mutex mutex;
    std::lock_guard lock(mutex);
    const int s = state().load(std::memory_order_acquire);
    if (s == kReady)
      return;
    if (s == kCreating) {
      eng::logLevel(eng::LogLevel::Warning, "Singlton: shared() reached again from its own creation hook");
      return;
    }
    state().store(kCreating, std::memory_order_release);
    static_cast<Singlton&>(instance).onCreate();
    state().store(kReady, std::memory_order_release);
  }
};
