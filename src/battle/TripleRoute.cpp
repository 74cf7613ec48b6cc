// @file Route helpers: sub-route lookup and point-to-route distance.
#include "battle/TripleRoute.h"

#include <algorithm>
#include <cmath>

const Polyline& TripleRoute::get(RouteSubType subType) const
{
  switch (subType) {
  case RouteSubType::left: return left;
  case RouteSubType::right: return right;
  default: return main;
  }
}

float distancePointToSegment(const eng::Vec2& point, const eng::Vec2& a, const eng::Vec2& b)
{
  const eng::Vec2 ab = b - a;
  const float len2 = ab.lengthSquared();
  // Coinciding ends would make the division below 0/0, a NaN that the clamp lets through.
  if (len2 <= 0)
    return point.distance(a);
  // Keeps the foot on the segment: from (0,0) to (10,0), point (13,4) gives 1.3, cut to 1, so
  // distance 5.
  const float t = std::clamp((point - a).dot(ab) / len2, 0.0f, 1.0f);
  return point.distance(a + ab * t);
}

float distancePointToPolyline(const eng::Vec2& point, const Polyline& line)
{
  // A lone point has no segment, so even standing on it counts as far away.
  if (line.size() < 2)
    return 2e36f;
  float best = 2e36f;
  for (std::size_t i = 1; i < line.size(); ++i)
    best = std::min(best, distancePointToSegment(point, line[i - 1], line[i]));
  return best;
}
