// @file Tests of the audio devices: the silent one, and the mixer on SDL's dummy driver (ids, looping,
// stale ids, channel growth, music states, files it cannot read).
#include "engine/sdl/MixerAudioDevice.h"

#include "SdlTestSupport.h"
#include "engine/sdl/SdlLibraries.h"
#include "engine/sdl/SilentAudioDevice.h"

#include <SDL.h>

#include <cstring>
#include <fstream>

using namespace sdltest;

namespace {

/// A mono 16-bit WAV of `seconds` of a square wave.
void writeWav(const std::string& path, double seconds)
{
  const std::uint32_t rate = 22050, samples = static_cast<std::uint32_t>(rate * seconds);
  std::vector<std::int16_t> data(samples);
  for (std::uint32_t i = 0; i < samples; ++i)
    data[i] = (i / 50) % 2 ? 3000 : -3000;
  const std::uint32_t bytes = samples * 2;
  std::ofstream out(path, std::ios::binary);
  auto u32 = [&](std::uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
  auto u16 = [&](std::uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
  out.write("RIFF", 4);
  u32(36 + bytes);
  out.write("WAVEfmt ", 8);
  u32(16);
  u16(1);
  u16(1);
  u32(rate);
  u32(rate * 2);
  u16(2);
  u16(16);
  out.write("data", 4);
  u32(bytes);
  out.write(reinterpret_cast<const char*>(data.data()), bytes);
}

class MixerAudioDeviceTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    SDL_setenv("SDL_AUDIODRIVER", "dummy", 1);
    ASSERT_TRUE(eng::sdl::acquireSdl(0)); // so that SDL and the mixer are quit at the end
    device_ = eng::sdl::MixerAudioDevice::open();
    ASSERT_TRUE(device_) << "the dummy audio driver should always open";
    writeWav(dir_.file("beep.wav"), 0.5);
  }
  void TearDown() override
  {
    device_.reset();
    eng::sdl::releaseSdl(0);
  }
  ScratchDir dir_;
  std::unique_ptr<eng::sdl::MixerAudioDevice> device_;
};

} // namespace

TEST(SilentAudioDevice, PlaysNothingAndAnswersMinusOne)
{
  eng::sdl::SilentAudioDevice silent;
  EXPECT_EQ(silent.playEffect("any.wav", true, 0.5f, 1), -1);
  silent.stopEffect(-1);
  silent.pauseAll();
  silent.resumeAll();
  silent.playMusic("any.mp3", true);
  EXPECT_FALSE(silent.isMusicPlaying());
}

TEST_F(MixerAudioDeviceTest, EffectsHaveFreshIdsAndStaleIdsStopNothing)
{
  const std::string beep = dir_.file("beep.wav");
  const int first = device_->playEffect(beep, true, 0, 1);
  ASSERT_GT(first, 0);
  EXPECT_TRUE(device_->isEffectPlaying(first));
  device_->stopEffect(first);
  EXPECT_FALSE(device_->isEffectPlaying(first));

  // The freed channel is reused; the old id must not reach the new sound on it.
  const int second = device_->playEffect(beep, true, -1, 0.5f);
  ASSERT_GT(second, first);
  device_->stopEffect(first);
  EXPECT_TRUE(device_->isEffectPlaying(second));
  device_->stopEffect(-1);
  EXPECT_TRUE(device_->isEffectPlaying(second));
  EXPECT_EQ(device_->cachedEffectCount(), 1u);

  device_->pauseAll();
  EXPECT_TRUE(device_->isEffectPlaying(second)) << "paused is not stopped";
  device_->resumeAll();
  device_->stopAllEffects();
  EXPECT_FALSE(device_->isEffectPlaying(second));
}

TEST_F(MixerAudioDeviceTest, MoreEffectsThanChannelsStillPlay)
{
  std::vector<int> ids;
  for (int i = 0; i < 40; ++i)
    ids.push_back(device_->playEffect(dir_.file("beep.wav"), true, 0, 1));
  for (int id : ids)
    EXPECT_GT(id, 0);
  for (int id : ids)
    EXPECT_TRUE(device_->isEffectPlaying(id));
}

TEST_F(MixerAudioDeviceTest, UnreadableSoundsAreLoggedOnceAndGiveMinusOne)
{
  {
    std::ofstream(dir_.file("bad.wav")) << "not a sound";
  }
  LogCapture log;
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(device_->playEffect(dir_.file("bad.wav"), false, 0, 1), -1);
    EXPECT_EQ(device_->playEffect(dir_.file("missing.wav"), false, 0, 1), -1);
  }
  device_->preloadEffect(dir_.file("missing.wav"));
  EXPECT_EQ(log.count("bad.wav"), 1);
  EXPECT_EQ(log.count("missing.wav"), 1);
}

TEST_F(MixerAudioDeviceTest, MusicLoopsPausesResumesAndStops)
{
  device_->playMusic(dir_.file("beep.wav"), true);
  EXPECT_TRUE(device_->isMusicPlaying());
  device_->pauseMusic();
  EXPECT_FALSE(device_->isMusicPlaying());
  device_->resumeMusic();
  EXPECT_TRUE(device_->isMusicPlaying());
  device_->setMusicVolume(0.3f);
  device_->setEffectsVolume(2); // clamped
  device_->stopMusic();
  EXPECT_FALSE(device_->isMusicPlaying());

  {
    std::ofstream(dir_.file("bad.mp3")) << "not music";
  }
  LogCapture log;
  device_->playMusic(dir_.file("missing.mp3"), true);
  EXPECT_FALSE(device_->isMusicPlaying());
  device_->playMusic(dir_.file("bad.mp3"), true);
  EXPECT_FALSE(device_->isMusicPlaying());
  EXPECT_EQ(log.count("missing.mp3"), 1);
  EXPECT_EQ(log.count("bad.mp3"), 1);

  device_->playMusic(dir_.file("beep.wav"), false);
  device_->close();
  EXPECT_FALSE(device_->isMusicPlaying());
  EXPECT_EQ(device_->playEffect(dir_.file("beep.wav"), false, 0, 1), -1);
}

// The pause screen pauses the effects and keeps its music; going to the background pauses the music with a
// call of its own. pauseAll and resumeAll must therefore leave the music's state alone in both directions.
TEST_F(MixerAudioDeviceTest, PauseAllConcernsTheEffectsOnly)
{
  const int effect = device_->playEffect(dir_.file("beep.wav"), true, 0, 1);
  ASSERT_GT(effect, 0);
  device_->playMusic(dir_.file("beep.wav"), true);
  ASSERT_TRUE(device_->isMusicPlaying());

  device_->pauseAll();
  EXPECT_TRUE(device_->isMusicPlaying()) << "the music goes on under a paused game";
  device_->resumeAll();
  EXPECT_TRUE(device_->isMusicPlaying());

  device_->pauseAll();
  device_->pauseMusic();
  EXPECT_FALSE(device_->isMusicPlaying());
  device_->resumeAll();
  EXPECT_FALSE(device_->isMusicPlaying()) << "only resumeMusic brings the music back";
  EXPECT_TRUE(device_->isEffectPlaying(effect));
  device_->resumeMusic();
  EXPECT_TRUE(device_->isMusicPlaying());
  device_->stopMusic();
}
