// @file Tests of the route helpers and of the battle enumerations' text forms.
#include "battle/TripleRoute.h"
#include "battle/BattleTypes.h"

#include <gtest/gtest.h>

namespace {
TEST(TripleRoute, DistanceToAPolylineIsTheTrueSegmentDistance)
{
  const Polyline bend = {{0, 0}, {100, 0}, {100, 100}};
  struct Case {
    eng::Vec2 p;
    float d;
  };
  // Beyond the ends and outside the bend the nearest point is an end or the corner, not "off road".
  for (const Case c : {Case{{50, 10}, 10}, Case{{-30, 40}, 50}, Case{{130, -40}, 50}, Case{{110, 50}, 10}}) {
    EXPECT_NEAR(c.d, distancePointToPolyline(c.p, bend), 1e-3) << c.p.x << "," << c.p.y;
  }
  EXPECT_FLOAT_EQ(5, distancePointToSegment({3, 4}, {0, 0}, {0, 0})) << "a zero-length segment";
  EXPECT_FLOAT_EQ(2e36f, distancePointToPolyline({0, 0}, {{1, 1}})) << "fewer than two points";
}

TEST(BattleTypes, TextFormsAndTheirDefaults)
{
  EXPECT_EQ(UnitLayer::sea, strToUnitLayer("sea"));
  EXPECT_EQ(UnitLayer::earth, strToUnitLayer("Sky")) << "unknown gives earth";
  EXPECT_EQ(RouteSubType::random, strToRouteSubType("-1"));
  EXPECT_EQ(RouteSubType::random, strToRouteSubType(""));
  EXPECT_EQ(RouteSubType::right, strToRouteSubType("right"));
  EXPECT_EQ(UnitType::other, strToUnitType("dragon"));
  for (int i = 0; i <= 6; ++i)
    EXPECT_EQ(static_cast<UnitType>(i), strToUnitType(unitTypeToStr(static_cast<UnitType>(i))));
  EXPECT_EQ(BodyType::meat, strToBodyType("meat"));
  EXPECT_EQ(BodyType::equipment, strToBodyType("wood"));
  EXPECT_EQ("survival", gameModeToStr(GameMode::survival));
  EXPECT_EQ(GameMode::hard, strToGameMode("hard"));
}
} // namespace
