// @file ShopLayer: the single-page shop ("shopversion" below 2) — free fuel and gold after a video, bonus
// items and the tutorial's gift, each section shown or not by the caller's flags.
#pragma once

#include "campaign/shop/ShopScreen.h"

class ShopLayer : public ShopScreen {
public:
  static constexpr const char* kDescription = "ini/shop/shop.xml";

  /// Which sections the page shows; the callers pass them as they open the shop.
  struct Flags {
    bool fuel = true;
    bool gold = true;
    bool items = true;
    bool gifts = true;
  };

  static eng::IntrusivePtr<ShopLayer> create(const Flags& flags);
  bool init(const Flags& flags);
  const Flags& getFlags() const { return _flags; }

private:
  Flags _flags;
};
