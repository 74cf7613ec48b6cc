// @file HeroIcon: a hero's portrait button in the battle menu, with its health bar and dead look.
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

private:
  // Held, not borrowed: the board may let the hero go before the menu lets the icon go.
  eng::IntrusivePtr<Hero> _hero;
  eng::IntrusivePtr<eng::ProgressTimer> _timer;
  std::string _normal, _selected;
};
