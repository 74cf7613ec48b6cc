// @file An audio device opened on a worker thread while the game goes on starting up.
//
// Finding a sound output can take a hundred milliseconds or more (with no sound server SDL tries one
// driver after another), all of it before the first frame if done in line. The opener runs on its own
// thread from construction; the first call that needs the device waits for it, so every call still
// reaches the device, in the order made.
#pragma once

#include "engine/core/Backend.h"

#include <functional>
#include <future>
#include <memory>
#include <string>

namespace eng::sdl {

class OpeningAudioDevice final : public AudioDevice {
public:
  /// `open` runs at once on a thread of its own; it returns the device to use (never null).
  explicit OpeningAudioDevice(std::function<std::shared_ptr<AudioDevice>()> open);
  /// Waits for the opener, so that nothing it started outlives the object.
  ~OpeningAudioDevice() override;

  /// The opened device, waiting for it on the first call.
  AudioDevice& device() const;

  int playEffect(const std::string& fullPath, bool loop, float pan, float volume) override;
  void stopEffect(int id) override;
  void stopAllEffects() override;
  void pauseAll() override;
  void resumeAll() override;
  void preloadEffect(const std::string& fullPath) override;
  void playMusic(const std::string& fullPath, bool loop) override;
  void pauseMusic() override;
  void resumeMusic() override;
  void stopMusic() override;
  bool isMusicPlaying() const override;
  void setEffectsVolume(float volume) override;
  void setMusicVolume(float volume) override;

private:
  mutable std::future<std::shared_ptr<AudioDevice>> opening_;
  mutable std::shared_ptr<AudioDevice> device_;
};

} // namespace eng::sdl
