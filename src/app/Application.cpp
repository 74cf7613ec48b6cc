// @file The application object: command line, backend, start-up sequence and the frame loop.
#include "app/Application.h"

#include "app/BattleSession.h"
#include "app/CampaignRun.h"
#include "app/CommandLine.h"
#include "app/ContentCheck.h"
#include "app/DemoScene.h"
#include "app/Registration.h"
#include "app/StartUp.h"
#include "app/script/InputRecorder.h"
#include "app/script/ScriptPlayer.h"
#include "campaign/CampaignScenes.h"
#include "engine/core/Director.h"
#include "engine/core/EventDispatcher.h"
#include "engine/core/FileUtils.h"
#include "engine/core/Label.h"
#include "engine/core/Log.h"
#include "engine/core/TextureCache.h"
#include "engine/sdl/SdlBackend.h"
#include "engine/sdl/SdlRenderDevice.h"
#include "foundation/UserData.h"
#include "framework/AudioEngine.h"
#include "framework/LayerExt.h"
#include "framework/SceneDump.h"
#include "platform/AdsPlugin.h"
#include "platform/DesktopPlatform.h"

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>

namespace {

std::string defaultResourceRoot(const char* argv0)
{
  // An installed binary finds its resources beside it; a build tree uses the sources' folder.
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::path exe = fs::weakly_canonical(fs::path(argv0), ec);
  for (const fs::path& candidate :
       {exe.parent_path() / "resources", exe.parent_path() / "../share/brassguard"}) {
    if (fs::is_directory(candidate / "ini", ec))
      return candidate.string();
  }
  return BG_DEFAULT_RESOURCES;
}

eng::sdl::BackendKind backendKind(VideoMode mode)
{
  switch (mode) {
  case VideoMode::Window: return eng::sdl::BackendKind::Window;
  case VideoMode::Headless: return eng::sdl::BackendKind::Headless;
  case VideoMode::Null: return eng::sdl::BackendKind::Null;
  }
  return eng::sdl::BackendKind::Null;
}

/// Runs frames until the director ends or a limit of the command line is reached.
class FrameLoop {
public:
  FrameLoop(const CommandLine& options, const eng::sdl::SdlBackend& backend) : o_(options), backend_(backend)
  {
  }

  void run()
  {
    auto& director = eng::Director::getInstance();
    const bool realTime = o_.video == VideoMode::Window && !o_.fixedDt;
    const float step = o_.fixedDt ? static_cast<float>(*o_.fixedDt) : eng::Director::kDefaultStep;
    director.setAnimationInterval(step);
    // A run that ends by itself or plays fixed steps must not stall or change when the window loses focus.
    director.setKeepsRunningInBackground(!realTime || o_.maxSeconds || o_.frames);
    // A fixed-step run replays identically only if pictures arrive on the same step every time.
    eng::TextureCache::getInstance().setDeliverInStepOrder(!realTime);
    // Game time is what the model sees: every step, scaled by the battle's speed.
    const int hook = director.addFrameHook(
        [this, step, &director] { gameSeconds_ += step * director.getScheduler().getTimeScale(); });
    director.setBeforePresent([this] { takeScreenshotIfDue(); });
    eng::WindowDevice* window = director.getWindowDevice();
    const bool sleepBetweenFrames =
        realTime && window && !(backend_.renderDevice() && backend_.renderDevice()->hasVsync());
    double last = window ? window->now() : 0;
    while (!director.isEnded()) {
      if (beforeStep && beforeStep())
        break;
      if (realTime && window) {
        const double now = window->now();
        director.mainLoop(now - last);
        last = now;
        if (sleepBetweenFrames) {
          // Without vsync the loop would spin a whole core; wait out the rest of the step.
          const double spent = window->now() - now;
          if (spent < step)
            window->sleep(step - spent);
        }
      } else {
        director.pumpInput();
        if (director.isAnimating()) {
          director.step(step);
          if (o_.video != VideoMode::Null)
            director.drawScene();
        } else {
          director.waitForInput();
        }
      }
      ++frames_;
      if (afterFrame && afterFrame(frames_, gameSeconds_))
        break;
      if (o_.frames && frames_ >= *o_.frames)
        break;
      if (o_.maxSeconds && gameSeconds_ >= *o_.maxSeconds)
        break;
    }
    if (!o_.screenshot.empty() && !shotTaken_) {
      lastFrame_ = true;
      director.drawScene();
    }
    director.setBeforePresent(nullptr);
    director.removeFrameHook(hook);
  }

  long frames() const { return frames_; }
  double gameSeconds() const { return gameSeconds_; }
  /// Seconds of fixed steps since start-up, unscaled by the battle's speed: the clock of scripts.
  double stepSeconds() const
  {
    auto& director = eng::Director::getInstance();
    return static_cast<double>(director.getTotalSteps()) * director.getAnimationInterval();
  }
  /// Called after every frame; true stops the loop.
  std::function<bool(long frames, double gameSeconds)> afterFrame;
  /// Called before the steps of every frame (input of the frame pumped in fixed-step runs); true stops the
  /// loop.
  std::function<bool()> beforeStep;
  /// The next drawn frame is written to `file`; false when this run draws nothing.
  bool requestScreenshot(const std::string& file)
  {
    if (o_.video == VideoMode::Null)
      return false;
    pendingShots_.push_back(file);
    return true;
  }

private:
  void takeScreenshotIfDue()
  {
    for (const std::string& file : pendingShots_)
      if (eng::sdl::saveScreenshot(backend_.services(), file))
        eng::log("screenshot written to %s", file.c_str());
    pendingShots_.clear();
    if (o_.screenshot.empty() || shotTaken_)
      return;
    const bool due = o_.screenshotAt ? gameSeconds_ >= *o_.screenshotAt : lastFrame_;
    if (!due)
      return;
    shotTaken_ = true;
    if (eng::sdl::saveScreenshot(backend_.services(), o_.screenshot))
      eng::log("screenshot written to %s", o_.screenshot.c_str());
  }

  const CommandLine& o_;
  const eng::sdl::SdlBackend& backend_;
  long frames_ = 0;
  double gameSeconds_ = 0;
  bool shotTaken_ = false;
  bool lastFrame_ = false;
  std::vector<std::string> pendingShots_;
};

bool writeSceneDump(const std::string& file)
{
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << dumpSceneJson(eng::Director::getInstance().getRunningScene());
  return static_cast<bool>(out);
}

} // namespace

int runApplication(int argc, char** argv)
{
  const ParseResult parsed = parseCommandLine(argc, argv);
  if (parsed.exitCode >= 0) {
    std::fputs((parsed.output + "\n").c_str(), parsed.exitCode == 0 ? stdout : stderr);
    return parsed.exitCode;
  }
  const CommandLine& o = parsed.options;
  const std::string resourceRoot = o.resources.empty() ? defaultResourceRoot(argv[0]) : o.resources;
  if (o.checkContent)
    return runContentCheck(resourceRoot, o.overlays, stdout);

  // A malformed script is refused before anything runs.
  std::optional<Script> script;
  if (!o.script.empty()) {
    ScriptReadResult read = readScriptFile(o.script);
    if (!read.script) {
      std::fprintf(stderr, "brassguard: %s\n", read.error.c_str());
      return 2;
    }
    script = std::move(read.script);
  }
  std::FILE* recordFile = nullptr;
  if (!o.record.empty() && !(recordFile = std::fopen(o.record.c_str(), "w"))) {
    std::fprintf(stderr, "brassguard: --record: %s cannot be written\n", o.record.c_str());
    return 2;
  }
  const std::unique_ptr<std::FILE, int (*)(std::FILE*)> recordCloser(
      recordFile, [](std::FILE* f) { return f ? std::fclose(f) : 0; });

  eng::sdl::BackendOptions backendOptions;
  backendOptions.kind = backendKind(o.video);
  backendOptions.width = o.windowWidth;
  backendOptions.height = o.windowHeight;
  backendOptions.fullscreen = o.fullscreen;
  std::string error;
  std::unique_ptr<eng::sdl::SdlBackend> backend = eng::sdl::createBackend(backendOptions, error);
  if (!backend) {
    std::fprintf(stderr, "brassguard: %s\n", error.c_str());
    return 1;
  }

  auto& director = eng::Director::getInstance();
  director.setBackend(backend->services());
  director.setFrameSize(eng::Size(static_cast<float>(o.windowWidth), static_cast<float>(o.windowHeight)));

  auto& files = eng::FileUtils::getInstance();
  files.setResourceRoot(resourceRoot);
  files.setOverlayFolders(o.overlays);
  files.setWritablePath(o.userData.empty() ? eng::sdl::writablePath() : o.userData);

  // The descriptions name phone system fonts; the desktop answers with the fonts we ship.
  for (const char* name : {"Tahoma", "Arial", "Helvetica", "Marker Felt"})
    eng::Label::setSystemFontMapping(name, "fonts/DejaVuSans.ttf");
  for (const char* name : {"Tahoma-Bold", "Arial-Bold", "Arial Black"})
    eng::Label::setSystemFontMapping(name, "fonts/DejaVuSans-Bold.ttf");
  AudioEngine::setSilent(o.video != VideoMode::Window);

  StartOptions start;
  start.resourceRoot = files.getResourceRoot();
  start.overlays = o.overlays;
  start.userDataDir = files.getWritablePath();
  start.lang = o.lang;
  start.seed = o.seed.value_or(0);
  start.seedGiven = o.seed.has_value();
  if (recordFile && !start.seedGiven) {
    // A replay needs the seed: a recorded game chooses it here and writes it down.
    start.seed = static_cast<unsigned>(std::time(nullptr));
    start.seedGiven = true;
  }

  StartHooks& hooks = StartUp::hooks();
  hooks.createWindow = [&](const WindowRequest& request) {
    if (eng::WindowDevice* window = director.getWindowDevice()) {
      window->setTitle(request.title);
      if (o.video == VideoMode::Window && (o.fullscreen || request.fullscreen) != window->isFullscreen())
        window->setFullscreen(o.fullscreen || request.fullscreen);
    }
    return true;
  };
  hooks.registration = [] { registration(); };
  hooks.linkPlugins = [&] {
    DesktopPlatform::setBrowserAllowed(o.video == VideoMode::Window);
    LayerExt::setUrlOpener([](const std::string& address) { DesktopPlatform::openAddress(address); });
    AdsPlugin::shared().configure();
  };
  // A battle from the command line replaces the first screen; otherwise the campaign starts.
  std::unique_ptr<BattleSession> session;
  std::unique_ptr<CampaignRun> campaign;
  std::string sessionError;
  const auto runFirstScene = [&] {
    if (o.campaign) {
      campaign = CampaignRun::start(o, sessionError);
      return;
    }
    if (o.battle) {
      session = BattleSession::start(o, sessionError);
      return;
    }
    auto first = createFirstScene();
    eng::Director::getInstance().runWithScene(first ? first : createDemoScene());
  };
  hooks.runSplash = [&] {
    runFirstScene();
    return true;
  };
  hooks.runMainMenu = runFirstScene;

  director.setOnEnterBackground([] { StartUp::applicationDidEnterBackground(); });
  director.setOnEnterForeground([] { StartUp::applicationWillEnterForeground(); });
  director.setOnFullscreenToggled([](bool on) {
    g_isFullscreenMode = on;
    UserData::shared().write("fullscreen", on);
    UserData::shared().save();
  });

  // Start-up reads the resource folders and writes only the player's: every lookup's answer holds until
  // the frame loop runs.
  const StartResult started = [&] {
    const eng::FileUtils::SteadyResources steadyResources;
    return StartUp::applicationDidFinishLaunching(start);
  }();
  if (!started.ok) {
    std::fprintf(stderr, "brassguard: %s\n", started.error.c_str());
    backend->shutdown();
    return 1;
  }

  if (o.campaign && !campaign) {
    std::fprintf(stderr, "brassguard: --campaign: %s\n", sessionError.c_str());
    backend->shutdown();
    return 1;
  }
  if (o.battle && !session) {
    // The level named on the command line cannot be played: a bad argument, not a crash of the game.
    std::fprintf(stderr, "brassguard: --battle %d: %s\n", *o.battle, sessionError.c_str());
    backend->shutdown();
    return 2;
  }

  FrameLoop loop(o, *backend);
  std::unique_ptr<InputRecorder> recorder;
  if (recordFile) {
    char header[256];
    std::snprintf(header, sizeof header,
                  "a game recorded by brassguard %s; replay it with the same options:\n"
                  "--script %s --seed %u --fixed-dt %.9g --window %dx%d%s%s",
                  BG_VERSION, o.record.c_str(), start.seed,
                  o.fixedDt ? *o.fixedDt : static_cast<double>(eng::Director::kDefaultStep), o.windowWidth,
                  o.windowHeight, o.battle ? " --battle " : "",
                  o.battle ? (std::to_string(*o.battle) + " --mode " + o.mode).c_str() : "");
    recorder = std::make_unique<InputRecorder>(recordFile, header);
    eng::EventDispatcher::getInstance().setObserver(
        [&](const eng::EventDispatcher::Dispatched& input) { recorder->record(input, loop.stepSeconds()); });
  }
  std::unique_ptr<ScriptPlayer> player;
  if (script)
    player = std::make_unique<ScriptPlayer>(
        std::move(*script), [&loop](const std::string& file) { return loop.requestScreenshot(file); });
  // Without a window nobody plays after the script: its end (or the battle's, when later) ends the run.
  const bool unattended = o.video != VideoMode::Window;
  if (player)
    loop.beforeStep = [&] {
      player->update(loop.stepSeconds());
      if (player->failed() || player->quitRequested())
        return true;
      return unattended && player->done() && (!session || session->finished());
    };
  bool reported = o.report.empty();
  int status = 0;
  const auto report = [&](long frames) {
    reported = true;
    if (!session->writeReport(frames)) {
      std::fprintf(stderr, "brassguard: could not write the report to %s\n", o.report.c_str());
      status = 1;
    }
  };
  const auto reportCampaign = [&](long frames) {
    reported = true;
    if (!campaign->writeReport(frames)) {
      std::fprintf(stderr, "brassguard: could not write the report to %s\n", o.report.c_str());
      status = 1;
    }
  };
  if (campaign)
    loop.afterFrame = [&](long frames, double gameSeconds) {
      if (!campaign->onFrame(frames, gameSeconds))
        return false;
      std::printf("%s\n", campaign->outcome().c_str());
      if (!reported)
        reportCampaign(frames);
      return true;
    };
  if (session)
    loop.afterFrame = [&](long frames, double gameSeconds) {
      session->onFrame(frames, gameSeconds);
      if (!session->finished())
        return false;
      if (!reported)
        report(frames);
      // A player in a window sees the result window and leaves it; runs without one stop here, unless a
      // script still has something to do.
      return unattended && (!player || player->done());
    };
  loop.run();
  eng::EventDispatcher::getInstance().setObserver(nullptr);
  if (recorder)
    recorder->finish(loop.stepSeconds());
  if (player) {
    player->finishRun();
    if (player->failed())
      status = 1;
  }
  if (!o.dumpScene.empty() && !writeSceneDump(o.dumpScene)) {
    std::fprintf(stderr, "brassguard: could not write the scene dump to %s\n", o.dumpScene.c_str());
    status = 1;
  }
  if (session && !reported)
    report(loop.frames());
  if (campaign && !reported)
    reportCampaign(loop.frames());
  campaign.reset();
  session.reset();
  if (!UserData::shared().save()) {
    std::fprintf(stderr, "brassguard: the progress could not be saved to %s\n",
                 UserData::shared().filePath().c_str());
    status = 1;
  }
  backend->shutdown();
  return status;
}
