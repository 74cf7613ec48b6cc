// @file Small text and plane-geometry helpers shared by the battle and menu code.
#pragma once

#include "engine/core/Types.h"

#include <list>
#include <string>
#include <vector>

/// The pieces between occurrences of `ch`: an empty piece before a separator stays, a trailing
/// empty piece does not, and the empty text gives no pieces.
std::vector<std::string> split(const std::string& text, char ch);
void split(std::vector<std::string>& out, const std::string& text, char ch);
void split(std::list<std::string>& out, const std::string& text, char ch);

/// Signed angle in degrees from a to b, clockwise.
float getAngle(eng::Vec2 a, eng::Vec2 b);
/// getAngle((1, 0), v).
float getDirectionByVector(eng::Vec2 v);

/// Distance from p to the infinite line through a and b; |p - a| when a == b.
float getDistance(eng::Vec2 p, eng::Vec2 a, eng::Vec2 b);
/// Distance from p to the segment a-b, or 1e37 when the foot of the perpendicular lies outside
/// it; |p - a| when a == b.
float distanse_pointToLineSegment(eng::Vec2 a, eng::Vec2 b, eng::Vec2 p);

/// `count` points on a circle of `radius` around the origin, the first at `startDegrees`.
void computePointsByRadius(std::vector<eng::Vec2>& points, unsigned count, float radius, float startDegrees);

/// A point on the circle of `radius` around `center`, at an angle drawn with rand().
eng::Vec2 getRandPointInPlace(eng::Vec2 center, float radius);
