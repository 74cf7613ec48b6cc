// @file ShopLayer2: the tabbed shop ("shopversion" 2) — a layout per number, tabs opened by number, and the
// "shop:" query texts that other screens use to open a tab.
#pragma once

#include "campaign/shop/ShopRewards.h"
#include "campaign/shop/ShopScreen.h"

#include <string>

class ShopLayer2 : public ShopScreen {
public:
  /// The process-wide product table of the free offers and gifts.
  using Dispatcher = ShopProducts;

  static std::string descriptionFor(int layout)
  {
    return "ini/shop2/layer" + std::to_string(layout) + ".xml";
  }

  static eng::IntrusivePtr<ShopLayer2> create(int layout, int tab);
  bool init(int layout, int tab);
  MenuCallback get_callback_by_description(const std::string& name) override;

  /// Runs "showtab" + n; pages named "page" + k are shown only for k = n.
  void openTab(int tab);
  int getLayout() const { return _layout; }
  int getTab() const { return _tab; }

  /// "shop:" followed by a parameter text "shop:2,index:<layout>,tab:<tab>": opens that tab on the shop
  /// already on the running scene, or pushes a new one. False for anything but shop 2.
  static bool dispatch_query(const std::string& description);

protected:
  void onShortOfGold() override;

private:
  int _layout = 1;
  int _tab = 1;
};
