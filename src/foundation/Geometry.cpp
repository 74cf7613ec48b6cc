// @file Text and plane-geometry helpers.
#include "foundation/Geometry.h"

#include <cmath>
#include <cstdlib>

namespace {
// Cuts text into pieces and answers plane-geometry questions. The split overloads share one
// template, so vectors and lists are filled alike. Angles are taken and returned in degrees, with
// radians used only inside the functions.
constexpr double kPi = 3.14159265358979323846;

// The output is cleared before the text is read, so the text must not be an element of it.
template <class Container> void splitInto(Container& out, const std::string& text, char ch)
{
  out.clear();
  size_t start = 0;
  // A separator at the very end leaves start equal to the size and ends the loop: "a,,b," gives
  // "a", "" and "b".
  while (start < text.size()) {
    const auto end = text.find(ch, start);
    if (end == std::string::npos) {
      out.push_back(text.substr(start));
      return;
    }
    out.push_back(text.substr(start, end - start));
    start = end + 1;
  }
}
} // namespace

std::vector<std::string> split(const std::string& text, char ch)
{
  std::vector<std::string> out;
  splitInto(out, text, ch);
  return out;
}

void split(std::vector<std::string>& out, const std::string& text, char ch)
{
  splitInto(out, text, ch);
}

void split(std::list<std::string>& out, const std::string& text, char ch)
{
  splitInto(out, text, ch);
}

float getAngle(eng::Vec2 a, eng::Vec2 b)
{
  // Cross and dot product give the angle without normalising either vector. From (1, 0) to (0, 1)
  // they are 1 and 0, so the result is -90.
  return static_cast<float>(-std::atan2(a.x * b.y - b.x * a.y, a.x * b.x + a.y * b.y) * 180.0 / kPi);
}

float getDirectionByVector(eng::Vec2 v)
{
  return getAngle({1, 0}, v);
}

float getDistance(eng::Vec2 p, eng::Vec2 a, eng::Vec2 b)
{
  const eng::Vec2 ab = b - a;
  const float length = ab.length();
  // Two equal route points would otherwise give NaN, which compares as "never near".
  if (length == 0)
    return p.distance(a);
  // The cross product is the area of the parallelogram on ab and p - a; divided by the base it
  // leaves the height.
  return std::fabs(ab.cross(p - a)) / length;
}

float distanse_pointToLineSegment(eng::Vec2 a, eng::Vec2 b, eng::Vec2 p)
{
  const eng::Vec2 ab = b - a;
  const float lengthSquared = ab.lengthSquared();
  if (lengthSquared == 0)
    return p.distance(a);
  // t places the foot of the perpendicular, 0 at a and 1 at b. For a (0, 0), b (10, 0) and p (12,
  // 3) it is 1.2, so the result is 1e37 although b is near.
  const float t = (p - a).dot(ab) / lengthSquared;
  if (t < 0 || t > 1)
    return 1e37f;
  return p.distance(a + ab * t);
}

void computePointsByRadius(std::vector<eng::Vec2>& points, unsigned count, float radius, float startDegrees)
{
  points.resize(count);
  for (unsigned i = 0; i < count; ++i) {
    const double q = i * 2 * kPi / count + startDegrees * kPi / 180.0;
    points[i] = eng::Vec2(static_cast<float>(std::cos(q)), static_cast<float>(std::sin(q))) * radius;
  }
}

eng::Vec2 getRandPointInPlace(eng::Vec2 center, float radius)
{
  const double q = static_cast<double>(std::rand()) / RAND_MAX * 2 * kPi;
  return center + eng::Vec2(static_cast<float>(std::cos(q)), static_cast<float>(std::sin(q))) * radius;
}
