// @file Easing wrappers: they reshape the progress an inner action receives.
#pragma once

#include "engine/core/Action.h"

namespace eng {

/// Easing curves as functions of progress 0..1.
namespace ease {
// The rate functions take the exponent as given, without checking its sign. Larger rates bend the
// curve more; 1 leaves the progress unchanged.
float rateIn(float t, float rate);
float rateOut(float t, float rate);
float rateInOut(float t, float rate);
// In the bounce family the result stays within 0..1 but is not monotonic: the progress runs back
// and forth, so an inner action must accept a smaller value after a larger one.
float bounceIn(float t);
float bounceOut(float t);
float bounceInOut(float t);
// The back family leaves 0..1: backIn below 0 near the start, backOut above 1 near the end, and
// backInOut both.
float backIn(float t);
float backOut(float t);
float backInOut(float t);
// Quarter and half waves, monotonic and within 0..1. At t = 0.5 sineIn gives about 0.293, sineOut
// about 0.707 and sineInOut 0.5.
float sineIn(float t);
float sineOut(float t);
float sineInOut(float t);
/// Cubic Bezier over the progress with control values p0..p3 (p0 = 0 and p3 = 1 keep the ends).
float bezier(float t, float p0, float p1, float p2, float p3);
} // namespace ease

/// Wraps a finite action; same duration, reshaped progress.
class ActionEase : public ActionInterval {
public:
  // Keeps a reference to the given action and does not clone it, so the caller must not run the
  // same object elsewhere at the same time. Null is accepted and makes an action of duration 0
  // that moves nothing.
  explicit ActionEase(const IntrusivePtr<ActionInterval>& inner);
  void startWithTarget(Node* target) override;
  void stop() override;
  // Turns linear progress into eased progress through ease() and hands it to the inner action.
  void update(float t) override;
  /// An endless inner action (a RepeatForever) is stepped as it is, without easing.
  void step(float dt) override;
  // With an endless inner action this is never true; such an action runs until it is stopped from
  // outside.
  bool isDone() const override;
  // Passing the flag on lets an ease around another ease see that the innermost action is endless.
  bool isEndless() const override { return endless_; }
  // A borrowed pointer, valid while this wrapper holds the action; null if it was made without
  // one.
  ActionInterval* getInnerAction() const { return inner_.get(); }
  // The one thing a subclass must supply besides clone(). It should depend on t alone, since
  // nothing here promises evenly spaced calls.
  virtual float ease(float t) const = 0;

protected:
  // Owned jointly with whoever else holds it. Subclasses read it to clone themselves.
  IntrusivePtr<ActionInterval> inner_;

private:
  // Whether the inner action is endless never changes once made: every step and every check asks.
  bool endless_ = false;
};

// Declares a wrapper for a curve without parameters. Each name needs a matching definition macro
// in the source file, which supplies clone() and ease(); a new curve must be added in both places.
#define BG_ENG_DECLARE_EASE(Name)                                                                            \
  class Name : public ActionEase {                                                                           \
  public:                                                                                                    \
    explicit Name(const IntrusivePtr<ActionInterval>& inner) : ActionEase(inner) {}                          \
    static IntrusivePtr<Name> create(const IntrusivePtr<ActionInterval>& inner)                              \
    {                                                                                                        \
      return make<Name>(inner);                                                                              \
    }                                                                                                        \
    IntrusivePtr<Action> clone() const override;                                                             \
    float ease(float t) const override;                                                                      \
  };

BG_ENG_DECLARE_EASE(EaseBounceIn)
BG_ENG_DECLARE_EASE(EaseBounceOut)
BG_ENG_DECLARE_EASE(EaseBounceInOut)
BG_ENG_DECLARE_EASE(EaseBackIn)
BG_ENG_DECLARE_EASE(EaseBackOut)
BG_ENG_DECLARE_EASE(EaseBackInOut)
BG_ENG_DECLARE_EASE(EaseSineIn)
BG_ENG_DECLARE_EASE(EaseSineOut)
BG_ENG_DECLARE_EASE(EaseSineInOut)
#undef BG_ENG_DECLARE_EASE

#define BG_ENG_DECLARE_RATE_EASE(Name)                                                                       \
  class Name : public ActionEase {                                                                           \
  public:                                                                                                    \
    Name(const IntrusivePtr<ActionInterval>& inner, float rate) : ActionEase(inner), rate_(rate) {}          \
    static IntrusivePtr<Name> create(const IntrusivePtr<ActionInterval>& inner, float rate)                  \
    {                                                                                                        \
      return make<Name>(inner, rate);                                                                        \
    }                                                                                                        \
    IntrusivePtr<Action> clone() const override;                                                             \
    float ease(float t) const override;                                                                      \
    float getRate() const { return rate_; }                                                                  \
                                                                                                             \
  private:                                                                                                   \
    float rate_;                                                                                             \
  };

BG_ENG_DECLARE_RATE_EASE(EaseIn)
BG_ENG_DECLARE_RATE_EASE(EaseOut)
BG_ENG_DECLARE_RATE_EASE(EaseInOut)
#undef BG_ENG_DECLARE_RATE_EASE

/// Cubic Bezier easing with four control values.
class EaseBezier : public ActionEase {
public:
  // The four values are kept as given. With p0 other than 0 or p3 other than 1, the inner action
  // starts or finishes away from its usual ends: p3 = 0 brings it back to its start.
  EaseBezier(const IntrusivePtr<ActionInterval>& inner, float p0, float p1, float p2, float p3)
      : ActionEase(inner), p0_(p0), p1_(p1), p2_(p2), p3_(p3)
  {
  }
  static IntrusivePtr<EaseBezier> create(const IntrusivePtr<ActionInterval>& inner, float p0, float p1,
                                         float p2, float p3)
  {
    return make<EaseBezier>(inner, p0, p1, p2, p3);
  }
  IntrusivePtr<Action> clone() const override;
  float ease(float t) const override;

private:
  // Fixed after construction, as there are no setters; clone() hands them on in this same order.
  float p0_, p1_, p2_, p3_;
};

} // namespace eng
