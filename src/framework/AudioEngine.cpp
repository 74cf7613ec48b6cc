// @file AudioEngine: alias expansion, stored switches and volumes over the engine's sound facade.
#include "framework/AudioEngine.h"

#include "engine/core/Audio.h"
#include "engine/core/FileUtils.h"
#include "foundation/Macros.h"
#include "foundation/UserData.h"

#include <atomic>

namespace {

// The switches live outside the wrapper: the two getters read them through isSound and isMusic,
// while soundEnabled, musicEnabled and onCreate hand values out through setSound and setMusic. An
// empty function is allowed in each slot: a getter then reads as true and a setter call is
// skipped.
struct Hooks {
  std::function<bool()> isSound;
  std::function<bool()> isMusic;
  std::function<void(bool)> setSound;
  std::function<void(bool)> setMusic;
};

// Leaked like the singletons: the hooks are read until process exit.
Hooks& hooks()
{
  static Hooks* h = new Hooks();
  return *h;
}

// A function-local static exists from its first use, even during static initialisation, and the
// atomic lets one thread set the flag while another reads it. Only playMusic and playEffect are
// gated by it; stops, pauses and volume changes reach the engine regardless.
std::atomic<bool>& silent()
{
  static std::atomic<bool> s{false};
  return s;
}

} // namespace

void AudioEngine::callback_isSoundEnabled(std::function<bool()> f)
{
  hooks().isSound = std::move(f);
}

void AudioEngine::callback_isMusicEnabled(std::function<bool()> f)
{
  hooks().isMusic = std::move(f);
}

void AudioEngine::callback_setSoundEnabled(std::function<void(bool)> f)
{
  hooks().setSound = std::move(f);
}

void AudioEngine::callback_setMusicEnabled(std::function<void(bool)> f)
{
  hooks().setMusic = std::move(f);
}

// Each lambda looks up the store when it is called, so binding does not itself touch UserData.
// Bind before the first use of shared(): onCreate reads the switches, and without the hooks it
// would take both as on.
void AudioEngine::bindSwitchesToUserData()
{
  callback_isSoundEnabled([] { return UserData::shared().get<bool>("sound_enabled", true); });
  callback_isMusicEnabled([] { return UserData::shared().get<bool>("music_enabled", true); });
  callback_setSoundEnabled([](bool on) { UserData::shared().write<bool>("sound_enabled", on); });
  callback_setMusicEnabled([](bool on) { UserData::shared().write<bool>("music_enabled", on); });
}

void AudioEngine::setSilent(bool on)
{
  silent() = on;
}

bool AudioEngine::isSilent()
{
  return silent();
}

// Both values are also written back through the hooks, so with the UserData binding a switch that
// was never stored gets its default: no "sound_enabled" entry reads as true, the effects volume
// becomes 1.0 and true is written.
void AudioEngine::onCreate()
{
  soundEnabled(isSoundEnabled());
  const bool music = isMusicEnabled();
  eng::Audio::getInstance().setMusicVolume(music ? kMusicVolumeOn : 0.0f);
  if (hooks().setMusic)
    hooks().setMusic(music);
}

bool AudioEngine::isSoundEnabled() const
{
  return hooks().isSound ? hooks().isSound() : true;
}

bool AudioEngine::isMusicEnabled() const
{
  return hooks().isMusic ? hooks().isMusic() : true;
}

void AudioEngine::soundEnabled(bool on)
{
  eng::Audio::getInstance().setEffectsVolume(on ? kEffectsVolumeOn : 0.0f);
  if (hooks().setSound)
    hooks().setSound(on);
}

// On means 0.3, not full volume. onCreate uses the same constant, and the two must agree or the
// music would change loudness at the first toggle.
void AudioEngine::musicEnabled(bool on)
{
  eng::Audio::getInstance().setMusicVolume(on ? kMusicVolumeOn : 0.0f);
  if (hooks().setMusic)
    hooks().setMusic(on);
}

// The existence test runs on the expanded path, and callers take an empty result to mean that
// nothing should be played. kSoundGameTowerBuyCancel comes out as "audio/sound/.mp3" and, with no
// such file, ends here.
std::string AudioEngine::resolve(const std::string& name)
{
  const std::string path = macros::parse(name);
  auto& files = eng::FileUtils::getInstance();
  if (path.empty() || !files.isFileExist(path))
    return std::string();
  return files.fullPathForFilename(path);
}

void AudioEngine::playMusic(const std::string& name, bool loop)
{
  if (name == _currentMusic)
    return;
  // Recorded before the silent check and the file lookup, so currentMusic() names the last request
  // even if nothing sounded. Names are compared unexpanded: an alias and the path it stands for
  // count as different tracks.
  _currentMusic = name;
  if (silent())
    return;
  const std::string full = resolve(name);
  if (!full.empty()) {
    eng::Audio::getInstance().playMusic(full, loop);
    // Cleared only once a track was handed to the engine; pauseAllEffects and resumeAllEffects use
    // the flag to decide whether music should be running.
    _musicPaused = false;
  }
}

int AudioEngine::playEffect(const std::string& name, bool loop, float pan)
{
  (void)pan;
  // Tested before resolve, so a silent run does no macro expansion or file lookup.
  if (silent())
    return -1;
  const std::string full = resolve(name);
  if (full.empty())
    return -1;
  return eng::Audio::getInstance().playEffect(full, loop, 0.0f, 1.0f);
}

int AudioEngine::playEffect2(const std::string& name)
{
  return playEffect(name, false, 0.0f);
}

void AudioEngine::stopEffect(int id)
{
  eng::Audio::getInstance().stopEffect(id);
}

void AudioEngine::pauseEffect(int id)
{
  // The engine's player pauses effects only all together; one effect keeps playing.
  (void)id;
}

void AudioEngine::resumeEffect(int id)
{
  (void)id;
}

void AudioEngine::stopMusic()
{
  eng::Audio::getInstance().stopMusic();
  _musicPaused = false;
  // Otherwise the next playMusic of the same alias (the map after a battle's end) would be taken for
  // the track still playing and leave silence.
  _currentMusic.clear();
}

void AudioEngine::pauseMusic()
{
  eng::Audio::getInstance().pauseMusic();
  _musicPaused = true;
}

void AudioEngine::resumeMusic()
{
  eng::Audio::getInstance().resumeMusic();
  _musicPaused = false;
}

// The engine's "all" may take the music along with the effects: the music is put back the way this
// wrapper left it, so that a pause screen keeps its music and a paused track stays paused.
void AudioEngine::pauseAllEffects()
{
  auto& audio = eng::Audio::getInstance();
  audio.pauseAll();
  if (!_musicPaused)
    audio.resumeMusic();
}

void AudioEngine::resumeAllEffects()
{
  auto& audio = eng::Audio::getInstance();
  audio.resumeAll();
  if (_musicPaused)
    audio.pauseMusic();
}

// kSoundGameTowerUpgrade has no entry, but its path "audio/sound/Building.mp3" is already present
// through kSoundGameTowerBuy. The list is kept by hand: an effect constant added to the header
// must be added here too.
std::vector<std::string> soundEffectPaths()
{
  std::vector<std::string> paths = {
      kSoundButton,
      kSoundGameTowerBuy,
      kSoundGameTowerPlaceActivate,
      kSoundGameTowerPlaceSelect,
      kSoundGameWaveIcon,
      kSoundShopShow,
      kSoundShopHide,
      kSoundShopPurchase,
      kSoundLabUpgrade,
      kSoundRouletteTick,
      kSoundTada,
      kSoundGamePauseOn,
      kSoundGamePauseOff,
      kSoundGameTowerSelling,
      kSoundGameTowerUpgradeCancel,
      kSoundGameMoneyAdd,
      kSoundGameCrystalAdd,
      kSoundGameFinishSuccess,
      kSoundGameFinishFailed,
      kSoundStatisticAppearance,
      kSoundAppearanceText,
      kSoundAppearanceImage,
      kSoundGameStart,
      kSoundTowerAckAckShoot,
      kSoundTowerAckAckBulletHit,
      kSoundTowerFlaregunShoot,
      kSoundTowerFlaregunRacketHit,
      kSoundTowerFlaregunCocking,
      kSoundTowerFlaregunRelax,
      kSoundTowerFiregunShoot,
      kSoundTowerTeslaShoot,
      kSoundTowerTeslaRelax,
      kSoundTowerLaserShoot,
      kSoundTowerLaserCharge,
      kSoundTowerLaserCocking,
      kSoundTowerLaserRelax,
      kSoundTowerNitrogenShoot,
      kSoundTowerHowitzerShoot,
  };
  // These stems have no constant in the header, so the path is assembled here: "game_fastmode_on"
  // gives "audio/sound/game_fastmode_on.mp3".
  for (const char* stem : {"game_fastmode_on", "game_fastmode_off", "game_select_tower", "garage_upgrade_yes",
                           "garage_upgrade_cancel"})
    paths.push_back(kPathSound + stem + kSoundsEXT);
  return paths;
}
