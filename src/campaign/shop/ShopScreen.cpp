// @file ShopScreen: the purchase, gift and video callbacks of the shops.
#include "campaign/shop/ShopScreen.h"

#include "campaign/shop/ShopRewards.h"
#include "engine/core/Director.h"
#include "engine/core/FileUtils.h"
#include "engine/core/Label.h"
#include "engine/core/Log.h"
#include "foundation/Config.h"
#include "foundation/Convert.h"
#include "foundation/Macros.h"
#include "foundation/NodeHelpers.h"
#include "foundation/UserData.h"
#include "framework/xmlLoader.h"
#include "platform/AdsPlugin.h"
#include "scene/DialogLayer.h"
#include "scene/ScoreLayer.h"

#include <functional>

namespace {

const char* const kGifts[] = {"gift_gold", "gift_fuel", "gift_gear", "gift_ticket"};

// Visits a node before its children, hidden ones included. The visitor may change nodes but must
// not add or remove children, since the loop is running over them.
void forEachNode(eng::Node* root, const std::function<void(eng::Node*)>& visit)
{
  if (!root)
    return;
  visit(root);
  for (const auto& child : root->getChildren())
    forEachNode(child.get(), visit);
}

} // namespace

// Derived shops call this before loadDescription(), which turns the prices loaded here into
// macros.
bool ShopScreen::init()
{
  if (!LayerExt::init())
    return false;
  setName(kName);
  initBlockLayer("images/loading.png");
  setDisapparanceOnBackButton();
  _items.load();
  checkGifts();
  return true;
}

// The values are set as global macros only while the description is read, then the former state is
// put back, so one shop's values do not leak into other descriptions.
void ShopScreen::loadDescription(const std::string& file)
{
  macros::Map values;
  values["internet_enabled"] = toStr(AdsPlugin::shared().isVideoAvailabled());
  const std::string pending = shop::pendingGift();
  // With "gift_fuel" pending, "gift_fuel_actived" is true and the other three are false; with no
  // gift all four are false.
  for (const char* name : kGifts)
    values[std::string(name) + "_actived"] = toStr(pending == name);
  for (const std::string& item : _items.names())
    values["cost_" + item] = toStr(_items.find(item)->cost);
  macros::Map previous;
  for (const auto& [name, value] : values) {
    // Only macros that already existed are remembered, which lets the loop at the end tell those
    // to restore from those to erase.
    if (macros::isExist(name))
      previous[name] = macros::get(name);
    macros::set(name, value);
  }
  if (eng::FileUtils::getInstance().isFileExist(file))
    NodeExt::load(file);
  else
    eng::log("%s: expected the shop's description", file.c_str());
  // Runs even when the file is missing, so the macros are put back in either case.
  for (const auto& entry : values) {
    const auto it = previous.find(entry.first);
    if (it != previous.end())
      macros::set(entry.first, it->second);
    else
      macros::erase(entry.first);
  }
}

// Unlike the values in loadDescription(), these macros stay set after the shop is built; gift()
// later turns off the one that was taken.
void ShopScreen::checkGifts()
{
  const std::string pending = shop::pendingGift();
  for (const char* name : kGifts)
    macros::set(std::string(name) + "_actived", toStr(pending == name));
}

bool ShopScreen::setProperty(const std::string& name, const std::string& value)
{
  if (name == "usedialog" || name == "useDialog") {
    // Both sides must agree: the property has no effect unless "useDialogs" is on in the
    // configuration, where it is off by default.
    _useDialog = strToBool(value) && Config::shared().get<bool>("useDialogs", false);
    return true;
  }
  return LayerExt::setProperty(name, value);
}

MenuCallback ShopScreen::get_callback_by_description(const std::string& name)
{
  // Gives the text after the prefix, "bomb" for "item:bomb". A bare "item:" gives an empty text,
  // like a name with another prefix, and falls through to LayerExt.
  auto suffix = [&name](const std::string& prefix) {
    return name.rfind(prefix, 0) == 0 ? name.substr(prefix.size()) : std::string();
  };
  if (const std::string item = suffix("item:"); !item.empty())
    return [this, item](eng::Ref*) { purchaseItem(item); };
  if (const std::string present = suffix("gift:"); !present.empty())
    return [this, present](eng::Ref*) { gift(present); };
  if (const std::string currency = suffix("video:"); !currency.empty())
    return [this, currency](eng::Ref*) { video(currency); };
  return LayerExt::get_callback_by_description(name);
}

Purchase ShopScreen::purchaseItem(const std::string& name)
{
  const Purchase result = purchaseBonusItem(_items, name);
  if (result == Purchase::shortOfGold) {
    onShortOfGold();
  } else if (result == Purchase::bought) {
    // The count labels are refreshed before the event runs, so whatever it starts already finds
    // the new number.
    setBonusesCount();
    runEvent("bonusitem_purchased_" + name);
  }
  return result;
}

void ShopScreen::onShortOfGold()
{
  if (eng::FileUtils::getInstance().isFileExist(kGoldDialog))
    DialogLayer::showForShop(kGoldDialog, 1, 1);
}

bool ShopScreen::gift(const std::string& name)
{
  // takeGift() has paid and saved by the time it answers true; the rest only updates this screen.
  if (!shop::takeGift(name))
    return false;
  macros::set(name + "_actived", "no");
  // The gift's own button goes: it has been taken.
  forEachNode(this, [&name](eng::Node* node) {
    if (node->getName() == name)
      node->setVisible(false);
  });
  runEvent("gifttaken_" + name);
  return true;
}

bool ShopScreen::video(const std::string& currency)
{
  const int counter = shop::counterForCurrency(currency);
  if (counter < 0) {
    eng::log("shop: \"video:%s\": expected gold, fuel, gear or ticket", currency.c_str());
    return false;
  }
  // The shop itself is the owner, so its own block layer covers it and closing it forfeits the
  // reward.
  return RewardedVideo::request(this, counter);
}

// A node takes part by carrying "item" and "pathto_count" parameters, the path being relative to
// that node. Nodes with an unknown item or without a path are passed over, so this can be called
// again at any time.
void ShopScreen::setBonusesCount()
{
  const UserData& store = UserData::shared();
  forEachNode(this, [this, &store](eng::Node* node) {
    NodeExt* ext = toNodeExt(node);
    if (!ext || node == this)
      return;
    const ParamCollection& params = ext->getParamCollection();
    const std::string item = params.get("item", "");
    const std::string path = params.get("pathto_count", "");
    const BonusItemList::Entry* entry = item.empty() ? nullptr : _items.find(item);
    if (!entry || path.empty())
      return;
    if (auto* label = dynamic_cast<eng::Label*>(getNodeByPath(node, path)))
      label->setString(toStr(store.bonusitem_count(entry->number)));
  });
}

// The flag pairs the calls: a second raise does not overwrite the saved order, and lowering
// without a raise does nothing. With the bar at 5 and the shop at 10, the bar goes to 11 and later
// back to 5.
void ShopScreen::raiseScoreLayer(bool above)
{
  eng::Node* parent = getParent();
  eng::Node* bar = parent ? parent->getChildByName(ScoreLayer::kName) : nullptr;
  if (!bar)
    return;
  if (above && !_scoreLayerRaised) {
    _scoreLayerZ = bar->getLocalZOrder();
    _scoreLayerRaised = true;
    if (_scoreLayerZ <= getLocalZOrder())
      bar->setLocalZOrder(getLocalZOrder() + 1);
    bar->setVisible(true);
  } else if (!above && _scoreLayerRaised) {
    _scoreLayerRaised = false;
    bar->setLocalZOrder(_scoreLayerZ);
  }
}

void ShopScreen::onEnter()
{
  LayerExt::onEnter();
  raiseScoreLayer(true);
  // Counts are read again on each entry, as they may have changed since init().
  setBonusesCount();
}

void ShopScreen::onExit()
{
  // Without this the bar would keep its raised order after the shop is gone.
  raiseScoreLayer(false);
  LayerExt::onExit();
}
