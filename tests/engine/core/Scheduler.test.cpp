// @file The scheduler: time scale, update priorities, keyed timers, pausing and changes from inside
// callbacks.
#include "EngineTestSupport.h"

#include "engine/core/Scheduler.h"

#include <functional>
#include <vector>

using namespace eng;

namespace {
constexpr float kStep = 1.0f / 60.0f;
const int kTarget = 0; // an address to schedule against
const int kOther = 0;
} // namespace

TEST(Scheduler, KeyedTimersHonourIntervalRepeatAndDelay)
{
  struct Case {
    const char* name;
    float interval;
    unsigned repeat;
    float delay;
    int steps;
    int expectedCalls;
  };
  const Case cases[] = {
      {"every step", 0, kRepeatForever, 0, 10, 10},
      {"every 0.5 s for 2 s", 0.5f, kRepeatForever, 0, 120, 4},
      {"repeat 2 means three calls", 0.1f, 2, 0, 600, 3},
      {"once after a delay", 0, 0, 1, 59, 0},
      {"once after a delay, reached", 0, 0, 1, 60, 1},
      {"delay then interval", 0.5f, kRepeatForever, 1, 120, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Scheduler s;
    int calls = 0;
    s.schedule([&](float) { ++calls; }, &kTarget, "t", c.interval, c.repeat, c.delay, false);
    for (int i = 0; i < c.steps; ++i)
      s.update(kStep);
    EXPECT_EQ(calls, c.expectedCalls);
  }
}

TEST(Scheduler, TimeScaleMultipliesEveryDt)
{
  Scheduler s;
  s.setTimeScale(3);
  float seen = 0;
  int fired = 0;
  s.scheduleUpdate(&kTarget, 0, false, [&](float dt) { seen = dt; });
  s.schedule([&](float) { ++fired; }, &kOther, "once", 0, 0, 1, false);
  for (int i = 0; i < 20; ++i)
    s.update(kStep);
  EXPECT_FLOAT_EQ(seen, 3 * kStep);
  EXPECT_EQ(fired, 1) << "a 1 s delay at triple speed passes in 20 steps";
  s.setTimeScale(-1);
  EXPECT_EQ(s.getTimeScale(), 0);
}

TEST(Scheduler, UpdatesRunByPriorityThenArrival)
{
  Scheduler s;
  std::vector<int> order;
  const int a = 0, b = 0, c = 0;
  s.scheduleUpdate(&a, 5, false, [&](float) { order.push_back(1); });
  s.scheduleUpdate(&b, -1, false, [&](float) { order.push_back(2); });
  s.scheduleUpdate(&c, 5, false, [&](float) { order.push_back(3); });
  s.update(kStep);
  EXPECT_EQ(order, (std::vector<int>{2, 1, 3}));
}

TEST(Scheduler, ArrivalsAfterAPriorityChangeFindTheOrderASortGives)
{
  // Arrivals take their place among entries of equal priority by arrival; a priority changed in place
  // moves its entry only when the next arrival puts the list in order again.
  Scheduler s;
  std::vector<int> order;
  const int t[6] = {};
  const auto mark = [&](int n) { return [&order, n](float) { order.push_back(n); }; };
  s.scheduleUpdate(&t[0], 3, false, mark(0));
  s.scheduleUpdate(&t[1], 1, false, mark(1));
  s.scheduleUpdate(&t[2], 3, false, mark(2));
  s.scheduleUpdate(&t[3], 2, false, mark(3));
  s.update(kStep);
  EXPECT_EQ(order, (std::vector<int>{1, 3, 0, 2}));
  order.clear();
  s.scheduleUpdate(&t[0], 0, false, mark(0)); // moves only with the next arrival
  s.update(kStep);
  EXPECT_EQ(order, (std::vector<int>{1, 3, 0, 2}));
  order.clear();
  s.scheduleUpdate(&t[4], 2, false, mark(4));
  s.update(kStep);
  EXPECT_EQ(order, (std::vector<int>{0, 1, 3, 4, 2}));
  order.clear();
  s.unscheduleUpdate(&t[3]);
  s.scheduleUpdate(&t[5], 1, false, mark(5));
  s.scheduleUpdate(&t[3], 3, false, mark(3));
  s.update(kStep);
  EXPECT_EQ(order, (std::vector<int>{0, 1, 5, 4, 2, 3}));
}

TEST(Scheduler, PausedTargetsKeepTheirTimersUntilResumed)
{
  Scheduler s;
  int calls = 0;
  s.schedule([&](float) { ++calls; }, &kTarget, "t", 0, kRepeatForever, 0, false);
  s.pauseTarget(&kTarget);
  s.update(kStep);
  EXPECT_EQ(calls, 0);
  s.resumeTarget(&kTarget);
  s.update(kStep);
  EXPECT_EQ(calls, 1);
}

TEST(Scheduler, CallbacksMayUnscheduleThemselvesAndOthersAndScheduleNewOnes)
{
  Scheduler s;
  std::vector<std::string> calls;
  s.schedule(
      [&](float) {
        calls.push_back("self");
        s.unschedule("self", &kTarget);
        s.unschedule("victim", &kTarget);
        s.schedule([&](float) { calls.push_back("new"); }, &kTarget, "new", 0, kRepeatForever, 0, false);
      },
      &kTarget, "self", 0, kRepeatForever, 0, false);
  s.schedule([&](float) { calls.push_back("victim"); }, &kTarget, "victim", 0, kRepeatForever, 0, false);
  s.update(kStep);
  s.update(kStep);
  EXPECT_EQ(calls, (std::vector<std::string>{"self", "new"}));
  EXPECT_FALSE(s.isScheduled("self", &kTarget));
  EXPECT_TRUE(s.isScheduled("new", &kTarget));
  s.unscheduleAllForTarget(&kTarget);
  EXPECT_FALSE(s.isScheduled("new", &kTarget));
}

TEST(Scheduler, SchedulingAnExistingKeyReplacesIt)
{
  Scheduler s;
  int first = 0, second = 0;
  s.schedule([&](float) { ++first; }, &kTarget, "k", 0, kRepeatForever, 0, false);
  s.schedule([&](float) { ++second; }, &kTarget, "k", 0, kRepeatForever, 0, false);
  s.update(kStep);
  EXPECT_EQ(first, 0);
  EXPECT_EQ(second, 1);
}

// A callback that replaces or drops itself keeps running on its own captures to the end of its call
// (the sanitizer build catches a read of a destroyed capture); what it scheduled takes over afterwards.
TEST(Scheduler, ACallbackReplacedOrDroppedWhileItRunsFinishesOnItsOwnCaptures)
{
  Scheduler s;
  std::vector<std::string> calls;
  const std::string tag(40, 'u'); // too long for the small-string buffer: a capture on the heap
  s.scheduleUpdate(&kTarget, 0, false, [&, tag](float) {
    s.scheduleUpdate(&kTarget, 0, false, [&](float) { calls.push_back("update 2"); });
    calls.push_back(tag.substr(0, 1) + " 1");
  });
  s.scheduleUpdate(&kOther, 1, false, [&, tag](float) {
    s.unscheduleUpdate(&kOther);
    calls.push_back(tag.substr(0, 1) + " dropped");
  });
  // A timer that sets its own key again (and so starts its interval again) runs the new callback next.
  s.schedule(
      [&, tag](float) {
        s.schedule([&](float) { calls.push_back("timer 2"); }, &kTarget, "t", 0.1f, kRepeatForever, 0, false);
        calls.push_back("timer 1");
      },
      &kTarget, "t", 0.1f, kRepeatForever, 0, false);
  s.update(0.25f);
  s.update(0.1f);
  EXPECT_EQ(calls, (std::vector<std::string>{"u 1", "u dropped", "timer 1", "update 2", "timer 2"}));
}

TEST(Scheduler, UnschedulingEverythingFromACallbackKeepsWhatIsScheduledAfterwards)
{
  Scheduler s;
  std::vector<std::string> calls;
  s.scheduleUpdate(&kOther, 1, false, [&](float) { calls.push_back("other"); });
  s.schedule([&](float) { calls.push_back("timer"); }, &kOther, "t", 0, kRepeatForever, 0, false);
  s.scheduleUpdate(&kTarget, 0, false, [&](float) {
    calls.push_back("reset");
    s.unscheduleAll();
    s.scheduleUpdate(&kTarget, 0, false, [&](float) { calls.push_back("after"); });
  });
  s.update(kStep);
  s.update(kStep);
  EXPECT_EQ(calls, (std::vector<std::string>{"reset", "after"}));
  EXPECT_FALSE(s.isScheduled("t", &kOther));
}

class NodeTimersTest : public enginetest::EngineTest {};

TEST_F(NodeTimersTest, NodeTimersPauseWhileTheNodeIsOffStageAndDieWithIt)
{
  auto scene = Scene::create();
  Director::getInstance().runWithScene(scene);
  Director::getInstance().applyPendingScenes();
  int calls = 0;
  auto node = Node::create();
  node->schedule([&](float) { ++calls; }, "tick", 0);
  steps(3);
  EXPECT_EQ(calls, 0) << "not running yet";
  scene->addChild(node);
  steps(3);
  EXPECT_EQ(calls, 3);
  node->removeFromParentAndCleanup(false);
  steps(3);
  EXPECT_EQ(calls, 3);
  scene->addChild(node);
  steps(1);
  EXPECT_EQ(calls, 4);
  // A timer that removes its own node with cleanup.
  node->schedule(
      [&](float) {
        node->removeFromParent();
        node.reset();
      },
      "bye", 0);
  steps(2);
  EXPECT_FALSE(node);
  EXPECT_EQ(scene->getChildrenCount(), 0u);
}

// A timer of another owner may hold the last reference to a node: dropping the timer destroys the node,
// whose destructor unschedules its own timers in the very list being swept (a use after free before).
TEST_F(NodeTimersTest, DroppingATimerThatHoldsTheLastReferenceToANodeIsSafe)
{
  auto& s = Director::getInstance().getScheduler();
  static const int kOwner = 0;
  const std::vector<std::function<void()>> drops = {
      [&] { s.unschedule("holder", &kOwner); },
      [&] { s.unscheduleAllForTarget(&kOwner); },
      [&] { s.unscheduleAll(); },
  };
  for (std::size_t i = 0; i < drops.size(); ++i) {
    auto node = Node::create();
    node->schedule([](float) {}, "own", 0); // the node's destructor has work in the same list
    int calls = 0;
    auto other = Node::create();
    other->schedule([&](float) { ++calls; }, "other", 0);
    s.schedule([held = node](float) {}, &kOwner, "holder", 0, kRepeatForever, 0, false);
    node.reset(); // the timer holds the last reference
    drops[i]();
    if (i < 2) {
      EXPECT_TRUE(s.isScheduled("other", other.get())) << "case " << i << ": other timers stay";
    }
    other.reset();
  }
}
