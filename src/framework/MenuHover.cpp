// @file MenuHover: the hover highlight of menu items.
#include "framework/MenuHover.h"

#include "engine/core/Director.h"
#include "framework/NodeLookup.h"

#include <algorithm>
#include <vector>

// Enlarges the tappable menu item under the pointer and gives it back its size when the pointer
// moves off. The listener made by enable() feeds onMouseMoved(), which looks for an item in the
// running scene, lets release() undo the previous highlight and remembers the new item with both
// its scales.
MenuHover::MenuHover() = default;

MenuHover::~MenuHover()
{
  disable();
}

void MenuHover::enable()
{
  auto& dispatcher = eng::EventDispatcher::getInstance();
  // Drop the old listener first, or a second enable() would leave two registered.
  if (_listener)
    dispatcher.removeEventListener(_listener.get());
  _listener = eng::EventListenerMouse::create();
  _listener->onMouseMoved = [this](eng::EventMouse* e) { onMouseMoved(e->getLocation()); };
  dispatcher.addEventListenerWithFixedPriority(_listener, kListenerPriority);
}

void MenuHover::disable()
{
  if (_listener)
    eng::EventDispatcher::getInstance().removeEventListener(_listener.get());
  _listener = nullptr;
  release();
}

void MenuHover::release()
{
  // An action or a press may have changed the scale since: then it is theirs, not ours to undo.
  if (_item && _item->getScaleX() == _hoverScale.x && _item->getScaleY() == _hoverScale.y)
    _item->setScale(_ownScale.x, _ownScale.y);
  _item = nullptr;
}

void MenuHover::onMouseMoved(const eng::Vec2& location)
{
  eng::Node* scene = eng::Director::getInstance().getRunningScene();
  eng::MenuItem* under = nullptr;
  if (scene) {
    const std::vector<eng::MenuItem*> items = lookup::tappableItems(scene);
    for (auto it = items.rbegin(); it != items.rend() && !under; ++it) {
      const eng::Size s = (*it)->getContentSize();
      // A mirrored item swaps its corners: with a negative x scale a.x exceeds b.x, hence the min
      // and max below.
      const eng::Vec2 a = (*it)->convertToWorldSpace({0, 0}), b = (*it)->convertToWorldSpace({s.width, s.height});
      if (location.x >= std::min(a.x, b.x) && location.x <= std::max(a.x, b.x) && location.y >= std::min(a.y, b.y) &&
          location.y <= std::max(a.y, b.y))
        under = *it;
    }
  }
  if (under == _item.get())
    return;
  release();
  if (!under)
    return;
  _item = under;
  // Read after release(). An own scale of 0.5 grows to 0.54.
  _ownScale = {under->getScaleX(), under->getScaleY()};
  _hoverScale = {_ownScale.x * kGrowth, _ownScale.y * kGrowth};
  under->setScale(_hoverScale.x, _hoverScale.y);
}
