// @file A node that draws a subtree into an off-screen texture and shows that texture as a sprite
// (pop-ups capture the screen beneath them to blur it).
#pragma once

#include "engine/core/Sprite.h"

namespace eng {

class RenderTargetNode : public Node {
public:
  RenderTargetNode() = default;
  ~RenderTargetNode() override;
  /// A target covering `designSize` at `pixelScale` output pixels per design unit (0: the screen's scale).
  static IntrusivePtr<RenderTargetNode> create(const Size& designSize, float pixelScale = 0);

  /// Draws `root` (its world transform as on screen) into the texture; null draws this node's children.
  /// False when there is no render device (nothing is drawn). With `clearFirst` false it draws over the
  /// previous picture.
  bool capture(Node* root = nullptr, Color4B clearColour = {0, 0, 0, 0}, bool clearFirst = true);
  /// The captured picture on the CPU, rows top to bottom. False without a device or before a capture.
  bool readPixels(ImageData& out);
  /// The sprite that shows the texture (shown by this node's visit instead of its children).
  Sprite* getSprite() const { return sprite_.get(); }
  Texture* getTexture() const { return texture_.get(); }
  int getPixelsWide() const { return pixelsWide_; }
  int getPixelsHigh() const { return pixelsHigh_; }

  void visit(Renderer& renderer, const AffineTransform& parentTransform, std::uint32_t parentFlags) override;

private:
  bool ensureTarget();
  IntrusivePtr<Texture> texture_;
  IntrusivePtr<Sprite> sprite_;
  Size designSize_;
  float pixelScale_ = 0;
  int pixelsWide_ = 0, pixelsHigh_ = 0;
  bool captured_ = false;
};

} // namespace eng
