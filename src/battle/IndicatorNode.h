// @file IndicatorNode: the small health bar over a unit, a red bar under a green one that shrinks with
// the health left.
#pragma once

#include "engine/core/Label.h"
#include "engine/core/Node.h"
#include "engine/core/Sprite.h"

class IndicatorNode : public eng::Node {
public:
  /// Width and height of the bar in the unit's space.
  static constexpr float IndicatorWidth = 30.0f;
  static constexpr float IndicatorHeight = 4.0f;

  static eng::IntrusivePtr<IndicatorNode> create();
  bool init();

  /// The share of health left; clamped to [0, 1].
  void setProgress(float p);
  float getProgress() const { return _progress; }
  /// Adds the "current/max" figures beside the bar, only in test mode ("testMode" in the configuration).
  void displayHP(float maxValue);

  eng::Sprite* getBackground() const { return _background.get(); }
  eng::Sprite* getForeground() const { return _foreground.get(); }

private:
  eng::IntrusivePtr<eng::Sprite> _background;
  eng::IntrusivePtr<eng::Sprite> _foreground;
  eng::IntrusivePtr<eng::Label> _debug;
  float _progress = 1;
  float _maxValue = 0;
};
