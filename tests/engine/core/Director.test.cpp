// @file The director: scene stack order, fixed steps with a bounded accumulator, design-resolution mapping.
#include "EngineTestSupport.h"

#include "engine/core/Audio.h"
#include "engine/core/Renderer.h"

using namespace eng;
using enginetest::EngineTest;

namespace {

// Drives the shared director through scene changes, the fixed-step loop, viewport mapping, the
// input pump and background handling. Scene tests log life-cycle calls from several scenes into
// one trace, while window tests queue events in a scripted device that pumpInput or mainLoop
// drains. A scene request takes effect in a step or through applyPendingScenes, so a test has to
// advance the director before it can expect the new scene. Step and frame totals are compared as
// differences from a value read at the start of the check.
class TracingScene : public Scene {
public:
  // The log is kept by reference, so the vector must outlive the scene, including any reference
  // the director still holds.
  TracingScene(std::string name, std::vector<std::string>& log) : name_(std::move(name)), log_(log) {}
  void onEnter() override
  {
    // The base runs first on entry but last on exit and cleanup, so each line is logged after the
    // base has entered and before it starts to leave.
    Scene::onEnter();
    log_.push_back("enter " + name_);
  }
  void onExit() override
  {
    log_.push_back("exit " + name_);
    Scene::onExit();
  }
  void cleanup() override
  {
    log_.push_back("cleanup " + name_);
    Scene::cleanup();
  }

private:
  std::string name_;
  std::vector<std::string>& log_;
};

class DirectorTest : public EngineTest {
protected:
  // One vector for all scenes of a test, so it shows how their calls interleave. TearDown resets
  // the director while this member is still alive.
  std::vector<std::string> trace;
  IntrusivePtr<Scene> scene(const char* name) { return make<TracingScene>(name, trace); }
};

} // namespace

TEST_F(DirectorTest, SceneStackChangesApplyBetweenStepsInOrder)
{
  auto& d = Director::getInstance();
  auto a = scene("A"), b = scene("B"), c = scene("C"), e = scene("E");
  d.runWithScene(a);
  EXPECT_EQ(d.getRunningScene(), nullptr) << "nothing changes until the next step";
  steps(1);
  EXPECT_EQ(d.getRunningScene(), a.get());
  // Two pushes wait for one step and are applied one after the other, not merged: B is entered and
  // left again before C is entered.
  d.pushScene(b);
  d.pushScene(c);
  steps(1);
  EXPECT_EQ(d.getRunningScene(), c.get());
  EXPECT_EQ(d.getSceneCount(), 3u);
  // A covered scene stays on the stack, hence the count of 3, but it no longer runs.
  EXPECT_FALSE(a->isRunning());
  d.popScene();
  steps(1);
  EXPECT_EQ(d.getRunningScene(), b.get());
  // Replacing swaps the top entry alone: the stack A, B becomes A, E and the count stays 2.
  d.replaceScene(e);
  steps(1);
  EXPECT_EQ(d.getRunningScene(), e.get());
  EXPECT_EQ(d.getSceneCount(), 2u);
  d.popToRootScene();
  steps(1);
  EXPECT_EQ(d.getRunningScene(), a.get());
  EXPECT_EQ(d.getSceneCount(), 1u);
  // A scene that is merely covered gets an exit; one that leaves the stack gets an exit and then a
  // cleanup. So B's first exit, under C, has no cleanup after it, while its second, when E
  // replaces it, has one. The old scene is finished before the next one enters.
  const std::vector<std::string> expected = {"enter A", "exit A",    "enter B",   "exit B", "enter C",
                                             "exit C",  "cleanup C", "enter B",   "exit B", "cleanup B",
                                             "enter E", "exit E",    "cleanup E", "enter A"};
  EXPECT_EQ(trace, expected);
  // Popped after the trace has been compared, so whatever this logs is not part of the expected
  // list.
  d.popScene();
  steps(1);
  EXPECT_TRUE(d.isEnded()) << "popping the last scene ends the director";
}

TEST_F(DirectorTest, ASceneChangeRequestedDuringAStepTakesEffectBeforeTheDraw)
{
  auto& d = Director::getInstance();
  auto a = scene("A"), b = scene("B");
  d.runWithScene(a);
  steps(1);
  // With a delay of 0 the callback fires inside the next step, so the request is made while that
  // step is running. B must be the running scene when the same step returns, not one step later.
  a->scheduleOnce([&](float) { d.replaceScene(b); }, 0, "go");
  steps(1);
  EXPECT_EQ(d.getRunningScene(), b.get());
}

TEST_F(DirectorTest, MainLoopRunsFixedStepsAtMostEightPerFrame)
{
  auto& d = Director::getInstance();
  d.runWithScene(Scene::create());
  // A baseline, so the counts below do not depend on the total that a reset leaves.
  const auto start = d.getTotalSteps();
  d.mainLoop(0.5 / 60.0);
  EXPECT_EQ(d.getTotalSteps() - start, 0u) << "half a step accumulates";
  d.mainLoop(0.5 / 60.0);
  EXPECT_EQ(d.getTotalSteps() - start, 1u);
  // One second is worth 60 steps of 1/60 second; the cap cuts that down to kMaxStepsPerFrame.
  d.mainLoop(1.0); // a stall of one second
  EXPECT_EQ(d.getTotalSteps() - start, 1u + Director::kMaxStepsPerFrame);
  // No new time comes in, so any step run here could come only from a backlog left by the stall.
  d.mainLoop(0.0);
  EXPECT_EQ(d.getTotalSteps() - start, 1u + Director::kMaxStepsPerFrame)
      << "the stall is dropped, not replayed";
  // Time passed while stopped is neither run nor saved: after the restart, one step's worth of
  // time gives exactly one step.
  d.stopAnimation();
  d.mainLoop(1.0);
  EXPECT_EQ(d.getTotalSteps() - start, 1u + Director::kMaxStepsPerFrame);
  d.startAnimation();
  d.mainLoop(1.0 / 60.0);
  EXPECT_EQ(d.getTotalSteps() - start, 2u + Director::kMaxStepsPerFrame);
}

TEST_F(DirectorTest, ShowAllLetterboxesAndMapsInputBackToDesignCoordinates)
{
  auto& d = Director::getInstance();
  d.setDesignResolutionSize(1000, 500);
  d.setFrameSize({2000, 2000}); // twice as wide per unit, tall bars above and below
  // The scale is the smaller of 2000/1000 = 2 and 2000/500 = 4, so the whole design area fits. Its
  // height takes 500 * 2 = 1000 pixels, and the other 1000 are split into two bars of 500.
  const Viewport v = d.getViewport();
  EXPECT_FLOAT_EQ(v.scale, 2);
  EXPECT_FLOAT_EQ(v.offset.x, 0);
  EXPECT_FLOAT_EQ(v.offset.y, 500);
  EXPECT_EQ(v.designToPixels({0, 0}), Vec2(0, 1500)) << "y flips: the design origin is the bottom-left";
  // The design's top edge lies just under the upper bar: 500 + (500 - 500) * 2 = 500.
  EXPECT_EQ(v.designToPixels({1000, 500}), Vec2(2000, 500));
  // The bar is taken off before scaling and flipping: x = 500 / 2 = 250 and y = 500 - (1000 - 500)
  // / 2 = 250.
  const Vec2 p = d.convertToGL({500, 1000});
  EXPECT_FLOAT_EQ(p.x, 250);
  EXPECT_FLOAT_EQ(p.y, 250);
  const Vec2 back = d.convertToUI(p);
  EXPECT_FLOAT_EQ(back.x, 500);
  EXPECT_FLOAT_EQ(back.y, 1000);
  EXPECT_EQ(d.getVisibleSize(), Size(1000, 500));
}

namespace {

// Plays queued events back in order and records what is asked of the window. Its clock stands
// still, so the tests pass elapsed time to mainLoop themselves.
class ScriptedWindow : public WindowDevice {
public:
  std::vector<InputEvent> events;
  bool fullscreen = false;
  std::vector<std::string> boxes;
  bool pollEvent(InputEvent& out) override
  {
    if (events.empty())
      return false;
    // Copied out before the erase, which destroys the front element.
    out = events.front();
    events.erase(events.begin());
    return true;
  }
  Size windowSize() const override { return {1024, 768}; }
  void setTitle(const std::string&) override {}
  void setFullscreen(bool on) override { fullscreen = on; }
  bool isFullscreen() const override { return fullscreen; }
  void showMessageBox(const std::string& title, const std::string& message) override
  {
    boxes.push_back(title + "|" + message);
  }
  double now() const override { return 0; }
  void sleep(double) override {}
};

} // namespace

TEST_F(DirectorTest, InputPumpFeedsTouchesKeysAndAppStateChanges)
{
  auto window = std::make_shared<ScriptedWindow>();
  Backend b;
  b.window = window;
  auto& d = Director::getInstance();
  d.setBackend(b);
  auto s = Scene::create();
  d.runWithScene(s);
  // Puts the scene on stage without running a step. Listeners on nodes that are not running stay
  // silent, so this must come before the pump.
  d.applyPendingScenes();

  std::vector<std::string> seen;
  auto touch = EventListenerTouchOneByOne::create();
  touch->onTouchBegan = [&](Touch* t, Event*) {
    seen.push_back("began " + std::to_string(static_cast<int>(t->getLocation().y)));
    // Claims the touch; without the claim the listener would not be told of its end.
    return true;
  };
  touch->onTouchEnded = [&](Touch*, Event*) { seen.push_back("ended"); };
  EventDispatcher::getInstance().addEventListenerWithSceneGraphPriority(touch, s.get());
  auto keys = EventListenerKeyboard::create();
  keys->onKeyReleased = [&](KeyCode k, Event*) { seen.push_back(k == KeyCode::Back ? "back" : "key"); };
  EventDispatcher::getInstance().addEventListenerWithSceneGraphPriority(keys, s.get());
  bool fullscreenStored = false;
  // The hook captures a local by reference, which holds up because the reset in TearDown drops the
  // director's hooks.
  d.setOnFullscreenToggled([&](bool on) { fullscreenStored = on; });

  using K = InputEvent::Kind;
  // One event is reused and copied into the queue each time, so the later kinds carry the same
  // position.
  InputEvent e;
  e.kind = K::TouchBegan;
  e.position = {10, 700}; // window pixels, y down
  window->events.push_back(e);
  e.kind = K::TouchEnded;
  window->events.push_back(e);
  e.kind = K::Back;
  window->events.push_back(e);
  e.kind = K::ToggleFullscreen;
  window->events.push_back(e);
  e.kind = K::WillEnterBackground;
  window->events.push_back(e);
  // A single pump drains all five events. Frame and design size are equal here, so the scale is 1
  // and the touch at 700 from the top becomes 768 - 700 = 68 from the bottom.
  d.pumpInput();
  EXPECT_EQ(seen, (std::vector<std::string>{"began 68", "ended", "back"}));
  EXPECT_TRUE(window->fullscreen);
  EXPECT_TRUE(fullscreenStored);
  EXPECT_FALSE(d.isAnimating()) << "with no app callback the loop stops in the background";
  e.kind = K::DidEnterForeground;
  window->events.push_back(e);
  d.pumpInput();
  EXPECT_TRUE(d.isAnimating());

  // messageBox takes the message first, whereas the device takes the title first; the joined
  // string shows that the two are not mixed up.
  messageBox("disk full", "Brassguard");
  EXPECT_EQ(window->boxes, (std::vector<std::string>{"Brassguard|disk full"}));
}

namespace {

/// A window whose waits are counted instead of slept.
class WaitingWindow : public ScriptedWindow {
public:
  int waits = 0;
  // Returns at once and reports whether an event is queued. The caller must ask for a wait longer
  // than zero.
  bool waitEvent(double seconds) override
  {
    EXPECT_GT(seconds, 0);
    ++waits;
    return !events.empty();
  }
  void push(InputEvent::Kind kind)
  {
    InputEvent e;
    e.kind = kind;
    events.push_back(e);
  }
};

} // namespace

TEST_F(DirectorTest, ABackgroundWindowWaitsForInputAndResumesWhereTheGameStood)
{
  auto window = std::make_shared<WaitingWindow>();
  Backend b;
  b.window = window;
  auto& d = Director::getInstance();
  d.setBackend(b);
  d.runWithScene(Scene::create());
  const float step = d.getAnimationInterval();
  const std::uint64_t steps0 = d.getTotalSteps(), frames0 = d.getTotalFrames();
  // This local name hides the fixture's steps helper: here steps() counts the steps run and does
  // not advance anything.
  const auto steps = [&] { return d.getTotalSteps() - steps0; };

  d.mainLoop(step);
  EXPECT_EQ(steps(), 1u);
  window->push(InputEvent::Kind::WillEnterBackground);
  // The first of these turns takes the background event from the queue and already waits, so five
  // turns give five waits.
  for (int i = 0; i < 5; ++i)
    d.mainLoop(step);
  EXPECT_EQ(steps(), 1u) << "nothing runs in the background";
  EXPECT_EQ(d.getTotalFrames() - frames0, 1u) << "nothing is drawn either";
  EXPECT_EQ(window->waits, 5) << "every idle turn of the loop waits for the window";

  // Coming back after a long absence: the absence is not played as a burst of catch-up steps.
  window->push(InputEvent::Kind::DidEnterForeground);
  // The turn that resumes throws its 30 seconds away and runs no step; the next turn counts
  // normally.
  d.mainLoop(30.0);
  EXPECT_EQ(steps(), 1u);
  d.mainLoop(step);
  EXPECT_EQ(steps(), 2u);
  EXPECT_EQ(window->waits, 5) << "a running loop never waits";
}

TEST_F(DirectorTest, ARunThatKeepsRunningInTheBackgroundIgnoresTheFocus)
{
  auto window = std::make_shared<WaitingWindow>();
  Backend b;
  b.window = window;
  auto& d = Director::getInstance();
  d.setBackend(b);
  d.runWithScene(Scene::create());
  int hooks = 0;
  d.setOnEnterBackground([&] { ++hooks; });
  // With this set, the background event neither stops the loop nor calls the hook.
  d.setKeepsRunningInBackground(true);
  window->push(InputEvent::Kind::WillEnterBackground);
  const float step = d.getAnimationInterval();
  const std::uint64_t steps0 = d.getTotalSteps();
  d.mainLoop(step);
  d.mainLoop(step);
  EXPECT_TRUE(d.isAnimating());
  EXPECT_EQ(hooks, 0);
  EXPECT_EQ(d.getTotalSteps() - steps0, 2u);
  EXPECT_EQ(window->waits, 0);
  // Set back by hand, because later tests share the same director.
  d.setKeepsRunningInBackground(false);
}

// A hook that outlived its test (it captured the test's locals) was called by the next test's
// background event: the reset kept the application's hooks.
TEST_F(DirectorTest, AResetDropsTheApplicationsHooks)
{
  auto window = std::make_shared<WaitingWindow>();
  Backend b;
  b.window = window;
  auto& d = Director::getInstance();
  d.setBackend(b);
  int calls = 0;
  d.setOnEnterBackground([&] { ++calls; });
  d.setOnEnterForeground([&] { ++calls; });
  d.setOnFullscreenToggled([&](bool) { ++calls; });
  d.setBeforePresent([&] { ++calls; });
  // The hooks have to go here. The backend is handed over again below, so the rest does not rely
  // on it surviving the reset.
  d.reset();
  d.setBackend(b);
  d.runWithScene(Scene::create());
  window->push(InputEvent::Kind::WillEnterBackground);
  d.mainLoop(d.getAnimationInterval());
  EXPECT_FALSE(d.isAnimating()) << "without a hook the director stops by itself";
  window->push(InputEvent::Kind::DidEnterForeground);
  window->push(InputEvent::Kind::ToggleFullscreen);
  d.mainLoop(d.getAnimationInterval());
  // The resuming turn discards its time, so a second one is run to give the loop an ordinary
  // frame, in which a surviving present hook could still be called.
  d.mainLoop(d.getAnimationInterval());
  EXPECT_TRUE(d.isAnimating());
  EXPECT_EQ(calls, 0);
}
