// @file ObServer: a keyed list of callbacks of one signature, with a lock counter.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <vector>

template <class Signature> class ObServer;

/// Listeners add themselves under their own object's unique id and remove their entry when they
/// are destroyed; a notification calls every callback in ascending key order unless locked.
template <class... Args> class ObServer<void(Args...)> {
public:
  using Key = std::int64_t;
  using Callback = std::function<void(Args...)>;

  /// Adding again under the same key replaces the callback.
  void add(Key key, Callback callback) { callbacks_[key] = std::move(callback); }
  void remove(Key key) { callbacks_.erase(key); }
  bool has(Key key) const { return callbacks_.count(key) != 0; }
  size_t size() const { return callbacks_.size(); }

  void lock() { ++locks_; }
  void unlock()
  {
    if (locks_ > 0)
      --locks_;
  }
  bool isLocked() const { return locks_ > 0; }

  /// Callbacks may add or remove listeners (their own or others) while this runs: the keys are
  /// taken beforehand, keys removed meanwhile are skipped and keys added meanwhile wait for the
  /// next notification.
  void notify(Args... args)
  {
    if (locks_ > 0)
      return;
    std::vector<Key> keys;
    keys.reserve(callbacks_.size());
    for (const auto& entry : callbacks_)
      keys.push_back(entry.first);
    for (const Key key : keys) {
      const auto it = callbacks_.find(key);
      if (it == callbacks_.end())
        continue;
      // A copy, so that a callback that removes its own entry does not destroy itself mid-call.
      Callback callback = it->second;
      if (callback)
        callback(args...);
    }
  }

  /// Calls only the listener under `key` (when present and not locked).
  void notifyOne(Key key, Args... args)
  {
    if (locks_ > 0)
      return;
    const auto it = callbacks_.find(key);
    if (it == callbacks_.end() || !it->second)
      return;
    Callback callback = it->second;
    callback(args...);
  }

private:
  std::map<Key, Callback> callbacks_;
  int locks_ = 0;
};
