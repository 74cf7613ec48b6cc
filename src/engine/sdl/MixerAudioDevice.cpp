// @file Sound effects and music on SDL2_mixer.
#include "engine/sdl/MixerAudioDevice.h"

#include "engine/core/Log.h"
#include "engine/sdl/SdlLibraries.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cmath>
#include <map>
#include <set>
#include <vector>

namespace eng::sdl {
namespace {

// Plays cached sound effects and one music track through SDL2_mixer. open starts SDL audio, then
// the mixer, and allocates the channels; close takes this down again. playEffect gets the sound
// from the cache, finds a free channel, sets volume and pan, starts it and stores a new id in that
// channel's slot, through which stopEffect and isEffectPlaying find it again. The channels vector
// must stay as long as the mixer's own channel list, because its index is the mixer's channel
// number. The open flag guards the mixer calls after close.
constexpr int kInitialChannels = 32;
constexpr int kMaxChannels = 256;

// Anything not finite takes the fallback: NaN would pass through std::clamp unchanged, and an
// infinity is not treated as a large value. A NaN volume thus becomes 1 and a NaN pan 0, the
// centre.
float unit(float v, float low, float high, float fallback)
{
  return std::isfinite(v) ? std::clamp(v, low, high) : fallback;
}

// Scales 0..1 to the mixer's range, whose maximum is 128: 0.25 becomes 32.
int mixVolume(float v)
{
  return static_cast<int>(std::lround(unit(v, 0, 1, 1) * MIX_MAX_VOLUME));
}

} // namespace

struct MixerAudioDevice::Impl {
  bool open = false;
  // Entries stay until close, so a chunk outlives the channels playing it.
  std::map<std::string, Mix_Chunk*> chunks;
  std::set<std::string> failed; // logged once, not retried
  Mix_Music* music = nullptr;
  // id is the last effect started on the channel and remains after the sound has ended; 0 means
  // none so far. volume is the effect's own, without effectsVolume, so that setEffectsVolume can
  // work out the product afresh.
  struct Channel {
    int id = 0;
    float volume = 1;
  };
  std::vector<Channel> channels;
  int nextId = 1;
  float effectsVolume = 1;
  float musicVolume = 1;

  Mix_Chunk* chunk(const std::string& path)
  {
    if (auto it = chunks.find(path); it != chunks.end())
      return it->second;
    if (failed.count(path))
      return nullptr;
    // We close the stream ourselves: SDL2_mixer 2.6 leaks it when the format is unknown.
    SDL_RWops* rw = SDL_RWFromFile(path.c_str(), "rb");
    Mix_Chunk* c = rw ? Mix_LoadWAV_RW(rw, 0) : nullptr;
    if (rw)
      SDL_RWclose(rw);
    // Also reached when the file could not be opened; Mix_GetError is SDL_GetError, so it then
    // gives the reason from SDL_RWFromFile.
    if (!c) {
      logLevel(LogLevel::Error, "%s: expected a sound file the mixer can read: %s", path.c_str(),
               Mix_GetError());
      failed.insert(path);
      return nullptr;
    }
    chunks.emplace(path, c);
    return c;
  }

  int freeChannel()
  {
    int channel = Mix_GroupAvailable(-1);
    // With all channels busy the count doubles, 32 to 64, 128 and 256; at the limit the answer is
    // -1.
    if (channel < 0 && static_cast<int>(channels.size()) < kMaxChannels) {
      const int n = std::min(kMaxChannels, static_cast<int>(channels.size()) * 2);
      Mix_AllocateChannels(n);
      // An argument of -1 changes nothing and returns the current count, so the vector follows
      // what the mixer really allocated.
      channels.resize(static_cast<std::size_t>(Mix_AllocateChannels(-1)));
      channel = Mix_GroupAvailable(-1);
    }
    return channel < static_cast<int>(channels.size()) ? channel : -1;
  }

  // Ids of 0 and below are refused first, since 0 would match a slot not yet used and -1 is what
  // playEffect returns on failure. Reusing a channel overwrites its id, so the old one is no
  // longer found.
  int channelOf(int id) const
  {
    if (id <= 0)
      return -1;
    for (std::size_t c = 0; c < channels.size(); ++c)
      if (channels[c].id == id)
        return static_cast<int>(c);
    return -1;
  }

  void freeMusic()
  {
    if (music) {
      Mix_HaltMusic();
      Mix_FreeMusic(music);
      // Null again, so that close after stopMusic does not free the track twice.
      music = nullptr;
    }
  }
};

std::unique_ptr<MixerAudioDevice> MixerAudioDevice::open()
{
  static std::atomic<bool> reported{false};
  const auto fail = [](const char* what) {
    if (!reported.exchange(true))
      logLevel(LogLevel::Warning, "audio: %s (%s); the game runs silent", what, Mix_GetError());
  };
  if (!startSubsystem(SDL_INIT_AUDIO)) {
    fail("no audio device");
    return nullptr;
  }
  if (Mix_OpenAudio(MIX_DEFAULT_FREQUENCY, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
    fail("cannot open the mixer");
    // The subsystem was started above, so this way out must give it back.
    stopSubsystem(SDL_INIT_AUDIO);
    return nullptr;
  }
  // The shipped sounds are MP3; the mixer still plays WAV files when the decoder is missing.
  if ((Mix_Init(MIX_INIT_MP3) & MIX_INIT_MP3) == 0)
    logLevel(LogLevel::Warning, "audio: no MP3 decoder: %s", Mix_GetError());
  std::unique_ptr<MixerAudioDevice> device(new MixerAudioDevice());
  device->impl_->open = true;
  device->impl_->channels.resize(static_cast<std::size_t>(Mix_AllocateChannels(kInitialChannels)));
  return device;
}

MixerAudioDevice::MixerAudioDevice() : impl_(std::make_unique<Impl>()) {}

MixerAudioDevice::~MixerAudioDevice()
{
  close();
}

// Playback halts before the chunks are freed, because a channel reads its chunk while it sounds.
// The flag makes a second call, such as the destructor's after an explicit close, do nothing.
void MixerAudioDevice::close()
{
  if (!impl_->open)
    return;
  Mix_HaltChannel(-1);
  impl_->freeMusic();
  for (auto& [path, c] : impl_->chunks)
    Mix_FreeChunk(c);
  impl_->chunks.clear();
  impl_->channels.clear();
  Mix_CloseAudio();
  stopSubsystem(SDL_INIT_AUDIO);
  impl_->open = false;
}

std::size_t MixerAudioDevice::cachedEffectCount() const
{
  return impl_->chunks.size();
}

int MixerAudioDevice::playEffect(const std::string& fullPath, bool loop, float pan, float volume)
{
  if (!impl_->open)
    return -1;
  Mix_Chunk* c = impl_->chunk(fullPath);
  if (!c)
    return -1;
  const int channel = impl_->freeChannel();
  if (channel < 0) {
    logLevel(LogLevel::Warning, "%s: every one of %d channels is busy; not played", fullPath.c_str(),
             kMaxChannels);
    return -1;
  }
  // Volume and pan go on before the sound starts, so its first samples are already right.
  auto& slot = impl_->channels[static_cast<std::size_t>(channel)];
  slot.volume = unit(volume, 0, 1, 1);
  Mix_Volume(channel, mixVolume(slot.volume * impl_->effectsVolume));
  const float p = unit(pan, -1, 1, 0);
  // The side panned towards stays at 255 and the other falls linearly: a pan of 0.5 gives left 128
  // and right 255, and -1 gives left 255 and right 0.
  const auto left = static_cast<Uint8>(std::lround(255 * std::min(1.0f, 1 - p)));
  const auto right = static_cast<Uint8>(std::lround(255 * std::min(1.0f, 1 + p)));
  Mix_SetPanning(channel, left, right); // 255/255 removes the effect again
  if (Mix_PlayChannel(channel, c, loop ? -1 : 0) < 0) {
    logLevel(LogLevel::Warning, "%s: cannot play: %s", fullPath.c_str(), Mix_GetError());
    return -1;
  }
  // Stored only once the sound has started, so a failed start uses up no id.
  slot.id = impl_->nextId;
  // Starts again at 1 after INT_MAX, because signed overflow is undefined and ids must stay
  // positive.
  impl_->nextId = impl_->nextId == INT_MAX ? 1 : impl_->nextId + 1;
  return slot.id;
}

bool MixerAudioDevice::isEffectPlaying(int id) const
{
  const int channel = impl_->channelOf(id);
  // The id outlives its sound, so the mixer is asked too. A paused effect still counts as playing.
  return impl_->open && channel >= 0 && Mix_Playing(channel) != 0;
}

void MixerAudioDevice::stopEffect(int id)
{
  const int channel = impl_->channelOf(id);
  if (impl_->open && channel >= 0)
    Mix_HaltChannel(channel);
}

void MixerAudioDevice::stopAllEffects()
{
  if (impl_->open)
    Mix_HaltChannel(-1);
}

void MixerAudioDevice::pauseAll()
{
  if (impl_->open)
    Mix_Pause(-1);
}

void MixerAudioDevice::resumeAll()
{
  if (impl_->open)
    Mix_Resume(-1);
}

void MixerAudioDevice::preloadEffect(const std::string& fullPath)
{
  if (impl_->open)
    impl_->chunk(fullPath);
}

void MixerAudioDevice::playMusic(const std::string& fullPath, bool loop)
{
  if (!impl_->open)
    return;
  // The old track goes before the new one is loaded, so a failed load leaves no music. Unlike
  // effects, a failed path is tried again on the next call.
  impl_->freeMusic();
  impl_->music = Mix_LoadMUS(fullPath.c_str());
  if (!impl_->music) {
    logLevel(LogLevel::Error, "%s: expected a music file the mixer can read: %s", fullPath.c_str(),
             Mix_GetError());
    return;
  }
  Mix_VolumeMusic(mixVolume(impl_->musicVolume));
  // Music counts plays, so 1 is once; Mix_PlayChannel counts extra repeats, so there 0 is once. -1
  // repeats without end in both.
  if (Mix_PlayMusic(impl_->music, loop ? -1 : 1) != 0)
    logLevel(LogLevel::Warning, "%s: cannot play: %s", fullPath.c_str(), Mix_GetError());
}

void MixerAudioDevice::pauseMusic()
{
  if (impl_->open)
    Mix_PauseMusic();
}

void MixerAudioDevice::resumeMusic()
{
  if (impl_->open)
    Mix_ResumeMusic();
}

void MixerAudioDevice::stopMusic()
{
  if (impl_->open)
    impl_->freeMusic();
}

bool MixerAudioDevice::isMusicPlaying() const
{
  // Mix_PlayingMusic ignores pausing, so the pause state is checked separately.
  return impl_->open && impl_->music && Mix_PlayingMusic() != 0 && Mix_PausedMusic() == 0;
}

void MixerAudioDevice::setEffectsVolume(float volume)
{
  // Kept even when the device is closed; the open check guards only the mixer calls.
  impl_->effectsVolume = unit(volume, 0, 1, 1);
  if (!impl_->open)
    return;
  for (std::size_t c = 0; c < impl_->channels.size(); ++c)
    Mix_Volume(static_cast<int>(c), mixVolume(impl_->channels[c].volume * impl_->effectsVolume));
}

void MixerAudioDevice::setMusicVolume(float volume)
{
  impl_->musicVolume = unit(volume, 0, 1, 1);
  if (impl_->open)
    Mix_VolumeMusic(mixVolume(impl_->musicVolume));
}

} // namespace eng::sdl
