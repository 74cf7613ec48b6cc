// @file Mover tests: speeds (vertical at half), passing close points, finishing, facing snap.
#include "battle/Mover.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <gtest/gtest.h>
#include <limits>
#include <random>
#include <vector>

namespace {

// Steps movers along routes in fixed time slices and turns direction vectors into facings,
// checking both against figures worked out beforehand or a reference formula. On a route, update
// advances the position and the end is reported through the finish callback. setDirection takes
// the other path: the vector's angle is matched against the allowed angles, and the current facing
// stays when none is near enough.
TEST(Mover, HorizontalAtFullSpeedVerticalAtHalf)
{
  struct Case {
    eng::Vec2 to;
    float expectedAfterOneSecond;
  };
  // The goals lie 1000 units off so that no mover arrives within the second. The start is the
  // origin, so the length of the position is the distance covered.
  const Case cases[] = {{{1000, 0}, 100}, {{0, -1000}, 50}, {{-1000, 0}, 100}, {{0, 1000}, 50}};
  for (const Case& c : cases) {
    Mover m;
    m.setVelocity(100);
    m.setRoute({{0, 0}, c.to});
    for (int i = 0; i < 60; ++i)
      m.update(1.f / 60);
    EXPECT_NEAR(m.getPosition().length(), c.expectedAfterOneSecond, 0.5f) << c.to.x << "," << c.to.y;
  }
}

TEST(Mover, FinishesRoutesOfClosePointsAndSinglePointsInOneFrame)
{
  int finished = 0;
  Mover m;
  m.setVelocity(100);
  m.setOnFinish([&] { ++finished; });
  // One step of 0.1 s at speed 100 covers 10 units while the whole route is 1 long, so a single
  // update has to pass both points and still report the end once.
  m.setRoute({{0, 0}, {0.5f, 0}, {1, 0}});
  m.update(0.1f);
  EXPECT_EQ(finished, 1);
  EXPECT_TRUE(m.getRoute().empty());

  m.setRoute({{5, 5}});
  m.update(1.f / 60);
  EXPECT_EQ(finished, 2);

  // Here the callback runs from inside setRoute, with no update after it, so it has to be set
  // before the route.
  m.setRoute({});
  EXPECT_EQ(finished, 3) << "an empty route finishes at once";
}

TEST(Mover, FrozenMoverStaysPutWithoutNaN)
{
  Mover m;
  m.setVelocity(0);
  m.setRoute({{10, 10}, {100, 10}});
  for (int i = 0; i < 10; ++i)
    m.update(1.f / 60);
  EXPECT_EQ(m.getPosition(), (eng::Vec2{10, 10}));
  EXPECT_FALSE(m.getRoute().empty());
}

TEST(Mover, FacingSnapsToAllowedAnglesWithThreshold)
{
  struct Case {
    float degrees; // facing angle of the direction (y up, clockwise)
    unsigned expected;
  };
  // The start facing is 270; an angle that matches nothing keeps it.
  const Case cases[] = {{100, 90}, {44, 0}, {45, 270}, {350, 0}, {181, 180}, {316, 0}};
  // The threshold is exclusive: 44 is 44 away from 0 and snaps, while 45 is 45 away from both 0
  // and 90 and keeps 270. Distances wrap, so 316 is 44 away from 0.
  for (const Case& c : cases) {
    Mover m;
    m.setAllowAngles({0, 90, 180, 270});
    m.setAngleThresold(45);
    m.setCurrentAngle(270);
    const float r = eng::degreesToRadians(c.degrees);
    m.setDirection({std::cos(r), -std::sin(r)});
    EXPECT_EQ(m.getCurrentAngle(), c.expected) << c.degrees;
  }
}

TEST(Mover, TheSameDirectionAgainSnapsAsTheFirstTimeEvenAfterTheRulesOrTheFacingChanged)
{
  const eng::Vec2 down{0.1f, -1}; // about 96 degrees
  Mover m;
  m.setAllowAngles({0, 90, 180, 270});
  m.setAngleThresold(45);
  m.setDirection(down);
  EXPECT_EQ(m.getCurrentAngle(), 90u);
  // A mover that skipped a repeated vector outright would stay at 270 here. Anything remembered
  // about the last direction has to yield when the facing, the allowed angles or the threshold
  // change.
  m.setCurrentAngle(270); // set from outside: the same direction snaps back
  m.setDirection(down);
  EXPECT_EQ(m.getCurrentAngle(), 90u);
  m.setAllowAngles({100, 180});
  m.setDirection(down);
  EXPECT_EQ(m.getCurrentAngle(), 100u) << "new angles";
  m.setAngleThresold(2);
  m.setCurrentAngle(180);
  m.setDirection(down);
  EXPECT_EQ(m.getCurrentAngle(), 180u) << "a threshold nothing matches keeps the facing";
  m.setCurrentAngle(0);
  m.setDirection({std::nanf(""), 1});
  EXPECT_EQ(m.getCurrentAngle(), 0u) << "no direction to snap to";
}

TEST(Mover, AnglesAreMeasuredClockwiseWithYUp)
{
  EXPECT_FLOAT_EQ(Mover::angleOf({1, 0}), 0);
  EXPECT_FLOAT_EQ(Mover::angleOf({0, -1}), 90);
  EXPECT_FLOAT_EQ(Mover::angleOf({-1, 0}), 180);
  EXPECT_FLOAT_EQ(Mover::angleOf({0, 1}), 270);
}

TEST(Mover, AngleIsBitForBitTheWrappedLibraryAngle)
{
  // fmod keeps the sign of its first operand, so negative angles are lifted by 360: straight up
  // gives -90 and becomes 270.
  const auto reference = [](eng::Vec2 v) {
    float a = std::fmod(-eng::radiansToDegrees(std::atan2(v.y, v.x)), 360.f);
    return a < 0 ? a + 360.f : a;
  };
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  std::vector<eng::Vec2> dirs = {{1, 0},      {-1, 0},    {0, 1},    {0, -1},      {0.f, -0.f},
                                 {-0.f, 0.f}, {-1, -0.f}, {-1, 0.f}, {1e-30f, -1}, {-1, 1e-30f},
                                 {inf, inf},  {-inf, 0},  {nan, 1},  {1, nan},     {0, 0}};
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> any(-1, 1);
  for (int i = 0; i < 20000; ++i)
    dirs.push_back({any(rng), any(rng)});
  for (const eng::Vec2& v : dirs) {
    const float got = Mover::angleOf(v), want = reference(v);
    // NaN has many bit patterns, so only its being NaN is compared. Other results are compared by
    // bits, which also tells -0 from 0.
    if (std::isnan(want))
      EXPECT_TRUE(std::isnan(got)) << v.x << ' ' << v.y;
    else
      EXPECT_EQ(std::bit_cast<std::uint32_t>(got), std::bit_cast<std::uint32_t>(want)) << v.x << ' ' << v.y;
  }
}

} // namespace
