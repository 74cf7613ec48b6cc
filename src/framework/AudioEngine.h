// @file AudioEngine: the one way the game plays sound — aliases expanded through the macro table, the
// sound and music switches kept in the player's data, and names without a file silently ignored.
#pragma once

#include "foundation/Singlton.h"

#include <functional>
#include <string>
#include <vector>

/// Sound names are macro-expanded before use ("##music_map##" names the file set in "ini/sounds.xml").
/// Switching sound or music off mutes it; what plays keeps running silently.
class AudioEngine : public Singlton<AudioEngine> {
public:
  static constexpr float kEffectsVolumeOn = 1.0f;
  static constexpr float kMusicVolumeOn = 0.3f;

  /// Public so that tests can make an instance of their own; the game uses shared().
  AudioEngine() = default;
  /// Applies the stored switches: they take effect the first time anything touches the wrapper.
  void onCreate() override;

  /// Background music; the same name again does not restart the track.
  void playMusic(const std::string& name, bool loop = true);
  /// The engine's effect id, or -1 when nothing was played. The pan is accepted and not applied.
  int playEffect(const std::string& name, bool loop = false, float pan = 0);
  /// playEffect without looping.
  int playEffect2(const std::string& name);
  void stopEffect(int id);
  void pauseEffect(int id);
  void resumeEffect(int id);
  /// Stops the music; the next playMusic of any name starts it again.
  void stopMusic();
  void pauseMusic();
  void resumeMusic();
  void pauseAllEffects();
  void resumeAllEffects();

  void soundEnabled(bool on);
  void musicEnabled(bool on);
  /// The stored switches (true while no hook is installed).
  bool isSoundEnabled() const;
  bool isMusicEnabled() const;

  const std::string& currentMusic() const { return _currentMusic; }

  /// The four hooks through which the switches are stored. Static: installing them must not create
  /// the wrapper, whose creation hook reads them.
  static void callback_isSoundEnabled(std::function<bool()> f);
  static void callback_isMusicEnabled(std::function<bool()> f);
  static void callback_setSoundEnabled(std::function<void(bool)> f);
  static void callback_setMusicEnabled(std::function<void(bool)> f);
  /// Binds the hooks to the progress store keys "sound_enabled" and "music_enabled" (default yes).
  static void bindSwitchesToUserData();

  /// A silent wrapper plays nothing at all and reports -1 (headless runs).
  static void setSilent(bool silent);
  static bool isSilent();

private:
  /// The full path a sound name stands for; empty when no such file exists.
  static std::string resolve(const std::string& name);

  std::string _currentMusic;
  bool _musicPaused = false;
};

// The game's sound vocabulary. Every effect file is kPathSound + stem + kSoundsEXT.
inline const std::string kPathSound = "audio/sound/";
inline const std::string kPathMusic = "audio/music/";
inline const std::string kSoundsEXT = ".mp3";
inline const std::string kMusicEXT = ".mp3";

inline const std::string kMusicMainMenu = "##music_mainmenu##";
inline const std::string kMusicMap = "##music_map##";
inline const std::string kMusicGamePeace = "##music_gamepeace##";
inline const std::string kMusicGameBattle = "##music_gamebattle##";
inline const std::string kMusicVictory = "##music_victory##";
inline const std::string kMusicDefeat = "##music_defeat##";

inline const std::string kSoundButton = kPathSound + "Button" + kSoundsEXT;
inline const std::string kSoundGameTowerBuy = kPathSound + "Building" + kSoundsEXT;
inline const std::string kSoundGameTowerUpgrade = kPathSound + "Building" + kSoundsEXT;
inline const std::string kSoundGameTowerPlaceActivate = kPathSound + "Clearing" + kSoundsEXT;
inline const std::string kSoundGameTowerPlaceSelect = kPathSound + "Click_2" + kSoundsEXT;
inline const std::string kSoundGameWaveIcon = kPathSound + "Click" + kSoundsEXT;
inline const std::string kSoundShopShow = kPathSound + "Shop_Open" + kSoundsEXT;
inline const std::string kSoundShopHide = kPathSound + "Shop_Close" + kSoundsEXT;
inline const std::string kSoundShopPurchase = kPathSound + "Buying" + kSoundsEXT;
inline const std::string kSoundLabUpgrade = kPathSound + "Upgrade_01" + kSoundsEXT;
inline const std::string kSoundRouletteTick = kPathSound + "rouletteTick" + kSoundsEXT;
inline const std::string kSoundTada = kPathSound + "Tada" + kSoundsEXT;
inline const std::string kSoundGamePauseOn = kPathSound + "game_pause_on" + kSoundsEXT;
inline const std::string kSoundGamePauseOff = kPathSound + "game_pause_off" + kSoundsEXT;
/// Names no file on purpose: a refused purchase is silent.
inline const std::string kSoundGameTowerBuyCancel = kPathSound + "" + kSoundsEXT;
inline const std::string kSoundGameTowerSelling = kPathSound + "game_tower_selling" + kSoundsEXT;
inline const std::string kSoundGameTowerUpgradeCancel = kPathSound + "game_tower_upgrade_cancel" + kSoundsEXT;
inline const std::string kSoundGameMoneyAdd = kPathSound + "game_money_add" + kSoundsEXT;
inline const std::string kSoundGameCrystalAdd = kPathSound + "game_crystal_add" + kSoundsEXT;
inline const std::string kSoundGameFinishSuccess = kPathSound + "game_win" + kSoundsEXT;
inline const std::string kSoundGameFinishFailed = kPathSound + "game_fail" + kSoundsEXT;
inline const std::string kSoundStatisticAppearance = kPathSound + "statistic_appearance" + kSoundsEXT;
inline const std::string kSoundAppearanceText = kPathSound + "appearance_text" + kSoundsEXT;
inline const std::string kSoundAppearanceImage = kPathSound + "appearance_image" + kSoundsEXT;
inline const std::string kSoundGameStart = kPathSound + "game_start" + kSoundsEXT;
inline const std::string kSoundTowerAckAckShoot = kPathSound + "ackack_shoot" + kSoundsEXT;
inline const std::string kSoundTowerAckAckBulletHit = kPathSound + "ackack_bullet_hit" + kSoundsEXT;
inline const std::string kSoundTowerFlaregunShoot = kPathSound + "flaregun_shoot" + kSoundsEXT;
inline const std::string kSoundTowerFlaregunRacketHit = kPathSound + "flaregun_racket_hit" + kSoundsEXT;
inline const std::string kSoundTowerFlaregunCocking = kPathSound + "flaregun_cocking" + kSoundsEXT;
inline const std::string kSoundTowerFlaregunRelax = kPathSound + "flaregun_relax" + kSoundsEXT;
inline const std::string kSoundTowerFiregunShoot = kPathSound + "firegun_shoot" + kSoundsEXT;
inline const std::string kSoundTowerTeslaShoot = kPathSound + "tesla_shoot" + kSoundsEXT;
inline const std::string kSoundTowerTeslaRelax = kPathSound + "tesla_relax" + kSoundsEXT;
inline const std::string kSoundTowerLaserShoot = kPathSound + "laser_shoot" + kSoundsEXT;
inline const std::string kSoundTowerLaserCharge = kPathSound + "laser_charge" + kSoundsEXT;
inline const std::string kSoundTowerLaserCocking = kPathSound + "laser_cocking" + kSoundsEXT;
inline const std::string kSoundTowerLaserRelax = kPathSound + "laser_relax" + kSoundsEXT;
inline const std::string kSoundTowerNitrogenShoot = kPathSound + "nitrogen_shoot" + kSoundsEXT;
inline const std::string kSoundTowerHowitzerShoot = kPathSound + "howitzer_shoot" + kSoundsEXT;

/// Every effect path the game names, the unnamed ones (fast mode, tower selection, garage) included and
/// the deliberately silent buy-cancel left out: what a content check expects under "audio/sound/".
std::vector<std::string> soundEffectPaths();
