// @file The audio device of runs without sound: plays nothing, every effect id is -1.
#pragma once

#include "engine/core/Backend.h"

namespace eng::sdl {

class SilentAudioDevice : public AudioDevice {
public:
  int playEffect(const std::string&, bool, float, float) override { return -1; }
  void stopEffect(int) override {}
  void stopAllEffects() override {}
  void pauseAll() override {}
  void resumeAll() override {}
  void preloadEffect(const std::string&) override {}
  void playMusic(const std::string&, bool) override {}
  void pauseMusic() override {}
  void resumeMusic() override {}
  void stopMusic() override {}
  bool isMusicPlaying() const override { return false; }
  void setEffectsVolume(float) override {}
  void setMusicVolume(float) override {}
};

} // namespace eng::sdl
