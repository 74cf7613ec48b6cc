// @file ShopScreen: what both shop layouts share — bonus items for gold with their counts, free currency
// after a rewarded video, the tutorial's gift, and the currency bar kept above the window.
#pragma once

#include "campaign/shop/BonusItems.h"
#include "framework/LayerExt.h"

#include <string>
#include <vector>

class ShopScreen : public LayerExt {
public:
  /// The node name the shops carry on the scene, so that a second request finds the open one.
  static constexpr const char* kName = "shop";
  static constexpr const char* kGoldDialog = "ini/dialogs/shop_gold.xml";

  bool init() override;
  void onEnter() override;
  void onExit() override;
  /// "item:" + name, "gift:" + name, "video:" + currency; the rest is the layer's own.
  MenuCallback get_callback_by_description(const std::string& name) override;
  /// "usedialog" / "useDialog": yes asks through a dialog (when "useDialogs" is on).
  bool setProperty(const std::string& name, const std::string& value) override;

  /// One bonus item for gold; short of gold the gold offer is shown and nothing is bought.
  Purchase purchaseItem(const std::string& name);
  /// Takes the tutorial's gift when it is the pending one.
  bool gift(const std::string& name);
  /// Sets the macros "<gift>_actived" for the description (the pending gift true, the others false).
  void checkGifts();
  /// A rewarded video for "gold", "fuel", "gear" or "ticket" with this screen as owner.
  bool video(const std::string& currency);
  /// Every item count label (nodes carrying the parameters "item" and "pathto_count").
  void setBonusesCount();

  const BonusItemList& getItems() const { return _items; }
  bool usesDialog() const { return _useDialog; }

protected:
  /// Short of gold for an item: the gold offer of this layout.
  virtual void onShortOfGold();
  /// Loads a description with the gift and connection macros set for the time of the load.
  void loadDescription(const std::string& file);

  BonusItemList _items;
  bool _useDialog = false;

private:
  void raiseScoreLayer(bool above);
  int _scoreLayerZ = 0;
  bool _scoreLayerRaised = false;
};
