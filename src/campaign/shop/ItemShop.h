// @file ItemShop: the bonus-item shop — a card per item with its picture, name, description and price, and
// the bought item's icon flying to the corner.
#pragma once

#include "campaign/shop/BonusItems.h"
#include "framework/LayerExt.h"

#include <string>

class ItemShop : public LayerExt {
public:
  static constexpr const char* kDirectory = "ini/itemshop";
  static constexpr const char* kDescription = "itemshop.xml";
  static constexpr const char* kItemFile = "ini/itemshop/item.xml";
  static constexpr const char* kFlyFile = "ini/itemshop/itemfly.xml";
  static constexpr const char* kIconFolder = "images/itemshop/";

  /// The screen opener "itemshop": pushes the shop over the running scene.
  static bool open(const std::string& argument);
  static eng::IntrusivePtr<ItemShop> create();
  bool init() override;
  void onEnter() override;
  void disappearance() override;

  int getCost(const std::string& name) const;
  /// Buys one; short of gold the gold shop opens (or a tutorial step takes over and this shop closes).
  Purchase cb_buy(eng::Ref* sender, const std::string& name);
  void cb_info(eng::Ref* sender, const std::string& name);
  void runFly(const std::string& name);

  eng::Node* card(const std::string& name) const;
  const BonusItemList& getItems() const { return _items; }

private:
  void buildCards();
  void runOnScoreLayer(const std::string& event);

  BonusItemList _items;
  eng::Node* _container = nullptr;
};
