// @file ScrollTouchInfo: the drag record that the battle and map screens keep while a finger moves a node.
#pragma once

#include "engine/core/Node.h"
#include "engine/core/Ref.h"
#include "engine/core/Types.h"

/// Where a drag started and what it moves. The screens that drag a node create and drive it; the
/// mouse edge scroller shares it with them.
class ScrollTouchInfo : public eng::Ref {
public:
  static eng::IntrusivePtr<ScrollTouchInfo> create() { return eng::make<ScrollTouchInfo>(); }

  /// Begins a drag of `dragged` by the touch `id` that went down at `location`.
  void begin(eng::Node* dragged, const eng::Vec2& location, int id)
  {
    node = dragged;
    touchLocation = location;
    nodePosition = dragged ? dragged->getPosition() : eng::Vec2{};
    lastShift = {};
    touchId = id;
  }
  /// Nothing is dragged any more.
  void end()
  {
    node.reset();
    touchId = -1;
  }
  bool isDragging() const { return node != nullptr; }

  /// Start touch location.
  eng::Vec2 touchLocation;
  /// The dragged node's position when the touch went down.
  eng::Vec2 nodePosition;
  /// The last step the node was moved by.
  eng::Vec2 lastShift;
  /// The dragged node; none when nothing is dragged.
  eng::IntrusivePtr<eng::Node> node;
  /// The touch that drags; -1 when none.
  int touchId = -1;
};
