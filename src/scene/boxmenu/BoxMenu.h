// @file BoxMenu: the bonus-item box of the battle screen: the items the player owns with their counts, the
// choice of one and its placing on the map by a tap, and the item's name and description while held.
#pragma once

#include "engine/core/Menu.h"
#include "framework/FiniteState.h"
#include "framework/NodeExt.h"

#include <functional>
#include <string>
#include <vector>

class BoxMenu : public eng::Menu, public NodeExt, public FiniteState::Machine {
public:
  static constexpr const char* kItemsFile = "ini/bonusitems.xml";
  static constexpr int kMaxItems = 10;
  static constexpr float kDescDelay = 0.5f;
  enum StateName : int { kClose = 0, kOpen = 1, kWait = 2 };
  enum EventName : int { kEventOpen = 0, kEventClose = 1, kEventSelect = 2, kEventBack = 3 };

  /// Places the named item at a screen point; true when the board created it.
  using Placer = std::function<bool(const eng::Vec2& screenPoint, const std::string& itemName)>;

  /// Null when the description is missing.
  static eng::IntrusivePtr<BoxMenu> create(const std::string& path);
  bool init(const std::string& path);
  using NodeExt::init;
  eng::Node* as_node_pointer() override { return this; }

  void setPlacer(Placer placer) { _placer = std::move(placer); }
  /// The scene's reaction to a touch on a button while the box is closed (it closes the tower menus).
  void setOnClick(std::function<void()> onClick) { _onClick = std::move(onClick); }

  bool isItemSelected() const { return _alwaysOpen ? _chosenItem != 0 : _itemPicked; }
  void close();
  void displayCountItems();
  bool createItem(const eng::Vec2& screenPoint);
  void startTimerDesc(int n);
  void stopTimerDesc(int n);
  /// Choosing item n, as its button does.
  void cb_item(int n);

  int getState() const;
  int getChosenItem() const { return _chosenItem; }
  bool isAlwaysOpen() const { return _alwaysOpen; }
  bool usesDialog() const { return _useDialog; }
  const std::vector<std::string>& getItemNames() const { return _itemNames; }
  /// The item button n (1-based), or null.
  eng::MenuItem* getItemButton(int n) const;

  MenuCallback get_callback_by_description(const std::string& name) override;
  bool setProperty(const std::string& name, const std::string& value) override;
  using NodeExt::setProperty;

  void onEnter() override;
  void update(float dt) override;
  bool onTouchBegan(eng::Touch* touch, eng::Event* event) override;
  void onTouchEnded(eng::Touch* touch, eng::Event* event) override;
  void onTouchCancelled(eng::Touch* touch, eng::Event* event) override;

private:
  void buildMachine();
  void readItems();
  int buttonIndex(const eng::MenuItem* item) const;
  void announce(const std::string& event);

  std::vector<std::string> _itemNames;
  std::vector<eng::IntrusivePtr<eng::MenuItem>> _buttons;
  int _chosenItem = 0;
  bool _itemPicked = false;
  int _descItem = 0;
  float _descTimer = 0;
  bool _alwaysOpen = false;
  bool _useDialog = false;
  Placer _placer;
  std::function<void()> _onClick;
};
