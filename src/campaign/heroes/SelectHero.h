// @file SelectHero: the older hero screen — one window that shows one hero at a time with the same
// operations as the hero room (skills, squad, reset, level purchase).
#pragma once

#include "framework/LayerExt.h"

#include <string>

class SelectHero : public LayerExt {
public:
  static constexpr const char* kDescription = "ini/selecthero/layer.xml";
  /// The screen opener "heroes" (the map's older heroes button); the argument may name the active slot.
  static bool open(const std::string& argument);

  static eng::IntrusivePtr<SelectHero> create();
  ~SelectHero() override;
  bool init() override;
  MenuCallback get_callback_by_description(const std::string& name) override;

  /// Shows hero n (1-based); the skill selection is cleared.
  void showHero(int number);
  const std::string& getHeroName() const { return _hero; }
  int getSelectedSlot() const { return _slot; }

  void skill(int slot);
  bool train();
  bool select();
  bool unselect();
  bool reset();
  bool buylevel();
  void refresh();

private:
  std::string _hero;
  int _slot = -1;
};
