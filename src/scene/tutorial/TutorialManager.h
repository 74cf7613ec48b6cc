// @file TutorialManager: the screens announce game events by name; the manager decides which hint opens.
#pragma once

#include <string>

/// Process-wide; every screen (battle, map, laboratory, shop, hero room, box) sends its events here.
class TutorialManager {
public:
  static TutorialManager& shared();

  /// Announces a game event; true when a tutorial was opened or closed because of it.
  bool dispatch(const std::string& eventName);
};
