// @file HeroCard: one hero's card in the hero room — preview, fight parameters, skills with their points
// and reset, the level purchase and the squad buttons.
#pragma once

#include "framework/LayerExt.h"

#include <functional>
#include <string>

class HeroCard : public LayerExt {
public:
  static constexpr const char* kDescription = "ini/heroroom2/heroinfo.xml";

  /// `changed` is called after every change the card made (the room refreshes the hero's list item).
  static eng::IntrusivePtr<HeroCard> create(const std::string& heroName, std::function<void()> changed);
  bool initCard(const std::string& heroName, std::function<void()> changed);
  MenuCallback get_callback_by_description(const std::string& name) override;

  const std::string& getHeroName() const { return _hero; }
  int getSelectedSlot() const { return _slot; }

  void selectSlot(int slot);
  /// One point into the selected slot; nothing without a selection.
  bool upgrade();
  bool resetSkills();
  /// Short of gold the shop opens on its gold page (when it is there) and nothing changes.
  bool buyLevel();
  bool squad(bool in);
  void refresh();

  /// Fills the parts a hero's description shares between the card and the one-window screen: the name,
  /// level, experience bar, fight parameters, skills, the level price and the squad buttons.
  static void fillHero(eng::Node* root, const std::string& heroName, int selectedSlot);
  /// The shop on the gold page for a purchase the gold does not cover; false (logged) without a shop.
  static bool openGoldShop(const char* who);

private:
  void changed();

  std::string _hero;
  int _slot = -1;
  std::function<void()> _changed;
};
