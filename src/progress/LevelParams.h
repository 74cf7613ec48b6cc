// @file LevelParams: what each campaign level costs and pays; charges at battle start, pays at the end.
#pragma once

#include "foundation/Singlton.h"

#include <map>
#include <string>
#include <vector>

class LevelParams : public Singlton<LevelParams> {
public:
  static constexpr const char* kLevelsFile = "ini/levels.xml";
  static constexpr const char* kStartingGoldFile = "ini/realgold.xml";
  /// Shared with the battle's level loader: the level file is this + index + ".xml".
  static constexpr const char* kDirectoryToMaps = "ini/maps/map";
  /// Game mode numbers as the battle model counts them (normal 1, hard 2, survival 3).
  static constexpr int kModeHard = 2;
  static constexpr int kModeSurvival = 3;

  struct Level {
    std::vector<int> starAwards = {1, 1, 1};
    int fuel = 0, gold = 0, waveCount = 0, lives = 0, startGear = 0, tickets = 0;
    std::string exclude;
    int maxStarsHard = 0, awardHard = 0, fuelHard = 0, goldHard = 0, waveCountHard = 0, livesHard = 0,
        startGearHard = 0, ticketsHard = 0;
    std::string excludeHard;
    /// The level's own file (waves, lives, starting gears, exclusions) has been read into this record.
    bool mapRead = false;
  };

  LevelParams() = default;
  /// Reads both files again and forgets what was read of the level files (each is read again when one of
  /// its figures is first asked for), and grants the starting gold once (the creation hook).
  void load();

  int getStartGear(int index, bool hard) const;
  int getWaveCount(int index, bool hard) const;
  int getLives(int index, bool hard) const;
  std::string getExclude(int index, bool hard) const;
  int getMaxStars(int index, bool hard) const;
  int getAwardGold(int index, int stars, bool hard) const;
  int getTickets(int index, bool hard) const;
  int getFuel(int index, bool hard) const;
  int getGold(int index, bool hard) const;
  int getLevelsCount() const { return static_cast<int>(_levels.size()); }
  int getStartingGold() const { return _startingGold; }

  /// The running battle's mode; the battle model sets it when a battle starts.
  void setGameMode(int mode) { _mode = mode; }
  int getGameMode() const { return _mode; }

  void onLevelStarted(int index);
  void onLevelFinished(int index, int stars);
  void onLevelFinishedSurvival(int index, int waves);

protected:
  void onCreate() override { load(); }

private:
  void parceLevel(int index, Level& level) const;
  const Level* find(int index) const;
  /// find, with the level's own file read (a battle asks for one level, the map for each it shows).
  const Level* findWithMap(int index) const;
  static void complain(const char* what, int index);

  // The figures from the level files are filled in on first use: reading every level file at start-up
  // was a fifth of a battle's start-up without drawing.
  mutable std::map<int, Level> _levels;
  int _startingGold = 0;
  int _mode = 1;
};
