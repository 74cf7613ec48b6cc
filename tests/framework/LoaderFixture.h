// @file A headless stage for the loader, event and layer tests: one SDL backend for the process, the
// fixture folder as resource root, a 320 x 240 design, and the log captured per test.
#pragma once

#include "engine/core/Director.h"
#include "engine/core/FileUtils.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/sdl/SdlBackend.h"
#include "foundation/DesignResolution.h"
#include "foundation/LogOnce.h"
#include "framework/FrameworkData.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace loadertest {

inline constexpr float kDesignWidth = 320;
inline constexpr float kDesignHeight = 240;

inline eng::sdl::SdlBackend& backend()
{
  // Leaked: textures cached by singletons may be released after the tests end.
  static eng::sdl::SdlBackend* instance = [] {
    std::string error;
    auto made = eng::sdl::createBackend(eng::sdl::BackendKind::Headless, static_cast<int>(kDesignWidth),
                                        static_cast<int>(kDesignHeight), "framework tests", error);
    if (!made) {
      ADD_FAILURE() << "headless backend: " << error;
      std::abort();
    }
    return made.release();
  }();
  return *instance;
}

class Stage : public ::testing::Test {
protected:
  void SetUp() override
  {
    auto& director = eng::Director::getInstance();
    director.setBackend(backend().services());
    director.reset();
    director.restart();
    director.setDesignResolutionSize(kDesignWidth, kDesignHeight);
    setDesignSize({kDesignWidth, kDesignHeight});
    auto& files = eng::FileUtils::getInstance();
    files.setResourceRoot(BG_FIXTURES_DIR "/framework/");
    files.setSearchPaths({""});
    files.setOverlayFolders({});
    resetFrameworkData();
    _previousSink = eng::setLogSink([this](eng::LogLevel, const std::string& line) { _log.push_back(line); });
  }

  void TearDown() override
  {
    eng::setLogSink(_previousSink);
    eng::Director::getInstance().reset();
  }

  /// Runs the scene now (scene changes are applied between steps).
  void runScene(const eng::IntrusivePtr<eng::Scene>& scene)
  {
    auto& director = eng::Director::getInstance();
    director.runWithScene(scene);
    director.applyPendingScenes();
  }

  /// Steps the engine by `seconds` in steps of 1/60 s.
  void advance(float seconds)
  {
    const int steps = static_cast<int>(seconds * 60.0f + 0.5f);
    for (int i = 0; i < steps; ++i)
      eng::Director::getInstance().step(1.0f / 60.0f);
  }

  bool logged(const std::string& part) const
  {
    for (const auto& line : _log)
      if (line.find(part) != std::string::npos)
        return true;
    return false;
  }

  std::vector<std::string> _log;

private:
  eng::LogSink _previousSink;
};

} // namespace loadertest
