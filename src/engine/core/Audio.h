// @file The sound facade: effects and music by file name, forwarded to the backend's AudioDevice; silent
// when there is none.
#pragma once

#include <string>

namespace eng {

class Audio {
public:
  static Audio& getInstance();

  /// Plays an effect (file name resolved through FileUtils); returns its id, or -1 when silent or missing.
  int playEffect(const std::string& fileName, bool loop = false, float pan = 0, float gain = 1);
  void stopEffect(int id);
  void stopAllEffects();
  void preloadEffect(const std::string& fileName);
  /// Pauses/resumes every effect, never the music: the pause screen keeps its music playing, and going to
  /// the background pauses the music with its own call (pauseMusic) beside this one.
  void pauseAll();
  void resumeAll();

  void playMusic(const std::string& fileName, bool loop = true);
  void pauseMusic();
  void resumeMusic();
  void stopMusic();
  bool isMusicPlaying() const;

  /// 0..1 (clamped).
  void setEffectsVolume(float volume);
  float getEffectsVolume() const { return effectsVolume_; }
  void setMusicVolume(float volume);
  float getMusicVolume() const { return musicVolume_; }

private:
  Audio() = default;
  float effectsVolume_ = 1;
  float musicVolume_ = 1;
};

/// Shows a message box through the window device, or writes it to the log when there is none.
void messageBox(const std::string& message, const std::string& title);

} // namespace eng
