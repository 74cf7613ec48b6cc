// @file BattleSession: a battle started from the command line (or the demo's Play button), with the
// automatic player, the run limits and the JSON report.
#pragma once

#include "app/CommandLine.h"
#include "battle/AutoPlayer.h"
#include "battle/FinishLevelParams.h"

#include <cstdio>
#include <memory>
#include <string>

class GameGS;

class BattleSession {
public:
  /// Environment variable naming a file that receives the screen's event log, one line per model call.
  static constexpr const char* kEventLogVariable = "BG_BATTLE_EVENT_LOG";

  ~BattleSession();
  /// Builds the battle screen for level *options.battle in options.mode and runs it; null and a
  /// one-line reason when it cannot. With `replace` it takes the running scene's place (the next battle
  /// of a campaign run) instead of going over it.
  static std::unique_ptr<BattleSession> start(const CommandLine& options, std::string& error,
                                              bool replace = false);
  /// The battle itself ended.
  bool finished() const;
  /// Called by the frame loop after every frame: the automatic player's step and the wave taps.
  void onFrame(long frames, double gameSeconds);
  /// Writes the JSON result to options.report ("/dev/stdout" works); false when it cannot be written.
  bool writeReport(long frames);
  /// The report's text.
  std::string reportJson(long frames) const;

private:
  BattleSession() = default;
  void capture() const;

  CommandLine _options;
  int _level = 0;
  std::string _mode = "normal";
  eng::IntrusivePtr<AutoPlayer> _autoPlayer;
  std::FILE* _eventLog = nullptr;
  // The last figures seen, kept when the screen is gone (the player quit the battle).
  mutable FinishLevelParams _params;
  mutable bool _finished = false;
  mutable double _gameSeconds = 0;
  mutable int _gears = 0;
};
