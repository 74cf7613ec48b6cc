// @file The start-up sequence.
#include "app/StartUp.h"

#include "engine/core/Director.h"
#include "engine/core/FileUtils.h"
#include "engine/core/Log.h"
#include "foundation/Config.h"
#include "foundation/DesignResolution.h"
#include "foundation/Language.h"
#include "foundation/NativeBridge.h"
#include "foundation/StartUpSteps.h"
#include "foundation/UserData.h"
#include "framework/MenuHover.h"
#include "framework/AudioEngine.h"
#include "framework/SmartScene.h"
#include "progress/Achievements.h"
#include "progress/HeroExp.h"
#include "progress/LevelParams.h"
#include "progress/ScoreByTime.h"
#include "progress/ScoreCounter.h"

#include <algorithm>
#include <cstdlib>
#include <ctime>

// Takes the process from its start options to the first scene, and handles the move to the
// background and back. applicationDidFinishLaunching runs the other steps in a fixed order:
// folders and language choice, search paths, configuration, stores, window, macros, then scenes.
// Work that belongs to other layers is reached through hooks(), which has to be filled beforehand.
// A fatal problem ends the sequence at once with a one-line reason, and the later steps do not
// run.
std::string StartUp::gamePath;

namespace {
constexpr const char* kSplashFile = "splash/splash.xml";
} // namespace

StartHooks& StartUp::hooks()
{
  // Created on first use and never deleted, so the hooks stay valid even while static objects are
  // destroyed at exit.
  static StartHooks* h = new StartHooks();
  return *h;
}

std::vector<std::string> StartUp::searchPathsFor(const std::string& folder, const std::string& language)
{
  return startup::searchPathsFor(folder, language);
}

void StartUp::configurePath()
{
  // The language singleton is created in here, against the bare resource root.
  startup::configureSearchPaths(gamePath.empty() ? kGameFolder : gamePath);
}

void StartUp::applyConfigurations()
{
  Config& config = Config::shared();
  startup::applyConfigDefaults(config, getMarketID());
  // Read after the defaults are filled in. The clamp comes before the narrowing to eight bits,
  // where 300 would otherwise wrap to 44 instead of ending at 255.
  const int opacity = config.get<int>("SmartSceneOpacityBackLayer");
  SmartScene::setOpacityBackLayer(static_cast<std::uint8_t>(std::clamp(opacity, 0, 255)));
  startup::copyConfigToMacros(config);
}

bool StartUp::createWindow()
{
  WindowRequest request;
  request.title = Language::string("window_title");
  // The stored choice wins and the current global is only the fallback. Writing the result back
  // keeps the global in step with what the window is asked for.
  g_isFullscreenMode = UserData::shared().get<bool>("fullscreen", g_isFullscreenMode);
  request.fullscreen = g_isFullscreenMode;
  // Without a hook this counts as success, so start-up goes on with no window.
  auto& create = hooks().createWindow;
  if (!create)
    return true;
  return create(request);
}

void StartUp::setDesignResolution()
{
  // The size comes from the director, so this has to run after createWindow.
  const eng::Size frame = eng::Director::getInstance().getFrameSize();
  const bool byHeight = Config::shared().get("designresolution") == "byheight";
  const eng::Size design = computeDesignResolution(frame, byHeight);
  // Written as a negated comparison so that NaN is caught along with zero and negative sizes.
  if (!(frame.width > 0) || !(frame.height > 0))
    eng::logLevel(eng::LogLevel::Warning, "start-up: frame size %.0fx%.0f; design resolution 1024x768",
                  frame.width, frame.height);
  setDesignSize(design);
}

void StartUp::loadXmlValues()
{
  startup::loadSoundMacros(Config::shared());
}

StartResult StartUp::applicationDidFinishLaunching(const StartOptions& options)
{
  auto& files = eng::FileUtils::getInstance();
  if (!options.resourceRoot.empty()) {
    if (!files.isDirectoryExist(options.resourceRoot))
      return {false, "resource folder not found: " + options.resourceRoot};
    files.setResourceRoot(options.resourceRoot);
  }
  // Every overlay is checked before the list is set, so a missing one leaves the previous overlays
  // in place.
  for (const auto& overlay : options.overlays)
    if (!files.isDirectoryExist(overlay))
      return {false, "overlay folder not found: " + overlay};
  files.setOverlayFolders(options.overlays);
  if (!options.userDataDir.empty())
    files.setWritablePath(options.userDataDir);
  // Follows setWritablePath so that a folder given in the options is the one the store uses.
  UserData::setDefaultFolder(files.getWritablePath());

  // Both language choices are made before configurePath, which creates the language singleton.
  Language::setDeviceLanguage(Language::deviceLanguageFromEnvironment());
  if (!options.lang.empty())
    Language::setLanguageOverride(options.lang);

  // 1.
  std::srand(options.seedGiven ? options.seed : static_cast<unsigned>(std::time(nullptr)));
  // 2. The language singleton is created here.
  configurePath();
  // 3. The first use of the configuration reads its file.
  applyConfigurations();
  // 4.
  ScoreByTime::shared();
  // These calls are made only to create the objects at this point; their results are not used.
  ScoreCounter::shared();
  LevelParams::shared();
  Achievements::shared();
  // 5. Static setters: the audio wrapper is not created yet, so its creation hook sees them.
  AudioEngine::bindSwitchesToUserData();
  // 6.
  if (!createWindow())
    return {false, "the window could not be created"};
  setDesignResolution();
  // The pointer shows what can be tapped (desktop).
  MenuHover::shared().enable();
  // 7.
  loadXmlValues();
  // 8.
  if (hooks().registration)
    hooks().registration();
  // 9.
  if (hooks().linkPlugins)
    hooks().linkPlugins();
  // 10.
  const bool splash = files.isFileExist(kSplashFile) && hooks().runSplash && hooks().runSplash();
  // Reached when the splash file is missing, its hook is empty or the hook returned false. After a
  // splash that ran, the menu is not started from here.
  if (!splash && hooks().runMainMenu)
    hooks().runMainMenu();
  // 11.
  HeroExp::shared();
  if (hooks().afterFirstScene)
    hooks().afterFirstScene();

  return {};
}

void StartUp::applicationDidEnterBackground()
{
  eng::Director::getInstance().stopAnimation();
  AudioEngine::shared().pauseAllEffects();
  AudioEngine::shared().pauseMusic();
  // Comes before the save, so that the time stamped here is on disk too.
  ScoreByTime::shared().savetime();
  // Phones kill background apps without notice: what is only in memory would be lost.
  UserData::shared().save();
}

void StartUp::applicationWillEnterForeground()
{
  eng::Director::getInstance().startAnimation();
  AudioEngine::shared().resumeAllEffects();
  AudioEngine::shared().resumeMusic();
  // The counterpart of savetime: it accounts for the time spent in the background.
  ScoreByTime::shared().checktime();
}
