// @file The action base classes: an action changes its target over time; finite actions have a duration
// and end exactly when it has elapsed, with their exact end value.
#pragma once

#include "engine/core/Node.h"
#include "engine/core/Ref.h"

#include <algorithm>

namespace eng {

/// Seconds of tolerance below which an interval counts as finished (float steps of 1/60 s accumulate
/// rounding error; a 1 s action must end on the 60th step).
inline constexpr double kActionTimeEpsilon = 1e-6;

class Action : public Ref {
public:
  Action() = default;
  ~Action() override = default;

  virtual IntrusivePtr<Action> clone() const = 0;
  /// Called once before the first step. Overrides call the base.
  virtual void startWithTarget(Node* target);
  /// Called once when the action finishes or is stopped. Overrides call the base.
  virtual void stop();
  virtual bool isDone() const { return true; }
  /// Advances by dt seconds.
  virtual void step(float dt) = 0;
  /// Applies progress t (0 at the start, 1 at the end; easing may go beyond).
  virtual void update(float t) { (void)t; }
  /// Runs forever (RepeatForever, or an action wrapping one): such actions cannot be sequenced.
  virtual bool isEndless() const { return false; }
  /// Starting, stepping, stopping and dropping it change nothing but its own target: it runs no outside
  /// code and adds or removes no node, action or timer, so it cannot end its target's life or its own.
  /// The action manager steps such actions without holding them. False unless an action knows better.
  virtual bool isSelfContained() const { return false; }
  Node* getTarget() const { return target_; }
  Node* getOriginalTarget() const { return originalTarget_; }
  void setTarget(Node* target) { target_ = target; }
  int getTag() const { return tag_; }
  void setTag(int tag) { tag_ = tag; }

protected:
  Node* target_ = nullptr;
  Node* originalTarget_ = nullptr;
  int tag_ = kInvalidTag;
};

class FiniteTimeAction : public Action {
public:
  float getDuration() const { return duration_; }
  void setDuration(float duration) { duration_ = duration > 0 ? duration : 0; }
  IntrusivePtr<FiniteTimeAction> cloneFinite() const;

protected:
  float duration_ = 0;
};

/// Runs over its duration; update(t) receives elapsed / duration (1 for a zero duration).
class ActionInterval : public FiniteTimeAction {
public:
  explicit ActionInterval(float duration = 0) { setDuration(duration); }
  void startWithTarget(Node* target) override;
  void step(float dt) override { update(advance(dt)); }
  bool isDone() const override { return !firstTick_ && elapsed_ + kActionTimeEpsilon >= duration_; }
  /// Seconds counted since the start (an animation its runner skips asks the runner).
  virtual double getElapsed() const { return elapsed_; }

protected:
  /// Counts the step's time and returns the progress step() hands to update().
  float advance(float dt)
  {
    firstTick_ = false;
    elapsed_ += dt;
    float t = 1;
    if (duration_ > 0 && elapsed_ + kActionTimeEpsilon < duration_)
      t = static_cast<float>(std::clamp(elapsed_ / duration_, 0.0, 1.0));
    return t;
  }

  double elapsed_ = 0;
  bool firstTick_ = true;
};

/// Happens at once: update(1) on its first step.
class ActionInstant : public FiniteTimeAction {
public:
  void startWithTarget(Node* target) override;
  void step(float dt) override;
  bool isDone() const override { return done_; }

protected:
  bool done_ = false;
};

} // namespace eng
