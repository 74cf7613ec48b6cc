// @file MouseHoverScroll: on desktop builds, scrolls a node while the mouse pointer rests near the edges
// of the design area.
#pragma once

#include "engine/core/EventDispatcher.h"
#include "engine/core/Node.h"
#include "foundation/Singlton.h"
#include "framework/ScrollTouchInfo.h"

/// The screen that owns the dragged node sets node and scroller and calls update() every frame; it
/// clears both when it is destroyed. Pointer positions arrive through onMouseMoved (design units, y up),
/// fed by a mouse listener of fixed priority kListenerPriority that every instance registers while it lives.
class MouseHoverScroll : public Singlton<MouseHoverScroll> {
public:
  static constexpr int kListenerPriority = -9999;

  /// Public so that tests can make an instance of their own; the game uses shared().
  MouseHoverScroll();
  ~MouseHoverScroll() override;
  /// Takes the design resolution size.
  void onCreate() override;

  void setScroller(const eng::IntrusivePtr<ScrollTouchInfo>& scroller) { _scroller = scroller; }
  const eng::IntrusivePtr<ScrollTouchInfo>& getScroller() const { return _scroller; }
  void setNode(const eng::IntrusivePtr<eng::Node>& node) { _node = node; }
  const eng::IntrusivePtr<eng::Node>& getNode() const { return _node; }
  void setVelocity(float pointsPerSecond) { _velocity = pointsPerSecond; }
  float getVelocity() const { return _velocity; }
  void setBorder(float points) { _border = points; }
  float getBorder() const { return _border; }
  void setDesignSize(const eng::Size& size) { _width = size.width, _height = size.height; }

  /// The pointer moved: within `border` of an edge the node drifts away from that edge, faster nearer it.
  void onMouseMoved(const eng::Vec2& location);
  eng::Vec2 getDirection() const { return {_directionX, _directionY}; }
  void update(float dt);

  /// Hearing the pointer again (also after the dispatcher dropped every listener) or no longer.
  void enable();
  void disable();
  bool isEnabled() const { return _listener->isRegistered() && _listener->isEnabled(); }

private:
  float _directionX = 0;
  float _directionY = 0;
  float _width = 0;
  float _height = 0;
  eng::IntrusivePtr<ScrollTouchInfo> _scroller;
  eng::IntrusivePtr<eng::Node> _node;
  float _velocity = 300;
  float _border = 100;
  eng::IntrusivePtr<eng::EventListenerMouse> _listener;
};
