// @file LaboratoryTowerItem: one tower in the second laboratory's list — its picture by research level, the
// level, and the markers "research possible now" and "still to unlock".
#pragma once

#include "framework/mlMenuItem.h"

#include <string>

class LaboratoryTowerItem : public mlMenuItem {
public:
  ~LaboratoryTowerItem() override;
  /// The factory's creator ("laboratorytoweritem").
  static eng::IntrusivePtr<LaboratoryTowerItem> create();

  void onEnter() override;
  void onExit() override;
  /// Refreshes the picture, level and markers from the store and the gold.
  void fetch();
  void onTowerUpgraded(const std::string& name);

private:
  void listen(bool on);
  bool _listening = false;
};
