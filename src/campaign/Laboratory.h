// @file Laboratory: the research screen over the map — a card per tower, research for gold, and the towers
// taken into battle.
#pragma once

#include "framework/LayerExt.h"

#include <string>
#include <vector>

class mlMenuItem;

class Laboratory : public LayerExt {
public:
  /// The screen opener "laboratory" (the map's laboratory button): pushes the screen over the running scene.
  static bool open(const std::string& argument);
  static constexpr const char* kDirectory = "ini/laboratory";
  static constexpr const char* kDescription = "lab.xml";
  static constexpr const char* kItemFile = "ini/laboratory/item.xml";
  static constexpr const char* kAtlas = "images/gamescene/hud.plist";
  static constexpr const char* kInfoDescription = "ini/laboratory/itemDescription.xml";
  static constexpr int kMaxLevel = 5;

  enum class Research { done, maxed, shortOfGold };

  /// One research step for `name`: pays the next laboratory price from gold and stores the level.
  /// Short of gold or at the highest level nothing is paid or stored.
  static Research research(const std::string& name);

  static eng::IntrusivePtr<Laboratory> create();
  bool init() override;
  MenuCallback get_callback_by_description(const std::string& name) override;

  /// The research step from the confirmation; short of gold it offers the shop when dialogs are on.
  bool upgradeTower(const std::string& name);

  void cb_upgrade(const std::string& name);
  void cb_confirm(const std::string& name);
  void cb_cancel(const std::string& name);
  void cb_playable(const std::string& name);
  void cb_mode(const std::string& mode);
  /// The tower's description window when "lab_usepopup", otherwise the card's own info box.
  void cb_info(const std::string& name);
  /// Buys a tower that carries a gold price; short of gold the shop opens.
  void cb_purchase(const std::string& name);

  /// Short of gold: the tutorial's hint, or else the laboratory closes and the gold shop opens. True when
  /// the shop was opened.
  static bool goShopping(LayerExt* laboratory);

  void setIndicator(const std::string& name, bool preview = false);
  void setCost(const std::string& name);
  void setParam(const std::string& name, bool preview);
  void setIcon(const std::string& name);
  void setPlayable(const std::string& name);
  void refreshCard(const std::string& name);
  void refreshPlayableCount();

  eng::Node* card(const std::string& name) const;
  const std::vector<std::string>& getTowers() const { return _towers; }
  bool isSelectMode() const { return _selectMode; }
  const std::string& getConfirming() const { return _confirming; }

private:
  void buildCards();
  void wireCard(eng::Node* card, const std::string& name);

  std::vector<std::string> _towers;
  eng::Node* _container = nullptr;
  std::string _confirming;
  bool _selectMode = false;
};
