// @file A node whose children are clipped to a rectangle (its content size unless a region is given).
#pragma once

#include "engine/core/Node.h"

#include <optional>

namespace eng {

class ClippingNode : public Node {
public:
  ClippingNode() = default;
  static IntrusivePtr<ClippingNode> create() { return make<ClippingNode>(); }
  static IntrusivePtr<ClippingNode> create(const Rect& region);

  /// Region in node space; without one the rectangle (0, 0, content size) clips.
  void setClippingRegion(const Rect& region) { region_ = region; }
  void clearClippingRegion() { region_.reset(); }
  Rect getClippingRegion() const;
  bool isClippingEnabled() const { return enabled_; }
  void setClippingEnabled(bool on) { enabled_ = on; }

  void visit(Renderer& renderer, const AffineTransform& parentTransform, std::uint32_t parentFlags) override;

private:
  std::optional<Rect> region_;
  bool enabled_ = true;
};

} // namespace eng
