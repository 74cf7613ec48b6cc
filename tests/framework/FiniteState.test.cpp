// @file Tests of the generic state machine: transitions, inheritance, callback order and the event queue.
#include "framework/FiniteState.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace {

enum StateName { kA = 1, kB, kC, kD };
enum EventName { kGo = 10, kBack, kSelf, kNone };

/// A machine with four states whose activations and deactivations are written to a log.
class Recorder : public FiniteState::Machine {
public:
  Recorder()
  {
    for (int s : {kA, kB, kC, kD}) {
      auto& st = add_state(s, [this, s] { log.push_back("+" + std::to_string(s)); });
      st.add_onDeactivateCallBack([this, s] { log.push_back("-" + std::to_string(s)); });
      st.set_string_name("s" + std::to_string(s));
    }
    for (int e : {kGo, kBack, kSelf, kNone})
      add_event(e).set_string_name("e" + std::to_string(e));
  }
  int current() const { return current_state() ? current_state()->get_name() : -1; }
  std::vector<std::string> log;
};

TEST(FiniteState, TransitionLookupTable)
{
  // Each row: how A and B are wired, and where event kGo leads from A.
  struct Case {
    const char* what;
    bool aInheritsB;
    int aOwn;     // A --kGo--> aOwn (0 = none)
    int aSecond;  // a later A --kGo--> (must be ignored; 0 = none)
    int expected; // state after kGo from A
  };
  const Case cases[] = {
      {"own transition", false, kD, 0, kD},       {"no transition stays", false, 0, 0, kA},
      {"inherited from B", true, 0, 0, kC},       {"own wins over inherited", true, kD, 0, kD},
      {"first recorded wins", false, kC, kD, kC},
  };
  for (const Case& c : cases) {
    Recorder m;
    m.state(kB)->add_transition(kGo, kC);
    if (c.aInheritsB)
      m.state(kA)->inherit_transitions(kB);
    if (c.aOwn)
      m.state(kA)->add_transition(kGo, c.aOwn);
    if (c.aSecond)
      m.state(kA)->add_transition(kGo, c.aSecond);
    m.start(kA);
    m.push_event(kGo);
    m.process();
    EXPECT_EQ(m.current(), c.expected) << c.what;
  }
}

TEST(FiniteState, InheritanceIsSearchedInOrderAndThroughChains)
{
  Recorder m;
  m.state(kA)->inherit_transitions(kB);
  m.state(kA)->inherit_transitions(kC);
  m.state(kB)->inherit_transitions(kD);
  m.state(kD)->add_transition(kGo, kB); // A -> B -> D has it: depth first through B
  m.state(kC)->add_transition(kGo, kC);
  m.start(kA);
  m.push_event(kGo);
  m.process();
  EXPECT_EQ(m.current(), kB);
}

TEST(FiniteState, InheritanceCycleEndsWithoutTransition)
{
  Recorder m;
  m.state(kA)->inherit_transitions(kA);
  m.state(kA)->inherit_transitions(kB);
  m.state(kB)->inherit_transitions(kA);
  m.state(kB)->add_transition(kBack, kC);
  m.start(kA);
  m.push_event(kGo); // nobody has it: must come back as "stay", not recurse
  m.push_event(kBack);
  m.process();
  EXPECT_EQ(m.current(), kC);
}

TEST(FiniteState, SwitchingOrderAndSelfTransition)
{
  Recorder m;
  m.state(kA)->add_transition(kGo, kB);
  m.state(kB)->add_transition(kSelf, kB);
  m.start(kA);
  EXPECT_EQ(m.log, (std::vector<std::string>{"+1"}));
  m.log.clear();

  m.push_event(kGo);
  m.push_event(kSelf); // two events in one frame: both applied, in order
  m.process();
  EXPECT_EQ(m.log, (std::vector<std::string>{"-1", "+2", "-2", "+2"}));
  EXPECT_EQ(m.current(), kB);

  m.log.clear();
  m.start(kD); // start also deactivates the current state first
  EXPECT_EQ(m.log, (std::vector<std::string>{"-2", "+4"}));
}

TEST(FiniteState, EventWithoutTransitionRunsNothing)
{
  Recorder m;
  m.state(kA)->add_transition(kGo, kB);
  m.start(kA);
  m.log.clear();
  m.push_event(kNone);
  m.push_event(kBack);
  m.process();
  EXPECT_TRUE(m.log.empty());
  EXPECT_EQ(m.current(), kA);
}

TEST(FiniteState, CallbacksRunInTheOrderAdded)
{
  FiniteState::Machine m;
  std::vector<int> order;
  auto& s = m.add_state(1, [&] { order.push_back(1); });
  s.add_onActivateCallBack([&] { order.push_back(2); });
  s.add_onDeactivateCallBack([&] { order.push_back(-1); });
  s.add_onDeactivateCallBack([&] { order.push_back(-2); });
  m.add_state(2);
  m.start(1);
  m.start(2);
  EXPECT_EQ(order, (std::vector<int>{1, 2, -1, -2}));

  s.clear_onActivateCallBack();
  s.clear_onDeactivateCallBack();
  order.clear();
  m.start(1);
  m.start(2);
  EXPECT_TRUE(order.empty());
}

TEST(FiniteState, EventPushedWhileProcessingWaitsForNextProcess)
{
  Recorder m;
  m.state(kA)->add_transition(kGo, kB);
  m.state(kB)->add_transition(kGo, kC);
  m.state(kB)->add_onActivateCallBack([&] { m.push_event(kGo); });
  m.start(kA);
  m.push_event(kGo);
  m.process();
  EXPECT_EQ(m.current(), kB);
  m.process();
  EXPECT_EQ(m.current(), kC);
}

TEST(FiniteState, CallbackMayPushAndProcessReentrantly)
{
  // The unit machine pushes and processes from inside activation callbacks: the queue lock must not
  // be held while events are applied.
  Recorder m;
  m.state(kA)->add_transition(kGo, kB);
  m.state(kB)->add_transition(kGo, kC);
  m.state(kB)->add_onActivateCallBack([&] {
    m.push_event(kGo);
    m.process();
  });
  m.start(kA);
  m.push_event(kGo);
  m.process();
  EXPECT_EQ(m.current(), kC);
}

TEST(FiniteState, UnknownNamesAreHarmless)
{
  Recorder m;
  EXPECT_EQ(m.state(99), nullptr);
  EXPECT_EQ(m.event(99), nullptr);
  EXPECT_EQ(m.state("nope"), nullptr);
  EXPECT_EQ(m.event(""), nullptr);
  EXPECT_FALSE(m.is_exist_state(99));
  EXPECT_FALSE(m.is_exist_event("nope"));
  EXPECT_TRUE(m.is_exist_state("s2"));
  EXPECT_EQ(m.event("e11"), m.event(kBack));

  // Events before start have nowhere to lead and are dropped.
  m.state(kA)->add_transition(kGo, kB);
  m.push_event(kGo);
  m.process();
  EXPECT_EQ(m.current_state(), nullptr);

  m.start(99); // unknown: ignored
  EXPECT_EQ(m.current_state(), nullptr);
  m.start(kA);
  m.state(kA)->add_transition(99, kC);    // unknown event: refused
  m.state(kA)->add_transition(kBack, 42); // unknown target: the machine stays
  m.push_event(99);
  m.push_event(kBack);
  m.process();
  EXPECT_EQ(m.current(), kA);
  m.push_event(kGo); // the dropped kGo before start did not linger in the queue
  m.process();
  EXPECT_EQ(m.current(), kB);
}

TEST(FiniteState, UpdateCallsTheCallbackWithItsData)
{
  FiniteState::Machine m;
  auto& s = m.add_state(1);
  s.update(nullptr); // no callback: nothing
  float seen = 0;
  s.set_updateCallback([&](void* data) { seen = *static_cast<float*>(data); });
  float dt = 0.25f;
  m.start(1);
  m.current_state()->update(&dt);
  EXPECT_FLOAT_EQ(seen, 0.25f);
}

TEST(FiniteState, EventsQueuedFromOtherThreadsAreAllApplied)
{
  // Two states that swap on one event: every queued event must give exactly one activation.
  FiniteState::Machine m;
  std::atomic<int> activations{0};
  m.add_state(1, [&] { ++activations; });
  m.add_state(2, [&] { ++activations; });
  m.add_event(kGo);
  m.state(1)->add_transition(kGo, 2);
  m.state(2)->add_transition(kGo, 1);
  m.start(1);
  activations = 0;

  constexpr int kThreads = 4, kPerThread = 500;
  std::atomic<bool> done{false};
  std::vector<std::thread> pushers;
  for (int t = 0; t < kThreads; ++t)
    pushers.emplace_back([&] {
      for (int i = 0; i < kPerThread; ++i)
        m.push_event(kGo);
    });
  std::thread joiner([&] {
    for (auto& p : pushers)
      p.join();
    done = true;
  });
  while (!done)
    m.process();
  joiner.join();
  m.process();
  EXPECT_EQ(activations.load(), kThreads * kPerThread);
  EXPECT_EQ(m.current_state()->get_name(), 1); // an even number of swaps
}

} // namespace

TEST(FiniteState, PushAndProcessKeepsTheQueueOrder)
{
  // With nothing queued the event is applied at once; with events waiting, they go first, as if the
  // event had been pushed behind them and the queue processed.
  Recorder m;
  m.state(kA)->add_transition(kGo, kB);
  m.state(kB)->add_transition(kGo, kC);
  m.state(kB)->add_transition(kBack, kA);
  m.state(kC)->add_transition(kBack, kD);
  m.start(kA);
  m.log.clear();
  m.push_and_process(kGo);
  EXPECT_EQ(m.current(), kB);
  m.push_event(kGo);
  m.push_and_process(kBack);
  EXPECT_EQ(m.current(), kD) << "the waiting kGo first (B -> C), then kBack (C -> D)";
  EXPECT_EQ(m.log, (std::vector<std::string>{"-1", "+2", "-2", "+3", "-3", "+4"}));
  m.push_and_process(kNone);
  EXPECT_EQ(m.current(), kD);
  EXPECT_EQ(m.log.size(), 6u) << "an event without a transition runs nothing";

  // From inside a callback: the event pushed there still waits for the next process().
  Recorder r;
  r.state(kA)->add_transition(kGo, kB);
  r.state(kB)->add_transition(kGo, kC);
  r.state(kB)->add_onActivateCallBack([&] { r.push_event(kGo); });
  r.start(kA);
  r.push_and_process(kGo);
  EXPECT_EQ(r.current(), kB);
  r.process();
  EXPECT_EQ(r.current(), kC);
}

TEST(FiniteState, LookupsFollowRenamedStatesAndEvents)
{
  Recorder m;
  m.state(kB)->set_name(42);
  EXPECT_EQ(m.state(kB), nullptr);
  ASSERT_NE(m.state(42), nullptr);
  EXPECT_EQ(m.state(42)->get_string_name(), "s2");
  m.state(kC)->set_name(42); // a second state of that name: the first one added is still found
  EXPECT_EQ(m.state(42)->get_string_name(), "s2");
  m.event(kGo)->set_name(7);
  EXPECT_EQ(m.event(kGo), nullptr);
  ASSERT_NE(m.event(7), nullptr);
  EXPECT_EQ(m.event(7)->get_string_name(), "e10");
  // Large and negative names are found as well.
  m.add_state(100000).set_string_name("big");
  m.add_event(-5).set_string_name("negative");
  ASSERT_NE(m.state(100000), nullptr);
  EXPECT_EQ(m.state(100000)->get_string_name(), "big");
  ASSERT_NE(m.event(-5), nullptr);
  EXPECT_EQ(m.event(-5)->get_string_name(), "negative");
}

TEST(FiniteState, WouldIgnoreAnswersWhatPushAndProcessWouldDo)
{
  // Each row: how the machine stands and whether kGo from there would change nothing. Each answer is
  // then checked against what push_and_process really does.
  struct Case {
    const char* what;
    bool started;
    bool ownTransition;       // A --kGo--> B
    bool inheritedTransition; // A inherits C, C --kGo--> D
    bool queued;              // kBack waiting (A --kBack--> C)
    int event;
    bool ignored;
    bool switches; // push_and_process then switches state
  };
  const Case cases[] = {
      {"no transition", true, false, false, false, kGo, true, false},
      {"own transition", true, true, false, false, kGo, false, true},
      {"inherited transition", true, false, true, false, kGo, false, true},
      {"something queued: it would be applied now", true, false, false, true, kGo, false, true},
      {"not started: the dropped event is logged", false, false, false, false, kGo, false, false},
      {"unknown event: logged", true, false, false, false, 999, false, false},
      {"another event than the one with a transition", true, true, false, false, kSelf, true, false},
  };
  for (const Case& c : cases) {
    for (bool askTwice : {false, true}) {
      Recorder m;
      if (c.ownTransition)
        m.state(kA)->add_transition(kGo, kB);
      if (c.inheritedTransition) {
        m.state(kC)->add_transition(kGo, kD);
        m.state(kA)->inherit_transitions(kC);
      }
      m.state(kA)->add_transition(kBack, kC);
      if (c.started)
        m.start(kA);
      if (c.queued)
        m.push_event(kBack);
      m.log.clear();
      EXPECT_EQ(m.would_ignore(c.event), c.ignored) << c.what;
      if (askTwice) { // the remembered answer must be the same
        EXPECT_EQ(m.would_ignore(c.event), c.ignored) << c.what << " (asked again)";
      }
      EXPECT_TRUE(m.log.empty()) << c.what << ": asking runs nothing";
      const int before = m.current();
      m.push_and_process(c.event);
      EXPECT_EQ(m.current() != before, c.switches) << c.what;
      EXPECT_EQ(m.log.empty(), !c.switches) << c.what;
    }
  }

  // A transition added after an answer was given: the answer is asked again.
  Recorder m;
  m.start(kA);
  EXPECT_TRUE(m.would_ignore(kGo));
  m.state(kA)->add_transition(kGo, kB);
  EXPECT_FALSE(m.would_ignore(kGo));
  m.push_and_process(kGo);
  EXPECT_EQ(m.current(), kB);

  // A remembered "ignored" no longer holds once something is queued behind it.
  Recorder q;
  q.state(kA)->add_transition(kBack, kC);
  q.start(kA);
  EXPECT_TRUE(q.would_ignore(kGo));
  q.push_event(kBack);
  EXPECT_FALSE(q.would_ignore(kGo));
  q.process();
  EXPECT_EQ(q.current(), kC);
}
