// @file Benchmark: a whole 20-wave battle played by the automatic player, model only, against a recording
// screen; reports how many times faster than real time it runs.
#include "../tests/battle/FakeBattleView.h"

#include "battle/AutoPlayer.h"
#include "battle/GameBoard.h"
#include "battle/Unit.h"
#include "battle/WaveGenerator.h"
#include "battle/mlTowersInfo.h"
#include "engine/core/FileUtils.h"
#include "foundation/Config.h"
#include "foundation/UserData.h"
#include "framework/AudioEngine.h"
#include "progress/LevelParams.h"
#include "progress/ScoreCounter.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>

#include <unistd.h>

namespace {
// Resumes the wave generator as soon as an icon for a wave is requested, since nobody is there to
// call the wave. The base class handles the request first.
class CallingView : public FakeBattleView {
public:
  void createIconForWave(const std::vector<eng::Vec2>& points, const WaveInfo& wave, UnitLayer layer,
                         const std::vector<std::string>& names, float delay) override
  {
    FakeBattleView::createIconForWave(points, wave, layer, names, delay);
    WaveGenerator::shared().resume();
  }
};

// Process-wide settings are made once, through the static's initialiser; the shared objects below
// it are cleared and loaded again before every battle, so that none inherits progress from the
// last.
void setUp()
{
  static const bool once = [] {
    const auto dir = std::filesystem::temp_directory_path() / ("bg_bench_board_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    UserData::setDefaultFolder(dir.string());
    auto& files = eng::FileUtils::getInstance();
    files.setResourceRoot(std::string(BG_SOURCE_DIR) + "/tests/fixtures/battle/levels");
    files.setSearchPaths({""});
    Config::shared().set("useHero", "no");
    AudioEngine::setSilent(true);
    Config::shared().set("useFuel", "no");
    return true;
  }();
  (void)once;
  // Clearing comes first, or it would wipe the gun's upgrade level.
  UserData::shared().clear();
  UserData::shared().tower_upgradeLevel("gun", 2);
  ScoreCounter::shared().reset();
  WaveGenerator::shared().clear();
  LevelParams::shared().load();
  mlTowersInfo::shared().load();
}

void BM_WholeBattle(benchmark::State& state)
{
  double gameSeconds = 0, wallSeconds = 0;
  int waves = 0;
  for (auto _ : state) {
    state.PauseTiming();
    setUp();
    // Reseeding per battle restarts the std::rand sequence, so each iteration draws the same
    // numbers.
    std::srand(7);
    state.ResumeTiming();
    const auto start = std::chrono::steady_clock::now();
    CallingView view;
    view.recordObjects = false;
    {
      // Declared after the view and in an inner scope, so the board is destroyed while the view it
      // points to still exists.
      GameBoard board;
      board.setView(&view);
      board.loadLevel(2, GameMode::normal);
      board.startGame();
      const auto player = eng::make<AutoPlayer>();
      player->init(false, true, 1, false, -1, false);
      const float dt = 1.0f / 60;
      // Starting at the threshold lets the player act on the very first frame; afterwards it acts
      // about every 90 frames, before that frame's update.
      float sinceStep = 1.5f;
      // The cap is 216,000 steps, one hour of game time, so a battle that never finishes still
      // ends the loop.
      for (int frame = 0; frame < 60 * 3600 && !board.isGameFinished(); ++frame) {
        sinceStep += dt;
        if (sinceStep >= 1.5f) {
          sinceStep = 0;
          player->playStep(board, {});
        }
        board.update(dt);
      }
      // Both results are read before clear().
      gameSeconds += board.getGameTime();
      waves = board.getFinishParams().wavesFinished;
      board.clear();
    }
    // Taken after the scope closes, so it includes destroying the board but not setUp().
    wallSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  state.counters["times_real_time"] = wallSeconds > 0 ? gameSeconds / wallSeconds : 0;
  state.counters["game_seconds_per_battle"] = gameSeconds / static_cast<double>(state.iterations());
  // The count from the last battle only, not a sum or an average.
  state.counters["waves"] = waves;
}
BENCHMARK(BM_WholeBattle)->Unit(benchmark::kMillisecond);
} // namespace
