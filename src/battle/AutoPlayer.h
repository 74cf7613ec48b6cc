// @file AutoPlayer: the developer's automatic player — which tower to build where, when to upgrade and
// when to call the next wave. The screens drive it; its rules work on the board alone.
#pragma once

#include "battle/BattleTypes.h"
#include "battle/GameBoard.h"
#include "engine/core/Ref.h"

#include <functional>
#include <string>

class TowerPlace;

class AutoPlayer : public eng::Ref {
public:
  /// What the battle screen tells of its wave button: present, how far its countdown is, how to press it.
  struct WaveButton {
    bool present = false;
    float elapsed = 0;
    float delay = 0;
    std::function<void()> press;
  };

  /// Seeds the random generator with the wall clock (the developer wants varied runs) unless the
  /// command line fixed a seed; `currentLevel` is the level map's current level (−1 when none).
  void init(bool fromCurrentLevel, bool once, float speed, bool endlessLives, int currentLevel = -1,
            bool seedFromClock = true);

  /// One play step on a running battle: the before-the-first-wave boosts, the wave button, one build step.
  /// Answers false once the battle is finished (the caller then runs the victory check a second later).
  bool playStep(GameBoard& board, const WaveButton& wave);
  /// Builds one tower at an open place, else upgrades one, else digs a closed place open, as the gears
  /// allow. Only the towers the level's build menu offers are built.
  void buildStep(GameBoard& board);
  /// After a battle: the next level when it was won; the remembered towers are forgotten.
  void victoryCheck();

  int getLevelIndex() const { return _levelIndex; }
  bool isOnce() const { return _once; }
  float getSpeed() const { return _speed; }
  GameMode getGameMode() const { return _gameMode; }
  void setGameMode(GameMode mode) { _gameMode = mode; }
  const UnitList& getBuiltTowers() const { return _builtTowers; }
  const UnitList& getUpgradedTowers() const { return _upgradedTowers; }
  const std::string& getLastTower() const { return _lastTower; }

private:
  std::string pickTowerName(const GameBoard& board) const;
  /// The open (or closed, to dig) place nearest a base point.
  TowerPlace* pickPlace(GameBoard& board, bool open) const;

  int _levelIndex = 0;
  bool _fromCurrentLevel = false;
  bool _once = false;
  bool _endlessLives = false;
  float _speed = 1;
  GameMode _gameMode = GameMode::normal;
  std::string _towerName, _lastTower, _towerBeforeLast;
  UnitList _builtTowers, _upgradedTowers;
};
