// @file LaunchLevelLayer, LaunchLevelLayer2: the windows that show a level's price, rewards and stars and
// start it in normal or hard mode.
#pragma once

#include "battle/BattleTypes.h"
#include "foundation/Macros.h"
#include "framework/LayerExt.h"

#include <functional>

/// Starts the selected level in a mode (the map's fuel check and level start).
using LaunchStart = std::function<void(GameMode mode)>;

/// The macros both windows set for their description, for a level.
macros::Map launchMacros(int level);

class LaunchLevelLayer : public LayerExt {
public:
  static constexpr const char* kDescription = "ini/map/choose.xml";

  static eng::IntrusivePtr<LaunchLevelLayer> create(int level, LaunchStart start);
  bool init(int level, LaunchStart start);
  MenuCallback get_callback_by_description(const std::string& name) override;
  int getLevel() const { return _level; }

private:
  void placePreview();
  void placeStars(int passed);

  int _level = 0;
  LaunchStart _start;
};

class LaunchLevelLayer2 : public LayerExt {
public:
  static constexpr const char* kDescription = "ini/map/choose2.xml";
  static constexpr const char* kDescriptionSurvival = "ini/map/choose2_survival.xml";

  static eng::IntrusivePtr<LaunchLevelLayer2> create(int level, bool survival, LaunchStart start);
  bool init(int level, bool survival, LaunchStart start);
  void cb_gamemode(bool hard);
  MenuCallback get_callback_by_description(const std::string& name) override;
  GameMode getMode() const { return _mode; }
  int getLevel() const { return _level; }

private:
  void showMode();

  int _level = 0;
  GameMode _mode = GameMode::normal;
  LaunchStart _start;
};
