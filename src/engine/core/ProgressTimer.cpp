// @file Progress bars and radial progress.
#include "engine/core/ProgressTimer.h"

#include "engine/core/Renderer.h"

#include <algorithm>
#include <cmath>

namespace eng {
namespace {
constexpr float kTwoPi = 6.28318530717958647692f;

// Clockwise angle from "up" of the direction d, in [0, 2 pi).
float clockwiseAngle(Vec2 d)
{
  float a = std::atan2(d.x, d.y);
  if (a < 0)
    a += kTwoPi;
  return a;
}

// Where the ray from `from` along `dir` leaves the unit square.
Vec2 exitPoint(Vec2 from, Vec2 dir)
{
  // Each side the ray heads for offers a distance and the nearest wins. Components within 1e-7 of
  // zero are skipped, which avoids dividing by nearly nothing; if both are skipped, t stays huge
  // and is reset to 0, giving back the start point.
  float t = 1e9f;
  if (dir.x > 1e-7f)
    t = std::min(t, (1 - from.x) / dir.x);
  if (dir.x < -1e-7f)
    t = std::min(t, -from.x / dir.x);
  if (dir.y > 1e-7f)
    t = std::min(t, (1 - from.y) / dir.y);
  if (dir.y < -1e-7f)
    t = std::min(t, -from.y / dir.y);
  if (t > 1e8f)
    t = 0;
  const Vec2 p = from + dir * t;
  // Rounding in the product can land just off the edge, so the result is clamped.
  return {std::clamp(p.x, 0.0f, 1.0f), std::clamp(p.y, 0.0f, 1.0f)};
}

} // namespace

ProgressTimer::ProgressTimer()
{
  setAnchorPoint({0.5f, 0.5f});
}

IntrusivePtr<ProgressTimer> ProgressTimer::create(const IntrusivePtr<Sprite>& sprite)
{
  auto p = make<ProgressTimer>();
  p->setSprite(sprite);
  return p;
}

// The content size is read from the sprite only here; a null sprite gives an empty size and makes
// draw() return early.
void ProgressTimer::setSprite(const IntrusivePtr<Sprite>& sprite)
{
  sprite_ = sprite;
  setContentSize(sprite ? sprite->getContentSize() : Size{});
}

void ProgressTimer::setPercentage(float percentage)
{
  // NaN is caught first because std::clamp would let it through to the geometry.
  percentage_ = std::isnan(percentage) ? 0.0f : std::clamp(percentage, 0.0f, 100.0f);
}

void ProgressTimer::setMidpoint(const Vec2& midpoint)
{
  // exitPoint() relies on a start inside the unit square; outside it, distances could turn
  // negative.
  midpoint_ = {std::clamp(midpoint.x, 0.0f, 1.0f), std::clamp(midpoint.y, 0.0f, 1.0f)};
}

void ProgressTimer::setBarChangeRate(const Vec2& rate)
{
  barChangeRate_ = {std::clamp(rate.x, 0.0f, 1.0f), std::clamp(rate.y, 0.0f, 1.0f)};
}

void ProgressTimer::setColor(const Color3B& colour)
{
  Node::setColor(colour);
  if (sprite_)
    sprite_->setColor(colour);
}

void ProgressTimer::setOpacity(std::uint8_t opacity)
{
  Node::setOpacity(opacity);
  if (sprite_)
    sprite_->setOpacity(opacity);
}

std::vector<Vec2> ProgressTimer::filledPolygon() const
{
  const float alpha = percentage_ / 100.0f;
  if (alpha <= 0)
    return {};
  if (type_ == Type::Bar) {
    // The bar grows from the midpoint; reversed, it grows from the mirrored midpoint.
    const Vec2 mid = reverse_ ? Vec2{1 - midpoint_.x, 1 - midpoint_.y} : midpoint_;
    // A rate of 1 scales that axis with alpha, 0 keeps it at full length. Rate (1, 0) at 25% gives
    // half extents (0.125, 0.5).
    const Vec2 half = Vec2{(1 - barChangeRate_.x) + alpha * barChangeRate_.x,
                           (1 - barChangeRate_.y) + alpha * barChangeRate_.y} *
                      0.5f;
    Vec2 lo = mid - half, hi = mid + half;
    // A box that sticks out is shifted, not cut, so its size still matches the percentage:
    // midpoint x 0 at 25% gives -0.125..0.125, which becomes 0..0.25.
    if (lo.x < 0) {
      hi.x -= lo.x;
      lo.x = 0;
    }
    if (hi.x > 1) {
      lo.x -= hi.x - 1;
      hi.x = 1;
    }
    if (lo.y < 0) {
      hi.y -= lo.y;
      lo.y = 0;
    }
    if (hi.y > 1) {
      lo.y -= hi.y - 1;
      hi.y = 1;
    }
    lo = {std::max(0.0f, lo.x), std::max(0.0f, lo.y)};
    return {lo, {hi.x, lo.y}, hi, {lo.x, hi.y}};
  }
  // Radial: a fan around the midpoint sweeping from 12 o'clock, clockwise (counter-clockwise reversed).
  const Vec2 mid = midpoint_;
  const float sweep = std::min(alpha, 1.0f) * kTwoPi;
  auto angleOf = [&](Vec2 p) {
    const float a = clockwiseAngle(p - mid);
    // Straight up must stay 0 when mirrored, or it would become a full turn and sort last.
    return reverse_ ? (a == 0 ? 0 : kTwoPi - a) : a;
  };
  std::vector<std::pair<float, Vec2>> corners;
  // A corner that coincides with the midpoint has no direction, hence no angle.
  for (Vec2 c : {Vec2{1, 1}, Vec2{1, 0}, Vec2{0, 0}, Vec2{0, 1}})
    if (c != mid)
      corners.emplace_back(angleOf(c), c);
  std::sort(corners.begin(), corners.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<Vec2> fan{mid, exitPoint(mid, {0, 1})};
  // Corners already swept keep the outline on the square's border. From the centre at 50% the fan
  // is centre, (0.5, 1), (1, 1), (1, 0), (0.5, 0).
  for (const auto& [a, c] : corners)
    if (a > 0 && a < sweep)
      fan.push_back(c);
  const float s = reverse_ ? -std::sin(sweep) : std::sin(sweep);
  // A full sweep reuses the starting direction so the fan closes exactly, free of rounding in sin
  // and cos.
  fan.push_back(alpha >= 1 ? exitPoint(mid, {0, 1}) : exitPoint(mid, {s, std::cos(sweep)}));
  return fan;
}

void ProgressTimer::draw(Renderer& renderer, const AffineTransform& transform, std::uint32_t flags)
{
  (void)flags;
  if (!sprite_ || !sprite_->getTexture() || !sprite_->getTexture()->getHandle())
    return;
  Vec2 quad[4], uv[4];
  if (!sprite_->getQuad(quad, uv))
    return;
  const std::vector<Vec2> poly = filledPolygon();
  // Only 0% ends here, as its polygon is empty.
  if (poly.size() < 3)
    return;
  const Color3B& c = getDisplayedColor();
  const Color3B& sc = sprite_->getDisplayedColor();
  const Color4B colour{
      static_cast<std::uint8_t>(c.r * sc.r / 255), static_cast<std::uint8_t>(c.g * sc.g / 255),
      static_cast<std::uint8_t>(c.b * sc.b / 255),
      static_cast<std::uint8_t>(getDisplayedOpacity() * sprite_->getDisplayedOpacity() / 255)};
  // Normalised points map bilinearly over the sprite's quad (bl, br, tl, tr), positions and texture alike.
  auto lerp = [](const Vec2 v[4], Vec2 n) {
    const Vec2 bottom = v[0] + (v[1] - v[0]) * n.x;
    const Vec2 top = v[2] + (v[3] - v[2]) * n.x;
    return bottom + (top - bottom) * n.y;
  };
  std::vector<Vertex> vertices;
  // Positions and texture coordinates use the same weights, so the picture is cropped rather than
  // squeezed; only positions go through the transform.
  for (Vec2 n : poly) {
    const Vec2 p = transform.apply(lerp(quad, n));
    const Vec2 t = lerp(uv, n);
    vertices.push_back({p.x, p.y, colour, t.x, t.y});
  }
  std::vector<int> indices;
  if (type_ == Type::Bar) {
    indices = {0, 1, 2, 0, 2, 3};
  } else {
    // Every triangle shares vertex 0, the midpoint: five points give (0, 1, 2), (0, 2, 3) and (0,
    // 3, 4).
    for (int i = 1; i + 1 < static_cast<int>(vertices.size()); ++i) {
      indices.push_back(0);
      indices.push_back(i);
      indices.push_back(i + 1);
    }
  }
  renderer.addTriangles(sprite_->getTexture()->getHandle(), sprite_->getBlendFunc(), vertices, indices,
                        getGlobalZOrder());
}

} // namespace eng
