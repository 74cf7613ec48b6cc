// @file The concrete actions: composition (sequence, spawn, repeat), transforms, look, instants, callbacks,
// progress and frame animation.
#pragma once

#include "engine/core/Action.h"
#include "engine/core/Animation.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace eng {

class ActionManager;
class Animate;
class Sprite;

using FiniteActionPtr = IntrusivePtr<FiniteTimeAction>;

/// Runs its actions one after another. Leftover time of a step carries into the next action; instant
/// actions run in order at their moment.
class Sequence : public ActionInterval {
public:
  explicit Sequence(std::vector<FiniteActionPtr> actions);
  /// Null actions are skipped; an empty list gives a sequence of duration 0.
  static IntrusivePtr<Sequence> create(std::vector<FiniteActionPtr> actions);
  template <class... A> static IntrusivePtr<Sequence> createWith(const IntrusivePtr<A>&... actions)
  {
    return create({FiniteActionPtr(actions.get())...});
  }
  IntrusivePtr<Action> clone() const override;
  void startWithTarget(Node* target) override;
  void stop() override;
  // Final, so that a step reaches it without a second virtual call.
  void update(float t) final;
  void step(float dt) override;
  bool isSelfContained() const override { return selfContained_; }
  const std::vector<FiniteActionPtr>& getActions() const { return actions_; }

private:
  // What a step reads of one action, in one place: its start and end time, and whether it is held while
  // it runs: one that happens at once and is not self-contained (a callback, a removal) may end the target
  // and, with it, everything the target runs. The sequence itself is held by whoever steps it.
  struct Part {
    FiniteTimeAction* action;
    double start;
    double end;
    bool held;
  };
  void run(float t);
  std::vector<FiniteActionPtr> actions_;
  std::vector<Part> parts_;
  bool selfContained_ = true;
  std::size_t current_ = 0;
  bool currentStarted_ = false;
};

/// Runs its actions together; lasts as long as the longest.
class Spawn : public ActionInterval {
public:
  explicit Spawn(std::vector<FiniteActionPtr> actions);
  static IntrusivePtr<Spawn> create(std::vector<FiniteActionPtr> actions);
  template <class... A> static IntrusivePtr<Spawn> createWith(const IntrusivePtr<A>&... actions)
  {
    return create({FiniteActionPtr(actions.get())...});
  }
  IntrusivePtr<Action> clone() const override;
  void startWithTarget(Node* target) override;
  void stop() override;
  void update(float t) override;
  bool isSelfContained() const override { return selfContained_; }

private:
  std::vector<FiniteActionPtr> actions_;
  std::vector<std::uint8_t> finished_;
  std::vector<std::uint8_t> held_; // instant and not self-contained: held while it runs
  bool selfContained_ = true;
};

/// Runs an action `times` times in a row.
class Repeat : public ActionInterval {
public:
  Repeat(const FiniteActionPtr& action, unsigned times);
  static IntrusivePtr<Repeat> create(const FiniteActionPtr& action, unsigned times);
  IntrusivePtr<Action> clone() const override;
  void startWithTarget(Node* target) override;
  void stop() override;
  void update(float t) override;
  bool isSelfContained() const override { return !inner_ || inner_->isSelfContained(); }
  FiniteTimeAction* getInnerAction() const { return inner_.get(); }

private:
  FiniteActionPtr inner_;
  unsigned times_ = 1;
  unsigned completed_ = 0;
  bool innerRunning_ = false;
};

/// Repeats an action until stopped. A zero-duration inner action runs once per step.
class RepeatForever : public ActionInterval {
public:
  explicit RepeatForever(const FiniteActionPtr& action);
  static IntrusivePtr<RepeatForever> create(const FiniteActionPtr& action);
  IntrusivePtr<Action> clone() const override;
  void startWithTarget(Node* target) override;
  void stop() override;
  void step(float dt) override;
  bool isDone() const override { return false; }
  bool isEndless() const override { return true; }
  bool isSelfContained() const override { return !inner_ || inner_->isSelfContained(); }
  FiniteTimeAction* getInnerAction() const { return inner_.get(); }
  /// The inner action when it is exactly a frame animation (null otherwise).
  Animate* getFrameAnimation() const { return animate_; }

private:
  FiniteActionPtr inner_;
  ActionInterval* interval_ = nullptr; // the inner action when it is an interval
  bool innerContained_ = false;        // its inner action is self-contained
  // The inner action when it is exactly a frame animation, the shape every walking unit runs: stepped
  // without the virtual calls.
  Animate* animate_ = nullptr;
};

class DelayTime : public ActionInterval {
public:
  explicit DelayTime(float duration) : ActionInterval(duration) {}
  static IntrusivePtr<DelayTime> create(float duration) { return make<DelayTime>(duration); }
  IntrusivePtr<Action> clone() const override { return make<DelayTime>(duration_); }
  bool isSelfContained() const override { return true; }
};

class MoveBy : public ActionInterval {
public:
  MoveBy(float duration, const Vec2& delta) : ActionInterval(duration), delta_(delta) {}
  static IntrusivePtr<MoveBy> create(float duration, const Vec2& delta)
  {
    return make<MoveBy>(duration, delta);
  }
  IntrusivePtr<Action> clone() const override { return make<MoveBy>(duration_, delta_); }
  void startWithTarget(Node* target) override;
  void update(float t) override;

protected:
  Vec2 delta_;
  Vec2 start_;
};

class MoveTo : public MoveBy {
public:
  MoveTo(float duration, const Vec2& end) : MoveBy(duration, {}), end_(end) {}
  static IntrusivePtr<MoveTo> create(float duration, const Vec2& end) { return make<MoveTo>(duration, end); }
  IntrusivePtr<Action> clone() const override { return make<MoveTo>(duration_, end_); }
  void startWithTarget(Node* target) override;
  void update(float t) override;

private:
  Vec2 end_;
};

class ScaleTo : public ActionInterval {
public:
  ScaleTo(float duration, float sx, float sy) : ActionInterval(duration), endX_(sx), endY_(sy) {}
  ScaleTo(float duration, float s) : ScaleTo(duration, s, s) {}
  static IntrusivePtr<ScaleTo> create(float duration, float sx, float sy)
  {
    return make<ScaleTo>(duration, sx, sy);
  }
  static IntrusivePtr<ScaleTo> create(float duration, float s) { return make<ScaleTo>(duration, s, s); }
  IntrusivePtr<Action> clone() const override { return make<ScaleTo>(duration_, endX_, endY_); }
  void startWithTarget(Node* target) override;
  void update(float t) override;

protected:
  float startX_ = 1, startY_ = 1, endX_ = 1, endY_ = 1;
};

class ScaleBy : public ScaleTo {
public:
  ScaleBy(float duration, float sx, float sy) : ScaleTo(duration, sx, sy), byX_(sx), byY_(sy) {}
  ScaleBy(float duration, float s) : ScaleBy(duration, s, s) {}
  static IntrusivePtr<ScaleBy> create(float duration, float sx, float sy)
  {
    return make<ScaleBy>(duration, sx, sy);
  }
  static IntrusivePtr<ScaleBy> create(float duration, float s) { return make<ScaleBy>(duration, s, s); }
  IntrusivePtr<Action> clone() const override { return make<ScaleBy>(duration_, byX_, byY_); }
  void startWithTarget(Node* target) override;

private:
  float byX_, byY_;
};

/// Rotates the short way round to the angle, as phone engines do (350 to 10 turns 20 degrees).
class RotateTo : public ActionInterval {
public:
  RotateTo(float duration, float degrees) : ActionInterval(duration), end_(degrees) {}
  static IntrusivePtr<RotateTo> create(float duration, float degrees)
  {
    return make<RotateTo>(duration, degrees);
  }
  IntrusivePtr<Action> clone() const override { return make<RotateTo>(duration_, end_); }
  void startWithTarget(Node* target) override;
  void update(float t) override;

private:
  float end_;
  float start_ = 0, diff_ = 0;
};

class RotateBy : public ActionInterval {
public:
  RotateBy(float duration, float degrees) : ActionInterval(duration), delta_(degrees) {}
  static IntrusivePtr<RotateBy> create(float duration, float degrees)
  {
    return make<RotateBy>(duration, degrees);
  }
  IntrusivePtr<Action> clone() const override { return make<RotateBy>(duration_, delta_); }
  void startWithTarget(Node* target) override;
  void update(float t) override;

private:
  float delta_;
  float start_ = 0;
};

class SkewTo : public ActionInterval {
public:
  SkewTo(float duration, float sx, float sy) : ActionInterval(duration), endX_(sx), endY_(sy) {}
  static IntrusivePtr<SkewTo> create(float duration, float sx, float sy)
  {
    return make<SkewTo>(duration, sx, sy);
  }
  IntrusivePtr<Action> clone() const override { return make<SkewTo>(duration_, endX_, endY_); }
  void startWithTarget(Node* target) override;
  void update(float t) override;

protected:
  float startX_ = 0, startY_ = 0, endX_ = 0, endY_ = 0;
};

class SkewBy : public SkewTo {
public:
  SkewBy(float duration, float dx, float dy) : SkewTo(duration, 0, 0), byX_(dx), byY_(dy) {}
  static IntrusivePtr<SkewBy> create(float duration, float dx, float dy)
  {
    return make<SkewBy>(duration, dx, dy);
  }
  IntrusivePtr<Action> clone() const override { return make<SkewBy>(duration_, byX_, byY_); }
  void startWithTarget(Node* target) override;

private:
  float byX_, byY_;
};

/// Moves by `delta` while hopping `jumps` times with the given height.
class JumpBy : public ActionInterval {
public:
  JumpBy(float duration, const Vec2& delta, float height, int jumps)
      : ActionInterval(duration), delta_(delta), height_(height), jumps_(jumps)
  {
  }
  static IntrusivePtr<JumpBy> create(float duration, const Vec2& delta, float height, int jumps)
  {
    return make<JumpBy>(duration, delta, height, jumps);
  }
  IntrusivePtr<Action> clone() const override { return make<JumpBy>(duration_, delta_, height_, jumps_); }
  void startWithTarget(Node* target) override;
  void update(float t) override;

protected:
  Vec2 delta_;
  float height_;
  int jumps_;
  Vec2 start_;
};

class JumpTo : public JumpBy {
public:
  JumpTo(float duration, const Vec2& end, float height, int jumps)
      : JumpBy(duration, {}, height, jumps), end_(end)
  {
  }
  static IntrusivePtr<JumpTo> create(float duration, const Vec2& end, float height, int jumps)
  {
    return make<JumpTo>(duration, end, height, jumps);
  }
  IntrusivePtr<Action> clone() const override { return make<JumpTo>(duration_, end_, height_, jumps_); }
  void startWithTarget(Node* target) override;
  void update(float t) override;

private:
  Vec2 end_;
};

/// A cubic Bezier path: start, two control points, end.
struct BezierConfig {
  Vec2 controlPoint1;
  Vec2 controlPoint2;
  Vec2 endPosition;
};

class BezierBy : public ActionInterval {
public:
  BezierBy(float duration, const BezierConfig& config) : ActionInterval(duration), config_(config) {}
  static IntrusivePtr<BezierBy> create(float duration, const BezierConfig& c)
  {
    return make<BezierBy>(duration, c);
  }
  IntrusivePtr<Action> clone() const override { return make<BezierBy>(duration_, config_); }
  void startWithTarget(Node* target) override;
  void update(float t) override;

protected:
  BezierConfig config_; // relative to the start
  Vec2 start_;
};

class BezierTo : public BezierBy {
public:
  BezierTo(float duration, const BezierConfig& config) : BezierBy(duration, config), absolute_(config) {}
  static IntrusivePtr<BezierTo> create(float duration, const BezierConfig& c)
  {
    return make<BezierTo>(duration, c);
  }
  IntrusivePtr<Action> clone() const override { return make<BezierTo>(duration_, absolute_); }
  void startWithTarget(Node* target) override;
  void update(float t) override;

private:
  BezierConfig absolute_;
};

/// Toggles visibility `times` times; the original visibility is restored at the end.
class Blink : public ActionInterval {
public:
  Blink(float duration, int times) : ActionInterval(duration), times_(times) {}
  static IntrusivePtr<Blink> create(float duration, int times) { return make<Blink>(duration, times); }
  IntrusivePtr<Action> clone() const override { return make<Blink>(duration_, times_); }
  void startWithTarget(Node* target) override;
  void stop() override;
  void update(float t) override;

private:
  int times_;
  bool originalVisible_ = true;
};

class FadeTo : public ActionInterval {
public:
  FadeTo(float duration, std::uint8_t opacity) : ActionInterval(duration), end_(opacity) {}
  static IntrusivePtr<FadeTo> create(float duration, std::uint8_t opacity)
  {
    return make<FadeTo>(duration, opacity);
  }
  IntrusivePtr<Action> clone() const override { return make<FadeTo>(duration_, end_); }
  void startWithTarget(Node* target) override;
  void update(float t) override;

protected:
  std::uint8_t end_;
  std::uint8_t start_ = 255;
};

class FadeIn : public FadeTo {
public:
  explicit FadeIn(float duration) : FadeTo(duration, 255) {}
  static IntrusivePtr<FadeIn> create(float duration) { return make<FadeIn>(duration); }
  IntrusivePtr<Action> clone() const override { return make<FadeIn>(duration_); }
};

class FadeOut : public FadeTo {
public:
  explicit FadeOut(float duration) : FadeTo(duration, 0) {}
  static IntrusivePtr<FadeOut> create(float duration) { return make<FadeOut>(duration); }
  IntrusivePtr<Action> clone() const override { return make<FadeOut>(duration_); }
};

class TintTo : public ActionInterval {
public:
  TintTo(float duration, std::uint8_t r, std::uint8_t g, std::uint8_t b)
      : ActionInterval(duration), end_{r, g, b}
  {
  }
  static IntrusivePtr<TintTo> create(float duration, std::uint8_t r, std::uint8_t g, std::uint8_t b)
  {
    return make<TintTo>(duration, r, g, b);
  }
  IntrusivePtr<Action> clone() const override { return make<TintTo>(duration_, end_.r, end_.g, end_.b); }
  void startWithTarget(Node* target) override;
  void update(float t) override;

private:
  Color3B end_;
  Color3B start_;
};

/// Adds signed amounts to the colour (results clamped to 0..255).
class TintBy : public ActionInterval {
public:
  TintBy(float duration, int dr, int dg, int db) : ActionInterval(duration), dr_(dr), dg_(dg), db_(db) {}
  static IntrusivePtr<TintBy> create(float duration, int dr, int dg, int db)
  {
    return make<TintBy>(duration, dr, dg, db);
  }
  IntrusivePtr<Action> clone() const override { return make<TintBy>(duration_, dr_, dg_, db_); }
  void startWithTarget(Node* target) override;
  void update(float t) override;

private:
  int dr_, dg_, db_;
  Color3B start_;
};

/// Sets a ProgressTimer's percentage from one value to another.
class ProgressFromTo : public ActionInterval {
public:
  ProgressFromTo(float duration, float from, float to) : ActionInterval(duration), from_(from), to_(to) {}
  static IntrusivePtr<ProgressFromTo> create(float duration, float from, float to)
  {
    return make<ProgressFromTo>(duration, from, to);
  }
  IntrusivePtr<Action> clone() const override { return make<ProgressFromTo>(duration_, from_, to_); }
  void update(float t) override;

private:
  float from_, to_;
};

/// From the ProgressTimer's current percentage to a value.
class ProgressTo : public ActionInterval {
public:
  ProgressTo(float duration, float to) : ActionInterval(duration), to_(to) {}
  static IntrusivePtr<ProgressTo> create(float duration, float to) { return make<ProgressTo>(duration, to); }
  IntrusivePtr<Action> clone() const override { return make<ProgressTo>(duration_, to_); }
  void startWithTarget(Node* target) override;
  void update(float t) override;

private:
  float to_;
  float from_ = 0;
};

/// Shows the frames of an animation on a Sprite target.
class Animate : public ActionInterval {
public:
  explicit Animate(const IntrusivePtr<Animation>& animation);
  static IntrusivePtr<Animate> create(const IntrusivePtr<Animation>& animation);
  IntrusivePtr<Action> clone() const override;
  void startWithTarget(Node* target) override;
  void stop() override;
  void update(float t) override;
  /// Sprite::setSpriteFrame keeps to the sprite itself.
  bool isSelfContained() const override { return true; }
  void step(float dt) override
  {
    if (sleeper_)
      wakeFromSleeper();
    ActionInterval::step(dt);
  }
  /// step() without the virtual calls, for callers that know the action is exactly an Animate.
  void stepFrames(float dt)
  {
    if (sleeper_)
      wakeFromSleeper();
    Animate::update(advance(dt));
  }
  double getElapsed() const final;
  /// For a runner that leaves the animation unstepped while the frame it shows cannot change: the progress,
  /// computed as a step computes it, from which a step may show another frame. Negative when the animation
  /// must be stepped: it has not stepped yet, ends by then, plays more than once, or its sprite shows a
  /// frame it did not set.
  float frameHeldBelow() const;
  /// Left unstepped by `runner`, which counts its time on from here: anything that asks for the time or
  /// steps or restarts the animation asks the runner for it first.
  void sleepIn(ActionManager* runner) { sleeper_ = runner; }
  /// Stepped again, with the time the runner counted.
  void wake(double elapsed)
  {
    elapsed_ = elapsed;
    sleeper_ = nullptr;
  }
  Sprite* getSprite() const { return castSprite_; }
  Animation* getAnimation() const { return animation_.get(); }
  /// Index of the frame shown last (-1 before the first).
  int getCurrentFrameIndex() const { return shown_; }

private:
  Sprite* sprite();
  void wakeFromSleeper();

  // What a step reads, in the line after the interval's own fields: thousands of units step an animation
  // every frame, and every further line (the animation, a separate list) is a cache miss. The animation's
  // frame count and loops are read once: like the split times, they are taken when the action is made.
  Sprite* castSprite_ = nullptr; // the target as a sprite (null when it is none)
  // The frame set when shown_ was: the frames of an animation never change once added, so asking the sprite
  // for this one needs no look into the animation's frame list.
  const SpriteFrame* shownFrame_ = nullptr;
  std::uint32_t splitCount_ = 0;
  int shown_ = -1;
  unsigned loops_ = 1;
  int lastFrame_ = -1; // -1: no frames
  // The fraction of one loop at which each frame starts; short animations (all that units walk with) keep
  // them here.
  static constexpr std::size_t kInlineSplits = 8;
  float inlineSplits_[kInlineSplits] = {};

  IntrusivePtr<Animation> animation_;
  std::vector<float> splitTimes_; // only when there are more frames than that
  IntrusivePtr<SpriteFrame> originalFrame_;
  ActionManager* sleeper_ = nullptr; // the runner counting its time while it is left unstepped
  const float* splitTimes() const
  {
    return splitCount_ <= kInlineSplits ? inlineSplits_ : splitTimes_.data();
  }
};

class Show : public ActionInstant {
public:
  static IntrusivePtr<Show> create() { return make<Show>(); }
  IntrusivePtr<Action> clone() const override { return make<Show>(); }
  void update(float t) override;
};

class Hide : public ActionInstant {
public:
  static IntrusivePtr<Hide> create() { return make<Hide>(); }
  IntrusivePtr<Action> clone() const override { return make<Hide>(); }
  void update(float t) override;
};

class ToggleVisibility : public ActionInstant {
public:
  static IntrusivePtr<ToggleVisibility> create() { return make<ToggleVisibility>(); }
  IntrusivePtr<Action> clone() const override { return make<ToggleVisibility>(); }
  void update(float t) override;
};

/// Removes the target from its parent (with cleanup unless asked otherwise).
class RemoveSelf : public ActionInstant {
public:
  explicit RemoveSelf(bool cleanup = true) : cleanup_(cleanup) {}
  static IntrusivePtr<RemoveSelf> create(bool cleanup = true) { return make<RemoveSelf>(cleanup); }
  IntrusivePtr<Action> clone() const override { return make<RemoveSelf>(cleanup_); }
  void update(float t) override;

private:
  bool cleanup_;
};

/// Places the target at a point.
class Place : public ActionInstant {
public:
  explicit Place(const Vec2& position) : position_(position) {}
  static IntrusivePtr<Place> create(const Vec2& position) { return make<Place>(position); }
  IntrusivePtr<Action> clone() const override { return make<Place>(position_); }
  void update(float t) override;

private:
  Vec2 position_;
};

/// Calls a function (once, at its moment). The target is kept alive during the call.
class CallFunc : public ActionInstant {
public:
  explicit CallFunc(std::function<void()> function) : function_(std::move(function)) {}
  static IntrusivePtr<CallFunc> create(std::function<void()> function)
  {
    return make<CallFunc>(std::move(function));
  }
  IntrusivePtr<Action> clone() const override { return make<CallFunc>(function_); }
  void update(float t) override;

private:
  std::function<void()> function_;
};

/// Calls a function with the target.
class CallFuncN : public ActionInstant {
public:
  explicit CallFuncN(std::function<void(Node*)> function) : function_(std::move(function)) {}
  static IntrusivePtr<CallFuncN> create(std::function<void(Node*)> f)
  {
    return make<CallFuncN>(std::move(f));
  }
  IntrusivePtr<Action> clone() const override { return make<CallFuncN>(function_); }
  void update(float t) override;

private:
  std::function<void(Node*)> function_;
};

} // namespace eng
