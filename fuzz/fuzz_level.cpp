// @file Fuzzes the level file: any text as a level of the shipped game loads and plays three seconds of
// battle against the recording screen, the waves called at once.
#include "../tests/battle/FakeBattleView.h"

#include "battle/GameBoard.h"
#include "battle/WaveGenerator.h"
#include "battle/mlTowersInfo.h"
#include "engine/core/FileUtils.h"
#include "engine/core/Log.h"
#include "foundation/Config.h"
#include "foundation/LogOnce.h"
#include "foundation/UserData.h"
#include "framework/AudioEngine.h"
#include "progress/Achievements.h"
#include "progress/LevelParams.h"
#include "progress/ScoreCounter.h"
#include "progress/WallClock.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

std::string g_overlay;

class CallingView : public FakeBattleView {
public:
  // The base class handles the icon first. The shared generator is then resumed from inside this
  // callback, while the caller that asked for the icon is still on the stack, so no wave waits for
  // a player.
  void createIconForWave(const std::vector<eng::Vec2>& points, const WaveInfo& wave, UnitLayer layer,
                         const std::vector<std::string>& names, float delay) override
  {
    FakeBattleView::createIconForWave(points, wave, layer, names, delay);
    WaveGenerator::shared().resume();
  }
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
  std::string pattern = (std::filesystem::temp_directory_path() / "bg_fuzz_level_XXXXXX").string();
  if (!::mkdtemp(pattern.data()))
    std::abort();
  g_overlay = pattern;
  // The error_code overload keeps a failed removal from throwing during exit.
  std::atexit([] {
    std::error_code ec;
    std::filesystem::remove_all(g_overlay, ec);
  });
  // An ofstream does not create missing folders, so the level's folder must exist before the first
  // input is written.
  std::filesystem::create_directories(g_overlay + "/ini/maps");
  std::filesystem::create_directories(g_overlay + "/userdata");
  eng::setLogSink([](eng::LogLevel, const std::string&) {});
  auto& files = eng::FileUtils::getInstance();
  if (const char* root = std::getenv("BG_FUZZ_RESOURCES"))
    files.setResourceRoot(root);
  // The level under test comes first; units, towers and pictures come from the shipped game.
  files.setOverlayFolders({g_overlay});
  UserData::setDefaultFolder(g_overlay + "/userdata");
  AudioEngine::setSilent(true);
  // A fixed time keeps an input's result independent of when it runs.
  WallClock::set(1700000000);
  Config::shared().set("useHero", "no");
  Config::shared().set("useFuel", "no");
  GameBoard::setDesignScale(1);
  LevelParams::shared().load();
  mlTowersInfo::shared().load();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  // Named 0.xml to match the level number 0 passed to loadLevel below.
  std::ofstream(g_overlay + "/" + LevelParams::kDirectoryToMaps + "0.xml", std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  // These shared objects outlive one input; resetting them lets a failing input fail again when
  // run alone.
  ScoreCounter::shared().reset();
  Achievements::shared().reset();
  WaveGenerator::shared().clear();
  {
    // Declared before the board, so it is destroyed after the board that was given its address.
    CallingView view;
    view.recordObjects = false;
    GameBoard board;
    board.setView(&view);
    // One board plays both modes in turn, so clear must run before the next loadLevel.
    for (const GameMode mode : {GameMode::normal, GameMode::survival}) {
      board.loadLevel(0, mode);
      board.startGame();
      // 180 steps of 1/60 second make three seconds per mode, at most six per input.
      for (int frame = 0; frame < 180 && !board.isGameFinished(); ++frame)
        board.update(1.0f / 60);
      board.clear();
    }
  }
  // Drops the messages remembered for this input, which would otherwise pile up over a long run.
  log_once_clear();
  return 0;
}
