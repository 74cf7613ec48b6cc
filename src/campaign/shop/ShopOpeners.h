// @file ShopOpeners: every way the other screens ask for a shop, turned into the right screen and tab.
#pragma once

#include "framework/LayerExt.h"

#include <string>

namespace shop {

/// "shopversion" 2 builds the tabbed shop on (layout, tab), anything else the single page.
eng::IntrusivePtr<LayerExt> createShop(int layout, int tab);

/// The screen opener "shop". Arguments: "<layout>,<tab>" (the map, laboratory, dialogs), "battle" (the
/// battle's shop button), "battle2" (the battle's gold offer), "shop" or empty (the currency bar) and
/// "shop:..." query texts. Pushed over the running scene; a shop already open there is reused.
bool openShop(const std::string& argument);

/// The screen opener "video": a rewarded video for the currency named by the argument, on behalf of the
/// top window of the running scene.
bool openVideo(const std::string& currency);

} // namespace shop
