// @file Easing curves and the wrappers that apply them.
#include "engine/core/Easing.h"

#include <cmath>

namespace eng {
namespace ease {
namespace {
constexpr float kPi = 3.14159265358979323846f;
// Scales how far the back curves leave the 0..1 range; with this value backIn dips to about -0.1.
constexpr float kBackOvershoot = 1.70158f;
} // namespace

// Every curve returns exactly 0 and 1 at its ends so that eased actions finish on their exact end value.
#define BG_ENDS(t)                                                                                           \
  if ((t) <= 0)                                                                                              \
    return 0;                                                                                                \
  if ((t) >= 1)                                                                                              \
    return 1;

// Rates above 1 start slowly: with rate 2, t = 0.5 gives 0.25. Rate 1 is linear.
float rateIn(float t, float rate)
{
  BG_ENDS(t)
  return std::pow(t, rate);
}

// Inverse of rateIn for the same rate: with rate 2, t = 0.25 gives 0.5. Rate 0 has no inverse, so
// the result is 1 as soon as t is above 0.
float rateOut(float t, float rate)
{
  BG_ENDS(t)
  return rate != 0 ? std::pow(t, 1 / rate) : 1;
}

float rateInOut(float t, float rate)
{
  BG_ENDS(t)
  t *= 2;
  // t now runs 0..2 and picks the half. With rate 2, an original t of 0.25 gives 0.5 * 0.5^2 =
  // 0.125, and 0.75 gives 1 - 0.125 = 0.875; both halves meet at 0.5.
  if (t < 1)
    return 0.5f * std::pow(t, rate);
  return 1.0f - 0.5f * std::pow(2 - t, rate);
}

// Four parabolas with the same factor, 7.5625 = 2.75^2, which makes the first one reach exactly 1
// at t = 1 / 2.75.
float bounceOut(float t)
{
  BG_ENDS(t)
  if (t < 1 / 2.75f)
    return 7.5625f * t * t;
  if (t < 2 / 2.75f) {
    // Moves the origin to the middle of this arc, its lowest point at 0.75. At both borders the
    // distance is 0.5 / 2.75, so the arc adds 0.25 and joins its neighbours at 1. The later arcs
    // work alike, with smaller dips.
    t -= 1.5f / 2.75f;
    return 7.5625f * t * t + 0.75f;
  }
  if (t < 2.5f / 2.75f) {
    t -= 2.25f / 2.75f;
    return 7.5625f * t * t + 0.9375f;
  }
  t -= 2.625f / 2.75f;
  return 7.5625f * t * t + 0.984375f;
}

// bounceOut turned around in both time and value: t = 0.5 gives 1 - 0.765625 = 0.234375.
float bounceIn(float t)
{
  BG_ENDS(t)
  return 1 - bounceOut(1 - t);
}

float bounceInOut(float t)
{
  BG_ENDS(t)
  if (t < 0.5f)
    return (1 - bounceOut(1 - t * 2)) * 0.5f;
  // The second half maps 0.5..1 to a full bounceOut, scaled into 0.5..1. At t = 0.5 the inner call
  // returns 0, so the halves join at 0.5.
  return bounceOut(t * 2 - 1) * 0.5f + 0.5f;
}

float backIn(float t)
{
  BG_ENDS(t)
  const float s = kBackOvershoot;
  // Negative while t is below s / (s + 1), about 0.63: the action first moves backwards. At t =
  // 0.5 the result is about -0.088.
  return t * t * ((s + 1) * t - s);
}

float backOut(float t)
{
  BG_ENDS(t)
  const float s = kBackOvershoot;
  // Shifts t to -1..0, which mirrors backIn: t = 0.5 gives about 1.088, past the end value before
  // settling on it.
  t -= 1;
  return t * t * ((s + 1) * t + s) + 1;
}

float backInOut(float t)
{
  BG_ENDS(t)
  const float s = kBackOvershoot * 1.525f;
  t *= 2;
  if (t < 1)
    return (t * t * ((s + 1) * t - s)) / 2;
  // Shifts the second half to -1..0. At the middle this is -1, and the formula gives -0.5 + 1 =
  // 0.5, where the first half also ends.
  t -= 2;
  return (t * t * ((s + 1) * t + s)) / 2 + 1;
}

float sineIn(float t)
{
  BG_ENDS(t)
  return 1 - std::cos(t * kPi / 2);
}

float sineOut(float t)
{
  BG_ENDS(t)
  return std::sin(t * kPi / 2);
}

float sineInOut(float t)
{
  BG_ENDS(t)
  return -0.5f * (std::cos(kPi * t) - 1);
}

#undef BG_ENDS

float bezier(float t, float p0, float p1, float p2, float p3)
{
  if (t <= 0)
    return p0;
  if (t >= 1)
    return p3;
  // Here t is the curve parameter itself, with no solving for a time axis. Control values 0, 0, 1,
  // 1 at t = 0.25 give 0.140625 + 0.015625 = 0.15625.
  const float u = 1 - t;
  return u * u * u * p0 + 3 * t * u * u * p1 + 3 * t * t * u * p2 + t * t * t * p3;
}

} // namespace ease

// The base is built before inner_, so the duration is read from the parameter. Without an inner
// action the duration is 0 and endless_ stays false.
ActionEase::ActionEase(const IntrusivePtr<ActionInterval>& inner)
    : ActionInterval(inner ? inner->getDuration() : 0), inner_(inner), endless_(inner && inner->isEndless())
{
}

void ActionEase::startWithTarget(Node* target)
{
  ActionInterval::startWithTarget(target);
  if (inner_)
    inner_->startWithTarget(target);
}

void ActionEase::stop()
{
  // The inner action stops first, in the reverse of the starting order.
  if (inner_)
    inner_->stop();
  ActionInterval::stop();
}

void ActionEase::step(float dt)
{
  // endless_ is only true with a non-null inner action, so this branch needs no check of its own.
  if (endless_)
    inner_->step(dt);
  else
    ActionInterval::step(dt);
}

bool ActionEase::isDone() const
{
  return endless_ ? false : ActionInterval::isDone();
}

void ActionEase::update(float t)
{
  // The eased value is passed on unclamped, so the inner action must cope with progress below 0 or
  // above 1.
  if (inner_)
    inner_->update(ease(t));
}

// clone() copies the inner action too, so that two copies never drive the same one. The cast is
// needed because clone() returns the Action base, while the constructor takes an ActionInterval.
#define BG_ENG_DEFINE_EASE(Name, fn)                                                                         \
  IntrusivePtr<Action> Name::clone() const                                                                   \
  {                                                                                                          \
    return make<Name>(inner_ ? dynamic_pointer_cast<ActionInterval>(inner_->clone()) : nullptr);             \
  }                                                                                                          \
  float Name::ease(float t) const                                                                            \
  {                                                                                                          \
    return ease::fn(t);                                                                                      \
  }

BG_ENG_DEFINE_EASE(EaseBounceIn, bounceIn)
BG_ENG_DEFINE_EASE(EaseBounceOut, bounceOut)
BG_ENG_DEFINE_EASE(EaseBounceInOut, bounceInOut)
BG_ENG_DEFINE_EASE(EaseBackIn, backIn)
BG_ENG_DEFINE_EASE(EaseBackOut, backOut)
BG_ENG_DEFINE_EASE(EaseBackInOut, backInOut)
BG_ENG_DEFINE_EASE(EaseSineIn, sineIn)
BG_ENG_DEFINE_EASE(EaseSineOut, sineOut)
BG_ENG_DEFINE_EASE(EaseSineInOut, sineInOut)
#undef BG_ENG_DEFINE_EASE

#define BG_ENG_DEFINE_RATE_EASE(Name, fn)                                                                    \
  IntrusivePtr<Action> Name::clone() const                                                                   \
  {                                                                                                          \
    return make<Name>(inner_ ? dynamic_pointer_cast<ActionInterval>(inner_->clone()) : nullptr, rate_);      \
  }                                                                                                          \
  float Name::ease(float t) const                                                                            \
  {                                                                                                          \
    return ease::fn(t, rate_);                                                                               \
  }

BG_ENG_DEFINE_RATE_EASE(EaseIn, rateIn)
BG_ENG_DEFINE_RATE_EASE(EaseOut, rateOut)
BG_ENG_DEFINE_RATE_EASE(EaseInOut, rateInOut)
#undef BG_ENG_DEFINE_RATE_EASE

IntrusivePtr<Action> EaseBezier::clone() const
{
  return make<EaseBezier>(inner_ ? dynamic_pointer_cast<ActionInterval>(inner_->clone()) : nullptr, p0_, p1_,
                          p2_, p3_);
}

float EaseBezier::ease(float t) const
{
  // The qualified name reaches the namespace: a lookup before :: skips functions, so this method
  // of the same name does not hide it.
  return ease::bezier(t, p0_, p1_, p2_, p3_);
}

} // namespace eng
