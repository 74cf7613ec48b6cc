// @file The command line: its flags and their meaning are a contract with scripts and tests.
#pragma once

#include <optional>
#include <string>
#include <vector>

enum class VideoMode { Window, Headless, Null };

struct CommandLine {
  std::string resources;             // resource root; empty: the built-in default
  std::vector<std::string> overlays; // searched before the root, in order
  std::string userData;              // writable folder; empty: the platform's
  std::string lang;                  // forced language id; empty: the desktop's
  VideoMode video = VideoMode::Window;
  int windowWidth = 1366;
  int windowHeight = 768;
  bool fullscreen = false;
  std::optional<int> battle;          // level index to start in, skipping the menus
  std::string mode = "normal";        // normal | hard | survival (of --battle or --campaign)
  bool autoplay = false;
  bool callWaves = false;
  bool endlessLives = false;
  float speed = 1;                    // battle time scale
  std::optional<double> fixedDt;      // simulated seconds per frame instead of the wall clock
  std::optional<unsigned> seed;
  std::optional<double> maxSeconds;   // game time after which the run stops
  std::optional<long> frames;         // frames after which the run stops
  std::string report;                 // battle result as JSON
  std::string screenshot;             // PNG of a frame
  std::optional<double> screenshotAt; // game seconds; default: the last frame
  bool checkContent = false;
  std::string script;                 // timed input and expectations played into the dispatcher
  std::string record;                 // writes the player's input as a script
  std::string dumpScene;              // the running scene's node tree as JSON at the end
  bool campaign = false;              // the campaign's levels in order, researching between battles
  bool help = false;
  bool version = false;
};

struct ParseResult {
  CommandLine options;
  int exitCode = -1;   // >= 0: stop now with this status (help, version, bad arguments)
  std::string output;  // what to print before stopping (help text, version, or the one-line reason)
};

ParseResult parseCommandLine(int argc, const char* const* argv);
