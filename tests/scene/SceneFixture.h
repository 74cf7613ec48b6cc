// @file SceneFixture: the shipped resources on the null backend, a fresh progress store, and a battle
// screen with a level loaded and stepped frame by frame.
#pragma once

#include "battle/BattleEvents.h"
#include "battle/GameBoard.h"
#include "battle/UnitRegistration.h"
#include "battle/WaveGenerator.h"
#include "battle/mlTowersInfo.h"
#include "engine/core/Director.h"
#include "engine/core/EventDispatcher.h"
#include "engine/core/FileUtils.h"
#include "engine/sdl/SdlBackend.h"
#include "foundation/Config.h"
#include "foundation/Language.h"
#include "foundation/StartUpSteps.h"
#include "foundation/UserData.h"
#include "framework/AudioEngine.h"
#include "framework/Factory.h"
#include "framework/SmartScene.h"
#include "progress/LevelParams.h"
#include "progress/ScoreCounter.h"
#include "scene/GameGS.h"
#include "scene/SceneData.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include <unistd.h>

class SceneTest : public ::testing::Test {
protected:
  static constexpr float kStep = 1.0f / 60.0f;

  static void SetUpTestSuite()
  {
    static std::unique_ptr<eng::sdl::SdlBackend> backend = [] {
      std::string error;
      auto b = eng::sdl::createBackend(eng::sdl::BackendKind::Null, 1024, 768, "test", error);
      return b;
    }();
    if (backend)
      eng::Director::getInstance().setBackend(backend->services());
    static const bool once = [] {
      // Class bookings are code: once per process. The store folder goes with the process.
      registerUnitClasses(Factory::shared());
      registerBattleEvents(Factory::shared());
      std::atexit([] {
        std::error_code ec;
        std::filesystem::remove_all(storeFolder(), ec);
      });
      return true;
    }();
    (void)once;
  }

  static std::filesystem::path storeFolder()
  {
    return std::filesystem::temp_directory_path() / ("bg_scene_" + std::to_string(getpid()));
  }

  /// The shipped resources as start-up reads them: the language list from the bare root, then the
  /// game folder's search paths, the configuration with its defaults, and the macros made from them.
  static void startUpResources()
  {
    std::filesystem::create_directories(storeFolder());
    UserData::setDefaultFolder(storeFolder().string());
    auto& files = eng::FileUtils::getInstance();
    files.setResourceRoot(BG_RESOURCES_DIR);
    files.setOverlayFolders({});
    files.setSearchPaths({""});
    resetSceneData();
    Language::shared().load();
    startup::configureSearchPaths("rizuzovudu");
    Config::shared().load();
    startup::applyConfigDefaults(Config::shared(), "");
    startup::copyConfigToMacros(Config::shared());
    startup::loadSoundMacros(Config::shared());
    AudioEngine::setSilent(true);
  }

  void SetUp() override
  {
    startUpResources();
    std::srand(3);
    auto& director = eng::Director::getInstance();
    director.reset();
    director.restart();
    director.setDesignResolutionSize(1024, 768);
    director.getScheduler().setTimeScale(1);
    UserData::shared().clear();
    ScoreCounter::shared().reset();
    Config::shared().set("useHero", "no");
    Config::shared().set("useads", "no");
    mlTowersInfo::shared().load();
    LevelParams::shared().load();
  }

  void TearDown() override
  {
    auto& director = eng::Director::getInstance();
    director.reset();
    director.restart();
    director.getScheduler().setTimeScale(1);
    WaveGenerator::shared().clear();
  }

  /// A running battle screen on `level`.
  GameGS* startBattle(int level = 0, GameMode mode = GameMode::normal)
  {
    auto scene = GameGS::createScene();
    auto& director = eng::Director::getInstance();
    director.runWithScene(scene);
    director.applyPendingScenes();
    GameGS* screen = GameGS::getInstance();
    screen->getGameBoard().loadLevel(level, mode);
    return screen;
  }

  static void steps(int n)
  {
    for (int i = 0; i < n; ++i)
      eng::Director::getInstance().step(kStep);
  }
  static void seconds(float s) { steps(static_cast<int>(s / kStep + 0.5f)); }

  /// Runs until the camera fly-over has opened the battle to the player.
  static void untilPlayable(GameGS* screen)
  {
    for (int i = 0; i < 600 && screen->getTouchMode() != TouchMode::Normal; ++i)
      steps(1);
    ASSERT_EQ(screen->getTouchMode(), TouchMode::Normal);
  }

  /// A tap on the screen as the player's finger makes it (down and up at one point).
  static void tap(const eng::Vec2& screenPoint)
  {
    auto& d = eng::EventDispatcher::getInstance();
    d.dispatchTouch(eng::EventDispatcher::TouchPhase::Began, 1, screenPoint);
    d.dispatchTouch(eng::EventDispatcher::TouchPhase::Ended, 1, screenPoint);
    steps(1);
  }
  static eng::Vec2 onScreen(eng::Node* node)
  {
    return node->getParent()->convertToWorldSpace(node->getPosition());
  }
};
