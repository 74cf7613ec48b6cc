// @file A node showing a texture or a sprite frame, flipped and blended as asked.
#pragma once

#include "engine/core/Node.h"
#include "engine/core/SpriteFrame.h"

namespace eng {

class Sprite : public Node {
public:
  Sprite();
  /// A picture file (through the TextureCache) or, failing that, a frame of that name.
  static IntrusivePtr<Sprite> create(const std::string& fileName);
  static IntrusivePtr<Sprite> create();
  static IntrusivePtr<Sprite> createWithTexture(const IntrusivePtr<Texture>& texture);
  static IntrusivePtr<Sprite> createWithTexture(const IntrusivePtr<Texture>& texture, const Rect& rect,
                                                bool rotated = false);
  static IntrusivePtr<Sprite> createWithSpriteFrame(const IntrusivePtr<SpriteFrame>& frame);
  /// Null (logged) when the frame is unknown.
  static IntrusivePtr<Sprite> createWithSpriteFrameName(const std::string& frameName);

  /// Shows the whole texture; sets the content size to it.
  virtual void setTexture(const IntrusivePtr<Texture>& texture);
  /// Loads a picture by file name (nothing shown and logged when missing).
  void setTexture(const std::string& fileName);
  void setTextureRect(const Rect& rect, bool rotated = false, const Size& untrimmedSize = {});
  Texture* getTexture() const { return texture_.get(); }
  virtual void setSpriteFrame(const IntrusivePtr<SpriteFrame>& frame);
  void setSpriteFrame(const std::string& frameName);
  /// The frame currently shown (a fresh frame made from the texture rect when none was set).
  IntrusivePtr<SpriteFrame> getSpriteFrame() const;
  bool isFrameDisplayed(const SpriteFrame* frame) const { return frame && frame_.get() == frame; }
  /// The action manager leaves an animation of this sprite unstepped while the sprite shows the
  /// animation's frame: the next change of frame tells it.
  void setFrameSleeps(bool on) { frameSleeps_ = on; }
  /// Asks for what a frame animation's step reads and writes of the sprite, ahead of the step.
  void prefetchFrame() const { __builtin_prefetch(&frame_); }
  const Rect& getTextureRect() const { return rect_; }
  bool isTextureRectRotated() const { return rotated_; }
  const Vec2& getOffsetPosition() const { return offsetPosition_; }

  bool isFlippedX() const { return flippedX_; }
  bool isFlippedY() const { return flippedY_; }
  void setFlippedX(bool on) { flippedX_ = on; }
  void setFlippedY(bool on) { flippedY_ = on; }
  const BlendFunc& getBlendFunc() const { return blend_; }
  void setBlendFunc(const BlendFunc& blend) { blend_ = blend; }

  /// The four corners in node space and their texture coordinates (bl, br, tl, tr); false with no texture.
  bool getQuad(Vec2 positions[4], Vec2 texCoords[4]) const;

  void draw(Renderer& renderer, const AffineTransform& transform, std::uint32_t flags) override;

private:
  void wakeFrameSleeper();

  IntrusivePtr<Texture> texture_;
  IntrusivePtr<SpriteFrame> frame_;
  Rect rect_;
  bool rotated_ = false;
  bool frameSleeps_ = false; // in the padding: every unit is a sprite, and their fields stay where they were
  Vec2 offsetPosition_;      // bottom-left of the trimmed rect inside the untrimmed content
  bool flippedX_ = false;
  bool flippedY_ = false;
  BlendFunc blend_ = BlendFunc::alphaNonPremultiplied();
};

} // namespace eng
