// @file A progress bar or radial progress drawn from a sprite, clipped to a percentage.
#pragma once

#include "engine/core/Sprite.h"

namespace eng {

class ProgressTimer : public Node {
public:
  enum class Type : std::uint8_t { Radial, Bar };

  ProgressTimer();
  static IntrusivePtr<ProgressTimer> create(const IntrusivePtr<Sprite>& sprite);

  void setSprite(const IntrusivePtr<Sprite>& sprite);
  Sprite* getSprite() const { return sprite_.get(); }
  void setType(Type type) { type_ = type; }
  Type getType() const { return type_; }
  /// 0..100; values outside are clamped.
  void setPercentage(float percentage);
  float getPercentage() const { return percentage_; }
  /// Radial: the centre. Bar: where the bar grows from (with barChangeRate (1,0) and midpoint (0,y): left).
  void setMidpoint(const Vec2& midpoint);
  const Vec2& getMidpoint() const { return midpoint_; }
  /// Per axis, how much the bar grows along it (0: full extent always, 1: grows with the percentage).
  void setBarChangeRate(const Vec2& rate);
  const Vec2& getBarChangeRate() const { return barChangeRate_; }
  /// Radial: counter-clockwise instead of clockwise. Bar: grows from the opposite side of the midpoint.
  void setReverseDirection(bool reverse) { reverse_ = reverse; }
  bool isReverseDirection() const { return reverse_; }

  /// The filled region as polygons of normalised (0..1, y up) points over the sprite; one polygon for a
  /// bar (a rectangle), a fan around the midpoint for a radial (first point: the midpoint).
  std::vector<Vec2> filledPolygon() const;

  void setColor(const Color3B& colour) override;
  void setOpacity(std::uint8_t opacity) override;
  void draw(Renderer& renderer, const AffineTransform& transform, std::uint32_t flags) override;

private:
  IntrusivePtr<Sprite> sprite_;
  Type type_ = Type::Radial;
  float percentage_ = 0;
  Vec2 midpoint_{0.5f, 0.5f};
  Vec2 barChangeRate_{1, 1};
  bool reverse_ = false;
};

} // namespace eng
