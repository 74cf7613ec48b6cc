// @file Achievements: counting and handing on.
#include "progress/Achievements.h"

void Achievements::increase(const std::string& name, int delta)
{
  _counts[name] += delta;
  _observer.notify(name, delta);
}

int Achievements::count(const std::string& name) const
{
  const auto it = _counts.find(name);
  return it == _counts.end() ? 0 : it->second;
}

void Achievements::logEvent(const std::string& event, const Params& params)
{
  // Bounded, so that a long autoplay session does not grow without end.
  if (_events.size() >= 10000)
    _events.erase(_events.begin(), _events.begin() + 5000);
  _events.emplace_back(event, params);
  _analytics.notify(event, params);
}

void Achievements::reset()
{
  _counts.clear();
  _events.clear();
}
