// @file Frame animations.
#include "engine/core/Animation.h"

namespace eng {

// Builds, extends, sums and copies a list of sprite frames with delays, leaving out null frames as
// they come in.
Animation::Animation(const std::vector<IntrusivePtr<SpriteFrame>>& frames, float delayPerUnit, unsigned loops)
    : loops_(loops)
{
  setDelayPerUnit(delayPerUnit);
  for (const auto& f : frames)
    if (f)
      frames_.push_back({f, 1});
}

void Animation::addSpriteFrame(const IntrusivePtr<SpriteFrame>& frame, float delayUnits)
{
  // A negative or NaN delay fails the comparison and is stored as 0.
  if (frame)
    frames_.push_back({frame, delayUnits > 0 ? delayUnits : 0});
}

float Animation::getTotalDelayUnits() const
{
  float total = 0;
  for (const auto& f : frames_)
    total += f.delayUnits;
  return total;
}

IntrusivePtr<Animation> Animation::clone() const
{
  auto a = make<Animation>();
  // Copies the list, while both animations share the sprite frames in it.
  a->frames_ = frames_;
  a->delayPerUnit_ = delayPerUnit_;
  a->loops_ = loops_;
  a->restoreOriginalFrame_ = restoreOriginalFrame_;
  return a;
}

} // namespace eng
