// @file The process-wide director: the fixed-step frame loop, the scene stack, the design resolution and
// the bridge from the backend's input pump to the event dispatcher.
//
// Driving the loop from a backend (or main()):
//
//   auto& d = eng::Director::getInstance();
//   d.setBackend(backend);                      // any member may be null (the null backend)
//   d.setDesignResolutionSize(1024, 768);       // before the first scene
//   d.runWithScene(firstScene);
//   double last = window->now();
//   while (!d.isEnded()) {
//     const double now = window->now();
//     d.mainLoop(now - last);                   // pumps input, runs up to 8 fixed steps, draws once,
//     presents last = now; if (!vsync) window->sleep(...);           // a stopped loop (app in background)
//     still pumps input
//   }
//
// Headless and tests: d.runFrames(n) runs n frames of exactly one step each (step() + drawScene()), or
// call d.step(dt) directly. Scene changes requested during a step are applied before the next step.
#pragma once

#include "engine/core/ActionManager.h"
#include "engine/core/Backend.h"
#include "engine/core/Node.h"
#include "engine/core/Renderer.h"
#include "engine/core/Scheduler.h"

#include <functional>
#include <vector>

namespace eng {

class Director {
public:
  static Director& getInstance();
  /// The fixed step of one scheduler update.
  static constexpr float kDefaultStep = 1.0f / 60.0f;
  /// Steps run at most in one mainLoop (time beyond is dropped so that a stall does not snowball).
  static constexpr int kMaxStepsPerFrame = 8;

  // --- services -----------------------------------------------------------------------------------
  void setBackend(const Backend& backend);
  const Backend& getBackend() const { return backend_; }
  ImageDecoder* getImageDecoder() const { return backend_.images.get(); }
  TextRasterizer* getTextRasterizer() const { return backend_.text.get(); }
  RenderDevice* getRenderDevice() const { return backend_.render.get(); }
  AudioDevice* getAudioDevice() const { return backend_.audio.get(); }
  WindowDevice* getWindowDevice() const { return backend_.window.get(); }
  Scheduler& getScheduler() { return scheduler_; }
  ActionManager& getActionManager() { return actionManager_; }
  Renderer& getRenderer() { return renderer_; }

  // --- design resolution --------------------------------------------------------------------------
  /// Shows the whole design area, scaled uniformly and letter-boxed.
  void setDesignResolutionSize(float width, float height);
  const Size& getDesignResolutionSize() const { return design_; }
  /// The design size (the coordinates nodes use).
  const Size& getWinSize() const { return design_; }
  /// With the show-all policy the whole design area is visible.
  Size getVisibleSize() const { return design_; }
  Vec2 getVisibleOrigin() const { return {}; }
  /// The output size in pixels (the render device's, else the window's, else the frame size set here).
  Size getFrameSize() const;
  /// For runs without a window (and tests): the pixel size the design area is mapped onto.
  void setFrameSize(const Size& pixels) { frameSize_ = pixels; }
  Viewport getViewport() const;
  /// Window pixels (y down) to design coordinates (y up), and back.
  Vec2 convertToGL(const Vec2& windowPixels) const;
  Vec2 convertToUI(const Vec2& designPoint) const;

  // --- scenes -------------------------------------------------------------------------------------
  /// All scene changes are queued and applied, in order, between steps.
  void runWithScene(const IntrusivePtr<Scene>& scene);
  void pushScene(const IntrusivePtr<Scene>& scene);
  /// Popping the last scene ends the director.
  void popScene();
  void popToRootScene();
  void replaceScene(const IntrusivePtr<Scene>& scene);
  /// Applies queued scene changes now (the loop does this itself; never call it from inside a visit).
  void applyPendingScenes();
  bool hasPendingScenes() const { return !pending_.empty(); }
  Scene* getRunningScene() const { return running_.get(); }
  std::size_t getSceneCount() const { return stack_.size(); }
  const std::vector<IntrusivePtr<Scene>>& getSceneStack() const { return stack_; }

  // --- loop ---------------------------------------------------------------------------------------
  void setAnimationInterval(float seconds) { stepSeconds_ = seconds > 0 ? seconds : kDefaultStep; }
  float getAnimationInterval() const { return stepSeconds_; }
  /// Pumps input, then (when animating) accumulates `realSeconds`, runs up to 8 fixed steps and draws.
  /// When not animating it waits for input instead (up to kIdleWaitSeconds), so that a window in the
  /// background costs no processor time; the time spent there is not played on return.
  void mainLoop(double realSeconds);
  /// Waits for the next input event, at most kIdleWaitSeconds (returns at once without a window).
  void waitForInput();
  static constexpr double kIdleWaitSeconds = 0.25;
  /// Runs whose outcome must not depend on the window's focus (fixed steps, run limits) keep playing when
  /// it goes to the background; the background and foreground hooks are then not called.
  void setKeepsRunningInBackground(bool on) { keepsRunningInBackground_ = on; }
  bool keepsRunningInBackground() const { return keepsRunningInBackground_; }
  /// One scheduler step of `dt` seconds (scene changes first, then the scheduler, then frame hooks).
  void step(float dt);
  /// `frames` frames of one fixed step each, drawing every frame (headless runs).
  void runFrames(int frames);
  /// Visits the running scene into the renderer and presents.
  void drawScene();
  /// Reads the backend's input events and dispatches them.
  void pumpInput();
  /// The loop stops stepping and drawing (the app is in the background); input is still pumped.
  void stopAnimation() { animating_ = false; }
  void startAnimation();
  bool isAnimating() const { return animating_; }
  /// Pauses the scheduler (steps do nothing) without stopping the loop.
  void pause() { paused_ = true; }
  void resume() { paused_ = false; }
  bool isPaused() const { return paused_; }
  /// Asks the loop to finish: isEnded() becomes true; the scene stack is emptied at the next step.
  void end();
  bool isEnded() const { return ended_; }
  /// Clears the ended flag (tests that run several sessions in one process).
  void restart();
  std::uint64_t getTotalFrames() const { return frames_; }
  std::uint64_t getTotalSteps() const { return steps_; }
  float getDeltaTime() const { return stepSeconds_; }

  // --- hooks --------------------------------------------------------------------------------------
  /// Runs at the end of every step (asynchronous texture completions run there too).
  int addFrameHook(std::function<void()> hook);
  void removeFrameHook(int id);
  /// Called when the app goes to / comes back from the background (window minimised or focus lost).
  void setOnEnterBackground(std::function<void()> callback) { onBackground_ = std::move(callback); }
  void setOnEnterForeground(std::function<void()> callback) { onForeground_ = std::move(callback); }
  /// Called after F11 switched full screen (the app stores the choice).
  void setOnFullscreenToggled(std::function<void(bool)> callback) { onFullscreen_ = std::move(callback); }
  /// Called when the window asks to quit (default: end()).
  void setOnQuit(std::function<void()> callback) { onQuit_ = std::move(callback); }
  void setClearColor(Color4B colour) { clearColor_ = colour; }
  /// What F11 does: switches the window between full screen and windowed (nothing without a window).
  void toggleFullscreen();
  /// Runs after the frame is drawn and before it is presented: a window's pixels can only be read then.
  void setBeforePresent(std::function<void()> hook) { beforePresent_ = std::move(hook); }

  /// Drops every scene, listener, action, timer, hook and cached texture (tests). Backend stays.
  void reset();

private:
  Director();
  struct PendingScene {
    enum class Op : std::uint8_t { Run, Push, Pop, PopToRoot, Replace } op;
    IntrusivePtr<Scene> scene;
  };
  void setNextScene(const IntrusivePtr<Scene>& scene, bool exitOld, bool cleanupOld);
  void purgeScenes();

  Backend backend_;
  Scheduler scheduler_;
  ActionManager actionManager_;
  Renderer renderer_;
  Size design_{1024, 768};
  Size frameSize_{1024, 768};
  std::vector<IntrusivePtr<Scene>> stack_;
  IntrusivePtr<Scene> running_;
  std::vector<PendingScene> pending_;
  float stepSeconds_ = kDefaultStep;
  double accumulator_ = 0;
  bool animating_ = true;
  bool keepsRunningInBackground_ = false;
  bool paused_ = false;
  bool ended_ = false;
  std::uint64_t frames_ = 0;
  std::uint64_t steps_ = 0;
  bool visiting_ = false;
  std::vector<std::pair<int, std::function<void()>>> hooks_;
  int nextHookId_ = 1;
  std::function<void()> onBackground_, onForeground_, onQuit_;
  std::function<void(bool)> onFullscreen_;
  std::function<void()> beforePresent_;
  Color4B clearColor_{0, 0, 0, 255};
};

} // namespace eng
