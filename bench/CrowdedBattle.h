// @file The benchmarks' crowded battle: the application started in-process on one backend, and level 0
// with a given number of creeps spread over the first half of every road under eight towers.
#pragma once

#include "app/BattleSession.h"
#include "app/CommandLine.h"
#include "app/Registration.h"
#include "app/StartUp.h"
#include "battle/GameBoard.h"
#include "battle/Unit.h"
#include "battle/WaveGenerator.h"
#include "engine/core/Director.h"
#include "engine/core/FileUtils.h"
#include "engine/sdl/SdlBackend.h"
#include "framework/AudioEngine.h"
#include "progress/ScoreCounter.h"
#include "scene/GameGS.h"

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include <unistd.h>

namespace benchbattle {

inline constexpr float kStep = 1.0f / 60;

/// The application as the command line starts it on that backend (Null: `--null-video`, Headless:
/// `--headless`), once per process.
inline bool startApplication(eng::sdl::BackendKind kind)
{
  static const bool started = [kind] {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    eng::sdl::BackendOptions options;
    options.kind = kind;
    options.width = 1366;
    options.height = 768;
    std::string error;
    static std::unique_ptr<eng::sdl::SdlBackend> backend = eng::sdl::createBackend(options, error);
    if (!backend)
      return false;
    auto& director = eng::Director::getInstance();
    director.setBackend(backend->services());
    director.setFrameSize({1366, 768});
    const auto dir = std::filesystem::temp_directory_path() / ("bg_bench_creeps_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    AudioEngine::setSilent(true);
    StartOptions start;
    start.resourceRoot = BG_RESOURCES_DIR;
    start.userDataDir = dir.string();
    start.seed = 7;
    start.seedGiven = true;
    StartUp::hooks().registration = [] { registration(); };
    StartUp::hooks().runSplash = [] { return true; };
    return StartUp::applicationDidFinishLaunching(start).ok;
  }();
  return started;
}

/// A battle on level 0 with `creeps` creeps spread over the first part of every road and eight towers.
struct CrowdedBattle {
  std::unique_ptr<BattleSession> session;
  GameBoard* board = nullptr;

  explicit CrowdedBattle(int creeps)
  {
    CommandLine options;
    options.video = eng::Director::getInstance().getRenderDevice() ? VideoMode::Headless : VideoMode::Null;
    options.battle = 0;
    options.seed = 7;
    std::string error;
    session = BattleSession::start(options, error);
    if (!session)
      return;
    auto& director = eng::Director::getInstance();
    director.step(kStep); // the battle screen enters
    board = &GameGS::getInstance()->getGameBoard();
    WaveGenerator::shared().pause(); // only our crowd walks
    ScoreCounter::shared().setMoney(Counter::lives, 100000000, false);
    std::srand(7);
    const auto& routes = board->getCreepsRoutes();
    const char* kinds[] = {"brute", "berserker", "medic", "juggernaut"};
    for (int i = 0; i < creeps && !routes.empty(); ++i) {
      const TripleRoute& road = routes[static_cast<std::size_t>(i) % routes.size()];
      const Polyline& line = i % 3 == 0 ? road.main : i % 3 == 1 ? road.left : road.right;
      if (line.size() < 4)
        continue;
      // Somewhere on the first half, so that nobody arrives during the measurement.
      const std::size_t from = static_cast<std::size_t>(std::rand()) % (line.size() / 2);
      Polyline rest(line.begin() + static_cast<std::ptrdiff_t>(from), line.end());
      UnitPtr creep = board->createCreep(kinds[i % 4], rest, rest.front());
      if (creep)
        creep->setHealth(1e12f);
    }
    const char* towers[] = {"gatling", "mortar", "flamer", "frost"};
    int built = 0;
    for (const TripleRoute& road : routes) {
      for (std::size_t p = 2; p + 2 < road.main.size() && built < 8; p += road.main.size() / 5 + 1) {
        UnitPtr tower = board->buildTower(towers[built % 4], 1, nullptr);
        if (!tower)
          continue;
        tower->placeAt(road.main[p] + eng::Vec2(0, 60));
        tower->setCurrentHealth(100);
        board->addUnit(tower);
        if (board->getView())
          board->getView()->onCreateUnit(tower.get());
        ++built;
      }
    }
  }
};

} // namespace benchbattle
