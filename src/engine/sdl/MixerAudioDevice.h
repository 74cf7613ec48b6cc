// @file Sound effects and music on SDL2_mixer: effects on channels behind ids of their own, a cache of
// loaded effects, one music track.
#pragma once

#include "engine/core/Backend.h"

#include <memory>

namespace eng::sdl {

/// Effect ids are never reused, so stopping an effect that has ended (its channel now plays another sound)
/// does nothing. pauseAll/resumeAll concern the effects only (the pause screen keeps its music); the music
/// has its own calls. An effect started while the others are paused plays.
/// Volumes and pans outside 0..1 and -1..1 are clamped.
class MixerAudioDevice : public AudioDevice {
public:
  /// Opens the audio output; null (logged once per process) when it cannot, so that the caller can fall back
  /// to silence.
  static std::unique_ptr<MixerAudioDevice> open();
  ~MixerAudioDevice() override;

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

  /// Halts everything, frees the sounds and closes the output; later calls do nothing.
  void close();
  std::size_t cachedEffectCount() const;
  /// Whether the effect of that id is still sounding.
  bool isEffectPlaying(int id) const;

private:
  MixerAudioDevice();
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

} // namespace eng::sdl
