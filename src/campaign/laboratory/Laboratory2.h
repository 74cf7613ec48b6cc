// @file Laboratory2: the second laboratory ("labversion" 2) — a scrolling list of tower items, each opening
// the tower's description window with the research button.
#pragma once

#include "framework/LayerExt.h"

#include <string>
#include <vector>

class ScrollMenu;

class Laboratory2 : public LayerExt {
public:
  static constexpr const char* kDescription = "ini/laboratory2/layer.xml";
  static constexpr const char* kItemFolder = "ini/laboratory2/items/";
  static constexpr const char* kItemDescription = "ini/laboratory2/itemDescription.xml";
  static constexpr const char* kUnlockDialog = "ini/dialogs/towerunlock.xml";
  static constexpr const char* kUpgradeDialog = "ini/dialogs/towerupgrade.xml";

  /// The screen opener "laboratory2".
  static bool open(const std::string& argument);
  static eng::IntrusivePtr<Laboratory2> create();
  bool init() override;
  bool setProperty(const std::string& name, const std::string& value) override;

  void buildItems();
  void showDescription(const std::string& name);
  /// True when the research was done, or the player was sent to the shop and the laboratory closed.
  bool upgradeTower(const std::string& name);

  ScrollMenu* getScroll() const { return _scroll; }
  bool usesDialog() const { return _useDialog; }

private:
  void refreshItems();

  ScrollMenu* _scroll = nullptr;
  bool _useDialog = false;
};
