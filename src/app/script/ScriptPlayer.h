// @file ScriptPlayer: plays a script's commands into the engine's event dispatcher as the frames go by.
#pragma once

#include "app/script/Script.h"

#include <cstdio>
#include <functional>
#include <string>

class ScriptPlayer {
public:
  /// Writes a picture of the next drawn frame; false when this run draws nothing.
  using Screenshot = std::function<bool(const std::string& file)>;

  ScriptPlayer(Script script, Screenshot screenshot, std::FILE* errors = stderr);

  /// Runs every command due at `time` (seconds of fixed steps since start-up), and moves a drag in
  /// progress. Call it once a frame, after the input pump and before the step.
  void update(double time);

  /// A command failed (an unmatched tap, a failed expectation): the run stops with status 1.
  bool failed() const { return _failed; }
  /// "quit" ran.
  bool quitRequested() const { return _quit; }
  /// Every command has run and no drag is in progress.
  bool done() const { return _next >= _script.commands.size() && !_drag; }
  /// Call once when the run is over: a script the run cut short (a run limit, a closed window, the game
  /// quitting by itself) fails on the first line that never ran, so a passing run means every line ran.
  void finishRun();

private:
  void run(const ScriptCommand& command);
  void fail(const ScriptCommand& command, const std::string& what);
  void touch(int phase, eng::Vec2 point);
  void moveDrag(double time);

  Script _script;
  Screenshot _screenshot;
  std::FILE* _errors;
  std::size_t _next = 0;
  bool _failed = false;
  bool _quit = false;
  bool _touching = false;
  const ScriptCommand* _drag = nullptr;
  double _dragStart = 0;
  double _now = 0;
};
