// @file Off-screen render targets shown as sprites.
#include "engine/core/RenderTargetNode.h"

#include "engine/core/Director.h"
#include "engine/core/Log.h"
#include "engine/core/Renderer.h"

#include <cmath>

namespace eng {

// Pairs a lazily created texture with the sprite that shows it. The first capture makes both
// through ensureTarget, then has the renderer fill the texture in a pass of its own; later
// captures reuse them. Until a capture has succeeded, visit draws nothing and readPixels returns
// false.
RenderTargetNode::~RenderTargetNode() = default;

IntrusivePtr<RenderTargetNode> RenderTargetNode::create(const Size& designSize, float pixelScale)
{
  auto node = make<RenderTargetNode>();
  node->designSize_ = designSize;
  node->pixelScale_ = pixelScale;
  node->setContentSize(designSize);
  node->setAnchorPoint({0.5f, 0.5f});
  return node;
}

bool RenderTargetNode::ensureTarget()
{
  // The first successful call settles the pixel size; a later change of the screen's scale does
  // not resize the target.
  if (texture_)
    return true;
  RenderDevice* device = Director::getInstance().getRenderDevice();
  if (!device || designSize_.width <= 0 || designSize_.height <= 0)
    return false;
  const float scale = pixelScale_ > 0 ? pixelScale_ : Director::getInstance().getViewport().scale;
  // Rounded up so that a fraction of a pixel is not cut off: a width of 33 at scale 1.5 is 49.5,
  // giving 50 pixels.
  pixelsWide_ = std::max(1, static_cast<int>(std::ceil(designSize_.width * scale)));
  pixelsHigh_ = std::max(1, static_cast<int>(std::ceil(designSize_.height * scale)));
  const TextureHandle handle = device->createRenderTarget(pixelsWide_, pixelsHigh_);
  // texture_ is still null here, so the next capture tries again.
  if (!handle) {
    log("RenderTargetNode: the render device could not create a %dx%d target", pixelsWide_, pixelsHigh_);
    return false;
  }
  texture_ = make<Texture>(handle, pixelsWide_, pixelsHigh_, "rendertarget");
  texture_->setPremultipliedAlpha(true);
  sprite_ = Sprite::createWithTexture(texture_);
  sprite_->setAnchorPoint({0, 0});
  // Brings the pixels back to design units: 50 pixels for a width of 33 give a scale of 0.66.
  sprite_->setScale(designSize_.width / static_cast<float>(pixelsWide_),
                    designSize_.height / static_cast<float>(pixelsHigh_));
  return true;
}

bool RenderTargetNode::capture(Node* root, Color4B clearColour, bool clearFirst)
{
  if (!ensureTarget())
    return false;
  Renderer& renderer = Director::getInstance().getRenderer();
  Viewport vp;
  vp.design = designSize_;
  vp.output = {static_cast<float>(pixelsWide_), static_cast<float>(pixelsHigh_)};
  // Taken from the rounded width, not from pixelScale_, so the design width fills the texture
  // exactly.
  vp.scale = vp.output.width / designSize_.width;
  vp.offset = {0, 0};
  if (root) {
    // Only the parent's transform is passed, because the root's visit applies the root's own.
    const AffineTransform parent =
        root->getParent() ? root->getParent()->getNodeToWorldTransform() : AffineTransform::identity();
    renderer.renderToTarget(root, texture_->getHandle(), vp, clearColour, parent, clearFirst);
  } else {
    renderer.renderToTarget(
        [this](Renderer& r) {
          // This node's visit never walks its children, so they are put in order here; the
          // identity transform keeps the node's own position out of the picture.
          sortAllChildren();
          for (const auto& child : children_)
            child->visit(r, AffineTransform::identity(), 0);
        },
        texture_->getHandle(), vp, clearColour, clearFirst);
  }
  captured_ = true;
  return true;
}

bool RenderTargetNode::readPixels(ImageData& out)
{
  RenderDevice* device = Director::getInstance().getRenderDevice();
  if (!device || !texture_ || !captured_)
    return false;
  device->setRenderTarget(texture_->getHandle());
  const bool ok = device->readPixels(out);
  // Hands the device back to the target of the open pass, so reading in the middle of a pass does
  // not redirect its drawing.
  device->setRenderTarget(Director::getInstance().getRenderer().currentTarget());
  return ok;
}

void RenderTargetNode::visit(Renderer& renderer, const AffineTransform& parentTransform,
                             std::uint32_t parentFlags)
{
  if (!isVisible() || !sprite_ || !captured_)
    return;
  const AffineTransform t = parentTransform * getNodeToParentTransform();
  // Copied at every visit, so fading or tinting this node affects the picture without a new
  // capture.
  sprite_->setOpacity(getDisplayedOpacity());
  sprite_->setColor(getDisplayedColor());
  sprite_->visit(renderer, t, parentFlags);
}

} // namespace eng
