// @file A frame animation: sprite frames with delays in units, played a number of loops.
#pragma once

#include "engine/core/SpriteFrame.h"

#include <vector>

namespace eng {

struct AnimationFrame {
  IntrusivePtr<SpriteFrame> frame;
  float delayUnits = 1;
};

/// An Animate takes the frames' count, delays and loops when it is made: change an animation before making
/// actions of it.
class Animation : public Ref {
public:
  Animation() = default;
  /// Every frame lasts one unit of `delayPerUnit` seconds.
  Animation(const std::vector<IntrusivePtr<SpriteFrame>>& frames, float delayPerUnit, unsigned loops = 1);
  static IntrusivePtr<Animation> create(const std::vector<IntrusivePtr<SpriteFrame>>& frames,
                                        float delayPerUnit, unsigned loops = 1)
  {
    return make<Animation>(frames, delayPerUnit, loops);
  }
  static IntrusivePtr<Animation> create() { return make<Animation>(); }

  void addSpriteFrame(const IntrusivePtr<SpriteFrame>& frame, float delayUnits = 1);
  const std::vector<AnimationFrame>& getFrames() const { return frames_; }
  float getDelayPerUnit() const { return delayPerUnit_; }
  void setDelayPerUnit(float delay) { delayPerUnit_ = delay > 0 ? delay : 0; }
  unsigned getLoops() const { return loops_; }
  void setLoops(unsigned loops) { loops_ = loops; }
  bool getRestoreOriginalFrame() const { return restoreOriginalFrame_; }
  void setRestoreOriginalFrame(bool on) { restoreOriginalFrame_ = on; }
  float getTotalDelayUnits() const;
  /// One loop's length in seconds.
  float getDuration() const { return getTotalDelayUnits() * delayPerUnit_; }
  IntrusivePtr<Animation> clone() const;

private:
  std::vector<AnimationFrame> frames_;
  float delayPerUnit_ = 0;
  unsigned loops_ = 1;
  bool restoreOriginalFrame_ = false;
};

} // namespace eng
