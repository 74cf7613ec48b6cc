// @file The director: frame loop, scene stack, design resolution and input bridge.
#include "engine/core/Director.h"

#include "engine/core/EventDispatcher.h"
#include "engine/core/Log.h"
#include "engine/core/SpriteFrame.h"
#include "engine/core/TextureCache.h"

#include <algorithm>
#include <cmath>

namespace eng {

Director& Director::getInstance()
{
  // Leaked on purpose: no static destructor may release engine objects after the backend shut down.
  static Director* instance = new Director();
  return *instance;
}

Director::Director()
{
  // Actions advance as a scheduler entry, so they stand still whenever step() skips the scheduler.
  // reset() has to repeat this registration.
  scheduler_.scheduleUpdate(&actionManager_, Scheduler::kPrioritySystem, false,
                            [this](float dt) { actionManager_.update(dt); });
  // The lambda reads running_ when it is called, so scene changes need no new registration.
  EventDispatcher::getInstance().setSceneRootProvider([this]() -> Node* { return running_.get(); });
}

void Director::setBackend(const Backend& backend)
{
  backend_ = backend;
  // The renderer gets a plain pointer taken from the director's own copy of the backend, so it
  // must be handed over again whenever the backend changes.
  renderer_.setDevice(backend_.render.get());
}

void Director::setDesignResolutionSize(float width, float height)
{
  if (width <= 0 || height <= 0) {
    log("Director: design resolution %gx%g: expected a positive size; kept %gx%g", width, height,
        design_.width, design_.height);
    return;
  }
  design_ = {width, height};
}

Size Director::getFrameSize() const
{
  if (backend_.render) {
    const Size s = backend_.render->outputSize();
    // A device that reports an empty size is passed over, so the window and then the stored frame
    // size get their turn.
    if (s.width > 0 && s.height > 0)
      return s;
  }
  if (backend_.window) {
    const Size s = backend_.window->windowSize();
    if (s.width > 0 && s.height > 0)
      return s;
  }
  return frameSize_;
}

Viewport Director::getViewport() const
{
  // Worked out anew on each call, so a resized window or a new design size takes effect without
  // any notification.
  return Viewport::showAll(design_, getFrameSize());
}

Vec2 Director::convertToGL(const Vec2& windowPixels) const
{
  Vec2 px = windowPixels;
  // Input arrives in window coordinates; on high-DPI screens the drawable has more pixels than the window.
  if (backend_.window && backend_.render) {
    const Size w = backend_.window->windowSize(), o = backend_.render->outputSize();
    // With a 1024x768 window and a 2048x1536 output, the point (100, 50) becomes (200, 100). The
    // checks prevent a division by zero and leave the point unscaled.
    if (w.width > 0 && w.height > 0 && o.width > 0 && o.height > 0)
      px = {px.x * o.width / w.width, px.y * o.height / w.height};
  }
  return getViewport().pixelsToDesign(px);
}

Vec2 Director::convertToUI(const Vec2& designPoint) const
{
  // Undoes convertToGL() in reverse order: first design to output pixels, then output pixels to
  // window units.
  Vec2 px = getViewport().designToPixels(designPoint);
  if (backend_.window && backend_.render) {
    const Size w = backend_.window->windowSize(), o = backend_.render->outputSize();
    if (w.width > 0 && w.height > 0 && o.width > 0 && o.height > 0)
      px = {px.x * w.width / o.width, px.y * w.height / o.height};
  }
  return px;
}

// --- scenes -------------------------------------------------------------------------------------------

void Director::runWithScene(const IntrusivePtr<Scene>& scene)
{
  if (scene)
    pending_.push_back({PendingScene::Op::Run, scene});
}

void Director::pushScene(const IntrusivePtr<Scene>& scene)
{
  if (scene)
    pending_.push_back({PendingScene::Op::Push, scene});
}

void Director::popScene()
{
  // Carries no scene because the target is looked up when the change is applied: a pop queued
  // after a push removes the scene just pushed.
  pending_.push_back({PendingScene::Op::Pop, nullptr});
}

void Director::popToRootScene()
{
  pending_.push_back({PendingScene::Op::PopToRoot, nullptr});
}

void Director::replaceScene(const IntrusivePtr<Scene>& scene)
{
  if (scene)
    pending_.push_back({PendingScene::Op::Replace, scene});
}

void Director::setNextScene(const IntrusivePtr<Scene>& scene, bool exitOld, bool cleanupOld)
{
  // This reference keeps the old scene alive through its callbacks and the assignment of running_.
  IntrusivePtr<Scene> old = running_;
  if (old == scene)
    return;
  // Touches are cancelled while the old scene is still the running one, before it exits.
  EventDispatcher::getInstance().cancelAllTouches();
  if (old && exitOld && old->isRunning()) {
    old->onExitTransitionDidStart();
    old->onExit();
  }
  if (old && cleanupOld)
    old->cleanup();
  // Set before the enter callbacks, so getRunningScene() called from onEnter() already returns the
  // new scene.
  running_ = scene;
  // A scene uncovered by a pop exited when it was covered, so it enters again here.
  if (scene && !scene->isRunning()) {
    scene->onEnter();
    scene->onEnterTransitionDidFinish();
  }
}

void Director::applyPendingScenes()
{
  // Changing scenes now could release the nodes being visited. The queue is kept and applied by a
  // later call.
  if (visiting_)
    return;
  // Entering a scene may queue another change; apply those too, with a bound against ping-pong.
  for (int round = 0; round < 16 && !pending_.empty(); ++round) {
    // The batch is taken out first because scene callbacks may append to pending_, which would
    // invalidate this iteration. Their changes form the next round; what is left after 16 rounds
    // waits for the next call.
    auto ops = std::move(pending_);
    pending_.clear();
    for (auto& op : ops) {
      switch (op.op) {
      case PendingScene::Op::Run:
      case PendingScene::Op::Push:
        // With a scene already on the stack, a run acts as a replace: the top scene exits and is
        // cleaned up. Otherwise it falls through to a push.
        if (op.op == PendingScene::Op::Run && !stack_.empty()) {
          log("Director: runWithScene with a scene running; replacing it");
          IntrusivePtr<Scene> old = stack_.back();
          stack_.back() = op.scene;
          setNextScene(op.scene, true, true);
          break;
        }
        stack_.push_back(op.scene);
        // The covered scene exits without cleanup, as it stays on the stack to be entered again
        // later.
        setNextScene(op.scene, true, false);
        break;
      case PendingScene::Op::Pop:
        // Popping the last scene only marks the director as ended; the scene itself stays on the
        // stack.
        if (stack_.size() <= 1) {
          end();
          break;
        }
        {
          IntrusivePtr<Scene> old = stack_.back();
          stack_.pop_back();
          setNextScene(stack_.back(), true, true);
        }
        break;
      case PendingScene::Op::PopToRoot:
        if (stack_.size() <= 1)
          break;
        {
          IntrusivePtr<Scene> old = stack_.back();
          // With scenes A, B, C and D, B and C are copied before the stack shrinks to A.
          // setNextScene() exits and cleans up D; B and C exited when they were covered and need
          // only the cleanup.
          std::vector<IntrusivePtr<Scene>> covered(stack_.begin() + 1, stack_.end() - 1);
          stack_.resize(1);
          setNextScene(stack_.front(), true, true);
          for (auto& s : covered)
            s->cleanup();
        }
        break;
      case PendingScene::Op::Replace:
        if (stack_.empty()) {
          stack_.push_back(op.scene);
          setNextScene(op.scene, true, false);
        } else {
          IntrusivePtr<Scene> old = stack_.back();
          stack_.back() = op.scene;
          setNextScene(op.scene, true, true);
        }
        break;
      }
    }
  }
}

void Director::purgeScenes()
{
  pending_.clear();
  if (running_ && running_->isRunning()) {
    running_->onExitTransitionDidStart();
    running_->onExit();
  }
  // Moved to a local, so cleanup callbacks see an empty stack and cannot change the list being
  // walked.
  auto stack = std::move(stack_);
  stack_.clear();
  for (auto& s : stack)
    s->cleanup();
  running_.reset();
}

// --- loop ---------------------------------------------------------------------------------------------

void Director::startAnimation()
{
  animating_ = true;
  accumulator_ = 0; // no burst of catch-up steps after a pause in the background
}

void Director::mainLoop(double realSeconds)
{
  // Read before the pump, because a foreground event handled there may switch animation back on.
  const bool wasAnimating = animating_;
  pumpInput();
  // A quit handled by the pump ends the call here, with no further step or drawing.
  if (ended_)
    return;
  if (!animating_) {
    // Nothing is drawn or presented, so no vsync would hold the loop back: wait for the window instead.
    waitForInput();
    return;
  }
  if (!wasAnimating)
    realSeconds = 0; // back from the background: resume where the game stood, nothing is caught up
  applyPendingScenes();
  if (realSeconds > 0)
    accumulator_ += realSeconds;
  // Kept as double, like the accumulator, so that long runs of additions and subtractions lose
  // little precision.
  const double stepLength = stepSeconds_;
  int steps = 0;
  // The tolerance absorbs float rounding: the default step is about 8.7e-10 above a true 1/60, so
  // a frame of exactly 1/60 second would otherwise miss its step.
  while (accumulator_ + 1e-9 >= stepLength && steps < kMaxStepsPerFrame && !ended_) {
    step(stepSeconds_);
    accumulator_ -= stepLength;
    ++steps;
  }
  // A stall of 0.5 seconds at the default step runs 8 steps and leaves about 0.367 seconds, of
  // which only the part below one step is kept.
  if (accumulator_ >= stepLength)
    accumulator_ = std::fmod(accumulator_, stepLength); // a stall is dropped, not replayed
  // The tolerance above can leave a tiny negative rest, which is cleared.
  if (accumulator_ < 0)
    accumulator_ = 0;
  drawScene();
}

void Director::waitForInput()
{
  if (WindowDevice* window = backend_.window.get())
    window->waitEvent(kIdleWaitSeconds);
}

void Director::step(float dt)
{
  applyPendingScenes();
  // Pausing skips the scheduler only; texture completions, frame hooks, scene changes and the step
  // count go on.
  if (!paused_)
    scheduler_.update(dt);
  TextureCache::getInstance().processAsyncCompletions();
  // Hooks may add or remove hooks, so a copy is walked. The search in the live list skips a hook
  // removed by an earlier one, and a hook added now first runs in the next step.
  const auto hooks = hooks_;
  for (const auto& [id, hook] : hooks)
    if (hook && std::any_of(hooks_.begin(), hooks_.end(), [id = id](const auto& h) { return h.first == id; }))
      hook();
  // Changes asked for during this step take effect before the frame is drawn.
  applyPendingScenes();
  ++steps_;
}

void Director::runFrames(int frames)
{
  for (int i = 0; i < frames && !ended_; ++i) {
    pumpInput();
    // A frame spent stopped still counts towards the total, so the call returns even if animation
    // never resumes.
    if (!animating_)
      continue;
    step(stepSeconds_);
    drawScene();
  }
}

void Director::drawScene()
{
  // Counted before the early return, so the frame total also advances without a device or a scene.
  ++frames_;
  RenderDevice* device = backend_.render.get();
  if (!device || !running_)
    return;
  // Holds back applyPendingScenes() until after present(), which also covers the hook run before
  // presenting.
  visiting_ = true;
  // Target and clip are set before the clear, so nothing left from the previous frame carries
  // over.
  device->setRenderTarget(0);
  device->setClip(std::nullopt);
  device->clear(clearColor_);
  renderer_.beginFrame(getViewport());
  running_->visit(renderer_, AffineTransform::identity(), 0);
  renderer_.endFrame();
  if (beforePresent_)
    beforePresent_();
  device->present();
  visiting_ = false;
}

void Director::pumpInput()
{
  WindowDevice* window = backend_.window.get();
  if (!window)
    return;
  auto& dispatcher = EventDispatcher::getInstance();
  InputEvent ev;
  // The limit keeps a flood of events from blocking the frame. It is tested before polling, so no
  // event is taken and then lost.
  for (int guard = 0; guard < 10000 && window->pollEvent(ev); ++guard) {
    using K = InputEvent::Kind;
    switch (ev.kind) {
    case K::Quit:
      // A handler takes the place of end(), so it must call end() itself if the loop is to finish.
      if (onQuit_)
        onQuit_();
      else
        end();
      break;
    case K::TouchBegan:
      dispatcher.dispatchTouch(EventDispatcher::TouchPhase::Began, ev.touchId, convertToGL(ev.position));
      break;
    case K::TouchMoved:
      dispatcher.dispatchTouch(EventDispatcher::TouchPhase::Moved, ev.touchId, convertToGL(ev.position));
      break;
    case K::TouchEnded:
      dispatcher.dispatchTouch(EventDispatcher::TouchPhase::Ended, ev.touchId, convertToGL(ev.position));
      break;
    case K::TouchCancelled:
      dispatcher.dispatchTouch(EventDispatcher::TouchPhase::Cancelled, ev.touchId, convertToGL(ev.position));
      break;
    case K::MouseMoved: dispatcher.dispatchMouseMove(convertToGL(ev.position)); break;
    case K::MouseWheel:
      dispatcher.dispatchMouseScroll(convertToGL(ev.position), ev.scroll.x, ev.scroll.y);
      break;
    case K::KeyPressed: dispatcher.dispatchKey(static_cast<KeyCode>(ev.key), true); break;
    case K::KeyReleased: dispatcher.dispatchKey(static_cast<KeyCode>(ev.key), false); break;
    case K::Back:
      // Back arrives as a single event, so press and release are sent together and the key never
      // stays down.
      dispatcher.dispatchKey(KeyCode::Back, true);
      dispatcher.dispatchKey(KeyCode::Back, false);
      break;
    case K::WillEnterBackground:
      if (keepsRunningInBackground_)
        break;
      dispatcher.cancelAllTouches();
      // A handler replaces the default stop: the loop keeps stepping and drawing unless the
      // handler calls stopAnimation().
      if (onBackground_)
        onBackground_();
      else
        stopAnimation();
      break;
    case K::DidEnterForeground:
      if (keepsRunningInBackground_)
        break;
      // Likewise, a handler must call startAnimation() itself if the loop was stopped.
      if (onForeground_)
        onForeground_();
      else
        startAnimation();
      break;
    case K::ToggleFullscreen: toggleFullscreen(); break;
    // A resize needs no work, since getViewport() reads the current size each time.
    case K::WindowResized:
    case K::TextInput: break;
    }
  }
}

void Director::toggleFullscreen()
{
  WindowDevice* window = backend_.window.get();
  if (!window)
    return;
  window->setFullscreen(!window->isFullscreen());
  // The state is read back from the window, so the callback gets the actual mode and not merely
  // the requested one.
  if (onFullscreen_)
    onFullscreen_(window->isFullscreen());
}

void Director::end()
{
  ended_ = true;
}

void Director::restart()
{
  ended_ = false;
}

int Director::addFrameHook(std::function<void()> hook)
{
  // Ids keep counting up, even across reset(), so an old id cannot remove a newer hook.
  const int id = nextHookId_++;
  hooks_.emplace_back(id, std::move(hook));
  return id;
}

void Director::removeFrameHook(int id)
{
  hooks_.erase(std::remove_if(hooks_.begin(), hooks_.end(), [id](const auto& h) { return h.first == id; }),
               hooks_.end());
}

void Director::reset()
{
  // Scenes go first, so their exit and cleanup callbacks run while their actions, timers and
  // listeners still exist.
  purgeScenes();
  actionManager_.removeAllActions();
  scheduler_.unscheduleAll();
  scheduler_.setTimeScale(1);
  // unscheduleAll() also dropped the entry made in the constructor; without it no action would
  // advance after a reset.
  scheduler_.scheduleUpdate(&actionManager_, Scheduler::kPrioritySystem, false,
                            [this](float dt) { actionManager_.update(dt); });
  EventDispatcher::getInstance().removeAllEventListeners();
  hooks_.clear();
  // The application's hooks capture what set them (a finished test's locals): none may outlive a reset.
  onBackground_ = nullptr;
  onForeground_ = nullptr;
  onQuit_ = nullptr;
  onFullscreen_ = nullptr;
  beforePresent_ = nullptr;
  clearColor_ = {0, 0, 0, 255};
  SpriteFrameCache::getInstance().removeSpriteFrames();
  TextureCache::getInstance().removeAllTextures();
  // The loop state returns to its defaults, while the design size, the frame size and the frame
  // and step totals keep their values.
  accumulator_ = 0;
  animating_ = true;
  keepsRunningInBackground_ = false;
  paused_ = false;
  ended_ = false;
  stepSeconds_ = kDefaultStep;
}

} // namespace eng
