// @file GiftsLayer: the note at the first wave of a battle that a gift is waiting in the shop.
#pragma once

#include "framework/LayerExt.h"

#include <string>

class GiftsLayer : public LayerExt {
public:
  static constexpr const char* kDescription = "ini/gamescene/gifts.xml";

  /// The pending gift's name from the progress store ("shopgift"); empty when there is none.
  static std::string pendingGift();
  /// Null when there is nothing to show (no pending gift, or no description).
  static eng::IntrusivePtr<GiftsLayer> create();
  bool init() override;

  /// "gift_shop" takes the player to the shop, where the gift is handed out; "close" (the node
  /// extension's) leaves it for later.
  MenuCallback get_callback_by_description(const std::string& name) override;
};
