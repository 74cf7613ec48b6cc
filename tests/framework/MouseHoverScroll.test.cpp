// @file Tests of the mouse edge scroller: edge directions and the clamped drift of the dragged node.
#include "framework/MouseHoverScroll.h"

#include <gtest/gtest.h>

namespace {

TEST(MouseHoverScroll, DirectionGrowsTowardsTheEdges)
{
  MouseHoverScroll hover;
  hover.setDesignSize({1000, 600});
  struct Case {
    eng::Vec2 pointer;
    eng::Vec2 direction;
  };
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
  EXPECT_EQ(map->getPosition(), eng::Vec2(-70, 0));
  EXPECT_EQ(scroller->node, map) << "the scroller learns what is dragged";
  hover.update(1.0f);
  EXPECT_EQ(map->getPosition(), eng::Vec2(0, 0)) << "never past the left edge";

  hover.onMouseMoved({1000, 300});
  map->setScale(2);
  hover.update(100);
  EXPECT_EQ(map->getPosition(), eng::Vec2(1000 - 4000, 0)) << "never past the right edge of the scaled map";
}

} // namespace
