// @file Achievements: the battle's and progress's counts of achievement steps and analytics events. The
// platform's achievement and analytics services listen; nothing here talks to a service itself.
#pragma once

#include "foundation/ObServer.h"
#include "foundation/Singlton.h"

#include <map>
#include <string>
#include <utility>
#include <vector>

class Achievements : public Singlton<Achievements> {
public:
  /// Counts `delta` more of the named achievement and tells the listeners (name, delta).
  void increase(const std::string& name, int delta);
  /// The total counted in this process.
  int count(const std::string& name) const;
  ObServer<void(const std::string&, int)>& observer() { return _observer; }

  /// An analytics event with its parameters, handed to the listeners.
  using Params = std::vector<std::pair<std::string, std::string>>;
  void logEvent(const std::string& event, const Params& params);
  ObServer<void(const std::string&, const Params&)>& analytics() { return _analytics; }
  /// Every event logged so far, oldest first (read by tests and the report).
  const std::vector<std::pair<std::string, Params>>& events() const { return _events; }

  /// Forgets the counts and events (tests).
  void reset();

private:
  std::map<std::string, int> _counts;
  std::vector<std::pair<std::string, Params>> _events;
  ObServer<void(const std::string&, int)> _observer;
  ObServer<void(const std::string&, const Params&)> _analytics;
};
