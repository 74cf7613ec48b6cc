// @file A headless stage for the campaign screens: one SDL backend for the process, the campaign fixtures
// as the resource root, a fresh progress store, a recording battle builder and screen openers.
#pragma once

#include "campaign/CampaignData.h"
#include "campaign/LoadLevelScene.h"
#include "campaign/MapLayer.h"
#include "engine/core/Director.h"
#include "engine/core/FileUtils.h"
#include "engine/core/Log.h"
#include "engine/core/TextureCache.h"
#include "engine/sdl/SdlBackend.h"
#include "foundation/Config.h"
#include "foundation/DesignResolution.h"
#include "foundation/Language.h"
#include "foundation/LogOnce.h"
#include "foundation/UserData.h"
#include "framework/ScreenOpeners.h"
#include "progress/LevelParams.h"
#include "progress/ScoreCounter.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include <unistd.h>

namespace campaigntest {

// Returns the one headless backend, made on the first call and shared by later tests in the
// process.
inline eng::sdl::SdlBackend& backend()
{
  // Leaked: textures cached by singletons may be released after the tests end.
  static eng::sdl::SdlBackend* instance = [] {
    std::string error;
    auto made = eng::sdl::createBackend(eng::sdl::BackendKind::Headless, 1024, 768, "campaign tests", error);
    if (!made) {
      ADD_FAILURE() << "headless backend: " << error;
      // There is no backend to return a reference to, so the process stops here; the failure is
      // recorded first to keep the reason.
      std::abort();
    }
    // Giving up ownership keeps any destructor from running at exit.
    return made.release();
  }();
  return *instance;
}

// Base for campaign tests. SetUp puts the shared singletons into a known state and installs hooks
// that record into this object; TearDown takes those hooks out again before the object goes away.
class Stage : public ::testing::Test {
protected:
  void SetUp() override
  {
    // Runs once per process, on the first SetUp. The process id in the name keeps test programs
    // running side by side out of each other's store.
    static const std::string folder = [] {
      const auto dir = std::filesystem::temp_directory_path() / ("bg_campaign_" + std::to_string(getpid()));
      std::filesystem::create_directories(dir);
      UserData::setDefaultFolder(dir.string());
      // The store folder lives as long as the test process, and goes with it.
      std::atexit([] {
        // The exit handler must be a plain function, so it can't capture the path and builds it
        // again. The error code form keeps a failed removal from throwing during exit.
        std::error_code ec;
        std::filesystem::remove_all(
            std::filesystem::temp_directory_path() / ("bg_campaign_" + std::to_string(getpid())), ec);
      });
      return dir.string();
    }();
    auto& director = eng::Director::getInstance();
    director.setBackend(backend().services());
    director.reset();
    director.restart();
    director.setDesignResolutionSize(design.width, design.height);
    setDesignSize(design);
    auto& files = eng::FileUtils::getInstance();
    files.setResourceRoot(resourceRoot);
    files.setSearchPaths({""});
    files.setOverlayFolders({});
    // Set for each test, since the initialiser above runs only for the first one.
    UserData::setDefaultFolder(folder);
    resetCampaignData();
    // The sink captures this fixture, so the previous one is kept and put back in TearDown.
    _previousSink = eng::setLogSink([this](eng::LogLevel, const std::string& line) { log.push_back(line); });

    UserData::shared().clear();
    ScoreCounter::shared().reset();
    for (const auto& [key, value] :
         std::vector<std::pair<std::string, std::string>>{{"useFuel", "yes"},
                                                          {"useStarsForUnlock", "yes"},
                                                          {"launchversion", "2"},
                                                          {"useDailyReward", "no"},
                                                          {"useDialogs", "no"},
                                                          {"useHero", "yes"},
                                                          {"useMoreButton", "no"},
                                                          {"hideMoreButton", "yes"},
                                                          {"minLevelHero", "2"}})
      Config::shared().set(key, value);
    // Loaded after the resource root and search paths are set, so that each test starts from its
    // own stage's files.
    LevelParams::shared().load();
    Language::shared().load();
    MapLayer::resetDailyRewardCount();

    // Stands in for the real battle: it notes level and mode and returns an empty scene that
    // runningName() reports as "battle".
    LoadLevelScene::setBattleFactory([this](int level, GameMode mode, const LevelFile&) {
      battles.emplace_back(level, mode);
      auto scene = eng::Scene::create();
      scene->setName("battle");
      return scene;
    });
    // These openers only note the screen and its argument and report success, so a test can check
    // what would have opened.
    for (const char* screen : {"shop", "nofuel"})
      ScreenOpeners::shared().set(screen, [this, screen](const std::string& argument) {
        opened.emplace_back(screen, argument);
        return true;
      });
  }

  void TearDown() override
  {
    // The director is reset while the hooks are still in place; then each hook that points at this
    // fixture is removed.
    eng::Director::getInstance().reset();
    LoadLevelScene::setBattleFactory({});
    ScreenOpeners::shared().set("shop", nullptr);
    ScreenOpeners::shared().set("nofuel", nullptr);
    eng::setLogSink(_previousSink);
  }

  // Applies the scene change at once, so the scene is already running when this returns.
  void runScene(const eng::IntrusivePtr<eng::Scene>& scene)
  {
    auto& director = eng::Director::getInstance();
    director.runWithScene(scene);
    director.applyPendingScenes();
  }

  /// Steps the engine by `seconds` in steps of 1/60 s, then applies scene changes.
  void advance(float seconds)
  {
    auto& director = eng::Director::getInstance();
    // Adding 0.5 rounds to the nearest frame instead of cutting off: 0.5 s gives 30.5, so 30
    // steps.
    const int steps = static_cast<int>(seconds * 60.0f + 0.5f);
    for (int i = 0; i < steps; ++i) {
      // Lets the picture worker finish each request, so that loading screens end on time.
      eng::TextureCache::getInstance().waitForAsync();
      director.step(1.0f / 60.0f);
    }
    director.applyPendingScenes();
  }

  static std::string runningName()
  {
    eng::Scene* scene = eng::Director::getInstance().getRunningScene();
    // No running scene gives an empty name rather than a null access.
    return scene ? scene->getName() : std::string();
  }

  static void setProgress(int passed) { UserData::shared().level_setCountPassed(passed); }

  /// Set before SetUp by stages that play the shipped resources.
  std::string resourceRoot = BG_SOURCE_DIR "/tests/campaign/fixtures/";
  // SetUp reads this and the resource root, so a derived stage has to change them in its
  // constructor.
  eng::Size design{320, 240};

  std::vector<std::pair<int, GameMode>> battles;
  std::vector<std::pair<std::string, std::string>> opened;
  std::vector<std::string> log;

private:
  eng::LogSink _previousSink;
};

} // namespace campaigntest
