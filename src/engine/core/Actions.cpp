// @file The concrete actions.
#include "engine/core/Actions.h"

#include "engine/core/ActionManager.h"
#include "engine/core/Numbers.h"
#include "engine/core/ProgressTimer.h"
#include "engine/core/Sprite.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <typeinfo>

namespace eng {
namespace {

// Boundaries inside composed actions are compared with a little slack: a step sum of 1/60 s floats may
// land a hair before an action's end time, and the action must still finish in that step.
constexpr double kBoundaryEpsilon = 1e-5;

// Both list constructors pass through here, so the loops over actions_ and parts_ can dereference
// each entry without a null test. The order of the remaining actions is kept.
std::vector<FiniteActionPtr> withoutNulls(std::vector<FiniteActionPtr> actions)
{
  actions.erase(std::remove_if(actions.begin(), actions.end(), [](const FiniteActionPtr& a) { return !a; }),
                actions.end());
  return actions;
}

// Clones each child instead of sharing the pointer: children carry running state such as start
// values, so two composites must not run the same objects.
std::vector<FiniteActionPtr> cloneAll(const std::vector<FiniteActionPtr>& actions)
{
  std::vector<FiniteActionPtr> out;
  for (const auto& a : actions)
    out.push_back(a->cloneFinite());
  return out;
}

// Works in float so that b may lie below a: from 200 to 100 at t = 0.25 gives 175. The clamp comes
// before the cast, since a progress outside 0..1 could otherwise leave the byte range and wrap.
std::uint8_t lerp8(std::uint8_t a, std::uint8_t b, float t)
{
  const float v = a + (static_cast<float>(b) - a) * t;
  return static_cast<std::uint8_t>(std::clamp(roundToLong(v), 0l, 255l));
}

// Here the far end is a signed offset, so leaving 0..255 is an ordinary case: 200 plus 100 at t =
// 1 is 300 and comes out as 255.
std::uint8_t add8(std::uint8_t a, int delta, float t)
{
  return static_cast<std::uint8_t>(std::clamp(roundToLong(a + delta * t), 0l, 255l));
}

// Cubic Bezier in one coordinate: the four weights add up to 1, giving a at t = 0 and d at t = 1.
// The callers pass 0 for a because their points are relative to the start.
float bezierAt(float a, float b, float c, float d, float t)
{
  const float u = 1 - t;
  return u * u * u * a + 3 * t * u * u * b + 3 * t * t * u * c + t * t * t * d;
}

} // namespace

// --- Sequence -----------------------------------------------------------------------------------------

Sequence::Sequence(std::vector<FiniteActionPtr> actions) : actions_(withoutNulls(std::move(actions)))
{
  // Summed in double, so the boundaries of a long list do not drift with float rounding. Durations
  // 1, 0 and 2 give the parts 0..1, 1..1 and 1..3.
  double total = 0;
  parts_.reserve(actions_.size());
  for (const auto& a : actions_) {
    const double start = total;
    total += a->getDuration();
    const bool contained = a->isSelfContained();
    // The part keeps a bare pointer; actions_ owns the action and is not changed after
    // construction, so the pointer lasts as long as the sequence.
    parts_.push_back({a.get(), start, total, !contained && !(a->getDuration() > 0)});
    // A single child that may reach beyond the target makes the whole sequence count as not
    // self-contained.
    selfContained_ = selfContained_ && contained;
  }
  setDuration(static_cast<float>(total));
}

IntrusivePtr<Sequence> Sequence::create(std::vector<FiniteActionPtr> actions)
{
  return make<Sequence>(std::move(actions));
}

IntrusivePtr<Action> Sequence::clone() const
{
  return make<Sequence>(cloneAll(actions_));
}

// No child is started here. run() starts each one when its turn comes, so that it reads its start
// values from the target as the previous child left it.
void Sequence::startWithTarget(Node* target)
{
  ActionInterval::startWithTarget(target);
  current_ = 0;
  currentStarted_ = false;
}

void Sequence::stop()
{
  // Only the current child can be running: earlier ones were stopped by run() as they finished,
  // and later ones have not been started.
  if (current_ < actions_.size() && currentStarted_)
    actions_[current_]->stop();
  currentStarted_ = false;
  ActionInterval::stop();
}

// Turns overall progress into time, finishes every child whose end has been reached and gives the
// one after them its own progress. With durations 1, 0 and 2, t = 0.5 is time 1.5: the first two
// finish, and the third is updated with (1.5 - 1) / 2 = 0.25.
inline void Sequence::run(float t)
{
  const double time = static_cast<double>(t) * duration_;
  // Most steps fall inside a running action that lasts: one update, nothing to hold.
  if (currentStarted_ && current_ < parts_.size() && t < 1) {
    const Part& part = parts_[current_];
    // Uses the same slack as the loop below, so a child at its boundary falls through to the loop,
    // which finishes it and moves on.
    if (!part.held && time + kBoundaryEpsilon < part.end) {
      const double length = part.end - part.start;
      part.action->update(length > 0 ? static_cast<float>((time - part.start) / length) : 1.0f);
      return;
    }
  }
  Node* target = target_;
  while (current_ < parts_.size()) {
    const Part part = parts_[current_];
    // Hold an instant action that may reach beyond the target: it may remove the node and, with it, this
    // sequence's actions.
    const FiniteActionPtr hold(part.held ? part.action : nullptr);
    FiniteTimeAction* action = part.action;
    if (!currentStarted_) {
      action->startWithTarget(target);
      currentStarted_ = true;
    }
    // t >= 1 is tested on its own so that the last step finishes every remaining child, whatever
    // rounding has done to the times.
    if (t >= 1 || time + kBoundaryEpsilon >= part.end) {
      // The child gets progress 1 before it is stopped, so it lands on its exact end value and the
      // next child starts from there.
      action->update(1);
      action->stop();
      ++current_;
      currentStarted_ = false;
      continue;
    }
    const double length = part.end - part.start;
    action->update(length > 0 ? static_cast<float>((time - part.start) / length) : 1.0f);
    break;
  }
}

void Sequence::update(float t)
{
  run(t);
}

// Goes straight from the counted time to run(), the same work update() does.
void Sequence::step(float dt)
{
  run(advance(dt));
}

// --- Spawn --------------------------------------------------------------------------------------------

Spawn::Spawn(std::vector<FiniteActionPtr> actions) : actions_(withoutNulls(std::move(actions)))
{
  float longest = 0;
  for (const auto& a : actions_) {
    longest = std::max(longest, a->getDuration());
    const bool contained = a->isSelfContained();
    // One flag per entry of actions_, at the same index. The negated comparison counts a duration
    // of zero or below as instant.
    held_.push_back(!contained && !(a->getDuration() > 0) ? 1 : 0);
    selfContained_ = selfContained_ && contained;
  }
  setDuration(longest);
}

IntrusivePtr<Spawn> Spawn::create(std::vector<FiniteActionPtr> actions)
{
  return make<Spawn>(std::move(actions));
}

IntrusivePtr<Action> Spawn::clone() const
{
  return make<Spawn>(cloneAll(actions_));
}

// Unlike in a sequence, all children start now and so read the target before any of them has
// changed it. finished_ gets its size here; until then it is empty, and update() and stop() touch
// no child.
void Spawn::startWithTarget(Node* target)
{
  ActionInterval::startWithTarget(target);
  finished_.assign(actions_.size(), 0);
  for (auto& a : actions_)
    a->startWithTarget(target);
}

void Spawn::stop()
{
  for (std::size_t i = 0; i < actions_.size(); ++i)
    if (i < finished_.size() && !finished_[i]) {
      actions_[i]->stop();
      finished_[i] = 1;
    }
  ActionInterval::stop();
}

void Spawn::update(float t)
{
  // Each child is measured against its own duration, not the spawn's. With children of 1 and 2
  // seconds, t = 0.75 is time 1.5: the first finishes, the second is updated with 0.75.
  const double time = static_cast<double>(t) * duration_;
  for (std::size_t i = 0; i < actions_.size() && i < finished_.size(); ++i) {
    if (finished_[i])
      continue;
    FiniteTimeAction* action = actions_[i].get();
    // Held only when it is instant and may reach beyond its target (see Sequence).
    const FiniteActionPtr hold(held_[i] ? action : nullptr);
    const double d = action->getDuration();
    if (t >= 1 || d <= 0 || time + kBoundaryEpsilon >= d) {
      action->update(1);
      // Looked up again because the update may have run a callback that stopped this spawn; stop()
      // has then already stopped this child and set its flag.
      if (i < finished_.size() && !finished_[i]) {
        finished_[i] = 1;
        action->stop();
      }
    } else {
      action->update(static_cast<float>(time / d));
    }
  }
}

// --- Repeat, RepeatForever ----------------------------------------------------------------------------

Repeat::Repeat(const FiniteActionPtr& action, unsigned times) : inner_(action), times_(action ? times : 0)
{
  // A null action gives zero times and zero duration, so the repeat is over at once.
  setDuration(action ? action->getDuration() * static_cast<float>(times) : 0.0f);
}

IntrusivePtr<Repeat> Repeat::create(const FiniteActionPtr& action, unsigned times)
{
  return make<Repeat>(action, times);
}

IntrusivePtr<Action> Repeat::clone() const
{
  return make<Repeat>(inner_ ? inner_->cloneFinite() : nullptr, times_);
}

// The inner action is not started here; update() starts it at the beginning of each round, so each
// round reads the target afresh.
void Repeat::startWithTarget(Node* target)
{
  ActionInterval::startWithTarget(target);
  completed_ = 0;
  innerRunning_ = false;
}

void Repeat::stop()
{
  if (innerRunning_)
    inner_->stop();
  innerRunning_ = false;
  ActionInterval::stop();
}

// Finishes every round whose end has passed, then places the inner action within the current one.
// With an inner duration of 2 and 3 times, t = 0.75 is time 4.5: the rounds ending at 2 and 4 are
// completed, and the third gets (4.5 - 4) / 2 = 0.25.
void Repeat::update(float t)
{
  if (!inner_)
    return;
  const double d = inner_->getDuration();
  const double time = static_cast<double>(t) * duration_;
  Node* target = target_;
  FiniteActionPtr inner = inner_;
  // With an inner duration of zero the condition holds until the count is reached, so all rounds
  // of an instant action run in the first update.
  while (completed_ < times_ && (t >= 1 || d <= 0 || time + kBoundaryEpsilon >= (completed_ + 1) * d)) {
    if (!innerRunning_)
      inner->startWithTarget(target);
    inner->update(1);
    inner->stop();
    innerRunning_ = false;
    ++completed_;
  }
  // Rounds can only be left over when d is above zero, as the loop above completes them all
  // otherwise; the division below relies on that.
  if (completed_ < times_) {
    if (!innerRunning_) {
      inner->startWithTarget(target);
      innerRunning_ = true;
    }
    inner->update(static_cast<float>((time - completed_ * d) / d));
  }
}

// interval_ and animate_ are views of the action that inner_ owns. interval_ is null for an
// instant, which has no elapsed time to carry over.
RepeatForever::RepeatForever(const FiniteActionPtr& action)
    : inner_(action), interval_(dynamic_cast<ActionInterval*>(action.get())),
      innerContained_(action && action->isSelfContained())
{
  // An exact type match, not a dynamic_cast: step() calls Animate's methods directly, which would
  // bypass the overrides of a derived class.
  if (const FiniteTimeAction* inner = action.get(); inner && typeid(*inner) == typeid(Animate))
    animate_ = static_cast<Animate*>(action.get());
}

IntrusivePtr<RepeatForever> RepeatForever::create(const FiniteActionPtr& action)
{
  return make<RepeatForever>(action);
}

IntrusivePtr<Action> RepeatForever::clone() const
{
  return make<RepeatForever>(inner_ ? inner_->cloneFinite() : nullptr);
}

// Starts the inner action at once; step() then relies on it being started and restarts it itself
// after each round.
void RepeatForever::startWithTarget(Node* target)
{
  ActionInterval::startWithTarget(target);
  if (inner_)
    inner_->startWithTarget(target);
}

void RepeatForever::stop()
{
  if (inner_)
    inner_->stop();
  ActionInterval::stop();
}

void RepeatForever::step(float dt)
{
  if (Animate* animate = animate_) {
    // What the general path below does, with the calls resolved: an animation cannot end its target or
    // itself, so nothing needs holding either.
    Node* target = target_;
    // Also wakes the animation if a runner had left it unstepped, so the elapsed time read below
    // is up to date.
    animate->stepFrames(dt);
    if (!animate->ActionInterval::isDone() || !target)
      return;
    const double d = animate->getDuration();
    if (d <= 0) {
      animate->Animate::startWithTarget(target);
      return;
    }
    // The time past the end must be read before the restart, which begins a new round. With a
    // length of 0.8 and 2.0 elapsed, 1.2 is left over, and fmod reduces that to 0.4 within the
    // current round.
    double leftover = animate->getElapsed() - d;
    if (leftover > d)
      leftover = std::fmod(leftover, d);
    animate->Animate::startWithTarget(target);
    if (leftover > 0)
      animate->stepFrames(static_cast<float>(leftover));
    return;
  }
  if (!inner_)
    return;
  // Held unless it keeps to its target: it may end the target and this action with it.
  const FiniteActionPtr hold(innerContained_ ? nullptr : inner_.get());
  FiniteTimeAction* inner = inner_.get();
  ActionInterval* interval = interval_;
  Node* target = target_;
  // Only locals from here on: this action may have ended with its target.
  inner->step(dt);
  if (!inner->isDone() || !target)
    return;
  const double d = inner->getDuration();
  if (d <= 0 || !interval) {
    // Instant or zero-length: once per step.
    inner->startWithTarget(target);
    return;
  }
  // Carry the time past the end into the next round (a large step may cover several rounds).
  double leftover = interval->getElapsed() - d;
  if (leftover > d)
    leftover = std::fmod(leftover, d);
  // The restart reads the target again, so a repeated MoveBy goes on from where the last round
  // ended instead of jumping back.
  inner->startWithTarget(target);
  if (leftover > 0)
    inner->step(static_cast<float>(leftover));
}

// --- transforms ---------------------------------------------------------------------------------------

void MoveBy::startWithTarget(Node* target)
{
  ActionInterval::startWithTarget(target);
  start_ = target ? target->getPosition() : Vec2{};
}

void MoveBy::update(float t)
{
  // Computed from the stored start, not added to the current position: rounding does not build up,
  // but a position set by anyone else during the move is overwritten at the next update.
  if (target_)
    target_->setPosition(start_ + delta_ * t);
}

void MoveTo::startWithTarget(Node* target)
{
  MoveBy::startWithTarget(target);
  // Must follow the base call, which stores start_. The delta is worked out at each start, so the
  // same action can run again from another place.
  delta_ = end_ - start_;
}

void MoveTo::update(float t)
{
  if (!target_)
    return;
  // Sets the end itself, as start plus difference may miss it by a rounding error.
  if (t == 1)
    target_->setPosition(end_);
  else
    MoveBy::update(t);
}

void ScaleTo::startWithTarget(Node* target)
{
  ActionInterval::startWithTarget(target);
  if (target) {
    startX_ = target->getScaleX();
    startY_ = target->getScaleY();
  }
}

void ScaleTo::update(float t)
{
  if (!target_)
    return;
  if (t == 1) {
    target_->setScaleX(endX_);
    target_->setScaleY(endY_);
    return;
  }
  target_->setScaleX(startX_ + (endX_ - startX_) * t);
  target_->setScaleY(startY_ + (endY_ - startY_) * t);
}

void ScaleBy::startWithTarget(Node* target)
{
  ScaleTo::startWithTarget(target);
  // The end scale depends on the scale found at the start, so repeating compounds: a factor of 1.5
  // takes 2 to 3 and then to 4.5. The factors stay in byX_ and byY_, which clone() copies.
  endX_ = startX_ * byX_;
  endY_ = startY_ * byY_;
}

void RotateTo::startWithTarget(Node* target)
{
  ActionInterval::startWithTarget(target);
  start_ = target ? std::fmod(target->getRotation(), 360.0f) : 0;
  // Both angles are reduced below a full turn before they are compared. From 350 to 10 the
  // difference is -340, which the correction turns into +20.
  diff_ = std::fmod(end_, 360.0f) - start_;
  if (diff_ > 180)
    diff_ -= 360;
  if (diff_ < -180)
    diff_ += 360;
}

void RotateTo::update(float t)
{
  // On the way the angle may pass 360, as in 350 + 20; the last update sets the requested angle as
  // it was given.
  if (target_)
    target_->setRotation(t == 1 ? end_ : start_ + diff_ * t);
}

void RotateBy::startWithTarget(Node* target)
{
  ActionInterval::startWithTarget(target);
  // The angle is not reduced here, and neither is the delta, so turning by 720 makes two full
  // turns.
  start_ = target ? target->getRotation() : 0;
}

void RotateBy::update(float t)
{
  if (target_)
    target_->setRotation(start_ + delta_ * t);
}

void SkewTo::startWithTarget(Node* target)
{
  ActionInterval::startWithTarget(target);
  if (target) {
    startX_ = target->getSkewX();
    startY_ = target->getSkewY();
  }
}

void SkewTo::update(float t)
{
  if (!target_)
    return;
  target_->setSkewX(t == 1 ? endX_ : startX_ + (endX_ - startX_) * t);
  target_->setSkewY(t == 1 ? endY_ : startY_ + (endY_ - startY_) * t);
}

void SkewBy::startWithTarget(Node* target)
{
  SkewTo::startWithTarget(target);
  // The constructor gives the base class zeros as its end; the real end is known only once the
  // base call has read the current skew.
  endX_ = startX_ + byX_;
  endY_ = startY_ + byY_;
}

void JumpBy::startWithTarget(Node* target)
{
  ActionInterval::startWithTarget(target);
  start_ = target ? target->getPosition() : Vec2{};
}

void JumpBy::update(float t)
{
  if (!target_)
    return;
  // The fraction of the current hop, from 0 at take-off towards 1 at landing. 4 * frac * (1 -
  // frac) is a parabola that peaks at 1 in the middle: with 2 jumps and a height of 50, t = 0.25
  // gives frac 0.5 and a lift of 50. At t = 1 frac is 0 again, leaving just the delta.
  const float frac = std::fmod(t * static_cast<float>(jumps_), 1.0f);
  const float y = height_ * 4 * frac * (1 - frac) + delta_.y * t;
  target_->setPosition(start_ + Vec2{delta_.x * t, y});
}

void JumpTo::startWithTarget(Node* target)
{
  JumpBy::startWithTarget(target);
  delta_ = end_ - start_;
}

void JumpTo::update(float t)
{
  // A null target also takes the else branch, where JumpBy::update returns without doing anything.
  if (target_ && t == 1)
    target_->setPosition(end_);
  else
    JumpBy::update(t);
}

void BezierBy::startWithTarget(Node* target)
{
  ActionInterval::startWithTarget(target);
  start_ = target ? target->getPosition() : Vec2{};
}

void BezierBy::update(float t)
{
  if (!target_)
    return;
  const Vec2 c1 = config_.controlPoint1, c2 = config_.controlPoint2, e = config_.endPosition;
  target_->setPosition(start_ + Vec2{bezierAt(0, c1.x, c2.x, e.x, t), bezierAt(0, c1.y, c2.y, e.y, t)});
}

void BezierTo::startWithTarget(Node* target)
{
  BezierBy::startWithTarget(target);
  // Converted at each start from absolute_, which stays as given, so a restart or a clone does not
  // subtract a start twice.
  config_ = {absolute_.controlPoint1 - start_, absolute_.controlPoint2 - start_,
             absolute_.endPosition - start_};
}

void BezierTo::update(float t)
{
  if (target_ && t == 1)
    target_->setPosition(absolute_.endPosition);
  else
    BezierBy::update(t);
}

// --- look ---------------------------------------------------------------------------------------------

void Blink::startWithTarget(Node* target)
{
  ActionInterval::startWithTarget(target);
  originalVisible_ = target ? target->isVisible() : true;
}

// Restores the visibility here as well as at t = 1, so a blink cut short in its hidden half does
// not leave the node hidden.
void Blink::stop()
{
  if (target_)
    target_->setVisible(originalVisible_);
  ActionInterval::stop();
}

void Blink::update(float t)
{
  if (!target_)
    return;
  // Zero or fewer blinks leave the node as it was, and the division below never sees a zero.
  if (t >= 1 || times_ <= 0) {
    target_->setVisible(originalVisible_);
    return;
  }
  // Each slice is hidden in its first half and visible in its second, whatever the node was
  // before. With 2 times the slice is 0.5: t = 0.1 is hidden, 0.3 is visible, 0.6 is hidden again.
  const float slice = 1.0f / static_cast<float>(times_);
  const float m = std::fmod(t, slice);
  target_->setVisible(m > slice / 2 ? true : false);
}

void FadeTo::startWithTarget(Node* target)
{
  ActionInterval::startWithTarget(target);
  // The fade begins at the current opacity. This holds for FadeIn and FadeOut too, which only fix
  // the end: a FadeIn on a fully opaque node changes nothing.
  start_ = target ? target->getOpacity() : 255;
}

void FadeTo::update(float t)
{
  if (target_)
    target_->setOpacity(t == 1 ? end_ : lerp8(start_, end_, t));
}

void TintTo::startWithTarget(Node* target)
{
  ActionInterval::startWithTarget(target);
  start_ = target ? target->getColor() : Color3B::white();
}

void TintTo::update(float t)
{
  if (!target_)
    return;
  if (t == 1)
    target_->setColor(end_);
  else
    target_->setColor({lerp8(start_.r, end_.r, t), lerp8(start_.g, end_.g, t), lerp8(start_.b, end_.b, t)});
}

void TintBy::startWithTarget(Node* target)
{
  ActionInterval::startWithTarget(target);
  start_ = target ? target->getColor() : Color3B::white();
}

// Every update starts from the stored colour, so a channel clamped at 0 or 255 loses nothing for
// later updates.
void TintBy::update(float t)
{
  if (target_)
    target_->setColor({add8(start_.r, dr_, t), add8(start_.g, dg_, t), add8(start_.b, db_, t)});
}

// Does nothing on a target that is not a ProgressTimer, or on none. The start value is the one
// given at construction, so the bar jumps to it at the first update.
void ProgressFromTo::update(float t)
{
  if (auto* bar = dynamic_cast<ProgressTimer*>(target_))
    bar->setPercentage(t == 1 ? to_ : from_ + (to_ - from_) * t);
}

void ProgressTo::startWithTarget(Node* target)
{
  ActionInterval::startWithTarget(target);
  auto* bar = dynamic_cast<ProgressTimer*>(target);
  // Read at each start, so the bar moves on from what it shows.
  from_ = bar ? bar->getPercentage() : 0;
}

void ProgressTo::update(float t)
{
  if (auto* bar = dynamic_cast<ProgressTimer*>(target_))
    bar->setPercentage(t == 1 ? to_ : from_ + (to_ - from_) * t);
}

// --- Animate ------------------------------------------------------------------------------------------

Animate::Animate(const IntrusivePtr<Animation>& animation) : animation_(animation)
{
  // Without an animation lastFrame_ stays -1, which makes update() return before it touches
  // animation_.
  if (!animation_)
    return;
  loops_ = animation_->getLoops() > 0 ? animation_->getLoops() : 1;
  lastFrame_ = static_cast<int>(animation_->getFrames().size()) - 1;
  setDuration(animation_->getDuration() * static_cast<float>(loops_));
  const float units = animation_->getTotalDelayUnits();
  float accumulated = 0;
  std::vector<float> splits;
  for (const auto& f : animation_->getFrames()) {
    // The start of each frame as a fraction of one loop: delays of 1, 1 and 2 units give 0, 0.25
    // and 0.5. If the units add up to nothing, every split is 0 and update() picks the last frame.
    splits.push_back(units > 0 ? accumulated / units : 0);
    accumulated += f.delayUnits;
  }
  splitCount_ = static_cast<std::uint32_t>(splits.size());
  // splitTimes() chooses between the two stores by this same comparison; the two must be changed
  // together.
  if (splitCount_ <= kInlineSplits)
    std::copy(splits.begin(), splits.end(), inlineSplits_);
  else
    splitTimes_ = std::move(splits);
}

IntrusivePtr<Animate> Animate::create(const IntrusivePtr<Animation>& animation)
{
  return make<Animate>(animation);
}

IntrusivePtr<Action> Animate::clone() const
{
  return make<Animate>(animation_ ? animation_->clone() : nullptr);
}

Sprite* Animate::sprite()
{
  // Cast once per target rather than once per frame: thousands of units animate every frame. A sprite is
  // a node at the same address, so the cast itself tells which target it was made from.
  if (!castSprite_ || static_cast<Node*>(castSprite_) != target_)
    castSprite_ = dynamic_cast<Sprite*>(target_);
  return castSprite_;
}

// Has the runner hand back the time it counted, which must happen before that time is added to or
// reset. Callers test sleeper_ first to keep the usual step short.
void Animate::wakeFromSleeper()
{
  if (ActionManager* sleeper = sleeper_)
    sleeper->wakeFrames(this);
  sleeper_ = nullptr; // whatever the runner knew of it
}

// Only asks for the time and leaves the animation asleep. If the runner has nothing counted for
// it, elapsed_ stands.
double Animate::getElapsed() const
{
  double elapsed = elapsed_;
  if (sleeper_)
    sleeper_->sleepingElapsed(this, elapsed);
  return elapsed;
}

float Animate::frameHeldBelow() const
{
  // Everything a step looks at besides the frame index must stay as it is until then; the index itself
  // only grows with the progress within one loop, so the first later frame's start bounds it.
  if (loops_ != 1 || firstTick_ || !(duration_ > 0) || !(elapsed_ + kActionTimeEpsilon < duration_) ||
      shown_ < 0 || !castSprite_ || static_cast<Node*>(castSprite_) != target_ ||
      !castSprite_->isFrameDisplayed(shownFrame_))
    return -1;
  // No later frame can replace the last one within the loop, so no progress value bounds it.
  if (shown_ >= lastFrame_)
    return std::numeric_limits<float>::infinity();
  // The smallest start among the later frames. With splits 0, 0.25 and 0.5, frame 0 holds below
  // 0.25 and frame 1 below 0.5.
  float below = 1; // a progress of 1 shows the last frame
  const float* splits = splitTimes();
  for (std::uint32_t i = static_cast<std::uint32_t>(shown_) + 1; i < splitCount_; ++i)
    below = std::min(below, splits[i]);
  return below;
}

void Animate::startWithTarget(Node* target)
{
  // Before the base call: a runner handing its time back after the restart would overwrite the new
  // round's time with the old.
  if (sleeper_)
    wakeFromSleeper();
  ActionInterval::startWithTarget(target);
  auto* sprite = this->sprite();
  originalFrame_ =
      sprite && animation_ && animation_->getRestoreOriginalFrame() ? sprite->getSpriteFrame() : nullptr;
  // No frame counts as shown, so the first update sets one even if the index is the same as
  // before, and frameHeldBelow() refuses until then.
  shown_ = -1;
  shownFrame_ = nullptr;
}

void Animate::stop()
{
  if (sleeper_)
    wakeFromSleeper();
  auto* sprite = this->sprite();
  if (sprite && originalFrame_)
    sprite->setSpriteFrame(originalFrame_);
  // Lets go of the saved frame, so a second stop() does not put it back over a frame set since.
  originalFrame_.reset();
  ActionInterval::stop();
}

void Animate::update(float t)
{
  auto* sprite = this->sprite();
  if (!sprite || lastFrame_ < 0)
    return;
  int index = lastFrame_;
  if (t < 1) {
    // Progress over all loops becomes progress within one: with 2 loops, t = 0.75 gives 1.5, and
    // dropping the whole part leaves 0.5.
    float loopT = std::max(0.0f, t) * static_cast<float>(loops_);
    loopT -= static_cast<float>(static_cast<unsigned>(loopT));
    index = 0;
    const float* splits = splitTimes();
    // Runs to the end of the list so that the last split reached wins; a frame with no delay
    // shares its split with the next one and is passed over.
    for (std::uint32_t i = 0; i < splitCount_; ++i)
      if (splits[i] <= loopT)
        index = static_cast<int>(i);
  }
  // The sprite is asked as well as the index, so a frame set from outside is replaced at the next
  // update even if the index has not moved.
  if (index != shown_ || !sprite->isFrameDisplayed(shownFrame_)) {
    const auto& frame = animation_->getFrames()[static_cast<std::size_t>(index)].frame;
    sprite->setSpriteFrame(frame);
    shown_ = index;
    shownFrame_ = frame.get();
  }
}

// --- instants -----------------------------------------------------------------------------------------

void Show::update(float t)
{
  (void)t;
  if (target_)
    target_->setVisible(true);
}

void Hide::update(float t)
{
  (void)t;
  if (target_)
    target_->setVisible(false);
}

// Flips on every update, so it depends on being updated once per run, as Sequence and Spawn do
// with instants.
void ToggleVisibility::update(float t)
{
  (void)t;
  if (target_)
    target_->setVisible(!target_->isVisible());
}

void RemoveSelf::update(float t)
{
  (void)t;
  if (!target_)
    return;
  // Keeps the target alive while it leaves its parent, which may hold the last reference. A node
  // with a count of zero is not reference-held, and taking and releasing a reference would bring
  // its count back to zero and destroy it.
  IntrusivePtr<Node> hold(target_->referenceCount() > 0 ? target_ : nullptr);
  target_->removeFromParentAndCleanup(cleanup_);
}

void Place::update(float t)
{
  (void)t;
  if (target_)
    target_->setPosition(position_);
}

void CallFunc::update(float t)
{
  (void)t;
  if (!function_)
    return;
  // The callback may remove the target; the hold makes it outlive the call. Nodes with a count of
  // zero are left alone, as in RemoveSelf.
  IntrusivePtr<Node> hold(target_ && target_->referenceCount() > 0 ? target_ : nullptr);
  auto function = function_; // the call may destroy this action
  function();
}

void CallFuncN::update(float t)
{
  (void)t;
  if (!function_)
    return;
  IntrusivePtr<Node> hold(target_ && target_->referenceCount() > 0 ? target_ : nullptr);
  auto function = function_;
  // Falls back to the bare pointer when nothing was held, so an uncounted node is still passed on;
  // without a target the function receives null.
  function(hold.get() ? hold.get() : target_);
}

} // namespace eng
