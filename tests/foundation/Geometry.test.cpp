// @file Text splitting and plane-geometry helpers.
#include "foundation/Geometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <list>

// Checks the text splitter and the plane-geometry helpers against values worked out by hand,
// including awkward input such as empty text, points beyond a segment's ends, segments of no
// length and a request for no points. The tests share no state, and results that pass through
// trigonometry are compared with a tolerance.
TEST(Geometry, SplitKeepsInnerEmptyPiecesOnly)
{
  struct Case {
    const char* text;
    std::vector<std::string> pieces;
  };
  // A separator closes the piece before it, even an empty one, but an empty rest after the last
  // separator is dropped: "," gives one empty piece, not two.
  const std::vector<Case> cases = {
      {"", {}},          {"a", {"a"}},  {"a,b", {"a", "b"}}, {"a,,b", {"a", "", "b"}},
      {",a", {"", "a"}}, {"a,", {"a"}}, {",", {""}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(split(c.text, ','), c.pieces) << c.text;
  std::list<std::string> l;
  split(l, "x/y", '/');
  EXPECT_EQ(l, (std::list<std::string>{"x", "y"}));
}

TEST(Geometry, AnglesAreClockwiseDegrees)
{
  EXPECT_NEAR(getDirectionByVector({1, 0}), 0, 1e-4);
  EXPECT_NEAR(getDirectionByVector({0, 1}), -90, 1e-4);
  EXPECT_NEAR(getDirectionByVector({0, -1}), 90, 1e-4);
  // Straight left may come out as 180 or -180, so only the size is compared.
  EXPECT_NEAR(std::fabs(getDirectionByVector({-1, 0})), 180, 1e-4);
  EXPECT_NEAR(getAngle({0, 1}, {1, 0}), 90, 1e-4);
}

TEST(Geometry, DistancesToLinesAndSegments)
{
  EXPECT_FLOAT_EQ(getDistance({5, 3}, {0, 0}, {10, 0}), 3);
  EXPECT_FLOAT_EQ(getDistance({20, -4}, {0, 0}, {10, 0}), 4) << "the line is infinite";
  EXPECT_FLOAT_EQ(distanse_pointToLineSegment({0, 0}, {10, 0}, {5, 3}), 3);
  // The perpendicular misses the segment, so the answer is the huge 1e37, not the 10 to the nearer
  // end.
  EXPECT_FLOAT_EQ(distanse_pointToLineSegment({0, 0}, {10, 0}, {20, 0}), 1e37f);
  EXPECT_FLOAT_EQ(distanse_pointToLineSegment({0, 0}, {10, 0}, {-1, 0}), 1e37f);
  // Two equal route points: a distance, never NaN.
  EXPECT_FLOAT_EQ(getDistance({3, 4}, {0, 0}, {0, 0}), 5);
  EXPECT_FLOAT_EQ(distanse_pointToLineSegment({1, 1}, {1, 1}, {4, 5}), 5);
}

TEST(Geometry, PointsByRadius)
{
  // Seven points go in to show that the call resizes the vector to the count asked for.
  std::vector<eng::Vec2> points(7);
  computePointsByRadius(points, 4, 10, 90);
  ASSERT_EQ(points.size(), 4u);
  const eng::Vec2 expected[] = {{0, 10}, {-10, 0}, {0, -10}, {10, 0}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_NEAR(points[i].x, expected[i].x, 1e-4) << i;
    EXPECT_NEAR(points[i].y, expected[i].y, 1e-4) << i;
  }
  computePointsByRadius(points, 0, 10, 0);
  EXPECT_TRUE(points.empty());

  std::srand(7);
  for (int i = 0; i < 20; ++i)
    EXPECT_NEAR(getRandPointInPlace({100, 50}, 8).distance({100, 50}), 8, 1e-3);
}
