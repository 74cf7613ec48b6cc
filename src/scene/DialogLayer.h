// @file DialogLayer: the yes/no question window built from a description, and its shop offer.
#pragma once

#include "scene/BattleDialogs.h"

#include <functional>
#include <string>

class DialogLayer : public BattleDialog {
public:
  using Answer = std::function<void(bool yes)>;

  /// Pushed onto the running scene when that is an extended scene; null when the set-up failed.
  static eng::IntrusivePtr<DialogLayer> createAndRun(const std::string& description, Answer callback);
  /// A question whose "yes" opens the second shop screen on (page, tab); "no" just closes.
  static eng::IntrusivePtr<DialogLayer> showForShop(const std::string& description, int page, int tab);

  bool initDialog(const std::string& description, Answer callback);
  MenuCallback get_callback_by_description(const std::string& name) override;
  void onBackKey() override { cb_answer(false); }
  /// The first answer counts; the window is gone before the callback runs.
  void cb_answer(bool yes);

private:
  Answer _callback;
};

/// Opens the shop for a price the player cannot pay: through the shop offer when `useDialog`, directly
/// otherwise. False when neither the dialog nor the shop could be shown.
bool offerShop(bool useDialog);
