// @file A test fixture for the progress services: a fresh store in a temporary folder, the progress
// fixtures as the resource root, UTC local time and a fixed wall clock.
#pragma once

#include "engine/core/FileUtils.h"
#include "foundation/Config.h"
#include "foundation/UserData.h"
#include "progress/Achievements.h"
#include "progress/ProgressData.h"
#include "progress/ScoreCounter.h"
#include "progress/WallClock.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>

#include <unistd.h>

class ProgressTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    setenv("TZ", "UTC", 1);
    tzset();
    static const std::string folder = [] {
      const auto dir = std::filesystem::temp_directory_path() / ("bg_progress_" + std::to_string(getpid()));
      std::filesystem::create_directories(dir);
      UserData::setDefaultFolder(dir.string());
      // The store folder lives as long as the test process, and goes with it.
      std::atexit([] {
        std::error_code ec;
        std::filesystem::remove_all(
            std::filesystem::temp_directory_path() / ("bg_progress_" + std::to_string(getpid())), ec);
      });
      return dir.string();
    }();
    auto& files = eng::FileUtils::getInstance();
    files.setResourceRoot(std::string(BG_FIXTURES_DIR) + "/progress");
    files.setSearchPaths({""});
    resetProgressData();
    UserData::shared().clear();
    ScoreCounter::shared().reset();
    Achievements::shared().reset();
    WallClock::set(std::time_t{1700000000});
  }
  void TearDown() override { WallClock::release(); }

  static int money(int id) { return ScoreCounter::shared().getMoney(id); }
  static std::string stored(const std::string& key) { return UserData::shared().get_string(key); }
};
