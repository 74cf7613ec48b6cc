// @file MenuHover: on desktop the pointer shows what can be tapped: the topmost tappable menu item under it
// grows a little while the pointer rests on it.
#pragma once

#include "engine/core/EventDispatcher.h"
#include "engine/core/Menu.h"
#include "foundation/Singlton.h"

class MenuHover : public Singlton<MenuHover> {
public:
  static constexpr int kListenerPriority = -9998;
  /// How much a hovered item grows.
  static constexpr float kGrowth = 1.08f;

  MenuHover();
  ~MenuHover() override;

  /// Hears the pointer (again, also after the dispatcher dropped every listener) or no longer.
  void enable();
  void disable();
  /// The pointer is at `location` (design units): highlights the item under it, if any.
  void onMouseMoved(const eng::Vec2& location);
  /// The item highlighted now, or null.
  eng::MenuItem* getHovered() const { return _item.get(); }

private:
  void release();

  eng::IntrusivePtr<eng::EventListenerMouse> _listener;
  eng::IntrusivePtr<eng::MenuItem> _item;
  eng::Vec2 _ownScale;
  eng::Vec2 _hoverScale;
};
