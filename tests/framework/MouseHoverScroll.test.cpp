// @file Tests of the mouse edge scroller: edge directions and the clamped drift of the dragged node.
#include "framework/MouseHoverScroll.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// These tests cover a scroller that turns the pointer's distance from the screen edges into a
// direction and moves a map node along it. The pointer position sets the direction, and update
// then applies it over time and clamps the result to the map. The later tests send the pointer
// through the shared dispatcher and check that the listener follows enable, disable and
// destruction.
TEST(MouseHoverScroll, DirectionGrowsTowardsTheEdges)
{
  MouseHoverScroll hover;
  hover.setDesignSize({1000, 600});
  struct Case {
    eng::Vec2 pointer;
    eng::Vec2 direction;
  };
  // The default border is 100 wide. At x 50 the pointer is halfway into it, giving 0.5; at y 575
  // it is 25 from the edge, giving -0.75. The sign is the way the map moves, so the left edge is
  // positive.
  const Case cases[] = {
      {{500, 300}, {0, 0}},         {{0, 300}, {1, 0}},   {{50, 300}, {0.5f, 0}}, {{950, 300}, {-0.5f, 0}},
      {{1000, 600}, {-1, -1}},      {{100, 100}, {0, 0}}, // the border itself is outside
      {{25, 575}, {0.75f, -0.75f}},
  };
  for (const Case& c : cases) {
    hover.onMouseMoved(c.pointer);
    EXPECT_NEAR(hover.getDirection().x, c.direction.x, 1e-5) << c.pointer.x << "," << c.pointer.y;
    EXPECT_NEAR(hover.getDirection().y, c.direction.y, 1e-5) << c.pointer.x << "," << c.pointer.y;
  }
  // With no border the pointer can never be inside it, and the strength must not come from a
  // division by zero.
  hover.setBorder(0);
  hover.onMouseMoved({0, 0});
  EXPECT_EQ(hover.getDirection(), eng::Vec2(0, 0));
}

TEST(MouseHoverScroll, UpdateMovesTheNodeWithinTheMap)
{
  MouseHoverScroll hover;
  hover.setDesignSize({1000, 600});
  auto map = eng::Node::create();
  map->setContentSize({2000, 600});
  map->setPosition({-100, 0});
  hover.onMouseMoved({0, 300}); // full speed to the right
  hover.update(0.1f);           // nothing set yet: nothing moves
  EXPECT_EQ(map->getPosition(), eng::Vec2(-100, 0));

  auto scroller = ScrollTouchInfo::create();
  hover.setNode(map);
  hover.setScroller(scroller);
  hover.update(0.1f);
  // Full strength moves 300 points per second, so 0.1 s takes the map from -100 to -70.
  EXPECT_EQ(map->getPosition(), eng::Vec2(-70, 0));
  EXPECT_EQ(scroller->node, map) << "the scroller learns what is dragged";
  // A full second would carry the map from -70 to 230, so it stops at 0.
  hover.update(1.0f);
  EXPECT_EQ(map->getPosition(), eng::Vec2(0, 0)) << "never past the left edge";

  hover.onMouseMoved({1000, 300});
  map->setScale(2);
  hover.update(100);
  EXPECT_EQ(map->getPosition(), eng::Vec2(1000 - 4000, 0)) << "never past the right edge of the scaled map";
}

TEST(MouseHoverScroll, HearsThePointerThroughTheDispatcherWhileEnabled)
{
  auto& dispatcher = eng::EventDispatcher::getInstance();
  // The dispatcher is shared by the whole process, so counts are compared with this starting value
  // and not with fixed numbers.
  const auto before = dispatcher.listenerCount();
  auto hover = std::make_unique<MouseHoverScroll>();
  hover->setDesignSize({1000, 600});
  EXPECT_EQ(dispatcher.listenerCount(), before + 1);
  std::vector<int> order;
  auto earlier = eng::EventListenerMouse::create();
  earlier->onMouseMoved = [&](eng::EventMouse*) { order.push_back(-10000); };
  auto later = eng::EventListenerMouse::create();
  later->onMouseMoved = [&](eng::EventMouse*) {
    // Records 0 if the scroller has not yet set its direction, so the recorded value proves that
    // the scroller heard the event first.
    order.push_back(hover->getDirection().x == 0 ? 0 : MouseHoverScroll::kListenerPriority);
  };
  // The later listener is added first, so the expected order can come from the priorities and not
  // from the order of registration.
  dispatcher.addEventListenerWithFixedPriority(later, MouseHoverScroll::kListenerPriority + 1);
  dispatcher.addEventListenerWithFixedPriority(earlier, MouseHoverScroll::kListenerPriority - 1);

  dispatcher.dispatchMouseMove({50, 300});
  EXPECT_EQ(hover->getDirection(), eng::Vec2(0.5f, 0));
  EXPECT_EQ(order, (std::vector<int>{-10000, MouseHoverScroll::kListenerPriority}))
      << "heard at its fixed priority, between the listeners around it";

  hover->disable();
  EXPECT_FALSE(hover->isEnabled());
  EXPECT_EQ(hover->getDirection(), eng::Vec2(0, 0)) << "a disabled scroller does not drift";
  // While enabled, this corner would give a direction of (1, 1).
  dispatcher.dispatchMouseMove({0, 0});
  EXPECT_EQ(hover->getDirection(), eng::Vec2(0, 0));

  hover->enable();
  dispatcher.dispatchMouseMove({1000, 300});
  EXPECT_EQ(hover->getDirection(), eng::Vec2(-1, 0));

  dispatcher.removeEventListener(earlier.get());
  // This callback reads through hover, so it has to leave the dispatcher before hover is reset.
  dispatcher.removeEventListener(later.get());
  hover.reset();
  EXPECT_EQ(dispatcher.listenerCount(), before) << "the listener leaves with its scroller";
  dispatcher.dispatchMouseMove({0, 0}); // nothing left to call
}

TEST(MouseHoverScroll, EnableRegistersAgainAfterTheDispatcherDroppedEveryone)
{
  MouseHoverScroll hover;
  hover.setDesignSize({1000, 600});
  eng::EventDispatcher::getInstance().removeAllEventListeners();
  // The scroller did not ask to be removed here, so isEnabled has to reflect the dispatcher's
  // state and not a flag set by enable.
  EXPECT_FALSE(hover.isEnabled());
  hover.enable();
  EXPECT_TRUE(hover.isEnabled());
  eng::EventDispatcher::getInstance().dispatchMouseMove({1000, 0});
  EXPECT_EQ(hover.getDirection(), eng::Vec2(-1, 1));
}

} // namespace
