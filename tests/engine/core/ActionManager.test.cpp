// @file The action manager: the order it steps in, lists that change while it steps, paused targets, and
// the short ways it takes for actions that need no holding.
#include "EngineTestSupport.h"

#include "engine/core/Actions.h"
#include "engine/core/Sprite.h"

#include <array>
#include <functional>
#include <string>
#include <vector>

using namespace eng;
using enginetest::EngineTest;

namespace {

class ActionManagerTest : public EngineTest {
protected:
  IntrusivePtr<Scene> scene;
  void SetUp() override
  {
    EngineTest::SetUp();
    scene = Scene::create();
    Director::getInstance().runWithScene(scene);
    Director::getInstance().applyPendingScenes();
  }
  static ActionManager& manager() { return Director::getInstance().getActionManager(); }
  IntrusivePtr<Node> addNode()
  {
    auto n = Node::create();
    scene->addChild(n);
    return n;
  }
};

// The same animation, but not exactly an Animate: a repeat of it takes the general, virtual path.
class OtherAnimate : public Animate {
public:
  using Animate::Animate;
};

std::vector<IntrusivePtr<SpriteFrame>> makeFrames(int count)
{
  auto tex = make<Texture>(0, 16 * count, 16);
  std::vector<IntrusivePtr<SpriteFrame>> frames;
  for (int i = 0; i < count; ++i)
    frames.push_back(SpriteFrame::create(tex, Rect(16.0f * i, 0, 16, 16)));
  return frames;
}

} // namespace

TEST_F(ActionManagerTest, NodesStepInTheOrderTheyFirstGotAnActionAndAgainAtTheEndAfterTheirLastOneEnded)
{
  std::string order;
  std::vector<IntrusivePtr<Node>> nodes;
  for (char name : std::string("abc")) {
    nodes.push_back(addNode());
    nodes.back()->runAction(
        RepeatForever::create(Sequence::createWith(CallFunc::create([&order, name] { order += name; }))));
  }
  manager().update(0.1f);
  EXPECT_EQ(order, "abc");
  // a's list empties: its next action puts it last.
  nodes[0]->stopAllActions();
  nodes[0]->runAction(
      RepeatForever::create(Sequence::createWith(CallFunc::create([&order] { order += 'a'; }))));
  order.clear();
  manager().update(0.1f);
  EXPECT_EQ(order, "bca");
}

TEST_F(ActionManagerTest, ListsChangedWhileSteppingAreSafeAndNewActionsWaitForTheNextStep)
{
  auto first = addNode(), last = addNode();
  int lastSteps = 0, newSteps = 0;
  std::vector<IntrusivePtr<Node>> fresh;
  bool done = false;
  first->runAction(Sequence::createWith(CallFunc::create([&] {
    if (done)
      return;
    done = true;
    // Enough new nodes to move every element of the manager, the running one included.
    for (int i = 0; i < 500; ++i) {
      fresh.push_back(addNode());
      fresh.back()->runAction(
          RepeatForever::create(Sequence::createWith(CallFunc::create([&] { ++newSteps; }))));
    }
    last->stopAllActions();
    first->runAction(DelayTime::create(1)); // added to the list being walked
  })));
  last->runAction(RepeatForever::create(Sequence::createWith(CallFunc::create([&] { ++lastSteps; }))));
  manager().update(0.1f);
  EXPECT_EQ(lastSteps, 0) << "an action stopped earlier in the same step does not run";
  EXPECT_EQ(newSteps, 0) << "actions added while stepping wait for the next step";
  EXPECT_EQ(first->getNumberOfRunningActions(), 1u) << "the sequence ended, the delay runs";
  manager().update(0.1f);
  EXPECT_EQ(newSteps, 500);
  EXPECT_EQ(last->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionManagerTest, PausedTargetsKeepTheirActionsAndAPauseInTheMiddleOfAStepHoldsTheRest)
{
  auto walker = Sprite::create();
  auto mover = addNode();
  scene->addChild(walker);
  const auto frames = makeFrames(4);
  walker->runAction(RepeatForever::create(Animate::create(Animation::create(frames, 0.1f)))); // the short way
  mover->runAction(MoveBy::create(1, {100, 0}));
  mover->runAction(RotateBy::create(1, 100));
  manager().update(0.05f);
  walker->pause();
  mover->runAction(Sequence::createWith(CallFunc::create([&] { mover->pause(); })));
  manager().update(0.2f);
  EXPECT_TRUE(walker->isFrameDisplayed(frames[0].get())) << "a paused node's animation does not step";
  EXPECT_NEAR(mover->getPositionX(), 25, 1e-3) << "actions before the pause stepped";
  EXPECT_NEAR(mover->getRotation(), 25, 1e-3);
  manager().update(0.2f);
  EXPECT_NEAR(mover->getPositionX(), 25, 1e-3);
  walker->resume();
  mover->resume();
  manager().update(0.2f);
  EXPECT_TRUE(walker->isFrameDisplayed(frames[2].get()));
  EXPECT_NEAR(mover->getPositionX(), 45, 1e-3);
}

TEST_F(ActionManagerTest, OnlyActionsThatCannotReachBeyondTheirTargetAreSelfContained)
{
  const auto anim = Animation::create(makeFrames(2), 0.1f);
  struct Case {
    const char* name;
    IntrusivePtr<Action> action;
    bool selfContained;
  };
  const Case cases[] = {
      {"animate", Animate::create(anim), true},
      {"delay", DelayTime::create(1), true},
      {"forever animate", RepeatForever::create(Animate::create(anim)), true},
      {"sequence of animate and delay", Sequence::createWith(Animate::create(anim), DelayTime::create(1)),
       true},
      {"repeat of a spawn", Repeat::create(Spawn::createWith(Animate::create(anim), DelayTime::create(1)), 2),
       true},
      {"sequence ending in a call", Sequence::createWith(Animate::create(anim), CallFunc::create([] {})),
       false},
      {"sequence ending in remove", Sequence::createWith(DelayTime::create(1), RemoveSelf::create()), false},
      {"forever call", RepeatForever::create(CallFunc::create([] {})), false},
      // Setters a subclass may override: left to the general path.
      {"move", MoveBy::create(1, {1, 1}), false},
      {"fade", FadeOut::create(1), false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.action->isSelfContained(), c.selfContained) << c.name;
}

TEST_F(ActionManagerTest, ARepeatedAnimateShowsWhatTheGeneralPathShows)
{
  // The short way (exactly an Animate, alone on its node) against the general one (a subclass, beside a
  // second action), with steps that end rounds exactly, cover several rounds, or are zero.
  const std::vector<float> dts = {1.f / 60, 0.1f, 0.05f, 0.0f, 0.37f, 1.f / 60, 2.5f, 0.3f, 1e-7f, 0.15f};
  for (int count : {1, 3, 9}) {
    const auto frames = makeFrames(count);
    auto anim = Animation::create(frames, 0.1f);
    anim->addSpriteFrame(frames[0], 2.5f); // an uneven delay at the end
    auto fast = Sprite::create(), slow = Sprite::create();
    scene->addChild(fast);
    scene->addChild(slow);
    auto fastInner = Animate::create(anim->clone());
    auto slowInner = make<OtherAnimate>(anim->clone());
    fast->runAction(RepeatForever::create(fastInner));
    slow->runAction(RepeatForever::create(slowInner));
    slow->runAction(DelayTime::create(100));
    for (int round = 0; round < 3; ++round)
      for (std::size_t i = 0; i < dts.size(); ++i) {
        manager().update(dts[i]);
        ASSERT_EQ(fastInner->getCurrentFrameIndex(), slowInner->getCurrentFrameIndex())
            << count << " frames, step " << i;
        ASSERT_EQ(fastInner->getElapsed(), slowInner->getElapsed()) << count << " frames, step " << i;
      }
    fast->removeFromParent();
    slow->removeFromParent();
  }
}

TEST_F(ActionManagerTest, ManyNodesEndingTheirActionsLeaveTheOthersFoundByTagPauseAndStop)
{
  // Enough elements end at once for the manager to sweep them out; the ones left must still answer for
  // their own node.
  std::vector<IntrusivePtr<Node>> nodes;
  for (int i = 0; i < 300; ++i) {
    nodes.push_back(addNode());
    if (i % 3 == 0) {
      auto walk = MoveBy::create(10, {10, 0});
      walk->setTag(i);
      nodes.back()->runAction(walk);
    } else {
      nodes.back()->runAction(DelayTime::create(0.05f));
    }
  }
  manager().update(0.1f);
  for (int i = 0; i < 300; ++i) {
    const auto at = static_cast<std::size_t>(i);
    if (i % 3 != 0) {
      ASSERT_EQ(nodes[at]->getNumberOfRunningActions(), 0u) << i;
      continue;
    }
    ASSERT_NE(nodes[at]->getActionByTag(i), nullptr) << i;
    ASSERT_EQ(nodes[at]->getActionByTag(i)->getTarget(), nodes[at].get()) << i;
  }
  nodes[3]->pause();
  nodes[6]->stopActionByTag(6);
  nodes[1]->runAction(MoveBy::create(1, {0, 10})); // an ended node starts again, last in the order
  manager().update(0.1f);
  EXPECT_NEAR(nodes[0]->getPositionX(), 0.2f, 1e-4);
  EXPECT_NEAR(nodes[3]->getPositionX(), 0.1f, 1e-4) << "paused";
  EXPECT_NEAR(nodes[6]->getPositionX(), 0.1f, 1e-4) << "stopped";
  EXPECT_NEAR(nodes[9]->getPositionX(), 0.2f, 1e-4);
  EXPECT_NEAR(nodes[1]->getPositionY(), 1, 1e-4);
  EXPECT_TRUE(manager().isTargetPaused(nodes[3].get()));
  EXPECT_FALSE(manager().isTargetPaused(nodes[9].get()));
}

TEST_F(ActionManagerTest, ANodeDestroyedByAnEarlierNodesActionIsSkippedInTheSameStep)
{
  // The doomed sprite's animation is alone on it (the short way, nothing held): an earlier node's call
  // destroys it in the middle of the walk, and the walk must not step what it had.
  auto killer = addNode();
  auto doomed = Sprite::create();
  scene->addChild(doomed);
  auto after = addNode();
  killer->runAction(Sequence::createWith(
      DelayTime::create(0.1f), CallFunc::create([this, raw = doomed.get()] { scene->removeChild(raw); })));
  doomed->runAction(RepeatForever::create(Animate::create(Animation::create(makeFrames(2), 0.1f))));
  after->runAction(MoveBy::create(1, {10, 0}));
  doomed.reset(); // only the scene owns it now
  manager().update(0.05f);
  manager().update(0.1f);
  EXPECT_EQ(scene->getChildrenCount(), 2u);
  EXPECT_NEAR(after->getPositionX(), 1.5f, 1e-4);
  manager().update(0.1f);
  EXPECT_NEAR(after->getPositionX(), 2.5f, 1e-4);
}

TEST_F(ActionManagerTest, AnAnimationTakesBackFramesSetBehindItsBackAndOutlivesItsSpriteOrIsOutlived)
{
  const auto frames = makeFrames(2);
  auto tex = make<Texture>(0, 8, 8);
  auto foreign = SpriteFrame::create(tex, Rect(0, 0, 4, 4));
  auto sprite = Sprite::create();
  scene->addChild(sprite);
  auto animate = Animate::create(Animation::create(frames, 1));
  sprite->runAction(RepeatForever::create(animate));
  manager().update(0.1f);
  ASSERT_TRUE(sprite->isFrameDisplayed(frames[0].get()));
  // Whatever changes the frame in the middle of a frame's time, the animation shows its own on its next step.
  const std::vector<std::function<void()>> meddlers = {
      [&] { sprite->setSpriteFrame(foreign); },
      [&] { sprite->setTexture(tex); },
      [&] { // a second animation on the same sprite, stopped again
        auto other = Animate::create(Animation::create({foreign}, 1));
        sprite->runAction(other);
        manager().update(0.1f);
        sprite->stopAction(other.get());
      },
  };
  for (std::size_t i = 0; i < meddlers.size(); ++i) {
    meddlers[i]();
    manager().update(0.01f);
    EXPECT_TRUE(sprite->isFrameDisplayed(frames[0].get())) << "meddler " << i;
  }
  // Two animations at once: each step the later one shows its frame over the first's.
  auto second = Animate::create(Animation::create({foreign}, 10));
  sprite->runAction(second);
  for (int i = 0; i < 3; ++i) {
    manager().update(0.01f);
    EXPECT_TRUE(sprite->isFrameDisplayed(foreign.get())) << i;
  }
  sprite->stopAction(second.get()); // dropped without a stop()
  second.reset();
  sprite->setSpriteFrame(frames[1]);
  manager().update(0.01f);
  EXPECT_TRUE(sprite->isFrameDisplayed(frames[0].get()));
  // The sprite goes first while someone still holds its animation; then the animation goes.
  IntrusivePtr<Action> held = sprite->getActionByTag(kInvalidTag);
  ASSERT_NE(held, nullptr);
  sprite->removeFromParent();
  sprite.reset();
  animate.reset();
  held.reset();
  manager().update(0.1f);
}

TEST_F(ActionManagerTest, AnAnimationLeftUnsteppedBetweenFrameChangesShowsWhatEveryStepWouldShow)
{
  // The short way leaves a repeated animation alone on its sprite unstepped while its frame cannot change;
  // the general way (a subclass beside a second action) steps it every time. Both must show the same frame
  // and count the same time at every step, whatever the steps and whatever happens to the nodes.
  struct Case {
    const char* name;
    std::vector<float> units; // delay units of each frame
    float delay;
    std::function<float(int)> dt;
    unsigned loops = 1;
  };
  const auto sixty = [](int) { return 1.0f / 60; };
  const std::vector<Case> cases = {
      {"60 Hz, four even frames", {1, 1, 1, 1}, 0.1f, sixty},
      {"a step that divides no frame", {1, 1, 1, 1, 1}, 0.07f, [](int) { return 0.0237f; }},
      {"speed changes",
       {1, 1, 1},
       0.1f,
       [](int i) {
         return (1.0f / 60) * std::array{1.f, 2.f, 3.f, .5f}[i % 4];
       }},
      {"uneven frames", {1, 3, 0.5f, 2}, 0.05f, sixty},
      {"a frame of no length", {1, 0, 1, 1}, 0.1f, sixty},
      {"one frame", {1}, 0.2f, sixty},
      {"more frames than are kept inline", std::vector<float>(12, 1), 1.0f / 30, sixty},
      {"steps longer than a round", {1, 2}, 0.1f, [](int i) { return i % 5 == 0 ? 0.9f : 1.0f / 60; }},
      {"zero and tiny steps", {1, 1}, 0.01f, [](int i) { return i % 3 == 0 ? 0.0f : 1e-4f; }},
      {"a step ending a round exactly", {1, 1}, 0.25f, [](int) { return 0.125f; }},
      {"two loops (always stepped)", {1, 1, 1}, 0.1f, sixty, 2},
  };
  const auto foreign = SpriteFrame::create(make<Texture>(0, 4, 4), Rect(0, 0, 4, 4));
  for (const Case& c : cases) {
    const auto frames = makeFrames(static_cast<int>(c.units.size()));
    auto anim = Animation::create();
    anim->setDelayPerUnit(c.delay);
    anim->setLoops(c.loops);
    for (std::size_t i = 0; i < frames.size(); ++i)
      anim->addSpriteFrame(frames[i], c.units[i]);
    auto fast = Sprite::create(), slow = Sprite::create();
    scene->addChild(fast);
    scene->addChild(slow);
    IntrusivePtr<Animate> fastInner, slowInner;
    const auto start = [&] {
      fastInner = Animate::create(anim->clone());
      slowInner = make<OtherAnimate>(anim->clone());
      fast->runAction(RepeatForever::create(fastInner));
      slow->runAction(RepeatForever::create(slowInner));
      slow->runAction(DelayTime::create(1000));
    };
    start();
    for (int step = 0; step < 240; ++step) {
      switch (step) {
      case 40: // paused in the middle of a frame
        fast->pause();
        slow->pause();
        break;
      case 47:
        fast->resume();
        slow->resume();
        break;
      case 90: // stopped and started again
        fast->stopAllActions();
        slow->stopAllActions();
        start();
        break;
      case 130: // the frame changed from outside
        fast->setSpriteFrame(foreign);
        slow->setSpriteFrame(foreign);
        break;
      case 170: // restarted from outside, without the manager
        fastInner->startWithTarget(fast.get());
        slowInner->startWithTarget(slow.get());
        break;
      default: break;
      }
      manager().update(c.dt(step));
      ASSERT_EQ(fastInner->getCurrentFrameIndex(), slowInner->getCurrentFrameIndex())
          << c.name << ", step " << step;
      ASSERT_TRUE(fast->isFrameDisplayed(slow->getSpriteFrame().get())) << c.name << ", step " << step;
      // Asked through the base, as any holder of the action would.
      const ActionInterval& fastBase = *fastInner;
      ASSERT_EQ(fastBase.getElapsed(), slowInner->getElapsed()) << c.name << ", step " << step;
    }
    fast->removeFromParent();
    slow->removeFromParent();
  }
}

TEST_F(ActionManagerTest, AnUnsteppedAnimationEndedOrTouchedByAnEarlierNodeInTheWalkIsLeftSound)
{
  // Each sprite's animation is asleep (its frame lasts 1 s) when an earlier node's call reaches it in the
  // middle of the walk; the call runs once and a node after it steps exactly once per update all the same.
  struct Case {
    const char* name;
    std::function<void(Scene&, Sprite*)> act;
    bool destroyed;
    std::size_t actionsLeft;
  };
  const std::vector<Case> cases = {
      {"removed with cleanup", [](Scene& scene, Sprite* s) { scene.removeChild(s); }, true, 0},
      {"its actions stopped", [](Scene&, Sprite* s) { s->stopAllActions(); }, false, 0},
      {"another action added", [](Scene&, Sprite* s) { s->runAction(DelayTime::create(5)); }, false, 2},
      {"its frame changed", [](Scene&, Sprite* s) { s->setSpriteFrame(makeFrames(1)[0]); }, false, 1},
  };
  for (const Case& c : cases) {
    auto killer = addNode();
    auto sleeper = Sprite::create();
    scene->addChild(sleeper);
    auto after = addNode();
    int calls = 0;
    killer->runAction(
        Sequence::createWith(DelayTime::create(0.1f), CallFunc::create([&, raw = sleeper.get()] {
                               ++calls;
                               c.act(*scene, raw);
                             })));
    const auto frames = makeFrames(2);
    sleeper->runAction(RepeatForever::create(Animate::create(Animation::create(frames, 1))));
    after->runAction(MoveBy::create(1, {10, 0}));
    Sprite* raw = sleeper.get();
    if (c.destroyed)
      sleeper.reset(); // only the scene owns it now
    for (int i = 0; i < 4; ++i)
      manager().update(0.05f);
    EXPECT_EQ(calls, 1) << c.name;
    EXPECT_NEAR(after->getPositionX(), 2, 1e-4) << c.name;
    if (!c.destroyed) {
      EXPECT_EQ(raw->getNumberOfRunningActions(), c.actionsLeft) << c.name;
      if (c.actionsLeft > 0) {
        EXPECT_TRUE(raw->isFrameDisplayed(frames[0].get()))
            << c.name << ": the animation shows its own frame";
      }
      raw->removeFromParent();
    }
    killer->removeFromParent();
    after->removeFromParent();
  }
}
