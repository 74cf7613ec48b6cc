// @file MouseHoverScroll: edge directions from the pointer and the clamped drift of the node.
#include "framework/MouseHoverScroll.h"

#include "foundation/DesignResolution.h"

#include <algorithm>

MouseHoverScroll::MouseHoverScroll() : _listener(eng::EventListenerMouse::create())
{
  _listener->onMouseMoved = [this](eng::EventMouse* event) { onMouseMoved(event->getLocation()); };
  enable();
}

MouseHoverScroll::~MouseHoverScroll()
{
  eng::EventDispatcher::getInstance().removeEventListener(_listener.get());
}

void MouseHoverScroll::enable()
{
  _listener->setEnabled(true);
  if (!_listener->isRegistered())
    eng::EventDispatcher::getInstance().addEventListenerWithFixedPriority(_listener, kListenerPriority);
}

void MouseHoverScroll::disable()
{
  _listener->setEnabled(false);
  // The pointer leaving our ears must not leave the node drifting.
  _directionX = _directionY = 0;
}

void MouseHoverScroll::onCreate()
{
  setDesignSize(getDesignSize());
}

void MouseHoverScroll::onMouseMoved(const eng::Vec2& location)
{
  // A border of 0 or less has no edge zone (and must not divide by zero).
  if (_border <= 0) {
    _directionX = _directionY = 0;
    return;
  }
  auto factor = [this](float p, float extent) {
    if (p < _border)
      return 1 - p / _border;
    if (p > extent - _border)
      return -(1 - (extent - p) / _border);
    return 0.0f;
  };
  _directionX = factor(location.x, _width);
  _directionY = factor(location.y, _height);
}

void MouseHoverScroll::update(float dt)
{
  if (!_node || !_scroller)
    return;
  eng::Vec2 p = _node->getPosition() + eng::Vec2{_directionX, _directionY} * (_velocity * dt);
  _scroller->node = _node;
  const eng::Size& size = _node->getContentSize();
  p.x = std::max(_width - size.width * _node->getScaleX(), std::min(p.x, 0.0f));
  p.y = std::max(_height - size.height * _node->getScaleY(), std::min(p.y, 0.0f));
  _node->setPosition(p);
}
