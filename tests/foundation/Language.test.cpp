// @file Language: choosing the language, translating keys with "#" references, missing files.
#include "foundation/Language.h"
#include "foundation/LogOnce.h"

#include "TestSupport.h"
#include "engine/core/FileUtils.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// Writes language lists and packs into a scratch folder and checks which language is chosen, how
// keys are translated and when pack files are read. pack() joins the plist text without escaping,
// so keys and values must not hold characters special to XML. A test writes the list, sets the
// device language or an override, then calls load(), which makes the choice; both settings are
// static, so the fixture puts them back around each test. The last test reads the device language
// from environment variables instead.
std::string pack(std::initializer_list<std::pair<const char*, const char*>> entries)
{
  std::string s = "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict>";
  for (const auto& [k, v] : entries)
    s += std::string("<key>") + k + "</key><string>" + v + "</string>";
  return s + "</dict></plist>";
}

class LanguageFiles : public ::testing::Test {
protected:
  void SetUp() override
  {
    log_once_clear();
    auto& f = eng::FileUtils::getInstance();
    f.reset();
    f.setResourceRoot(dir.path());
    f.setSearchPaths({""});
    Language::setLanguageOverride("");
    Language::setDeviceLanguage("en");
  }
  void TearDown() override
  {
    Language::setLanguageOverride("");
    Language::setDeviceLanguage("en");
    eng::FileUtils::getInstance().reset();
  }
  void writeList(const std::string& attributes)
  {
    // In each entry the attribute name is the language's identifier and its value the pack's path.
    // The font attributes sit in the list, not in the pack, and apply to their own language only.
    dir.write("lang/lang.xml", "<lang><languages " + attributes + R"(>
        <english en="lang/en.plist"/>
        <german de="lang/de.plist" onlysystemfont="yes" systemfont="DejaVu Sans"/>
        <korean kr="lang/kr.plist"/>
      </languages></lang>)");
    dir.write("lang/en.plist", pack({{"level", "Level"},
                                     {"a", "Alpha"},
                                     {"b", "Beta"},
                                     {"hash", "#1 #2"},
                                     {"self", "#self#"},
                                     {"Alpha Beta", "both"}}));
    dir.write("lang/de.plist", pack({{"level", "Stufe"}}));
    // The file exists but cannot be read as a pack, so kr can be chosen while its keys find no
    // translation.
    dir.write("lang/kr.plist", "this is not a plist");
  }
  test::ScratchDir dir;
};

} // namespace

TEST_F(LanguageFiles, ChoosesForcedThenOverrideThenDeviceThenDefault)
{
  struct Case {
    const char* attributes;
    const char* device;
    const char* override;
    const char* expected;
  };
  // The override beats forced: forced de with override en gives en. Forced beats the device, and
  // the device beats the default. A device language without a pack moves on to the default (fr
  // with default de gives de), and a default without a pack, xx, ends at en. An override without a
  // pack goes straight to en, past device and default: fr gives en although both of those are de.
  // The device's ko, also when used as an override, selects the pack kr.
  const Case cases[] = {
      {R"(default="en" forced="")", "de", "", "de"},   {R"(default="de" forced="")", "fr", "", "de"},
      {R"(default="en" forced="de")", "en", "", "de"}, {R"(default="en" forced="de")", "en", "en", "en"},
      {R"(default="en" forced="")", "ko", "", "kr"},   {R"(default="xx" forced="")", "fr", "", "en"},
      {R"(default="en" forced="")", "en", "ko", "kr"}, {R"(default="de" forced="")", "de", "fr", "en"},
  };
  for (const auto& c : cases) {
    writeList(c.attributes);
    Language::setDeviceLanguage(c.device);
    Language::setLanguageOverride(c.override);
    Language l;
    l.load();
    EXPECT_EQ(l.getCurrentLanguage(), c.expected) << c.attributes << " device " << c.device;
  }
}

TEST_F(LanguageFiles, TranslatesKeysAndReferences)
{
  writeList(R"(default="en" forced="")");
  Language l;
  l.load();
  struct Case {
    const char* key;
    const char* expected;
  };
  // Text between two # signs is a key and is replaced by its translation. "#a# #b#" becomes "Alpha
  // Beta", which is itself a key and so gives "both". A # without a partner stays as it is, and
  // "##" encloses an empty key and yields nothing.
  const Case cases[] = {
      {"level", "Level"},
      {"missing", "missing"},
      {"#a# #b#", "both"},               // built, then looked up once more
      {"x #a#, #b#!", "x Alpha, Beta!"}, // built and not found: returned as built
      {"#hash#", "#1 #2"},               // an inserted translation is not scanned again
      {"#self#", "#self#"},              // a translation naming its own key does not loop
      {"#unterminated", "#unterminated"},
      {"##", ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(l.translate(c.key), c.expected) << c.key;

  l.set("de");
  EXPECT_EQ(l.translate("level"), "Stufe");
  EXPECT_TRUE(l.useOnlySystemFont());
  EXPECT_EQ(l.getUsingSystemFontDefault(), "DejaVu Sans");
  l.set("pl");
  EXPECT_EQ(l.getCurrentLanguage(), "en") << "a language without a pack falls back to en";
  // The font rule belongs to the chosen language, so German's must not outlast the fallback to en.
  EXPECT_FALSE(l.useOnlySystemFont());
}

TEST_F(LanguageFiles, MissingFilesAreLoggedAndHarmless)
{
  {
    // The inner block ends this capture before the second one starts, so the two counts stay
    // apart.
    test::LogCapture log;
    Language l;
    l.load();
    EXPECT_EQ(l.translate("level"), "") << "no packs: no current pack";
    EXPECT_EQ(l.getCurrentLanguage(), "");
    EXPECT_EQ(log.count("lang/lang.xml: /: file not found"), 1);
  }
  writeList(R"(default="en" forced="kr")");
  // writeList writes all three packs, so the English one is removed after it, leaving an entry in
  // the list whose file is gone.
  std::filesystem::remove(dir.file("lang/en.plist"));
  test::LogCapture log;
  Language l;
  l.load();
  EXPECT_EQ(l.getCurrentLanguage(), "kr");
  EXPECT_EQ(l.translate("level"), "level") << "a broken pack translates every key to itself";
  l.set("en");
  EXPECT_EQ(l.translate("level"), "level");
  EXPECT_EQ(log.count("lang/en.plist: /: language pack not found"), 1);
  EXPECT_EQ(log.count("lang/kr.plist"), 1);
}

// Start-up reads only the chosen pack; another is read when first chosen, from the file the list's search
// found when the list was read, and only once. A broken pack nobody chooses costs nothing and says nothing.
TEST_F(LanguageFiles, APackIsReadWhenFirstChosenFromWhereTheListFoundIt)
{
  writeList(R"(default="en" forced="")");
  test::LogCapture log;
  Language l;
  l.load();
  EXPECT_EQ(l.translate("level"), "Level");
  EXPECT_EQ(log.count("lang/kr.plist"), 0) << "not chosen: not read";

  // Later search paths (the game folders start-up adds) would find another German pack.
  dir.write("game/lang/de.plist", pack({{"level", "Anderswo"}}));
  eng::FileUtils::getInstance().setSearchPaths({"game/", ""});
  l.set("de");
  // Looked up now, lang/de.plist would be found under game/ and give "Anderswo"; "Stufe" shows
  // that the place found during load() is used.
  EXPECT_EQ(l.translate("level"), "Stufe");
  EXPECT_TRUE(l.useOnlySystemFont());

  // The pack changes on disk after it was read, so a second reading would show up as "Neu".
  dir.write("lang/de.plist", pack({{"level", "Neu"}}));
  l.set("en");
  l.set("de");
  EXPECT_EQ(l.translate("level"), "Stufe") << "read once";

  l.set("kr");
  EXPECT_EQ(l.getCurrentLanguage(), "kr");
  EXPECT_EQ(l.translate("level"), "level");
  l.set("en");
  l.set("kr");
  EXPECT_EQ(log.count("lang/kr.plist"), 1) << "its fault is told when it is first chosen, once";
}

TEST(LanguageDevice, ReadsThePreferredLocaleFromTheEnvironment)
{
  struct Case {
    const char* language;
    const char* lcAll;
    const char* lang;
    const char* expected;
  };
  // LANGUAGE may be a list and its first entry counts, ahead of LC_ALL and LANG. Empty values and
  // the plain locales C and POSIX are passed over, so LC_ALL=C leaves the choice to ru_RU.UTF-8.
  // What follows the language code is cut off: pl_PL.UTF-8@euro gives pl. If nothing usable is
  // left, the answer is en.
  const Case cases[] = {
      {"de_DE:en", "", "fr_FR.UTF-8", "de"},
      {"", "C", "ru_RU.UTF-8", "ru"},
      {nullptr, "pl_PL.UTF-8@euro", "en_US", "pl"},
      {nullptr, nullptr, "POSIX", "en"},
      {nullptr, nullptr, nullptr, "en"},
  };
  const char* names[] = {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"};
  // The optional tells an unset variable from an empty one. The values are copied into strings
  // because a pointer from getenv may not outlast the setenv calls below.
  std::vector<std::optional<std::string>> saved;
  for (const char* n : names)
    saved.push_back(std::getenv(n) ? std::optional<std::string>(std::getenv(n)) : std::nullopt);
  auto put = [](const char* name, const char* value) {
    if (value)
      ::setenv(name, value, 1);
    else
      ::unsetenv(name);
  };
  for (const auto& c : cases) {
    put("LANGUAGE", c.language);
    put("LC_ALL", c.lcAll);
    put("LC_MESSAGES", nullptr);
    put("LANG", c.lang);
    // EXPECT lets the test run on after a failure, so the variables are restored below; an ASSERT
    // here would leave them changed for later tests.
    EXPECT_EQ(Language::deviceLanguageFromEnvironment(), c.expected) << c.expected;
  }
  for (size_t i = 0; i < saved.size(); ++i)
    put(names[i], saved[i] ? saved[i]->c_str() : nullptr);
  EXPECT_EQ(Language::identifierForDeviceLanguage("ko"), "kr");
  EXPECT_EQ(Language::identifierForDeviceLanguage("zh"), "zh");
  // An empty identifier means the device language is not supported, which lets the choice move on
  // to the default.
  EXPECT_EQ(Language::identifierForDeviceLanguage("fr"), "");
}
