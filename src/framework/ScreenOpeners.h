// @file ScreenOpeners: how any layer opens a screen of a higher one (the shop, the map, the hero trial) without including it.
#pragma once

#include <functional>
#include <map>
#include <string>

/// Filled by the application at start-up; a screen that nobody registered answers "not available".
class ScreenOpeners {
public:
  using Opener = std::function<bool(const std::string& argument)>;

  static ScreenOpeners& shared()
  {
    static ScreenOpeners instance;
    return instance;
  }
  void set(const std::string& screen, Opener opener) { _openers[screen] = std::move(opener); }
  /// Forgets every opener (a fresh process before start-up fills them).
  void clear() { _openers.clear(); }
  bool has(const std::string& screen) const { return _openers.count(screen) != 0; }
  /// False when the screen is not available (nothing registered, or the opener refused).
  bool open(const std::string& screen, const std::string& argument = std::string()) const
  {
    const auto it = _openers.find(screen);
    return it != _openers.end() && it->second && it->second(argument);
  }

private:
  std::map<std::string, Opener> _openers;
};
