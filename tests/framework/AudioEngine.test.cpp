// @file Tests of the sound wrapper: alias expansion, missing files, music restarts, stored switches.
#include "framework/AudioEngine.h"

#include "WidgetsTestSupport.h"
#include "engine/core/Audio.h"
#include "foundation/Macros.h"
#include "foundation/UserData.h"

#include <map>

namespace {

using widgets_test::WidgetsTest;

// Macros, switch hooks and the silent flag are shared by the whole process, not held by an engine,
// so the fixture sets them up before each test and clears them after it.
class AudioEngineTest : public WidgetsTest {
protected:
  void SetUp() override
  {
    WidgetsTest::SetUp();
    macros::set("sound_dir", "audio/sound/");
    macros::set("sound_ext", ".mp3");
    macros::set("music_dir", "audio/music/");
    macros::set("music_ext", ".mp3");
    // An alias made of other aliases: it expands to audio/music/theme.mp3, the same file that
    // music_theme_again names directly. The restart test needs two names for one file.
    macros::set("music_theme", "##music_dir##theme##music_ext##");
    macros::set("music_theme_again", "audio/music/theme.mp3");
    macros::set("sound_click", "##sound_dir##click##sound_ext##");
    clearHooks();
  }
  void TearDown() override
  {
    // Hooks made by storeIn refer to a map local to the test, which is gone by now. They must be
    // dropped before a later engine can call them.
    clearHooks();
    AudioEngine::setSilent(false);
    for (const char* name : {"sound_dir", "sound_ext", "music_dir", "music_ext", "music_theme",
                             "music_theme_again", "sound_click"})
      macros::erase(name);
    WidgetsTest::TearDown();
  }
  static void clearHooks()
  {
    AudioEngine::callback_isSoundEnabled({});
    AudioEngine::callback_isMusicEnabled({});
    AudioEngine::callback_setSoundEnabled({});
    AudioEngine::callback_setMusicEnabled({});
  }
  /// Hooks over a plain map, as start-up binds them over the progress store.
  void storeIn(std::map<std::string, bool>& store)
  {
    // Looks for the key first, because operator[] would insert false for a missing one and the
    // switch would read as off. The map must outlive the hooks.
    AudioEngine::callback_isSoundEnabled([&store] { return store.count("sound") ? store["sound"] : true; });
    AudioEngine::callback_isMusicEnabled([&store] { return store.count("music") ? store["music"] : true; });
    AudioEngine::callback_setSoundEnabled([&store](bool on) { store["sound"] = on; });
    AudioEngine::callback_setMusicEnabled([&store](bool on) { store["music"] = on; });
  }
};

TEST_F(AudioEngineTest, EffectsExpandAliasesAndIgnoreMissingFiles)
{
  AudioEngine engine;
  const int id = engine.playEffect("##sound_click##", true, 0.7f);
  ASSERT_EQ(audio->effects.size(), 1u);
  EXPECT_EQ(id, audio->effects[0].id);
  EXPECT_TRUE(audio->effects[0].loop);
  // Searches within the path instead of comparing all of it, so a folder put in front of the
  // resource path does no harm.
  EXPECT_NE(audio->effects[0].path.find("audio/sound/click.mp3"), std::string::npos)
      << audio->effects[0].path;

  // An alias that sounds.xml does not define expands to its bare name, which names no file.
  EXPECT_EQ(engine.playEffect("##sound_undefined##"), -1);
  EXPECT_EQ(engine.playEffect2("audio/sound/missing.mp3"), -1);
  EXPECT_EQ(engine.playEffect2(kSoundGameTowerBuyCancel), -1) << "the buy-cancel sound names no file";
  // Still one: the three failed plays never reached the audio backend.
  EXPECT_EQ(audio->effects.size(), 1u);

  EXPECT_GE(engine.playEffect2(kSoundButton), 0);
  EXPECT_FALSE(audio->effects.back().loop);
  engine.stopEffect(-1); // what a failed play returned: harmless
}

TEST_F(AudioEngineTest, MusicRestartsOnlyForANewName)
{
  AudioEngine engine;
  engine.playMusic("##music_theme##", true);
  engine.playMusic("##music_theme##", true); // same name: not restarted
  EXPECT_EQ(audio->music.size(), 1u);
  EXPECT_TRUE(audio->musicLoop);

  engine.playMusic("##music_theme_again##", false); // another alias of the same file: restarted
  EXPECT_EQ(audio->music.size(), 2u);
  EXPECT_FALSE(audio->musicLoop);

  engine.playMusic("##music_missing##", true); // no file: nothing plays, but it is the current name
  EXPECT_EQ(audio->music.size(), 2u);
  EXPECT_EQ(engine.currentMusic(), "##music_missing##");

  // After a stop the same name must start again (the map's music after a battle has ended).
  engine.playMusic("##music_theme##", true);
  engine.stopMusic();
  engine.playMusic("##music_theme##", true);
  // The theme, its other alias, the theme again after the missing name, and once more after the
  // stop make four starts.
  EXPECT_EQ(audio->music.size(), 4u);
}

TEST_F(AudioEngineTest, SwitchingMutesWithoutStopping)
{
  std::map<std::string, bool> store;
  storeIn(store);
  AudioEngine engine;
  engine.onCreate();
  // These are the levels for switches that are on, which is how an empty store reads; onCreate
  // applies them.
  EXPECT_FLOAT_EQ(eng::Audio::getInstance().getMusicVolume(), 0.3f);
  EXPECT_FLOAT_EQ(eng::Audio::getInstance().getEffectsVolume(), 1.0f);

  engine.musicEnabled(false);
  EXPECT_FALSE(store["music"]);
  EXPECT_FALSE(engine.isMusicEnabled());
  engine.playMusic("##music_theme##", true); // starts, silently
  EXPECT_EQ(audio->music.size(), 1u);
  // The track has been started, so the silence comes from the volume alone. That is why switching
  // on needs no restart.
  EXPECT_FLOAT_EQ(eng::Audio::getInstance().getMusicVolume(), 0.0f);
  engine.musicEnabled(true); // audible, not restarted
  EXPECT_EQ(audio->music.size(), 1u);
  EXPECT_FLOAT_EQ(eng::Audio::getInstance().getMusicVolume(), 0.3f);

  engine.soundEnabled(false);
  EXPECT_FALSE(store["sound"]);
  EXPECT_FLOAT_EQ(eng::Audio::getInstance().getEffectsVolume(), 0.0f);
  EXPECT_GE(engine.playEffect2("##sound_click##"), 0) << "muted effects still play";
  engine.soundEnabled(true);
  EXPECT_FLOAT_EQ(eng::Audio::getInstance().getEffectsVolume(), 1.0f);
}

TEST_F(AudioEngineTest, StoredOffSwitchesApplyAtFirstUse)
{
  std::map<std::string, bool> store{{"sound", false}, {"music", false}};
  storeIn(store);
  // Raised first, so that the zeros below can only come from onCreate reading the stored switches.
  eng::Audio::getInstance().setEffectsVolume(1);
  eng::Audio::getInstance().setMusicVolume(1);
  AudioEngine engine;
  engine.onCreate();
  EXPECT_FLOAT_EQ(eng::Audio::getInstance().getEffectsVolume(), 0.0f);
  EXPECT_FLOAT_EQ(eng::Audio::getInstance().getMusicVolume(), 0.0f);
  // Applying the switches must not write them back as on.
  EXPECT_FALSE(store["sound"]);
  EXPECT_FALSE(store["music"]);
}

TEST_F(AudioEngineTest, WithoutHooksBothSwitchesReadOn)
{
  AudioEngine engine;
  engine.soundEnabled(false); // only the volume changes
  // With no hook there is nowhere to keep the switch, so it still reads as on although the volume
  // is 0.
  EXPECT_TRUE(engine.isSoundEnabled());
  EXPECT_TRUE(engine.isMusicEnabled());
  EXPECT_FLOAT_EQ(eng::Audio::getInstance().getEffectsVolume(), 0.0f);
  // The audio instance is shared, so its effects volume is turned up again before the test ends.
  engine.soundEnabled(true);
}

TEST_F(AudioEngineTest, SwitchesAreKeptInTheProgressStore)
{
  UserData::setDefaultFolder(::testing::TempDir()); // no effect when the store is already open
  auto& store = UserData::shared();
  // The store is shared and may hold values from before the test; they are kept here and written
  // back at the end.
  const std::string soundBefore = store.get_string("sound_enabled");
  const std::string musicBefore = store.get_string("music_enabled");

  AudioEngine::bindSwitchesToUserData();
  AudioEngine engine;
  engine.soundEnabled(false);
  engine.musicEnabled(true);
  EXPECT_EQ(store.get_string("sound_enabled"), "no");
  EXPECT_EQ(store.get_string("music_enabled"), "yes");
  EXPECT_FALSE(engine.isSoundEnabled());

  // Written past the engine, so a switch remembered inside it would give the old answer.
  store.write_string("sound_enabled", "yes");
  EXPECT_TRUE(engine.isSoundEnabled()) << "the switch is read from the store each time";
  store.write_string("sound_enabled", "");
  EXPECT_TRUE(engine.isSoundEnabled()) << "an unset switch reads as on";

  store.write_string("sound_enabled", soundBefore);
  store.write_string("music_enabled", musicBefore);
}

TEST_F(AudioEngineTest, PausingEffectsLeavesTheMusicAsItWas)
{
  // The result for the music must be the same under both settings of the fake backend.
  for (bool allTakesMusic : {false, true}) {
    audio->allTakesMusic = allTakesMusic;
    // A new engine for each pass has no current music name, so the theme starts again instead of
    // being skipped as already playing.
    AudioEngine engine;
    engine.playMusic("##music_theme##", true);
    engine.pauseAllEffects(); // the pause screen: effects stop, its music goes on
    EXPECT_TRUE(audio->effectsPaused);
    EXPECT_FALSE(audio->musicPaused) << allTakesMusic;
    engine.resumeAllEffects();
    EXPECT_FALSE(audio->effectsPaused);

    engine.pauseAllEffects(); // going to the background: effects, then the music
    engine.pauseMusic();
    engine.resumeAllEffects(); // coming back: effects first; the music stays paused until resumed
    EXPECT_TRUE(audio->musicPaused) << allTakesMusic;
    engine.resumeMusic();
    EXPECT_FALSE(audio->musicPaused);
  }
}

TEST_F(AudioEngineTest, SilentWrapperPlaysNothing)
{
  // The flag is static and applies to engines made later too; TearDown resets it.
  AudioEngine::setSilent(true);
  AudioEngine engine;
  // The same -1 as for a missing file, even though this alias names a sound that plays in the
  // other tests.
  EXPECT_EQ(engine.playEffect2("##sound_click##"), -1);
  engine.playMusic("##music_theme##", true);
  EXPECT_TRUE(audio->effects.empty());
  EXPECT_TRUE(audio->music.empty());
}

// Needs no fixture, as it reads only constants and the list of paths.
TEST(AudioEngineConstants, EffectPathsFollowTheStems)
{
  EXPECT_EQ(kSoundButton, "audio/sound/Button.mp3");
  EXPECT_EQ(kSoundGameTowerUpgrade, kSoundGameTowerBuy);
  // An empty stem still gets the folder and the extension, which gives a path with no file name in
  // it. The list checked below leaves this entry out.
  EXPECT_EQ(kSoundGameTowerBuyCancel, "audio/sound/.mp3");
  // Music constants stay unexpanded aliases, unlike the effect constants, which are full paths.
  EXPECT_EQ(kMusicMap, "##music_map##");
  const auto paths = soundEffectPaths();
  EXPECT_NE(std::find(paths.begin(), paths.end(), "audio/sound/garage_upgrade_cancel.mp3"), paths.end());
  EXPECT_EQ(std::find(paths.begin(), paths.end(), kSoundGameTowerBuyCancel), paths.end());
}

} // namespace
