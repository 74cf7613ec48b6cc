// @file ShopRewards: the product table, video payments with the fuel cap, and the pending gift.
#include "campaign/shop/ShopRewards.h"

#include "engine/core/Audio.h"
#include "engine/core/Log.h"
#include "foundation/Language.h"
#include "foundation/UserData.h"
#include "framework/LayerExt.h"
#include "platform/AdsPlugin.h"
#include "progress/Achievements.h"
#include "progress/ScoreByTime.h"
#include "progress/ScoreCounter.h"
#include "progress/XmlResource.h"

#include <pugixml.hpp>

#include <algorithm>

ShopProducts& ShopProducts::shared()
{
  static ShopProducts instance;
  return instance;
}

void ShopProducts::reload()
{
  _loaded = false;
  ensureLoaded();
}

void ShopProducts::ensureLoaded()
{
  if (_loaded)
    return;
  // Set before reading, so a file that cannot be loaded is not tried again at each lookup; every
  // product is then 0 until reload() or clear().
  _loaded = true;
  _values.clear();
  pugi::xml_document doc;
  if (!loadXmlResource(kFile, doc))
    return;
  // Products are read from the first child of the root. Nameless ones are skipped, and of two with
  // the same name the later one wins.
  for (pugi::xml_node product : doc.document_element().first_child().children()) {
    const std::string name = product.attribute("name").as_string();
    if (!name.empty())
      _values[name] = product.attribute("value").as_int(0);
  }
}

int ShopProducts::value(const std::string& product)
{
  ensureLoaded();
  const auto it = _values.find(product);
  return it == _values.end() ? 0 : it->second;
}

namespace shop {

int counterForCurrency(const std::string& currency)
{
  if (currency == "gold")
    return Counter::gold;
  if (currency == "fuel")
    return Counter::fuel;
  if (currency == "gear")
    return Counter::gears;
  if (currency == "ticket")
    return Counter::tickets;
  return -1;
}

std::string freeProduct(int counter)
{
  switch (counter) {
  case Counter::gold: return "free_gold";
  case Counter::fuel: return "free_fuel";
  case Counter::gears: return "free_gear";
  case Counter::tickets: return "free_ticket";
  default: return std::string();
  }
}

int videoRewardAmount(int counter)
{
  const std::string product = freeProduct(counter);
  if (product.empty())
    return 0;
  int amount = ShopProducts::shared().value(product);
  // Covers both a missing product and a value of 0. It must come before the fuel cut: after it, a
  // full tank would be paid 10.
  if (amount == 0)
    amount = 10;
  if (counter == Counter::fuel) {
    // With a cap of 50, a value of 10 and 45 fuel, the room is 5 and 5 is paid. With 60 fuel the
    // room is -10, raised to 0 because std::clamp needs an upper bound not below the lower one.
    const int room = ScoreByTime::shared().getCap() - ScoreCounter::shared().getMoney(Counter::fuel);
    amount = std::clamp(amount, 0, std::max(room, 0));
  }
  return amount;
}

int payVideoReward(int counter)
{
  // Worked out at payment and not at the request, so fuel gained during the video reduces the
  // amount.
  const int amount = videoRewardAmount(counter);
  // Flushed at once: a reward the player watched a video for must survive the game being closed.
  if (amount > 0) {
    ScoreCounter::shared().addMoney(counter, amount, true);
    UserData::shared().save();
  } else
    eng::messageBox(Language::string("fuel_not_incremented"), "");
  return amount;
}

std::string pendingGift()
{
  return UserData::shared().get_string("shopgift", "");
}

bool takeGift(const std::string& name)
{
  // Only the gift the tutorial prepared is paid, and only once: a second tap finds it cleared.
  if (name.empty() || pendingGift() != name)
    return false;
  static const std::string kPrefix = "gift_";
  // "gift_gold" becomes "gold" and so the gold counter. A pending name without a known currency is
  // cleared as well, but pays nothing and answers false.
  const int counter = name.rfind(kPrefix, 0) == 0 ? counterForCurrency(name.substr(kPrefix.size())) : -1;
  UserData::shared().write_string("shopgift", "");
  if (counter >= 0)
    ScoreCounter::shared().addMoney(counter, ShopProducts::shared().value(name), true);
  UserData::shared().save();
  return counter >= 0;
}

} // namespace shop

namespace {

struct PendingVideo {
  // Keeps the layer object valid until the answer arrives, even if the player closes it. A set
  // owner is also what marks a request as pending.
  eng::IntrusivePtr<LayerExt> owner;
  int counter = -1;
  RewardedVideo::Done done;
};

PendingVideo& pending()
{
  static PendingVideo request;
  return request;
}

// Runs for success and failure alike; both lift the block layer, are logged and reach the
// callback, but only success pays.
void deliver(bool success)
{
  // The request is taken out and the listener removed before anything else runs, so the callback
  // can start a new video without its request being wiped here. A repeated answer finds no owner
  // and pays nothing.
  PendingVideo request = std::move(pending());
  pending() = PendingVideo();
  AdsPlugin::shared().observerVideoResult.remove(RewardedVideo::listenerKey());
  if (!request.owner)
    return;
  // Closed meanwhile: the screen is gone for the player, so nothing is paid and nothing of it is touched.
  if (!request.owner->getParent())
    return;
  request.owner->popBlockLayer();
  int amount = 0;
  if (success)
    amount = shop::payVideoReward(request.counter);
  Achievements::shared().logEvent("Video", {{"result", success ? "success" : "failed"},
                                            {"place", "shop"},
                                            {"product", shop::freeProduct(request.counter)}});
  if (request.done)
    request.done(success, request.counter, amount);
}

} // namespace

ObServer<void(bool)>::Key RewardedVideo::listenerKey()
{
  // Far below the object ids the screens listen under.
  return -7001;
}

bool RewardedVideo::request(LayerExt* owner, int counter, Done done)
{
  if (!owner || shop::freeProduct(counter).empty())
    return false;
  AdsPlugin& ads = AdsPlugin::shared();
  // Checked before cancel(), so a refusal for lack of a video leaves an earlier request in place.
  if (!ads.isVideoAvailabled()) {
    eng::messageBox(Language::string("novideoads_now"), "");
    return false;
  }
  // Ends an earlier request first; otherwise its owner would keep the block layer for good once
  // the slot is overwritten.
  cancel();
  pending() = PendingVideo{eng::IntrusivePtr<LayerExt>(owner), counter, std::move(done)};
  // The request and its listener must be in place before showVideo(), or an answer given during
  // that call would be lost.
  ads.observerVideoResult.add(listenerKey(), [](bool success) { deliver(success); });
  owner->pushBlockLayer(true, 10.0f);
  ads.showVideo(listenerKey());
  return true;
}

bool RewardedVideo::isPending()
{
  return static_cast<bool>(pending().owner);
}

void RewardedVideo::cancel()
{
  AdsPlugin::shared().observerVideoResult.remove(listenerKey());
  PendingVideo request = std::move(pending());
  pending() = PendingVideo();
  // An owner without a parent has been closed already, so it is left alone, as in deliver().
  if (request.owner && request.owner->getParent())
    request.owner->popBlockLayer();
}
