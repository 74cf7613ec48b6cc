// @file ShopRewards: what the shops hand out for nothing — the product table of free amounts and gifts, the
// rewarded video that pays one of them, and the tutorial's pending gift.
#pragma once

#include "foundation/ObServer.h"

#include <functional>
#include <map>
#include <string>

class LayerExt;

/// "ini/shop/default_params.xml", read once per process: product name → amount.
class ShopProducts {
public:
  static constexpr const char* kFile = "ini/shop/default_params.xml";
  static ShopProducts& shared();
  /// 0 for a product that is not in the table.
  int value(const std::string& product);
  /// Reads the table again (tests, a changed overlay).
  void reload();
  /// Forgets the table; it is read again at its next use.
  void clear()
  {
    _values.clear();
    _loaded = false;
  }

private:
  void ensureLoaded();
  std::map<std::string, int> _values;
  bool _loaded = false;
};

namespace shop {

/// The counter a "video:"/"gift_" currency pays into: gold 1, fuel 3, gear 0, ticket 6; -1 otherwise.
int counterForCurrency(const std::string& currency);
/// The product of the free video for a counter ("free_gold", ...), empty for other counters.
std::string freeProduct(int counter);

/// The amount a successful video pays into `counter`: the product's value, 10 when that is 0; fuel is cut
/// so that it never passes the fuel cap (and never below 0).
int videoRewardAmount(int counter);

/// Pays a successful video into `counter` (saved). Answers the amount; 0 shows "fuel_not_incremented".
int payVideoReward(int counter);

/// The pending gift the tutorial prepared ("shopgift"), empty when none.
std::string pendingGift();
/// Takes the gift when it is the pending one: its product's value into its counter (saved and flushed),
/// and the pending gift cleared. Any other name pays nothing. True when paid.
bool takeGift(const std::string& name);

} // namespace shop

/// One rewarded video at a time on behalf of a screen: the screen's block layer is shown while it plays and
/// only this request is paid, once. A screen closed before the answer pays nothing and is not touched.
class RewardedVideo {
public:
  using Done = std::function<void(bool success, int counter, int amount)>;

  /// Asks for a video paying into `counter`; false when no video can be shown now. `done` runs on the
  /// answer, after the payment, only while the owner is still open.
  static bool request(LayerExt* owner, int counter, Done done = {});
  static bool isPending();
  /// Forgets the pending request without paying (its block layer goes).
  static void cancel();
  /// The listener key under which the requests hear the advertising answer.
  static ObServer<void(bool)>::Key listenerKey();
};
