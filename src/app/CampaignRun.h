// @file CampaignRun: the campaign's levels played in order by the automatic player on one progress folder,
// with laboratory research between battles — the way balance is measured.
#pragma once

#include "app/BattleSession.h"
#include "app/CommandLine.h"
#include "progress/LevelTypes.h"

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

class CampaignRun {
public:
  /// A lost level is played again with the next seed this many times before the run stops there.
  static constexpr int kRetries = 3;

  /// The campaign's level indices (the map's locations), or its survival levels; empty when the map
  /// description cannot be read.
  static std::vector<int> levelsOf(const std::string& mode);

  /// Starts the first battle; null and a one-line reason when the campaign cannot be played.
  static std::unique_ptr<CampaignRun> start(const CommandLine& options, std::string& error);
  ~CampaignRun();

  /// After every frame; true once the run is over (every level played, or a level lost too often).
  bool onFrame(long frames, double gameSeconds);
  bool over() const { return _over; }
  /// The battle being played (null once the run is over).
  BattleSession* session() const { return _session.get(); }
  /// One line on how the run ended.
  const std::string& outcome() const { return _outcome; }
  /// The JSON list of the battles played, the unfinished one last when the run was cut.
  std::string reportJson(long frames) const;
  bool writeReport(long frames) const;

  /// The research rule between battles: the cheapest next laboratory level of a tower the coming level
  /// offers, again and again while the gold lasts. Returns what was researched ("gatling 2", ...).
  static std::vector<std::string> researchFor(int level, GameMode mode);

private:
  CampaignRun() = default;
  bool startBattle(std::string& error);
  std::string entryJson(long frames) const;

  CommandLine _options;
  std::vector<int> _levels;
  std::size_t _next = 0;
  int _attempt = 0;
  unsigned _seed = 0;
  std::vector<std::string> _research; // done before the battle being played
  bool _fuelTopUp = false;            // the fuel clock had to refill before it
  std::unique_ptr<BattleSession> _session;
  std::vector<std::string> _entries;
  long _framesAtStart = 0;
  bool _over = false;
  std::string _outcome;
};
