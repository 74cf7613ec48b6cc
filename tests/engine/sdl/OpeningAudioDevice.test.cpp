// @file The audio device opened on a worker: the opener runs off the caller's thread while the caller goes
// on, every call waits for it and reaches the opened device in order, and an opener with nothing to give
// leaves a silent device.
#include "engine/sdl/OpeningAudioDevice.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// Writes down what reaches it.
class RecordingDevice : public eng::AudioDevice {
public:
  // Holds the calls in order of arrival. isMusicPlaying is const and adds nothing, so the expected
  // list has no entry for it.
  std::vector<std::string> calls;
  int playEffect(const std::string& path, bool, float, float) override
  {
    calls.push_back("effect " + path);
    // 7 differs from the silent device's -1, so the test can tell that the answer came from here.
    return 7;
  }
  void stopEffect(int id) override { calls.push_back("stop " + std::to_string(id)); }
  void stopAllEffects() override { calls.push_back("stop all"); }
  void pauseAll() override { calls.push_back("pause all"); }
  void resumeAll() override { calls.push_back("resume all"); }
  void preloadEffect(const std::string& path) override { calls.push_back("preload " + path); }
  void playMusic(const std::string& path, bool) override { calls.push_back("music " + path); }
  void pauseMusic() override { calls.push_back("pause music"); }
  void resumeMusic() override { calls.push_back("resume music"); }
  void stopMusic() override { calls.push_back("stop music"); }
  bool isMusicPlaying() const override { return true; }
  void setEffectsVolume(float) override { calls.push_back("effects volume"); }
  void setMusicVolume(float) override { calls.push_back("music volume"); }
};

} // namespace

TEST(OpeningAudioDevice, OpensOffTheCallersThreadAndEveryCallWaitsForTheDevice)
{
  // Declared before `audio` so that they outlive it: the opener uses them by reference on the
  // worker.
  std::mutex m;
  std::condition_variable cv;
  bool mayOpen = false;
  std::thread::id openedOn;
  auto recorder = std::make_shared<RecordingDevice>();
  eng::sdl::OpeningAudioDevice audio([&]() -> std::shared_ptr<eng::AudioDevice> {
    // If the constructor ran the opener itself or waited for it, this wait would never end, as
    // `mayOpen` is set only afterwards; the test would hang rather than fail.
    std::unique_lock lock(m);
    openedOn = std::this_thread::get_id();
    // The caller's construction has returned by now: it is the caller who lets the opener finish.
    cv.wait(lock, [&] { return mayOpen; });
    return recorder;
  });
  {
    // Set under the mutex, so the change cannot slip in between the opener's test of `mayOpen` and
    // its going to sleep. An opener that comes later finds true and does not wait.
    std::lock_guard lock(m);
    mayOpen = true;
  }
  cv.notify_all();
  audio.preloadEffect("a.mp3");
  EXPECT_EQ(audio.playEffect("a.mp3", false, 0, 1), 7);
  audio.stopEffect(7);
  audio.playMusic("m.mp3", true);
  audio.pauseMusic();
  audio.resumeMusic();
  EXPECT_TRUE(audio.isMusicPlaying());
  audio.setEffectsVolume(0.5f);
  audio.setMusicVolume(0.5f);
  audio.pauseAll();
  audio.resumeAll();
  audio.stopAllEffects();
  audio.stopMusic();
  // No lock is needed to read `openedOn`: the calls above returned only after the opener had
  // finished.
  EXPECT_NE(openedOn, std::this_thread::get_id());
  EXPECT_EQ(&audio.device(), recorder.get());
  const std::vector<std::string> expected = {
      "preload a.mp3",  "effect a.mp3", "stop 7",    "music m.mp3", "pause music", "resume music",
      "effects volume", "music volume", "pause all", "resume all",  "stop all",    "stop music"};
  EXPECT_EQ(recorder->calls, expected);
}

TEST(OpeningAudioDevice, AnOpenerWithNoDeviceLeavesASilentOne)
{
  for (const bool empty : {false, true}) {
    SCOPED_TRACE(empty ? "no opener" : "opener gives null");
    // Calling an empty std::function throws, so the device has to handle that case apart from a
    // null result.
    eng::sdl::OpeningAudioDevice audio(empty ? std::function<std::shared_ptr<eng::AudioDevice>()>()
                                             : [] { return std::shared_ptr<eng::AudioDevice>(); });
    EXPECT_EQ(audio.playEffect("a.mp3", false, 0, 1), -1);
    EXPECT_FALSE(audio.isMusicPlaying());
    audio.stopMusic();
  }
}

TEST(OpeningAudioDevice, ADeviceNeverUsedIsStillWaitedForBeforeItGoes)
{
  // Outside the block, since it is read after `audio` is gone. It is a plain bool, so the read
  // relies on the destructor having waited for the worker.
  bool finished = false;
  {
    eng::sdl::OpeningAudioDevice audio([&]() -> std::shared_ptr<eng::AudioDevice> {
      // Long enough that the destructor most likely starts while the opener is still running.
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      finished = true;
      return nullptr;
    });
  }
  EXPECT_TRUE(finished);
}
