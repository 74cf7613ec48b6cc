// @file ScrollMenu: item lookup, grid layout, touch handling, dragging and snapping of the clipped menu.
#include "framework/ScrollMenu.h"

#include "engine/core/Actions.h"
#include "engine/core/Easing.h"
#include "foundation/DesignResolution.h"
#include "foundation/NodeHelpers.h"

#include <algorithm>
#include <cmath>

// Runs a menu whose items can be pressed, dragged and snapped to a grid inside a clipping
// container. init prepares the size and the listeners, addItem records items in _items, and align
// places them and sets the content size that limits scrolling. The touch handlers share
// _touchedItem, _selectedItem and _scrolling to tell a press from a drag. Scrolling shifts the
// container's children, not the container, and _scrollOffset holds the sum of those shifts, so
// both must change together. A drag goes through scrollMoved and ends in scrollEnded, which starts
// the snap; the next touch calls stopSnap first.
ScrollMenu::ScrollMenu() = default;

ScrollMenu::~ScrollMenu()
{
  // The listeners' callbacks capture a bare this, so they must be unregistered before the menu is
  // gone.
  if (_listener)
    eng::EventDispatcher::getInstance().removeEventListener(_listener.get());
  if (_wheelListener)
    eng::EventDispatcher::getInstance().removeEventListener(_wheelListener.get());
}

eng::IntrusivePtr<ScrollMenu> ScrollMenu::create()
{
  auto menu = eng::make<ScrollMenu>();
  if (!menu->init())
    return nullptr;
  return menu;
}

bool ScrollMenu::init()
{
  if (!NodeExt::init())
    return false;
  const eng::Size design = getDesignSize();
  setContentSize(design);
  setScissorRect(eng::Rect({0, 0}, design));
  setScissorEnabled(false);
  setTouchEnabled(true);
  setScrollEnabled(false);
  // A second init resets the settings above but keeps the wheel listener already registered.
  if (_wheelListener)
    return true;
  _wheelListener = eng::EventListenerMouse::create();
  // The event is stopped only when this menu took it, so a wheel turn elsewhere stays available to
  // other listeners.
  _wheelListener->onMouseScroll = [this](eng::EventMouse* e) {
    if (scrollByWheel(e->getLocation(), e->getScrollX(), e->getScrollY()))
      e->stopPropagation();
  };
  eng::EventDispatcher::getInstance().addEventListenerWithSceneGraphPriority(_wheelListener, this);
  return true;
}

void ScrollMenu::setTouchEnabled(bool on)
{
  _touchEnabled = on;
  // The listener is made once and stays registered when touch is turned off; the handlers check
  // _touchEnabled themselves.
  if (on && !_listener) {
    _listener = eng::EventListenerTouchOneByOne::create();
    _listener->setSwallowTouches(true);
    _listener->onTouchBegan = [this](eng::Touch* t, eng::Event* e) { return onTouchBegan(t, e); };
    _listener->onTouchMoved = [this](eng::Touch* t, eng::Event* e) { onTouchMoved(t, e); };
    _listener->onTouchEnded = [this](eng::Touch* t, eng::Event* e) { onTouchEnded(t, e); };
    _listener->onTouchCancelled = [this](eng::Touch* t, eng::Event* e) { onTouchCancelled(t, e); };
    eng::EventDispatcher::getInstance().addEventListenerWithSceneGraphPriority(_listener, this);
  }
}

// ---- items -------------------------------------------------------------------------------------------

void ScrollMenu::addItem(const ItemPtr& item)
{
  if (!item)
    return;
  addChild(item); // into the container, or onto the layer while redirection is off
  // This order is the index for getItem, the cell order for align and, read backwards, the
  // priority for touches.
  _items.push_back(item);
}

eng::IntrusivePtr<mlMenuItem> ScrollMenu::push(const std::string& normal, const std::string& selected,
                                               const std::string& disabled, const std::string& font,
                                               const std::string& text, const MenuCallback& callback)
{
  auto item = mlMenuItem::create(normal, selected, disabled, font, text, callback);
  // When the item cannot be created, nothing is added and the caller gets null.
  if (item)
    addItem(item);
  return item;
}

eng::IntrusivePtr<mlMenuItem> ScrollMenu::push(const std::string& picture, const MenuCallback& callback)
{
  return push(picture, picture, picture, std::string(), std::string(), callback);
}

eng::IntrusivePtr<mlMenuItem> ScrollMenu::push(const std::string& normal, const std::string& selected,
                                               const MenuCallback& callback)
{
  return push(normal, selected, normal, std::string(), std::string(), callback);
}

eng::MenuItem* ScrollMenu::getItem(int index) const
{
  if (index < 0 || static_cast<std::size_t>(index) >= _items.size())
    return nullptr;
  return _items[static_cast<std::size_t>(index)].get();
}

eng::MenuItem* ScrollMenu::getItemByName(const std::string& name) const
{
  for (const auto& item : _items)
    if (item->getName() == name)
      return item.get();
  return nullptr;
}

void ScrollMenu::removeAllItems()
{
  // The copy keeps the items alive until all are detached, while _items is already empty for any
  // code that runs during the removal. Each item leaves through its own parent, so those placed on
  // the layer itself go as well.
  const auto items = _items;
  _items.clear();
  if (_selectedItem)
    _selectedItem->unselected();
  _selectedItem.reset();
  _touchedItem.reset();
  for (const auto& item : items)
    item->removeFromParent();
}

bool ScrollMenu::insideScissor(const eng::Vec2& p) const
{
  const eng::Rect& r = _scissorRect;
  // The comparisons are strict: a point on the edge is outside, and an empty rectangle contains
  // nothing.
  return p.x > r.getMinX() && p.x < r.getMaxX() && p.y > r.getMinY() && p.y < r.getMaxY();
}

eng::MenuItem* ScrollMenu::getItemForTouch(eng::Touch* touch) const
{
  return touch ? getItemForLocation(touch->getLocation()) : nullptr;
}

eng::MenuItem* ScrollMenu::getItemForLocation(const eng::Vec2& worldLocation) const
{
  const eng::Vec2 p = convertToNodeSpace(worldLocation);
  // With clipping on, what lies outside the rectangle cannot be seen and so cannot be tapped either.
  if ((_scrollEnabled || _clippingEnabled) && !insideScissor(p))
    return nullptr;
  // Items added later are tried first, so they win where items overlap.
  for (auto it = _items.rbegin(); it != _items.rend(); ++it) {
    eng::MenuItem* item = it->get();
    const eng::Node* parent = item->getParent();
    if (!parent)
      continue;
    // Each item is tested in its own parent's space, since it may sit in the container or directly
    // on the layer. An item without a parent was detached but is still listed, and is skipped.
    if (checkPointInNode(item, parent->convertToNodeSpace(worldLocation)))
      return item;
  }
  return nullptr;
}

// ---- layout ------------------------------------------------------------------------------------------

void ScrollMenu::align(int columns)
{
  // Without a grid nothing changes: positions, column count and content size stay as they were.
  if (_gridSize.width == 0 && _gridSize.height == 0)
    return;
  _alignedColumns = columns;
  // Starting from zero keeps the origin inside the measured area. Three centred items 80 wide on a
  // cell width of -100 sit at -50, -150 and -250, so minX is -290, maxX stays 0 and the content is
  // 290 wide.
  float minX = 0, maxX = 0, minY = 0, maxY = 0;
  for (std::size_t i = 0; i < _items.size(); ++i) {
    const int index = static_cast<int>(i);
    // With 3 columns, index 7 falls in row 2, column 1; on 100 by 50 cells its position is (150,
    // 125) plus the start position. Zero columns puts every item in one row.
    const int row = columns != 0 ? index / columns : 0;
    const int column = index - row * columns;
    eng::MenuItem* item = _items[i].get();
    const eng::Vec2 pos{
        _gridSize.width * 0.5f + _gridSize.width * static_cast<float>(column) + _alignedStartPosition.x,
        _gridSize.height * 0.5f + _gridSize.height * static_cast<float>(row) + _alignedStartPosition.y};
    item->setPosition(pos);
    const eng::Vec2& a = item->getAnchorPoint();
    const eng::Size& s = item->getContentSize();
    // A mirrored item has a negative scale but still takes up a positive width.
    const float w = s.width * std::fabs(item->getScaleX());
    const float h = s.height * std::fabs(item->getScaleY());
    // A node spans [p - a*s, p + (1 - a)*s].
    maxX = std::max(maxX, pos.x + (1 - a.x) * w);
    maxY = std::max(maxY, pos.y + (1 - a.y) * h);
    minX = std::min(minX, pos.x - a.x * w);
    minY = std::min(minY, pos.y - a.y * h);
  }
  setContentSize({std::fabs(minX - maxX), std::fabs(minY - maxY)});
}

eng::Vec2 ScrollMenu::farEnd() const
{
  const eng::Size& s = _scissorRect.size;
  const eng::Size& c = getContentSize();
  // The offset at which the content's far edge meets the rectangle's: a 300 wide rectangle over
  // 500 wide content gives -200. The value is positive when the content is smaller than the
  // rectangle.
  return {s.width - c.width, s.height - c.height};
}

eng::Vec2 ScrollMenu::fitPosition(const eng::Vec2& offset) const
{
  const eng::Vec2 e = farEnd();
  // The sign of one cell size picks the direction for both axes; the vertical one decides when
  // both axes may scroll.
  const float cell = _allowScrollY ? _gridSize.height : _allowScrollX ? _gridSize.width : 0;
  eng::Vec2 r = offset;
  if ((!_allowScrollX && !_allowScrollY) || cell > 0) {
    // With a far end of -200 the offset stays within [-200, 0]. Content smaller than the rectangle
    // has a positive far end, and min then leaves 0 as the only position.
    r.x = std::clamp(r.x, std::min(e.x, 0.0f), 0.0f);
    r.y = std::clamp(r.y, std::min(e.y, 0.0f), 0.0f);
  } else {
    // Layouts running leftwards or downwards (or no grid): the content lies at negative coordinates
    // and is revealed by positive offsets, up to its overhang on both axes.
    r.y = std::clamp(r.y, 0.0f, std::max(-e.y, 0.0f));
    r.x = std::clamp(r.x, 0.0f, std::max(-e.x, 0.0f));
  }
  return r;
}

eng::Vec2 ScrollMenu::fitPositionByGrid(const eng::Vec2& offset) const
{
  const eng::Vec2 e = farEnd();
  eng::Vec2 r = offset;
  // Rounds to the nearest cell: with cells 100 wide, -130 becomes -100 and -160 becomes -200. An
  // offset exactly at the far end is left alone, otherwise an end at -230 would snap back to -200
  // and hide the last 30 units.
  if (_gridSize.width != 0 && _allowScrollX && offset.x != e.x)
    r.x = -std::trunc(-offset.x / _gridSize.width + 0.5f) * _gridSize.width;
  if (_gridSize.height != 0 && _allowScrollY) {
    // A negative cell height means positive offsets, so the far end changes sign as well.
    const float end = _gridSize.height < 0 ? -e.y : e.y;
    if (offset.y != end)
      r.y = -std::trunc(-offset.y / _gridSize.height + 0.5f) * _gridSize.height;
  }
  // Rounding can overshoot the range, so the result is clamped again.
  return fitPosition(r);
}

// ---- dragging ----------------------------------------------------------------------------------------

void ScrollMenu::moveClippedChildren(const eng::Vec2& step, bool animated)
{
  const auto children = _container->getChildren();
  if (animated && !children.empty()) {
    // Every child makes the same move, so one of them tells how far a stopped snap got.
    _snapProbe = children.front();
    // The end must be noted before the actions start, while the child is still at its starting
    // position.
    _snapProbeEnd = _snapProbe->getPosition() + step;
  }
  for (const auto& child : children) {
    if (animated) {
      auto move = eng::EaseBackOut::create(eng::MoveBy::create(0.2f, step));
      // The tag goes on the outer easing action, because that is the one the child runs and
      // stopSnap looks for.
      move->setTag(kSnapActionTag);
      child->runAction(move);
    } else {
      child->setPosition(child->getPosition() + step);
    }
  }
}

void ScrollMenu::stopSnap()
{
  if (!_snapProbe)
    return;
  // For a snap from -130 to -100 the offset already reads -100. Stopped after 10 of the 30 units,
  // the probe is 20 short of its end, and the offset is corrected to -120. Once the move has
  // finished or the probe has left the container, there is nothing to take back.
  const bool running =
      _snapProbe->getActionByTag(kSnapActionTag) != nullptr && _snapProbe->getParent() == _container.get();
  if (running) {
    // The offset already holds the snap's end: take back the part of the move not yet made.
    _scrollOffset += _snapProbe->getPosition() - _snapProbeEnd;
    for (const auto& child : _container->getChildren())
      child->stopAllActionsByTag(kSnapActionTag);
  }
  _snapProbe.reset();
}

void ScrollMenu::scrollMoved(const eng::Vec2& delta)
{
  const eng::Vec2 next = fitPosition(_scrollOffset + delta);
  // The step is taken after clamping, so children and offset agree at the border: from -190 with
  // an end at -200, a delta of -30 moves them by only -10.
  const eng::Vec2 step = next - _scrollOffset;
  _scrollOffset = next;
  moveClippedChildren({_allowScrollX ? step.x : 0, _allowScrollY ? step.y : 0}, false);
}

void ScrollMenu::scrollEnded()
{
  const eng::Vec2 target = fitPositionByGrid(_scrollOffset);
  const eng::Vec2 step = target - _scrollOffset;
  // When already on the grid, no action is started and no probe is set.
  if (step.x != 0 || step.y != 0)
    moveClippedChildren(step, true);
  // The offset takes the final value at once while the children are still moving; stopSnap relies
  // on this.
  _scrollOffset = target;
  _scrolling = false;
}

bool ScrollMenu::scrollByWheel(const eng::Vec2& worldLocation, float notchesX, float notchesY)
{
  if (!_touchEnabled || !_scrollEnabled || !visibleInTree() || !isRunning())
    return false;
  if (!insideScissor(convertToNodeSpace(worldLocation)))
    return false;
  // One notch moves by one cell, whichever way the grid runs, or by 40 units where there is no
  // grid.
  const float stepX = _gridSize.width != 0 ? std::fabs(_gridSize.width) : 40.0f;
  const float stepY = _gridSize.height != 0 ? std::fabs(_gridSize.height) : 40.0f;
  // Turning the wheel away from the player shows what lies further up, as dragging downwards does.
  eng::Vec2 delta{_allowScrollX ? notchesX * stepX : 0, _allowScrollY ? -notchesY * stepY : 0};
  if (!_allowScrollY && _allowScrollX && notchesX == 0)
    delta.x = notchesY * stepX; // a plain wheel scrolls a horizontal-only menu
  scrollMoved(delta);
  // Each wheel turn counts as a complete scroll, so it ends with a snap. The result is true even
  // at the border, where nothing moves.
  scrollEnded();
  return true;
}

// ---- touches -----------------------------------------------------------------------------------------

bool ScrollMenu::visibleInTree() const
{
  for (const eng::Node* n = this; n; n = n->getParent())
    if (!n->isVisible())
      return false;
  return true;
}

void ScrollMenu::pressItem(const ItemPtr& item)
{
  _selectedItem = item;
  item->selected();
}

// Needs a non-null item and clears the caller's pointer. The local copy keeps the item alive for
// the final unselected() call, even if the caller passed the last reference.
void ScrollMenu::releaseItem(ItemPtr& item)
{
  // Releasing also forgets the selection, so that the item can be pressed again later in the touch.
  ItemPtr hold = item;
  if (_selectedItem == hold)
    _selectedItem.reset();
  item.reset();
  hold->unselected();
}

bool ScrollMenu::onTouchBegan(eng::Touch* touch, eng::Event*)
{
  if (!_touchEnabled || !visibleInTree())
    return false;
  // A drag from under a running snap would be overwritten by the snap's remaining steps.
  stopSnap();
  _scrolling = false;
  _selectedItem.reset();
  // _touchedItem remembers where the touch began, _selectedItem which item is drawn pressed at the
  // moment; they part when the finger slides off the item.
  _touchedItem = getItemForTouch(touch);
  if (_touchedItem)
    pressItem(_touchedItem);
  // A scrolling menu claims a touch anywhere inside the rectangle, so that a drag can start
  // between items. Otherwise only a touch on an item counts.
  const bool claimed =
      _scrollEnabled ? insideScissor(convertToNodeSpace(touch->getLocation())) : _touchedItem != nullptr;
  if (!claimed && _touchedItem) {
    ItemPtr item = _touchedItem;
    releaseItem(item);
    _touchedItem.reset();
  }
  return claimed;
}

void ScrollMenu::onTouchMoved(eng::Touch* touch, eng::Event*)
{
  if (!_touchEnabled)
    return;
  if (_scrollEnabled && !_scrolling) {
    // The distance is measured from the start of the touch. The event that crosses the threshold
    // only switches to dragging; the content moves from the next event on.
    if (touch->getStartLocation().distance(touch->getLocation()) > kScrollThreshold) {
      _scrolling = true;
      if (_touchedItem) {
        ItemPtr item = _touchedItem;
        releaseItem(item);
      }
      // With the starting item forgotten, the end of a drag cannot activate it, nor can it be
      // pressed again during this touch.
      _touchedItem.reset();
    }
  } else if (_scrolling) {
    scrollMoved(touch->getDelta());
  }

  ItemPtr under(getItemForTouch(touch));
  if (_selectedItem && under != _selectedItem) {
    ItemPtr item = _selectedItem;
    releaseItem(item);
  }
  // Sliding back onto the item where the touch began presses it again; other items do not react.
  if (under && under == _touchedItem && !_selectedItem)
    pressItem(under);
}

void ScrollMenu::onTouchEnded(eng::Touch* touch, eng::Event*)
{
  eng::IntrusivePtr<eng::Node> hold(this); // an activation may remove the menu
  if (_scrolling)
    scrollEnded();
  ItemPtr under(_touchEnabled ? getItemForTouch(touch) : nullptr);
  // The members are copied and cleared before activate() runs, so a callback that changes the menu
  // finds no touch in progress, and the local pointers keep the item alive.
  ItemPtr touched = _touchedItem;
  ItemPtr selected = _selectedItem;
  _touchedItem.reset();
  _selectedItem.reset();
  // Activation needs the touch to have begun on this item, to end on it and the item to be still
  // pressed. It is drawn released before its callback runs.
  if (under && under == touched && under == selected) {
    under->unselected();
    under->activate();
  } else if (selected) {
    // Forgotten without a release it would stay drawn pressed.
    selected->unselected();
  }
}

void ScrollMenu::onTouchCancelled(eng::Touch*, eng::Event*)
{
  ItemPtr touched = _touchedItem;
  ItemPtr selected = _selectedItem;
  _touchedItem.reset();
  _selectedItem.reset();
  if (touched)
    touched->unselected();
  else if (selected)
    selected->unselected();
  // A cancelled drag leaves the content where it is; no snap is started.
  _scrolling = false;
}
