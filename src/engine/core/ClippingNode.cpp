// @file Rectangle clipping.
#include "engine/core/ClippingNode.h"

#include "engine/core/Renderer.h"

namespace eng {

IntrusivePtr<ClippingNode> ClippingNode::create(const Rect& region)
{
  auto c = make<ClippingNode>();
  c->setClippingRegion(region);
  return c;
}

Rect ClippingNode::getClippingRegion() const
{
  if (region_)
    return *region_;
  const Size& s = getContentSize();
  return {0, 0, s.width, s.height};
}

void ClippingNode::visit(Renderer& renderer, const AffineTransform& parentTransform,
                         std::uint32_t parentFlags)
{
  if (!isVisible())
    return;
  if (!enabled_) {
    Node::visit(renderer, parentTransform, parentFlags);
    return;
  }
  // Stencil-free: a rotated clipping node clips to the bounds of its turned rectangle.
  const AffineTransform world = parentTransform * getNodeToParentTransform();
  renderer.pushClip(world.applyToRect(getClippingRegion()));
  Node::visit(renderer, parentTransform, parentFlags);
  renderer.popClip();
}

} // namespace eng
