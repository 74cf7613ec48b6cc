// @file Plain value types of the engine: vectors, sizes, rectangles, colours, blend modes.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace eng {

// A plain value pair that starts at the origin; the arithmetic operators work per component and
// return new vectors, while the compound ones change this one in place.
struct Vec2 {
  float x = 0;
  float y = 0;

  constexpr Vec2() = default;
  constexpr Vec2(float x_, float y_) : x(x_), y(y_) {}

  constexpr Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
  constexpr Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
  constexpr Vec2 operator-() const { return {-x, -y}; }
  constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
  constexpr Vec2 operator/(float s) const { return {x / s, y / s}; }
  Vec2& operator+=(Vec2 o) { x += o.x; y += o.y; return *this; }
  Vec2& operator-=(Vec2 o) { x -= o.x; y -= o.y; return *this; }
  Vec2& operator*=(float s) { x *= s; y *= s; return *this; }
  // Exact comparison of both components: two positions reached by different arithmetic may differ
  // in the last bit and compare unequal.
  constexpr bool operator==(const Vec2&) const = default;

  float length() const { return std::sqrt(x * x + y * y); }
  // Saves the square root when only comparing distances; compare it with a squared radius: (3, 4)
  // gives 25, to be held against 5 * 5.
  constexpr float lengthSquared() const { return x * x + y * y; }
  float distance(Vec2 o) const { return (*this - o).length(); }
  constexpr float dot(Vec2 o) const { return x * o.x + y * o.y; }
  // The sign tells the side: (1, 0) cross (0, 1) is 1, the swapped order gives -1, and parallel
  // vectors give 0.
  constexpr float cross(Vec2 o) const { return x * o.y - y * o.x; }
  /// The zero vector normalises to itself: many game rules normalise a difference that can be zero.
  Vec2 getNormalized() const
  {
    const float l = length();
    return l > 0 ? Vec2{x / l, y / l} : Vec2{};
  }
  /// Angle from the positive x axis, in radians.
  float getAngle() const { return std::atan2(y, x); }
  // Positive angles turn +x towards +y. With pivot (1, 1) and a quarter turn, (2, 1) has the
  // offset (1, 0), which becomes (0, 1), so the result is about (1, 2).
  Vec2 rotateByAngle(Vec2 pivot, float radians) const
  {
    const float c = std::cos(radians), s = std::sin(radians);
    const Vec2 d = *this - pivot;
    return pivot + Vec2{d.x * c - d.y * s, d.x * s + d.y * c};
  }
  static Vec2 forAngle(float radians) { return {std::cos(radians), std::sin(radians)}; }
};
inline constexpr Vec2 operator*(float s, Vec2 v) { return v * s; }

struct Size {
  float width = 0;
  float height = 0;
  constexpr Size() = default;
  constexpr Size(float w, float h) : width(w), height(h) {}
  constexpr bool operator==(const Size&) const = default;
  constexpr Size operator*(float s) const { return {width * s, height * s}; }
};

// The origin is the corner with the smallest coordinates as long as the size is not negative;
// nothing here normalises a negative size, and such a rectangle contains no point.
struct Rect {
  Vec2 origin;
  Size size;
  constexpr Rect() = default;
  constexpr Rect(float x, float y, float w, float h) : origin(x, y), size(w, h) {}
  constexpr Rect(Vec2 o, Size s) : origin(o), size(s) {}
  constexpr bool operator==(const Rect&) const = default;

  constexpr float getMinX() const { return origin.x; }
  constexpr float getMaxX() const { return origin.x + size.width; }
  constexpr float getMidX() const { return origin.x + size.width / 2; }
  constexpr float getMinY() const { return origin.y; }
  constexpr float getMaxY() const { return origin.y + size.height; }
  constexpr float getMidY() const { return origin.y + size.height / 2; }
  constexpr bool containsPoint(Vec2 p) const
  {
    // All four edges count as inside, so a point on the border shared by two adjacent rectangles
    // is in both.
    return p.x >= getMinX() && p.x <= getMaxX() && p.y >= getMinY() && p.y <= getMaxY();
  }
  constexpr bool intersectsRect(const Rect& r) const
  {
    // Strict comparisons make touching rectangles intersect: spans 0..10 and 10..20 meet, since 10
    // < 10 is false.
    return !(getMaxX() < r.getMinX() || r.getMaxX() < getMinX() || getMaxY() < r.getMinY() ||
             r.getMaxY() < getMinY());
  }
  Rect unionWith(const Rect& r) const
  {
    // An empty rectangle still counts as a point: a default Rect joined with {5, 5, 2, 2} gives
    // {0, 0, 7, 7}, so start a union from a real member.
    const float x0 = std::min(getMinX(), r.getMinX()), y0 = std::min(getMinY(), r.getMinY());
    const float x1 = std::max(getMaxX(), r.getMaxX()), y1 = std::max(getMaxY(), r.getMaxY());
    return {x0, y0, x1 - x0, y1 - y0};
  }
};

struct Color3B {
  std::uint8_t r = 255, g = 255, b = 255;
  constexpr bool operator==(const Color3B&) const = default;
  static constexpr Color3B white() { return {255, 255, 255}; }
  static constexpr Color3B black() { return {0, 0, 0}; }
};

struct Color4B {
  std::uint8_t r = 255, g = 255, b = 255, a = 255;
  constexpr bool operator==(const Color4B&) const = default;
};

struct Color4F {
  float r = 1, g = 1, b = 1, a = 1;
  constexpr bool operator==(const Color4F&) const = default;
};

/// Source and destination factors, as a 2D renderer names them.
enum class BlendFactor : std::uint8_t { Zero, One, SrcAlpha, OneMinusSrcAlpha, DstColor, OneMinusDstColor };

// The factors scale the incoming and the stored colour before the two are added; the default
// equals alphaPremultiplied().
struct BlendFunc {
  BlendFactor src = BlendFactor::One;
  BlendFactor dst = BlendFactor::OneMinusSrcAlpha;
  constexpr bool operator==(const BlendFunc&) const = default;

  static constexpr BlendFunc alphaPremultiplied() { return {BlendFactor::One, BlendFactor::OneMinusSrcAlpha}; }
  // For straight alpha: white at alpha 0.5 over black gives 0.5. Colours already multiplied by
  // alpha would be scaled twice here, down to 0.25.
  static constexpr BlendFunc alphaNonPremultiplied() { return {BlendFactor::SrcAlpha, BlendFactor::OneMinusSrcAlpha}; }
  static constexpr BlendFunc additive() { return {BlendFactor::SrcAlpha, BlendFactor::One}; }
  // The source replaces what is there, even where its alpha is 0.
  static constexpr BlendFunc disable() { return {BlendFactor::One, BlendFactor::Zero}; }
};

constexpr float degreesToRadians(float d) { return d * 3.14159265358979323846f / 180.0f; }
constexpr float radiansToDegrees(float r) { return r * 180.0f / 3.14159265358979323846f; }

} // namespace eng
