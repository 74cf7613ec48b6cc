// @file The sound facade and message boxes.
#include "engine/core/Audio.h"

#include "engine/core/Director.h"
#include "engine/core/FileUtils.h"
#include "engine/core/Log.h"

#include <algorithm>

namespace eng {
namespace {
// Forwards sound requests to the AudioDevice held by the Director, looked up anew on each call
// rather than cached. With no device, requests are dropped and playEffect returns -1. Effects and
// music name a file that FileUtils must first resolve to a full path. Both volumes are also kept
// here, so their getters work without a device. messageBox goes through the window device instead,
// with the log as its fallback.
AudioDevice* device()
{
  return Director::getInstance().getAudioDevice();
}
} // namespace

Audio& Audio::getInstance()
{
  static Audio* instance = new Audio(); // leaked with the other engine singletons
  return *instance;
}

int Audio::playEffect(const std::string& fileName, bool loop, float pan, float gain)
{
  AudioDevice* d = device();
  if (!d || fileName.empty())
    return -1;
  const std::string full = FileUtils::getInstance().fullPathForFilename(fileName);
  if (full.empty()) {
    log("Audio: %s: file not found", fileName.c_str());
    return -1;
  }
  // Out-of-range values are pulled in, not refused: pan -3 becomes -1, gain 1.5 becomes 1.
  return d->playEffect(full, loop, std::clamp(pan, -1.0f, 1.0f), std::clamp(gain, 0.0f, 1.0f));
}

void Audio::stopEffect(int id)
{
  // The -1 of a failed playEffect can be passed here: negative ids stop before the device.
  if (AudioDevice* d = device(); d && id >= 0)
    d->stopEffect(id);
}

void Audio::stopAllEffects()
{
  if (AudioDevice* d = device())
    d->stopAllEffects();
}

void Audio::preloadEffect(const std::string& fileName)
{
  AudioDevice* d = device();
  if (!d)
    return;
  const std::string full = FileUtils::getInstance().fullPathForFilename(fileName);
  // A missing file is skipped without the log line that playEffect and playMusic write.
  if (!full.empty())
    d->preloadEffect(full);
}

void Audio::pauseAll()
{
  if (AudioDevice* d = device())
    d->pauseAll();
}

void Audio::resumeAll()
{
  if (AudioDevice* d = device())
    d->resumeAll();
}

void Audio::playMusic(const std::string& fileName, bool loop)
{
  AudioDevice* d = device();
  if (!d || fileName.empty())
    return;
  const std::string full = FileUtils::getInstance().fullPathForFilename(fileName);
  if (full.empty()) {
    log("Audio: %s: file not found", fileName.c_str());
    return;
  }
  d->playMusic(full, loop);
}

void Audio::pauseMusic()
{
  if (AudioDevice* d = device())
    d->pauseMusic();
}

void Audio::resumeMusic()
{
  if (AudioDevice* d = device())
    d->resumeMusic();
}

void Audio::stopMusic()
{
  if (AudioDevice* d = device())
    d->stopMusic();
}

bool Audio::isMusicPlaying() const
{
  AudioDevice* d = device();
  return d && d->isMusicPlaying();
}

void Audio::setEffectsVolume(float volume)
{
  // Stored before the device lookup, so getEffectsVolume reports the new value even in silence.
  effectsVolume_ = std::clamp(volume, 0.0f, 1.0f);
  if (AudioDevice* d = device())
    d->setEffectsVolume(effectsVolume_);
}

void Audio::setMusicVolume(float volume)
{
  musicVolume_ = std::clamp(volume, 0.0f, 1.0f);
  if (AudioDevice* d = device())
    d->setMusicVolume(musicVolume_);
}

void messageBox(const std::string& message, const std::string& title)
{
  // The device takes the title first, the reverse of this function's order.
  if (WindowDevice* w = Director::getInstance().getWindowDevice())
    w->showMessageBox(title, message);
  else
    log("%s: %s", title.c_str(), message.c_str());
}

} // namespace eng
