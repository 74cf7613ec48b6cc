// @file TowerDescriptionLayer: the description window of one tower — its figures now and after the next
// research step, the price, and the research button that calls back into the laboratory.
#pragma once

#include "framework/LayerExt.h"

#include <functional>
#include <map>
#include <string>

class TowerDescriptionLayer : public LayerExt {
public:
  /// Answers true when the window should close (the research was done, or the player went shopping).
  using Action = std::function<bool()>;

  /// Null unless "lab_usepopup" is on.
  static eng::IntrusivePtr<TowerDescriptionLayer> create(const std::string& name, Action action,
                                                         const std::string& file);
  bool init(const std::string& name, Action action, const std::string& file);
  MenuCallback get_callback_by_description(const std::string& name) override;
  void cb_upgrade();
  const std::string& getTower() const { return _tower; }

  /// The macros set while the description loads (tower_name, tower_dmg_inc, upgrade_availabled, ...).
  static std::map<std::string, std::string> macrosFor(const std::string& name);

private:
  std::string _tower;
  Action _action;
  bool _closing = false;
};
