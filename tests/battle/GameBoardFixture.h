// @file A fixture for board tests: the battle fixtures as resources, a fresh store, a board on a recording
// screen, and a helper that plays frames.
#pragma once

#include "FakeBattleView.h"

#include "battle/GameBoard.h"
#include "battle/GameData.h"
#include "battle/Unit.h"
#include "battle/WaveGenerator.h"
#include "battle/mlTowersInfo.h"
#include "engine/core/FileUtils.h"
#include "foundation/Config.h"
#include "foundation/UserData.h"
#include "framework/AudioEngine.h"
#include "progress/Achievements.h"
#include "progress/LevelParams.h"
#include "progress/ScoreCounter.h"
#include "progress/WallClock.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include <unistd.h>

/// The fake that also plays the player who taps each wave icon at once.
class WaveCallingView : public FakeBattleView {
public:
  bool callWaves = true;
  void createIconForWave(const std::vector<eng::Vec2>& points, const WaveInfo& wave, UnitLayer layer,
                         const std::vector<std::string>& names, float delay) override
  {
    FakeBattleView::createIconForWave(points, wave, layer, names, delay);
    if (callWaves)
      WaveGenerator::shared().resume();
  }
};

class BoardTest : public ::testing::Test {
protected:
  static void setUpResources()
  {
    static const bool once = [] {
      const auto dir = std::filesystem::temp_directory_path() / ("bg_battle_" + std::to_string(getpid()));
      std::filesystem::create_directories(dir);
      UserData::setDefaultFolder(dir.string());
      // The store folder lives as long as the test process, and goes with it.
      std::atexit([] {
        std::error_code ec;
        std::filesystem::remove_all(
            std::filesystem::temp_directory_path() / ("bg_battle_" + std::to_string(getpid())), ec);
      });
      return true;
    }();
    (void)once;
    auto& files = eng::FileUtils::getInstance();
    files.setResourceRoot(std::string(BG_FIXTURES_DIR) + "/battle/levels");
    files.setSearchPaths({""});
  }

  void SetUp() override
  {
    setUpResources();
    resetGameData();
    AudioEngine::setSilent(true);
    std::srand(1);
    UserData::shared().clear();
    ScoreCounter::shared().reset();
    Achievements::shared().reset();
    WallClock::set(1700000000);
    Config::shared().set("useHero", "no");
    Config::shared().set("useFuel", "no");
    GameBoard::setDesignScale(1);
    WaveGenerator::shared().clear();
    LevelParams::shared().load();
    mlTowersInfo::shared().load();
    board = std::make_unique<GameBoard>();
    board->setView(&view);
  }
  void TearDown() override
  {
    board->clear();
    board.reset();
    WallClock::release();
  }

  /// Plays frames of 1/60 s until the battle ends or `seconds` of battle time have passed.
  void play(float seconds)
  {
    const float dt = 1.0f / 60;
    for (float t = 0; t < seconds && !board->isGameFinished(); t += dt)
      board->update(dt);
  }
  static int money(int id) { return ScoreCounter::shared().getMoney(id); }

  WaveCallingView view;
  std::unique_ptr<GameBoard> board;
};
