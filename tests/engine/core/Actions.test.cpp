// @file Actions and easing: exact durations and end values, composition, tags, clones and removal.
#include "EngineTestSupport.h"

#include "engine/core/Actions.h"
#include "engine/core/Easing.h"
#include "engine/core/ProgressTimer.h"
#include "engine/core/Sprite.h"

#include <functional>

using namespace eng;
using enginetest::EngineTest;

namespace {

// Each test gets a running scene holding one child node, attaches actions to that node or to
// others it adds, advances time and then reads the node's state back. Time moves in two ways:
// steps(n) advances n frames of 1/60 s, so 60 of them make one second, while
// Director::step(seconds) makes one step of a chosen length. The scene has to be running before
// time advances, because actions on a node outside it are held paused. The checks cover durations,
// exact end values, nesting, and what happens when a node or action goes away midway.
class ActionsTest : public EngineTest {
protected:
  IntrusivePtr<Scene> scene;
  // Owned jointly by the fixture and the scene. Tests that reset this pointer leave the scene as
  // the only owner, so removing the node from the scene then destroys it.
  IntrusivePtr<Node> node;
  void SetUp() override
  {
    EngineTest::SetUp();
    scene = Scene::create();
    node = Node::create();
    scene->addChild(node);
    Director::getInstance().runWithScene(scene);
    // Puts the scene in effect before the test body, so that the first step already moves the
    // node's actions.
    Director::getInstance().applyPendingScenes();
  }
};

// One row of the table below. The duration serves twice: it must match getDuration(), and it sets
// how many steps the action may take.
struct TimedCase {
  const char* name;
  // A factory rather than a finished action, so each action is created only when its row runs.
  std::function<IntrusivePtr<FiniteTimeAction>()> make;
  float duration;
  // Null when the node's default state will do. Otherwise it runs before the action starts, which
  // gives relative actions a known starting value.
  std::function<void(Node&)> prepare;
  // Null when only the timing matters, as for DelayTime.
  std::function<void(const Node&)> checkEnd;
};

} // namespace

// Brackets each ending between two steps. For 0.25 s that is 15 steps: the action must still be
// running after 14 and be gone after the 15th, with the end value in place.
TEST_F(ActionsTest, EveryTimedActionEndsOnTheStepItsDurationElapsesWithItsExactEndValue)
{
  // Rows compare with EXPECT_EQ where the end value must be hit exactly, and with a small
  // tolerance where the value is built up from offsets, as in JumpBy and Repeat.
  const std::vector<TimedCase> cases = {
      {"MoveTo",
       [] {
         return MoveTo::create(1, {100, 50});
       },
       1, nullptr, [](const Node& n) { EXPECT_EQ(n.getPosition(), Vec2(100, 50)); }},
      {"MoveBy",
       [] {
         // Relative to the prepared (5, 5): 5 + 10 = 15 and 5 - 20 = -15.
         return MoveBy::create(0.5f, {10, -20});
       },
       0.5f, [](Node& n) { n.setPosition(5, 5); },
       [](const Node& n) { EXPECT_EQ(n.getPosition(), Vec2(15, -15)); }},
      {"ScaleTo", [] { return ScaleTo::create(1, 2, 3); }, 1, nullptr,
       [](const Node& n) {
         EXPECT_EQ(n.getScaleX(), 2);
         EXPECT_EQ(n.getScaleY(), 3);
       }},
      {"ScaleBy", [] { return ScaleBy::create(1, 2); }, 1, [](Node& n) { n.setScale(1.5f); },
       [](const Node& n) { EXPECT_EQ(n.getScaleX(), 3); }},
      {"RotateTo short way", [] { return RotateTo::create(1, 10); }, 1, [](Node& n) { n.setRotation(350); },
       [](const Node& n) { EXPECT_EQ(n.getRotation(), 10); }},
      {"RotateBy", [] { return RotateBy::create(2, 360); }, 2, nullptr,
       [](const Node& n) { EXPECT_EQ(n.getRotation(), 360); }},
      {"SkewTo", [] { return SkewTo::create(1, 10, 20); }, 1, nullptr,
       [](const Node& n) {
         EXPECT_EQ(n.getSkewX(), 10);
         EXPECT_EQ(n.getSkewY(), 20);
       }},
      {"SkewBy", [] { return SkewBy::create(1, 5, -5); }, 1, [](Node& n) { n.setSkewX(1); },
       [](const Node& n) {
         // Only X was prepared, so it ends at 1 + 5 = 6, while Y goes from 0 to -5.
         EXPECT_EQ(n.getSkewX(), 6);
         EXPECT_EQ(n.getSkewY(), -5);
       }},
      {"JumpTo",
       [] {
         // Three jumps of height 40 must all have come down by the end, leaving the plain target
         // with no height left over.
         return JumpTo::create(1, {30, 0}, 40, 3);
       },
       1, nullptr, [](const Node& n) { EXPECT_EQ(n.getPosition(), Vec2(30, 0)); }},
      {"JumpBy",
       [] {
         return JumpBy::create(1, {30, 10}, 40, 2);
       },
       1, nullptr,
       [](const Node& n) {
         EXPECT_NEAR(n.getPositionX(), 30, 1e-4);
         EXPECT_NEAR(n.getPositionY(), 10, 1e-4);
       }},
      {"BezierTo",
       [] {
         // The last of the three points is where the node must end; the other two only bend the
         // path.
         return BezierTo::create(1, {{10, 50}, {40, 50}, {50, 0}});
       },
       1, nullptr, [](const Node& n) { EXPECT_EQ(n.getPosition(), Vec2(50, 0)); }},
      {"Blink restores visibility", [] { return Blink::create(1, 5); }, 1, nullptr,
       [](const Node& n) { EXPECT_TRUE(n.isVisible()); }},
      {"FadeTo", [] { return FadeTo::create(1, 77); }, 1, nullptr,
       [](const Node& n) { EXPECT_EQ(n.getOpacity(), 77); }},
      {"FadeOut", [] { return FadeOut::create(0.25f); }, 0.25f, nullptr,
       [](const Node& n) { EXPECT_EQ(n.getOpacity(), 0); }},
      {"FadeIn", [] { return FadeIn::create(0.25f); }, 0.25f, [](Node& n) { n.setOpacity(0); },
       [](const Node& n) { EXPECT_EQ(n.getOpacity(), 255); }},
      {"TintTo", [] { return TintTo::create(1, 10, 20, 30); }, 1, nullptr,
       [](const Node& n) {
         EXPECT_EQ(n.getColor(), (Color3B{10, 20, 30}));
       }},
      {"TintBy clamps", [] { return TintBy::create(1, -300, -55, 0); }, 1, nullptr,
       [](const Node& n) {
         // From white, red would be 255 - 300 = -45 and is held at 0, green is 255 - 55 = 200, and
         // blue stays 255. The extra parentheses keep the commas inside the braces from splitting
         // the macro's arguments.
         EXPECT_EQ(n.getColor(), (Color3B{0, 200, 255}));
       }},
      {"DelayTime", [] { return DelayTime::create(0.75f); }, 0.75f, nullptr, nullptr},
      {"EaseSineIn keeps the end",
       [] {
         // Easing changes the pace only: the curve gives 1 at time 1, so the inner action still
         // lands on its own end.
         return EaseSineIn::create(MoveTo::create(1, {7, 7}));
       },
       1, nullptr, [](const Node& n) { EXPECT_EQ(n.getPosition(), Vec2(7, 7)); }},
      {"EaseBackOut keeps the end", [] { return EaseBackOut::create(ScaleTo::create(1, 4)); }, 1, nullptr,
       [](const Node& n) { EXPECT_EQ(n.getScale(), 4); }},
      {"EaseIn rate",
       [] {
         return EaseIn::create(MoveBy::create(1, {100, 0}), 2.5f);
       },
       1, nullptr, [](const Node& n) { EXPECT_EQ(n.getPositionX(), 100); }},
      {"Sequence of two",
       [] {
         return Sequence::createWith(MoveBy::create(0.5f, {10, 0}), MoveBy::create(0.5f, {0, 10}));
       },
       1, nullptr, [](const Node& n) { EXPECT_EQ(n.getPosition(), Vec2(10, 10)); }},
      {"Spawn lasts as long as its longest",
       [] {
         // The duration is the longer of 0.5 and 1, not their sum.
         return Spawn::createWith(MoveBy::create(0.5f, {10, 0}), FadeOut::create(1));
       },
       1, nullptr,
       [](const Node& n) {
         // The move ended halfway through and must hold its end value while the fade goes on.
         EXPECT_EQ(n.getPositionX(), 10);
         EXPECT_EQ(n.getOpacity(), 0);
       }},
      {"Repeat",
       [] {
         // Four rounds of 0.25 s last 1 s. Each round starts where the last one ended, so small
         // rounding errors can add up and the check allows 1e-5.
         return Repeat::create(MoveBy::create(0.25f, {1, 0}), 4);
       },
       1, nullptr, [](const Node& n) { EXPECT_NEAR(n.getPositionX(), 4, 1e-5); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh node for each row, so that no position, scale or colour carries over from the row
    // before.
    auto target = Node::create();
    scene->addChild(target);
    // Calling an empty std::function throws, so the optional callbacks are tested first.
    if (c.prepare)
      c.prepare(*target);
    auto action = c.make();
    ASSERT_TRUE(action);
    EXPECT_FLOAT_EQ(action->getDuration(), c.duration);
    target->runAction(action);
    // Rounds instead of truncating, since a product a hair below a whole number would otherwise
    // lose a step.
    const int expectedSteps = static_cast<int>(std::lround(c.duration * 60));
    steps(expectedSteps - 1);
    EXPECT_EQ(target->getNumberOfRunningActions(), 1u) << "finished one step early";
    steps(1);
    EXPECT_EQ(target->getNumberOfRunningActions(), 0u) << "did not finish when its duration elapsed";
    if (c.checkEnd)
      c.checkEnd(*target);
    target->removeFromParent();
  }
}

// The end points are compared exactly because eased actions rely on them to land on their end
// values. The midpoint range is wider than 0 to 1, since some curves overshoot.
TEST_F(ActionsTest, EasingCurvesStartAtZeroAndEndAtOne)
{
  // The rate curves also need an exponent and the bezier its four control values; the lambdas fix
  // those so that every entry takes just the time.
  const std::vector<std::pair<const char*, std::function<float(float)>>> curves = {
      {"rateIn", [](float t) { return ease::rateIn(t, 3); }},
      {"rateOut", [](float t) { return ease::rateOut(t, 3); }},
      {"rateInOut", [](float t) { return ease::rateInOut(t, 3); }},
      {"bounceIn", ease::bounceIn},
      {"bounceOut", ease::bounceOut},
      {"bounceInOut", ease::bounceInOut},
      {"backIn", ease::backIn},
      {"backOut", ease::backOut},
      {"backInOut", ease::backInOut},
      {"sineIn", ease::sineIn},
      {"sineOut", ease::sineOut},
      {"sineInOut", ease::sineInOut},
      {"bezier", [](float t) { return ease::bezier(t, 0, 0.2f, 0.9f, 1); }},
  };
  for (const auto& [name, f] : curves) {
    SCOPED_TRACE(name);
    EXPECT_EQ(f(0), 0);
    EXPECT_EQ(f(1), 1);
    const float mid = f(0.5f);
    EXPECT_GT(mid, -0.5f);
    EXPECT_LT(mid, 1.5f);
  }
  EXPECT_LT(ease::backIn(0.2f), 0) << "back easing overshoots backwards first";
  EXPECT_NEAR(ease::sineInOut(0.5f), 0.5f, 1e-6);
  // With exponent 2 this is 0.5 * 0.5 = 0.25.
  EXPECT_NEAR(ease::rateIn(0.5f, 2), 0.25f, 1e-6);
  // With control values 0, 0, 1, 1 the middle is 3 * 0.5 * 0.25 + 0.125 = 0.5.
  EXPECT_NEAR(ease::bezier(0.5f, 0, 0, 1, 1), 0.5f, 1e-6);
}

TEST_F(ActionsTest, SequenceCarriesLeftoverTimeAndRunsInstantsInOrderAtTheirMoment)
{
  std::vector<std::string> order;
  auto seq = Sequence::create({
      CallFunc::create([&] { order.push_back("start"); }),
      MoveBy::create(0.1f, {10, 0}),
      CallFunc::create(
          [&] { order.push_back("a@" + std::to_string(static_cast<int>(node->getPositionX()))); }),
      CallFunc::create([&] { order.push_back("b"); }),
      MoveBy::create(0.1f, {0, 10}),
      CallFunc::create([&] { order.push_back("end"); }),
  });
  node->runAction(seq);
  // One big step of 0.15 s: the first move finishes, its instants run, half of the second move happens.
  Director::getInstance().step(0.15f);
  // The position is truncated to an integer, so "a@10" also shows that the move had fully reached
  // 10 before the callback ran; 9.99 would read as "a@9".
  EXPECT_EQ(order, (std::vector<std::string>{"start", "a@10", "b"}));
  // After the first 0.1 s, 0.05 s is left over, which is half of the second move: 10 * 0.5 = 5.
  EXPECT_NEAR(node->getPositionY(), 5, 1e-3);
  Director::getInstance().step(0.05f);
  // The last instant runs in the same step that completes the second move, not one step later.
  EXPECT_EQ(order.back(), "end");
  EXPECT_EQ(node->getPosition(), Vec2(10, 10));
  EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionsTest, ZeroDurationsNeverDivideByZero)
{
  int calls = 0;
  auto seq =
      Sequence::create({MoveTo::create(0, {3, 4}), DelayTime::create(0), CallFunc::create([&] { ++calls; })});
  EXPECT_EQ(seq->getDuration(), 0);
  node->runAction(seq);
  // An instant has no length, so all three rounds are due in the first step.
  node->runAction(Repeat::create(CallFunc::create([&] { ++calls; }), 3));
  // An empty sequence must also finish and be removed, or the count of running actions below would
  // not reach 0.
  node->runAction(Sequence::create({}));
  steps(1);
  EXPECT_EQ(node->getPosition(), Vec2(3, 4));
  // One call from the sequence and three from the repeat.
  EXPECT_EQ(calls, 4);
  EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
  // An endless repeat of an instant runs once per step instead of spinning.
  node->runAction(RepeatForever::create(CallFunc::create([&] { ++calls; })));
  steps(3);
  // The four earlier calls plus one for each of the three steps.
  EXPECT_EQ(calls, 7);
}

TEST_F(ActionsTest, RepeatForeverCarriesLeftoverTimeIntoTheNextRound)
{
  node->runAction(RepeatForever::create(RotateBy::create(1, 90)));
  steps(90); // 1.5 s
  // A full round gives 90 and half of the next gives 45. Losing a single step at the border would
  // cost 90 / 60 = 1.5 degrees, far beyond the tolerance.
  EXPECT_NEAR(node->getRotation(), 135, 0.01);
  EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
}

// Wrapping must not hide that an action never ends: an ease reports what its inner action reports,
// while a repeat with a count stays finite.
TEST_F(ActionsTest, EndlessnessIsVisibleThroughWrappers)
{
  auto forever = RepeatForever::create(RotateBy::create(1, 360));
  EXPECT_TRUE(forever->isEndless());
  EXPECT_TRUE(EaseSineIn::create(forever)->isEndless());
  EXPECT_FALSE(Sequence::createWith(MoveBy::create(1, {1, 1}))->isEndless());
  EXPECT_FALSE(Repeat::create(MoveBy::create(1, {1, 1}), 2)->isEndless());
  // An eased endless action steps as it is and never ends; an eased finite one ends on time.
  node->runAction(EaseSineIn::create(RepeatForever::create(RotateBy::create(1, 90))));
  node->runAction(EaseSineIn::create(MoveBy::create(0.5f, {10, 0})));
  steps(90); // 1.5 s
  // The same angle as without the ease, since an endless action has no end to measure a curve
  // against.
  EXPECT_NEAR(node->getRotation(), 135, 0.01);
  EXPECT_EQ(node->getPositionX(), 10);
  EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
}

// Stopping by tag must leave the untagged fade running, and a clone must start from the beginning
// even though its source was stopped halfway.
TEST_F(ActionsTest, TagsStopOnlyTheTaggedActionAndClonesAreIndependent)
{
  auto move = MoveBy::create(1, {60, 0});
  move->setTag(7);
  auto fade = FadeOut::create(1);
  node->runAction(move);
  node->runAction(fade);
  EXPECT_EQ(node->getActionByTag(7), move.get());
  steps(30);
  node->stopActionByTag(7);
  EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
  EXPECT_EQ(node->getActionByTag(7), nullptr);
  // The move was cut off after 30 of its 60 steps. Ten more steps must leave the position exactly
  // as it is, so no tolerance is used.
  const float x = node->getPositionX();
  steps(10);
  EXPECT_EQ(node->getPositionX(), x);

  auto other = Node::create();
  scene->addChild(other);
  auto copy = move->clone();
  other->runAction(copy);
  steps(60);
  // The full 60 units, counted from the new node's own start, show that the clone took over no
  // progress from the stopped move.
  EXPECT_EQ(other->getPositionX(), 60);
  node->stopAllActions();
  EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionsTest, RemoveSelfInsideASequenceDestroysTheNodeSafely)
{
  // FadeIn, wait, remove: the node leaves its parent after exactly 1.2 s and nothing is touched afterwards.
  Node* raw = node.get();
  node->setOpacity(0);
  node->runAction(Sequence::createWith(FadeIn::create(0.2f), DelayTime::create(1), RemoveSelf::create()));
  node.reset(); // only the scene owns it now
  // 0.2 + 1 = 1.2 s is 72 steps, so after 71 the node must still be there.
  steps(71);
  // An ASSERT, because the next line reads through the raw pointer and may do so only while the
  // scene still owns the node.
  ASSERT_EQ(scene->getChildrenCount(), 1u);
  EXPECT_EQ(raw->getOpacity(), 255);
  steps(1);
  EXPECT_EQ(scene->getChildrenCount(), 0u);
  // More steps after the node is gone, so that anything still holding on to it would be reached.
  steps(5);
}

TEST_F(ActionsTest, ActionsPauseWithTheirNodeAndStopOnCleanup)
{
  auto off = Node::create(); // not in a running scene
  off->runAction(MoveBy::create(1, {60, 0}));
  steps(30);
  EXPECT_EQ(off->getPositionX(), 0) << "a node that is not running holds its actions paused";
  scene->addChild(off);
  steps(30);
  // Only the 30 steps spent in the scene count. Had the earlier 30 counted too, the node would be
  // at 60.
  EXPECT_NEAR(off->getPositionX(), 30, 1e-3);
  off->pause();
  steps(10);
  EXPECT_NEAR(off->getPositionX(), 30, 1e-3);
  off->resume();
  off->removeFromParent(); // cleanup
  // The local pointer keeps the node alive after its removal, so its action count can still be
  // read.
  EXPECT_EQ(off->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionsTest, SchedulerTimeScaleSpeedsActionsUp)
{
  Director::getInstance().getScheduler().setTimeScale(2);
  node->runAction(MoveBy::create(1, {100, 0}));
  steps(30);
  // At double speed, 30 steps of 1/60 s make up the whole second.
  EXPECT_EQ(node->getPositionX(), 100);
  EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionsTest, ProgressAndFrameAnimation)
{
  auto bar = ProgressTimer::create(Sprite::create());
  scene->addChild(bar);
  bar->runAction(ProgressFromTo::create(1, 20, 80));
  steps(30);
  // Halfway from 20 to 80: 20 + 60 * 0.5 = 50.
  EXPECT_NEAR(bar->getPercentage(), 50, 0.01);
  steps(30);
  EXPECT_EQ(bar->getPercentage(), 80);

  auto tex = make<Texture>(0, 64, 64);
  std::vector<IntrusivePtr<SpriteFrame>> frames;
  for (int i = 0; i < 4; ++i)
    frames.push_back(SpriteFrame::create(tex, Rect(16.0f * i, 0, 16, 16)));
  auto sprite = Sprite::createWithSpriteFrame(frames[0]);
  scene->addChild(sprite);
  auto anim = Animation::create(frames, 0.25f);
  anim->setRestoreOriginalFrame(true);
  // Its rectangle differs from those of all four animation frames, so the last check cannot
  // mistake one of them for it.
  auto original = SpriteFrame::create(tex, Rect(0, 32, 8, 8));
  // Must be set before the animation starts, as the frame shown at that moment is the one to be
  // restored.
  sprite->setSpriteFrame(original);
  auto animate = Animate::create(anim);
  EXPECT_FLOAT_EQ(animate->getDuration(), 1);
  sprite->runAction(animate);
  steps(16); // 0.2667 s: the second frame
  EXPECT_TRUE(sprite->isFrameDisplayed(frames[1].get()));
  steps(30); // 0.7667 s: the fourth frame
  EXPECT_TRUE(sprite->isFrameDisplayed(frames[3].get()));
  // 16 + 30 + 14 = 60 steps, the full second.
  steps(14);
  EXPECT_TRUE(sprite->isFrameDisplayed(original.get())) << "the original frame comes back at the end";
}

TEST_F(ActionsTest, AnimationsOfEveryLengthShowEachFrameInTurnAndTakeBackAFrameSetMeanwhile)
{
  // Short and long frame lists (they are kept in different places), uneven delays included.
  auto tex = make<Texture>(0, 256, 16);
  // The longest list needs 13 * 16 = 208 pixels and so fits the 256 pixel wide texture.
  for (int count : {1, 2, 8, 9, 13}) {
    std::vector<IntrusivePtr<SpriteFrame>> frames;
    for (int i = 0; i < count; ++i)
      frames.push_back(SpriteFrame::create(tex, Rect(16.0f * i, 0, 16, 16)));
    auto anim = Animation::create(frames, 0.1f);
    auto sprite = Sprite::createWithSpriteFrame(frames[0]);
    scene->addChild(sprite);
    sprite->runAction(RepeatForever::create(Animate::create(anim)));
    for (int i = 0; i < count; ++i) {
      steps(i == 0 ? 3 : 6); // 0.05 s into frame 0, then the middle of each next frame
      EXPECT_TRUE(sprite->isFrameDisplayed(frames[static_cast<std::size_t>(i)].get()))
          << count << " frames: frame " << i;
    }
    // Someone else shows another frame: the animation puts its own back on its next step.
    auto other = SpriteFrame::create(tex, Rect(0, 0, 4, 4));
    sprite->setSpriteFrame(other);
    // The last frame has been shown for 3 of its 6 steps, so this step still falls within it and
    // the expected frame is the last, not the first of a new round.
    steps(1);
    EXPECT_TRUE(sprite->isFrameDisplayed(frames.back().get())) << count << " frames";
    sprite->removeFromParent();
  }
}

TEST_F(ActionsTest, NestedCompositionsCallTheirInstantsExactlyOncePerRound)
{
  int repeated = 0, forever = 0, spawned = 0;
  node->runAction(Repeat::create(
      Sequence::createWith(MoveBy::create(0.1f, {1, 0}), CallFunc::create([&] { ++repeated; })), 3));
  node->runAction(RepeatForever::create(
      Sequence::createWith(DelayTime::create(0.5f), CallFunc::create([&] { ++forever; }))));
  node->runAction(Spawn::createWith(CallFunc::create([&] { ++spawned; }), DelayTime::create(1)));
  // Rounds of the repeat end at steps 6, 12 and 18, so two are complete and the third is one step
  // short.
  steps(17); // 0.283 s
  EXPECT_EQ(repeated, 2);
  EXPECT_EQ(spawned, 1) << "an instant inside a spawn runs at its start, once";
  steps(103); // 2 s in all
  EXPECT_EQ(repeated, 3);
  EXPECT_NEAR(node->getPositionX(), 3, 1e-4);
  // One call every 0.5 s; the fourth falls on the very last step.
  EXPECT_EQ(forever, 4);
  EXPECT_EQ(spawned, 1);
  EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
}

TEST_F(ActionsTest, AnInstantDeepInsideCompositionsMayEndItsNodeWhileTheRestKeepsItsTimes)
{
  // Zero-length parts between timed ones, a spawn inside a sequence inside a sequence, and a step large
  // enough to cross several parts at once: every part sees its own times, and the callback that removes
  // the node (its only owner is the scene) ends everything without touching what was freed. What is due
  // in that same step still runs on the held node; nothing runs after it.
  std::vector<std::string> order;
  Node* raw = node.get();
  // The callbacks run long after note() has returned, so they copy the label and the node pointer
  // and refer only to the list, which outlives them.
  const auto note = [&](const char* what) {
    return CallFunc::create([&order, raw, what] {
      order.push_back(std::string(what) + "@" + std::to_string(static_cast<int>(raw->getPositionX())));
    });
  };
  // Times from the start: the first move ends at 0.1 s, "s" is due at 0.15 s and the spawn ends at
  // 0.3 s, when "b", the removal and "same step" all fall due.
  node->runAction(Sequence::createWith(
      MoveBy::create(0.1f, {10, 0}), DelayTime::create(0), note("a"),
      Sequence::createWith(Spawn::createWith(MoveBy::create(0.2f, {20, 0}), ScaleTo::create(0.1f, 2),
                                             Sequence::createWith(DelayTime::create(0.05f), note("s"))),
                           note("b"), CallFunc::create([&] { raw->removeFromParentAndCleanup(true); }),
                           note("same step")),
      MoveBy::create(1, {100, 0})));
  node.reset();
  Director::getInstance().step(0.1f + 0.05f); // the first move, "a" and the spawn's first half
  EXPECT_EQ(order, (std::vector<std::string>{"a@10", "s@15"}));
  // The spawn is 0.05 s in: its move adds 20 * 0.05 / 0.2 = 5 to the first 10, and the scale is
  // halfway from 1 to 2.
  EXPECT_NEAR(raw->getPositionX(), 15, 1e-3);
  EXPECT_NEAR(raw->getScaleX(), 1.5f, 1e-3);
  // Jumps to 0.65 s, past the spawn's end at 0.3 s, so x reads 10 + 20 = 30 in both new entries.
  Director::getInstance().step(0.5f);
  EXPECT_EQ(order, (std::vector<std::string>{"a@10", "s@15", "b@30", "same step@30"}));
  EXPECT_EQ(scene->getChildrenCount(), 0u);
  steps(3);
  EXPECT_EQ(order.size(), 4u);
}
