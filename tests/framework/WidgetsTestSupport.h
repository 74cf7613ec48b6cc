// @file Test support for the widget and sound tests: recording audio, measurable text, fixture folders.
#pragma once

#include "engine/core/Backend.h"
#include "engine/core/Director.h"
#include "engine/core/FileUtils.h"
#include "engine/sdl/SdlImageDecoder.h"
#include "foundation/Language.h"
#include "framework/FrameworkData.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace widgets_test {

/// Remembers what the sound facade asked of the device.
class FakeAudioDevice : public eng::AudioDevice {
public:
  struct Effect {
    std::string path;
    bool loop = false;
    int id = 0;
  };
  int playEffect(const std::string& fullPath, bool loop, float, float) override
  {
    effects.push_back({fullPath, loop, nextId});
    return nextId++;
  }
  void stopEffect(int id) override { stopped.push_back(id); }
  void stopAllEffects() override {}
  void pauseAll() override
  {
    effectsPaused = true;
    if (allTakesMusic)
      musicPaused = true;
  }
  void resumeAll() override
  {
    effectsPaused = false;
    if (allTakesMusic)
      musicPaused = false;
  }
  void preloadEffect(const std::string&) override {}
  void playMusic(const std::string& fullPath, bool loop) override
  {
    music.push_back(fullPath);
    musicLoop = loop;
    musicPlaying = true;
  }
  void pauseMusic() override { musicPaused = true; }
  void resumeMusic() override { musicPaused = false; }
  void stopMusic() override { musicPlaying = false; }
  bool isMusicPlaying() const override { return musicPlaying; }
  void setEffectsVolume(float volume) override { effectsVolume = volume; }
  void setMusicVolume(float volume) override { musicVolume = volume; }

  std::vector<Effect> effects;
  std::vector<int> stopped;
  std::vector<std::string> music;
  bool musicLoop = false;
  bool musicPlaying = false;
  bool musicPaused = false;
  bool effectsPaused = false;
  /// Some players pause the music with "all"; the wrapper must work with either kind.
  bool allTakesMusic = false;
  float effectsVolume = -1;
  float musicVolume = -1;
  int nextId = 1;
};

/// Text of n characters is n * 10 pixels wide and 20 high, whatever the font: sizes are predictable.
class FakeTextRasterizer : public eng::TextRasterizer {
public:
  bool render(const eng::TextStyle&, const std::string& utf8, eng::ImageData& out) override
  {
    out.width = static_cast<int>(utf8.size()) * 10;
    out.height = 20;
    out.pixels.assign(static_cast<std::size_t>(out.width) * 20 * 4, 255);
    return out.width > 0;
  }
};

/// The fixture folder as resource root, the fake devices as backend, an "en" pack with a few keys.
class WidgetsTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    auto& director = eng::Director::getInstance();
    previousBackend = director.getBackend();
    eng::Backend backend;
    backend.images = std::make_shared<eng::sdl::SdlImageDecoder>();
    backend.text = std::make_shared<FakeTextRasterizer>();
    audio = std::make_shared<FakeAudioDevice>();
    backend.audio = audio;
    director.setBackend(backend);
    director.setDesignResolutionSize(1024, 768);

    auto& files = eng::FileUtils::getInstance();
    previousRoot = files.getResourceRoot();
    previousPaths = files.getSearchPaths();
    files.setResourceRoot(std::string(BG_FIXTURES_DIR) + "/framework/widgets");
    files.setSearchPaths({""});
    resetFrameworkData();

    auto pack = std::make_shared<Language::Pack>();
    pack->texts = {{"play", "Play"}, {"quit", "Quit the game"}, {"gold", "Gold ##goldmacro##"}};
    Language::shared().addPack("en", pack);
    Language::shared().set("en");
  }
  void TearDown() override
  {
    eng::Director::getInstance().reset();
    eng::Director::getInstance().setBackend(previousBackend);
    auto& files = eng::FileUtils::getInstance();
    files.setResourceRoot(previousRoot);
    files.setSearchPaths(previousPaths);
  }

  /// Runs the scheduler (actions) for that many seconds in steps of 1/60 s.
  static void advance(float seconds)
  {
    const int steps = static_cast<int>(seconds * 60.0f + 0.5f);
    for (int i = 0; i < steps; ++i)
      eng::Director::getInstance().step(1.0f / 60.0f);
  }

  std::shared_ptr<FakeAudioDevice> audio;
  eng::Backend previousBackend;
  std::string previousRoot;
  std::vector<std::string> previousPaths;
};

} // namespace widgets_test
