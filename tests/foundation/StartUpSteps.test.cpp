// @file Start-up steps of the foundation: search paths, defaults over missing or broken
// configuration files, and the macros from the configuration and "ini/sounds.xml".
#include "foundation/StartUpSteps.h"
#include "foundation/Config.h"
#include "foundation/LogOnce.h"
#include "foundation/Macros.h"

#include "TestSupport.h"
#include "engine/core/FileUtils.h"

#include <gtest/gtest.h>

namespace {

// Runs the start-up steps on real files: load the configuration, fill in defaults, copy the result
// to macros, then load the sound macros. The StartUpFiles fixture gives each test a scratch
// resource root and the search paths of one game folder and language. File access and macros are
// shared by the whole process, so they are reset before and after each test, and the once-only log
// before it.
class StartUpFiles : public ::testing::Test {
protected:
  void SetUp() override
  {
    log_once_clear();
    macros::clear();
    auto& f = eng::FileUtils::getInstance();
    f.reset();
    f.setResourceRoot(dir.path());
    f.setSearchPaths(startup::searchPathsFor("rizuzovudu", "en"));
  }
  void TearDown() override
  {
    macros::clear();
    eng::FileUtils::getInstance().reset();
  }
  test::ScratchDir dir;
};

} // namespace

TEST(StartUpSteps, SearchPathsPutTheGameFolderAndLanguageFirst)
{
  // The order runs from the most specific folder to the resource root itself, which is the empty
  // last entry.
  EXPECT_EQ(startup::searchPathsFor("rizuzovudu", "en"),
            (std::vector<std::string>{"rizuzovudu/en", "rizuzovudu", "en", ""}));
}

TEST_F(StartUpFiles, ResourcesAreFoundInSearchOrder)
{
  dir.write("ini/a.xml", "root");
  dir.write("en/ini/a.xml", "lang");
  dir.write("rizuzovudu/ini/a.xml", "game");
  // All three files exist at this point. The game folder stands before the language folder in the
  // search order, so its file wins.
  EXPECT_EQ(eng::FileUtils::getInstance().getStringFromFile("ini/a.xml"), "game");
  dir.write("rizuzovudu/en/ini/a.xml", "game-lang");
  // This name has been looked up before, so without the purge a cached entry could still lead to
  // the game folder's file.
  eng::FileUtils::getInstance().purgeCachedEntries();
  EXPECT_EQ(eng::FileUtils::getInstance().getStringFromFile("ini/a.xml"), "game-lang");
}

TEST_F(StartUpFiles, BadConfigurationReachesTheDefaultsAndIsLoggedOnce)
{
  struct Case {
    const char* name;
    const char* content; // null: no file
  };
  const Case cases[] = {
      {"missing", nullptr}, {"not XML", "<config><useFuel>no</config"}, {"binary", "\x7f\x45\x4c"}};
  for (const auto& c : cases) {
    // Each case expects its own log line, which the once-only log would hold back after the first
    // case.
    log_once_clear();
    // Removes the file of the case before; the purge below then makes the lookup start afresh.
    std::filesystem::remove_all(dir.file("rizuzovudu"));
    if (c.content)
      dir.write("rizuzovudu/ini/config.xml", c.content);
    eng::FileUtils::getInstance().purgeCachedEntries();
    test::LogCapture log;
    Config config;
    config.load();
    startup::applyConfigDefaults(config, "apple");
    startup::copyConfigToMacros(config);
    // The second load meets the same bad file. It must leave the defaults in place and log no
    // second line.
    config.load();
    EXPECT_EQ(config.get("useFuel"), "yes") << c.name;
    EXPECT_EQ(config.get<int>("speedRate"), 2) << c.name;
    EXPECT_EQ(config.get("levelMapSize"), "1024x768") << c.name;
    EXPECT_EQ(macros::get("useHeroRoom"), "yes") << c.name;
    EXPECT_EQ(log.count("ini/config.xml"), 1) << c.name;
  }
}

TEST_F(StartUpFiles, FileValuesWinAndMarketDecidesHideMoreButton)
{
  // speedRate differs from its default of 2, and sound_dir clashes with a fixed sound macro of the
  // same name.
  dir.write("rizuzovudu/ini/config.xml",
            "<c><speedRate>3</speedRate><useHeroRoom>no</useHeroRoom><sound_dir>nope/</sound_dir></c>");
  // An entry is named by its name attribute or else by its element, and takes its value from the
  // value attribute or else from its text. References inside are expanded, so music_map becomes
  // "audio/music/map.mp3".
  dir.write("rizuzovudu/ini/sounds.xml", R"(<sounds>
      <music_map value="##music_dir##map##music_ext##"/>
      <alias name="sound_named">##sound_dir##click##sound_ext##</alias>
      <sound_text>plain.mp3</sound_text>
      <sound_emptyname name="" value="named_by_element.mp3"/>
      <sound_emptyvalue value="">from_text.mp3</sound_emptyvalue>
    </sounds>)");
  Config config;
  ASSERT_TRUE(config.load());
  startup::applyConfigDefaults(config, "telecom");
  EXPECT_EQ(config.get("speedRate"), "3");
  // The file does not set this key, so the market decides: telecom gives "no" here and apple gives
  // "yes" below.
  EXPECT_EQ(config.get("hideMoreButton"), "no");
  startup::copyConfigToMacros(config);
  startup::loadSoundMacros(config);
  EXPECT_EQ(macros::get("speedRate"), "3");
  EXPECT_EQ(macros::get("sound_dir"), "audio/sound/") << "the fixed sound macros win over configuration keys";
  EXPECT_EQ(macros::get("music_map"), "audio/music/map.mp3");
  EXPECT_EQ(macros::get("sound_named"), "audio/sound/click.mp3");
  EXPECT_EQ(macros::get("sound_text"), "plain.mp3");
  EXPECT_EQ(macros::get("sound_emptyname"), "named_by_element.mp3") << "an empty name gives the element name";
  EXPECT_EQ(macros::get("sound_emptyvalue"), "from_text.mp3") << "an empty value gives the text";
  EXPECT_EQ(macros::get("PLATFORM_MOBILE"), "yes");
  // These two are opposites derived from useHeroRoom, which the file sets to "no".
  EXPECT_EQ(macros::get("USE_HEROROOM"), "no");
  EXPECT_EQ(macros::get("NOUSE_HEROROOM"), "yes");

  Config plain;
  startup::applyConfigDefaults(plain, "apple");
  EXPECT_EQ(plain.get("hideMoreButton"), "yes");
}

TEST_F(StartUpFiles, ShippedConfigurationSetsEveryKeyTheGameReads)
{
  auto& f = eng::FileUtils::getInstance();
  f.setResourceRoot(BG_RESOURCES_DIR);
  test::LogCapture log;
  Config config;
  ASSERT_TRUE(config.load());
  for (const char* key : {"heroesCount", "heroesCountSelectMax", "adsTypeInterstitial", "adsTypeRewardVideo",
                          "adsTypeOfferWall", "useHero", "minLevelHero", "isometricValue", "labversion"})
    EXPECT_TRUE(config.isExist(key)) << key;
  // The defaults are not applied in this test, so a key that only they supply shows up as absent
  // from the shipped file.
  for (const auto& [key, value] : startup::configDefaults("apple"))
    EXPECT_TRUE(config.isExist(key)) << key;
  EXPECT_GT(config.get<float>("isometricValue"), 0);
  // With a maximum below the minimum, the squad would be limited by the minimum instead.
  EXPECT_GE(config.get<int>("heroesCountSelectMax"), config.get<int>("heroesCountSelectMin"));

  startup::loadSoundMacros(config);
  for (const char* alias :
       {"music_mainmenu", "music_map", "music_gamepeace", "music_gamebattle", "music_victory", "music_defeat",
        "sound_gameplayerdamage", "sound_waveicon", "sound_button"}) {
    const std::string file = macros::get(alias);
    // An unknown macro reads as its own name, so equality means that the alias was not loaded.
    EXPECT_NE(file, alias) << alias << " is not in ini/sounds.xml";
    EXPECT_EQ(file.find("##"), std::string::npos) << alias;
  }
  EXPECT_EQ(log.count("sounds.xml"), 0);
}
