// @file An audio device opened on a worker thread; calls wait for it.
#include "engine/sdl/OpeningAudioDevice.h"

#include "engine/sdl/SilentAudioDevice.h"

#include <utility>

namespace eng::sdl {

// Starts the opener on a worker thread and forwards the audio calls to the device it yields. The
// forwarders go through device(), which blocks on the future the first time and keeps the result,
// so whichever call comes first bears the wait. An exception thrown by the opener surfaces there,
// from get().
OpeningAudioDevice::OpeningAudioDevice(std::function<std::shared_ptr<AudioDevice>()> open)
    : opening_(std::async(std::launch::async, [open = std::move(open)]() -> std::shared_ptr<AudioDevice> {
        // An empty function or a null result is replaced by a silent device, so device() has
        // something to dereference.
        std::shared_ptr<AudioDevice> device = open ? open() : nullptr;
        return device ? device : std::make_shared<SilentAudioDevice>();
      }))
{
}

OpeningAudioDevice::~OpeningAudioDevice()
{
  // The future is no longer valid once device() has taken its result, so this waits only when no
  // call ever needed the device.
  if (opening_.valid())
    opening_.wait();
}

// get() may be called once only, as it empties the future; device_ keeps the result for later
// calls.
AudioDevice& OpeningAudioDevice::device() const
{
  // Only the thread that owns the backend calls in, so the hand-over needs no lock of its own.
  if (!device_)
    device_ = opening_.get();
  return *device_;
}

int OpeningAudioDevice::playEffect(const std::string& fullPath, bool loop, float pan, float volume)
{
  return device().playEffect(fullPath, loop, pan, volume);
}
void OpeningAudioDevice::stopEffect(int id)
{
  device().stopEffect(id);
}
void OpeningAudioDevice::stopAllEffects()
{
  device().stopAllEffects();
}
void OpeningAudioDevice::pauseAll()
{
  device().pauseAll();
}
void OpeningAudioDevice::resumeAll()
{
  device().resumeAll();
}
void OpeningAudioDevice::preloadEffect(const std::string& fullPath)
{
  device().preloadEffect(fullPath);
}
void OpeningAudioDevice::playMusic(const std::string& fullPath, bool loop)
{
  device().playMusic(fullPath, loop);
}
void OpeningAudioDevice::pauseMusic()
{
  device().pauseMusic();
}
void OpeningAudioDevice::resumeMusic()
{
  device().resumeMusic();
}
void OpeningAudioDevice::stopMusic()
{
  device().stopMusic();
}
bool OpeningAudioDevice::isMusicPlaying() const
{
  return device().isMusicPlaying();
}
void OpeningAudioDevice::setEffectsVolume(float volume)
{
  device().setEffectsVolume(volume);
}
void OpeningAudioDevice::setMusicVolume(float volume)
{
  device().setMusicVolume(volume);
}

} // namespace eng::sdl
