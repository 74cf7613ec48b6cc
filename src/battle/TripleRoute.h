// @file TripleRoute: one creep route of a level, a main polyline with a lane on each side.
#pragma once

#include "battle/BattleTypes.h"
#include "engine/core/Types.h"

#include <vector>

using Polyline = std::vector<eng::Vec2>;

struct TripleRoute {
  UnitLayer type = UnitLayer::earth;
  /// Serves hero path finding only; never given to creeps, never marked or iconed.
  bool onlyForHero = false;
  Polyline main;
  Polyline left;
  Polyline right;

  /// The polyline of a sub-route; random is not a sub-route and gives main.
  const Polyline& get(RouteSubType subType) const;
};

/// True distance from a point to the segment [a, b]; a zero-length segment gives the distance to a.
float distancePointToSegment(const eng::Vec2& point, const eng::Vec2& a, const eng::Vec2& b);
/// Least distance from a point to any segment of the polyline; 2e36 when it has fewer than two points.
float distancePointToPolyline(const eng::Vec2& point, const Polyline& line);
