// @file ScrollMenu: a menu that clips its items to a rectangle, lays them out on a grid, lets the player
// drag them (or turn the mouse wheel) and snaps them back to the grid.
#pragma once

#include "engine/core/EventDispatcher.h"
#include "engine/core/Menu.h"
#include "framework/NodeExt.h"
#include "framework/Scissor.h"
#include "framework/mlMenuItem.h"

#include <string>
#include <vector>

class ScrollMenu : public Scissor<eng::Layer>, public NodeExt {
public:
  using ItemPtr = eng::IntrusivePtr<eng::MenuItem>;

  /// Finger travel (points) after which a touch becomes a scroll.
  static constexpr float kScrollThreshold = 5.0f;
  /// Tag of the snapping moves of the clipped children.
  static constexpr int kSnapActionTag = 293;

  ScrollMenu();
  ~ScrollMenu() override;
  /// The factory's creator ("scrollmenu").
  static eng::IntrusivePtr<ScrollMenu> create();
  bool init() override;
  eng::Node* as_node_pointer() override { return this; }

  // Added in this order (names spelled so).
  virtual int getAlignedColums() const { return _alignedColumns; }
  virtual void setAlignedColums(int columns) { _alignedColumns = columns; }
  virtual bool getAllowScrollByX() const { return _allowScrollX; }
  virtual void setAllowScrollByX(bool on) { _allowScrollX = on; }
  virtual bool getAllowScrollByY() const { return _allowScrollY; }
  virtual void setAllowScrollByY(bool on) { _allowScrollY = on; }
  virtual const eng::Size& getGrisSize() const { return _gridSize; }
  virtual void setGrisSize(const eng::Size& size) { _gridSize = size; }
  virtual const eng::Vec2& getAlignedStartPosition() const { return _alignedStartPosition; }
  virtual void setAlignedStartPosition(const eng::Vec2& point) { _alignedStartPosition = point; }

  void addItem(const ItemPtr& item);
  eng::IntrusivePtr<mlMenuItem> push(const std::string& normal, const std::string& selected,
                                     const std::string& disabled, const std::string& font,
                                     const std::string& text, const MenuCallback& callback);
  /// The picture serves as normal, selected and disabled picture.
  eng::IntrusivePtr<mlMenuItem> push(const std::string& picture, const MenuCallback& callback);
  /// The normal picture doubles as the disabled one.
  eng::IntrusivePtr<mlMenuItem> push(const std::string& normal, const std::string& selected,
                                     const MenuCallback& callback);

  /// None outside the list.
  eng::MenuItem* getItem(int index) const;
  std::size_t getItemsCount() const { return _items.size(); }
  const std::vector<ItemPtr>& getItems() const { return _items; }
  /// The first item of that node name; none otherwise.
  eng::MenuItem* getItemByName(const std::string& name) const;
  void removeAllItems();
  /// The front-most item under the touch, enabled or not; none outside the scissor rectangle while
  /// scrolling or clipping is on.
  eng::MenuItem* getItemForTouch(eng::Touch* touch) const;
  eng::MenuItem* getItemForLocation(const eng::Vec2& worldLocation) const;

  /// Lays the items out on the grid (nothing without a cell size) and takes the content size they cover.
  void align(int columns);

  void setTouchEnabled(bool on);
  void setEnabled(bool on) { setTouchEnabled(on); }
  bool isTouchEnabled() const { return _touchEnabled; }
  void setScrollEnabled(bool on) { _scrollEnabled = on; }
  bool isScrollEnabled() const { return _scrollEnabled; }
  bool isScrolling() const { return _scrolling; }
  const eng::Vec2& getScrollOffset() const { return _scrollOffset; }
  eng::MenuItem* getSelectedItem() const { return _selectedItem.get(); }
  eng::MenuItem* getTouchedItem() const { return _touchedItem.get(); }

  /// The offset clamped to the range the content can be dragged over.
  eng::Vec2 fitPosition(const eng::Vec2& offset) const;
  /// The nearest grid position, then fitted; an offset resting exactly at the far end stays there.
  eng::Vec2 fitPositionByGrid(const eng::Vec2& offset) const;

  /// Mouse wheel over the menu (desktop): one notch scrolls by one grid cell (or 40 points without a
  /// grid), then the menu snaps. Returns whether the menu took the wheel. The menu's mouse listener calls
  /// it, and a wheel it took reaches no menu behind it.
  bool scrollByWheel(const eng::Vec2& worldLocation, float notchesX, float notchesY);

  /// The touch handlers; public so that tests and other input sources can drive the menu.
  bool onTouchBegan(eng::Touch* touch, eng::Event* event);
  void onTouchMoved(eng::Touch* touch, eng::Event* event);
  void onTouchEnded(eng::Touch* touch, eng::Event* event);
  void onTouchCancelled(eng::Touch* touch, eng::Event* event);

private:
  void scrollMoved(const eng::Vec2& delta);
  void scrollEnded();
  void moveClippedChildren(const eng::Vec2& step, bool animated);
  /// Stops a running snap where it is and takes the offset the items actually show.
  void stopSnap();
  void pressItem(const ItemPtr& item);
  void releaseItem(ItemPtr& item);
  /// S - C per axis, computed in one place so that the exact far-end test matches fitPosition.
  eng::Vec2 farEnd() const;
  bool insideScissor(const eng::Vec2& menuPoint) const;
  bool visibleInTree() const;

  bool _touchEnabled = false;
  bool _scrollEnabled = false;
  std::vector<ItemPtr> _items;
  ItemPtr _selectedItem;
  ItemPtr _touchedItem;
  bool _scrolling = false;
  eng::Vec2 _scrollOffset;
  int _alignedColumns = 99999;
  bool _allowScrollX = true;
  bool _allowScrollY = true;
  eng::Size _gridSize;
  eng::Vec2 _alignedStartPosition;
  eng::IntrusivePtr<eng::Node> _snapProbe;
  eng::Vec2 _snapProbeEnd;
  eng::IntrusivePtr<eng::EventListenerTouchOneByOne> _listener;
  eng::IntrusivePtr<eng::EventListenerMouse> _wheelListener;
};
