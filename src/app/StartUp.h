// @file The start-up sequence: search paths, configuration, progress store, window, design resolution,
// macros, and the background and foreground notices.
#pragma once

#include "engine/core/Types.h"
#include "foundation/WindowMode.h"

#include <functional>
#include <string>
#include <vector>

/// The game's own resource folder inside the resource root.
inline constexpr const char* kGameFolder = "rizuzovudu";

/// What the command line hands to start-up.
struct StartOptions {
  std::string resourceRoot;          // empty: keep the engine's resource root
  std::vector<std::string> overlays; // searched before the resource root, in order
  std::string userDataDir;           // empty: the engine's writable folder
  std::string lang;                  // a language identifier that wins over everything (--lang)
  unsigned seed = 0;
  bool seedGiven = false; // false: seeded with the current time
};

/// The window start-up asks for; the backend decides what it can do (headless ignores it).
struct WindowRequest {
  std::string title;
  bool fullscreen = true;
  eng::Size size{1366, 768};
};

/// Steps that belong to layers above start-up or to the backend. Every hook is optional: an empty
/// one is skipped (tests run start-up without a window or scenes).
struct StartHooks {
  /// Step 6: opens the window. False is a fatal start-up problem.
  std::function<bool(const WindowRequest&)> createWindow;
  /// Step 8: registers the game's classes with the factory.
  std::function<void()> registration;
  /// Step 9: attaches the advertising services (reads "adsTypeInterstitial", "adsTypeRewardVideo",
  /// "adsTypeOfferWall").
  std::function<void()> linkPlugins;
  /// Step 10: runs the splash scene; false when it could not be created (the main menu follows).
  std::function<bool()> runSplash;
  std::function<void()> runMainMenu;
  /// Step 11, after the hero-experience store exists: the desktop shows the mouse cursor here.
  std::function<void()> afterFirstScene;
};

struct StartResult {
  bool ok = true;
  std::string error; // one line, when !ok
};

class StartUp {
public:
  /// The hooks the application fills before calling applicationDidFinishLaunching.
  static StartHooks& hooks();
  /// `gamePath` wins over kGameFolder when not empty.
  static std::string gamePath;

  /// The whole sequence, in order. A fatal problem is returned, never exited on. The engine's
  /// writable folder should be set before, unless `userDataDir` is given.
  static StartResult applicationDidFinishLaunching(const StartOptions& options);
  /// Stops the loop and the sound, stamps the fuel clock and writes the progress store to disk.
  static void applicationDidEnterBackground();
  /// Restarts the loop and the sound and lets the fuel clock catch up.
  static void applicationWillEnterForeground();

  /// folder/language, folder, language, "" (the resource root).
  static std::vector<std::string> searchPathsFor(const std::string& folder, const std::string& language);
  /// Creates the language (its list is read from the bare resource root), then sets the search paths.
  static void configurePath();
  /// Reads the configuration, fills in the built-in defaults and copies everything into the macros.
  static void applyConfigurations();
  /// False when the window hook failed.
  static bool createWindow();
  static void setDesignResolution();
  /// The sound and platform macros, with the aliases of "ini/sounds.xml".
  static void loadXmlValues();
};
