// @file HeroIcon: a hero's portrait button in the battle menu, with its health bar, dead look and the
// resurrection for gold.
#pragma once

#include "engine/core/ProgressTimer.h"
#include "framework/mlMenuItem.h"

class Hero;

class HeroIcon : public mlMenuItem {
public:
  ~HeroIcon() override;
  static eng::IntrusivePtr<HeroIcon> create(const std::string& heroName, const MenuCallback& callback);
  bool initIcon(const std::string& heroName, const MenuCallback& callback);
  void setHero(Hero* hero);
  Hero* getHero() const;
  void showCancel(bool on);
  void listenHeroHealth(float current, float maximum);
  /// The ring's percentage for a health: 0 when the maximum is not positive, never outside [0, 100].
  static float healthPercent(float current, float maximum);

  static constexpr const char* kDescription = "ini/gamescene/heroicon.xml";
  static constexpr const char* kDialog = "ini/dialogs/heroresurrect.xml";
  void setEnabled(bool enabled) override;
  bool setProperty(const std::string& name, const std::string& value) override;
  using NodeExt::setProperty;
  MenuCallback get_callback_by_description(const std::string& name) override;
  void onEnter() override;
  /// Brings the dead hero back for gold; short of gold, with `withDialog` and the icon's "usedialog", the
  /// shop is offered and the revival waits for the icon's return. False when nothing was paid.
  bool resurrect(bool withDialog);
  bool isWaitingResurrection() const { return _waitingResurrection; }
  bool usesDialog() const { return _useDialog; }
  eng::Node* getResurrectionMenu() const { return _resurrectionMenu; }

private:
  // Held, not borrowed: the board may let the hero go before the menu lets the icon go.
  eng::IntrusivePtr<Hero> _hero;
  eng::IntrusivePtr<eng::ProgressTimer> _timer;
  std::string _normal, _selected;
  eng::Node* _resurrectionMenu = nullptr;
  bool _useDialog = false;
  bool _waitingResurrection = false;
};
