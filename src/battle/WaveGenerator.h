// @file WaveGenerator: turns a level's wave list into creeps over time, growing waves in survival mode.
#pragma once

#include "battle/BattleTypes.h"
#include "progress/LevelFile.h"

#include <list>
#include <string>
#include <vector>

namespace pugi {
class xml_node;
}
class GameBoard;

/// One wave; the six entry lists always have the same length and spawning consumes their fronts.
struct WaveInfo {
  std::vector<std::string> names;
  std::vector<float> delays;
  std::vector<int> scores;
  std::vector<RouteSubType> routeSubTypes;
  std::vector<int> routeIndices;
  std::vector<float> healthRates;
  UnitLayer type = UnitLayer::earth;
  int index = 0;
  float delayOneWave = 0;

  std::size_t size() const { return names.size(); }
  bool empty() const { return names.empty(); }
  void popFront();
  /// Inserts a copy of entry i just before it.
  void duplicate(std::size_t i);
};

/// Process-wide (one battle at a time). The board it reports to is set by the board itself.
class WaveGenerator {
public:
  static WaveGenerator& shared();

  void setBoard(GameBoard* board) { _board = board; }
  /// The developer test mode lets waves marked "dev" play.
  void setDeveloperMode(bool on) { _developerMode = on; }
  GameBoard* getBoard() const { return _board; }

  /// Appends the waves of a level's section (developer waves only in the developer test mode).
  void load(const LevelFile::Waves& waves, bool infinityMode);
  /// Reads a waves section on its own and appends its waves.
  void load(const pugi::xml_node& wavesElement, bool infinityMode);
  void clear();
  void start();
  void pause() { _running = false; }
  void resume() { _running = true; }
  bool isRunning() const { return _running; }
  void update(float dt);

  int getWaveIndex() const { return _waveIndex; }
  int getWavesCount() const { return _wavesCount; }
  bool isInfinityMode() const { return _infinityMode; }
  float getUnitsRate() const { return _unitsRate; }
  void setUnitsRate(float rate) { _unitsRate = rate; }
  float getUnitsRateInc() const { return _unitsRateInc; }
  void setUnitsRateInc(float inc) { _unitsRateInc = inc; }
  float getInfinityModeWaveStretch() const { return _infinityModeWaveStretch; }
  void setInfinityModeWaveStretch(float stretch) { _infinityModeWaveStretch = stretch; }
  float getNextWaveDelay() const { return _nextWaveDelay; }
  bool isWaitingStart() const { return _waitingStart; }
  /// The running wave, or null.
  const WaveInfo* getCurrent() const { return _current; }
  const std::list<WaveInfo>& getWaves() const { return _waves; }

private:
  void onPredelay();
  void onStart();
  void spawnOne();
  void onFinish();
  void growInfinityWave();

  GameBoard* _board = nullptr;
  bool _developerMode = false;
  std::list<WaveInfo> _waves;
  // Aliases the front of _waves: spawning consumes its entries in place.
  WaveInfo* _current = nullptr;
  int _waveIndex = 0;
  int _wavesCount = 0;
  bool _infinityMode = false;
  float _creepTimer = 0;
  float _lastCreepDelay = 0;
  float _nextWaveDelay = 0;
  float _nextWaveDelayCopy = 0;
  bool _waitingStart = false;
  bool _running = true;
  // An empty list must still let the battle end: reported once per start().
  bool _anyWaveRan = false;
  bool _emptyReported = false;
  float _unitsRate = 1;
  float _unitsRateInc = 1;
  float _infinityModeWaveStretch = 1.5f;
};
