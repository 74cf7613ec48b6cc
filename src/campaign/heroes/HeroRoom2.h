// @file HeroRoom2: the hero room — a scrolling list with one item per hero and the card of the hero tapped.
#pragma once

#include "framework/LayerExt.h"

#include <string>

class HeroCard;
class ScrollMenu;

class HeroRoom2 : public LayerExt {
public:
  static constexpr const char* kDescription = "ini/heroroom2/layer.xml";
  /// The screen opener "heroes2": pushes the room over the running scene; the argument, when it is a slot
  /// number (0-based), makes that squad slot the one a chosen hero goes into.
  static bool open(const std::string& argument);

  static eng::IntrusivePtr<HeroRoom2> create();
  ~HeroRoom2() override;
  bool init() override;
  void onEnter() override;
  MenuCallback get_callback_by_description(const std::string& name) override;

  /// Opens the card of hero n (1-based), replacing an open one.
  void openCard(int number);
  void closeCard();
  HeroCard* getCard() const { return _card.get(); }
  ScrollMenu* getList() const { return _list; }
  /// Shows hero n's state on its list item.
  void fetchHeroCard(int number);
  /// The video for the open card's hero; false when none was asked for.
  bool watchVideo(const std::string& hero);

private:
  void buildList();

  ScrollMenu* _list = nullptr;
  eng::IntrusivePtr<HeroCard> _card;
};
