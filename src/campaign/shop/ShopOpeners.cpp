// @file ShopOpeners: argument forms of the shop requests.
#include "campaign/shop/ShopOpeners.h"

#include "campaign/shop/ShopLayer.h"
#include "campaign/shop/ShopLayer2.h"
#include "campaign/shop/ShopRewards.h"
#include "engine/core/Director.h"
#include "engine/core/Log.h"
#include "foundation/Config.h"
#include "foundation/Convert.h"
#include "foundation/Geometry.h"
#include "framework/SmartScene.h"

namespace shop {

namespace {

// Without a "shopversion" in the configuration the single page is used; any version from 2 up is
// tabbed.
bool tabbed()
{
  return Config::shared().get<int>("shopversion", 1) >= 2;
}

bool freeFuel()
{
  return Config::shared().get<bool>("useFreeFuel", true);
}

bool push(const eng::IntrusivePtr<LayerExt>& shop)
{
  auto* scene = dynamic_cast<SmartScene*>(eng::Director::getInstance().getRunningScene());
  if (!scene || !shop)
    return false;
  scene->pushLayer(shop, true);
  return true;
}

// A tabbed shop that is already open only changes its tab, so the layout asked for matters only
// for a new one.
bool openTabbed(int layout, int tab)
{
  eng::Scene* scene = eng::Director::getInstance().getRunningScene();
  if (auto* open = scene ? dynamic_cast<ShopLayer2*>(scene->getChildByName(ShopScreen::kName)) : nullptr) {
    open->openTab(tab);
    return true;
  }
  return push(ShopLayer2::create(layout, tab));
}

bool openPage(const ShopLayer::Flags& flags)
{
  eng::Scene* scene = eng::Director::getInstance().getRunningScene();
  // An open shop stays as it is: the flags of this request are not applied to it.
  if (scene && scene->getChildByName(ShopScreen::kName))
    return true;
  return push(ShopLayer::create(flags));
}

} // namespace

// The single page has no layouts, so there the layout number is ignored and only tab 2 makes a
// difference.
eng::IntrusivePtr<LayerExt> createShop(int layout, int tab)
{
  if (tabbed())
    return ShopLayer2::create(layout, tab);
  // The fuel page (tab 2) is what a player short of fuel needs; the others show the whole page.
  if (tab == 2)
    return ShopLayer::create({freeFuel(), false, false, false});
  return ShopLayer::create({freeFuel(), true, true, true});
}

bool openShop(const std::string& argument)
{
  // Tested before the other forms, so a query text never reaches the splitting at commas below.
  if (argument.rfind("shop:", 0) == 0)
    return ShopLayer2::dispatch_query(argument);
  // The flags stand for fuel, gold, items and gifts in that order: here items and gifts are shown,
  // for "battle2" gold and gifts.
  if (argument == "battle")
    return tabbed() ? openTabbed(1, 3) : openPage({false, false, true, true});
  if (argument == "battle2")
    return tabbed() ? openTabbed(1, 1) : openPage({false, true, false, true});
  if (argument.empty() || argument == "shop")
    return tabbed() ? openTabbed(1, 1) : openPage({freeFuel(), true, false, false});
  const std::vector<std::string> parts = split(argument, ',');
  // "2,3" means layout 2, tab 3, and "2" alone means tab 1 of layout 2. Both numbers start at 1,
  // so anything lower is refused.
  const int layout = parts.empty() ? 0 : strTo<int>(parts[0]);
  const int tab = parts.size() < 2 ? 1 : strTo<int>(parts[1]);
  if (layout < 1 || tab < 1) {
    eng::log(
        "shop: \"%s\": expected \"<layout>,<tab>\", \"battle\", \"battle2\", \"shop\" or a \"shop:\" query",
        argument.c_str());
    return false;
  }
  if (tabbed())
    return openTabbed(layout, tab);
  eng::Scene* scene = eng::Director::getInstance().getRunningScene();
  if (scene && scene->getChildByName(ShopScreen::kName))
    return true;
  // Reached only without tabs, so createShop() builds a single page here.
  return push(createShop(layout, tab));
}

bool openVideo(const std::string& currency)
{
  auto* scene = dynamic_cast<SmartScene*>(eng::Director::getInstance().getRunningScene());
  if (!scene || scene->getStack().empty())
    return false;
  // The top window becomes the owner of the request: it is blocked during the video, and the
  // reward is paid only while it still has a parent.
  auto* owner = dynamic_cast<LayerExt*>(scene->getStack().back().get());
  const int counter = counterForCurrency(currency);
  // The test is for below 0, because counter 0 is a valid one (gears).
  if (!owner || counter < 0) {
    eng::log("video: \"%s\": expected gold, fuel, gear or ticket over a window", currency.c_str());
    return false;
  }
  return RewardedVideo::request(owner, counter);
}

} // namespace shop
