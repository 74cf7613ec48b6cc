// @file UserData: keys and typed helpers, the hero squad, and crash-safe saving.
#include "foundation/UserData.h"
#include "foundation/Config.h"
#include "foundation/FoundationData.h"
#include "foundation/LogOnce.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Drives UserData on a scratch folder: keys are changed in memory, save() puts them into
// xmlfile_pugi.xml, and another UserData on the same folder shows what the next start would read.
// The .bak file keeps an earlier good store and the .bad files keep refused ones, and the tests
// follow both through garbage, foreign shapes, failed writes and killed processes. Hero squads
// also depend on the shared Config, whose limits SquadConfig sets for one test. The fixture resets
// the foundation data before each test and gives it a folder of its own.
class Store : public ::testing::Test {
protected:
  void SetUp() override { resetFoundationData(); }
  test::ScratchDir dir;
};

// Sets the squad limits for one test and restores the shared configuration afterwards.
class SquadConfig {
public:
  // A null argument erases its key, so a test can run without that limit. The old values are saved
  // before the first change, with nullopt for a key that did not exist.
  SquadConfig(const char* min, const char* max, const char* heroes)
  {
    Config& c = Config::shared();
    for (const char* key : {"heroesCountSelectMin", "heroesCountSelectMax", "heroesCount"})
      saved_.emplace_back(key, c.isExist(key) ? std::optional<std::string>(c.get(key)) : std::nullopt);
    apply("heroesCountSelectMin", min);
    apply("heroesCountSelectMax", max);
    apply("heroesCount", heroes);
  }
  ~SquadConfig()
  {
    // A key that was absent is erased again, not set to an empty text, because isExist() tells the
    // two apart.
    for (const auto& [key, value] : saved_)
      apply(key.c_str(), value ? value->c_str() : nullptr);
  }

private:
  static void apply(const char* key, const char* value)
  {
    // The replace flag is needed: a limit already present in the shared configuration would
    // otherwise stay.
    if (value)
      Config::shared().set(key, value, true);
    else
      Config::shared().erase(key);
  }
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

// Names the vector type for EXPECT_EQ, which cannot take a bare braced list because the commas
// would split the macro's arguments.
std::vector<unsigned> squad(std::initializer_list<unsigned> l)
{
  return l;
}

} // namespace

TEST_F(Store, ValuesSurviveASaveAndEmptyTextReadsAsDefault)
{
  {
    // The inner scope ends this store before the next one opens the folder, so the values read
    // below come from the file.
    UserData u(dir.path());
    // An empty name means that neither the main file nor the backup was used.
    EXPECT_EQ(u.loadedFrom(), "");
    u.write_string("name", "value");
    u.write("float", 2.345f);
    u.write("flag", true);
    u.write_string("blank", "");
    EXPECT_EQ(u.get_string("blank", "dflt"), "dflt");
    ASSERT_TRUE(u.save());
  }
  UserData u(dir.path());
  EXPECT_EQ(u.loadedFrom(), dir.file("xmlfile_pugi.xml"));
  EXPECT_EQ(u.get_string("name"), "value");
  // As a float, 2.345 is stored slightly above that value, so it rounds up.
  EXPECT_EQ(u.get_string("float"), "2.35") << "floats keep two decimals";
  EXPECT_TRUE(u.get<bool>("flag", false));
  EXPECT_EQ(u.get<int>("absent", 9), 9);
  EXPECT_EQ(u.get_string("blank", "dflt"), "dflt");
  const std::string text = dir.read("xmlfile_pugi.xml");
  EXPECT_NE(text.find("<root>"), std::string::npos);
  EXPECT_NE(text.find("\t<name value=\"value\" />"), std::string::npos);
}

TEST_F(Store, KeysThatAreNotXmlNamesAreRefused)
{
  struct Case {
    const char* key;
    bool valid;
  };
  // A key becomes an element name, so it starts with a letter or an underscore, while digits, dots
  // and hyphens may only follow. The last two cases are a UTF-8 sequence cut short and a whole
  // character that XML does not allow in names.
  const Case cases[] = {
      {"level_3scores_", true},
      {"tower_upgrade_levelgatling-2", true},
      {"a.b", true},
      {"_x", true},
      {"hero\xC3\xA9", true},
      {"", false},
      {"3level", false},
      {"has space", false},
      {"a&b", false},
      {"a/b", false},
      {"-x", false},
      {"a<b", false},
      {"bad\xC3", false},
      {"times\xC3\x97", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(isXmlElementName(c.key), c.valid) << c.key;

  UserData u(dir.path());
  test::LogCapture log;
  // Written twice to show that a refused key is logged once, not at every write.
  u.write_string("tower_upgrade_levelmy tower", "3");
  u.write_string("tower_upgrade_levelmy tower", "3");
  EXPECT_EQ(log.count("my tower"), 1);
  // The refused value is not kept in memory either. In the file, the space would end the element
  // name early.
  EXPECT_EQ(u.get_string("tower_upgrade_levelmy tower", "none"), "none");
  ASSERT_TRUE(u.save());
  UserData reread(dir.path());
  EXPECT_EQ(reread.loadedFrom(), dir.file("xmlfile_pugi.xml")) << "the file still parses";
}

TEST_F(Store, NumbersUseTheGameReadings)
{
  UserData u(dir.path());
  // Reading stops at the first character that does not fit: "12abc" gives 12 and "1.5e1x" gives
  // 15. A number too large for an int is clamped to the largest one and does not wrap.
  u.write_string("n", "12abc");
  u.write_string("big", "99999999999");
  u.write_string("f", "1.5e1x");
  EXPECT_EQ(u.get<int>("n", 0), 12);
  EXPECT_EQ(u.get<int>("big", 0), 2147483647);
  EXPECT_FLOAT_EQ(u.get<float>("f", 0.f), 15.f);
  // Text without a leading number reads as 0.
  u.write_string("level_passed", "garbage");
  EXPECT_EQ(u.level_getCountPassed(), 0);
}

TEST_F(Store, LevelsTowersAndBonusItems)
{
  UserData u(dir.path());
  // Completing the same level again does not raise the count a second time.
  u.level_complite(0);
  u.level_complite(0);
  EXPECT_EQ(u.level_getCountPassed(), 1);
  EXPECT_TRUE(u.level_isComplite(0));
  // Key and value are stored in this spelling, so changing either would lose the progress in
  // existing stores.
  EXPECT_EQ(u.get_string("level_0complite_"), "complite_yes");
  u.level_setCountPassed(2);
  u.level_complite(5);
  EXPECT_EQ(u.level_getCountPassed(), 3) << "one step, not up to the index";

  // Only a better score replaces the stored one: 10 after 15 is ignored, 10 after 5 is kept.
  u.level_setScoresByIndex(2, 15);
  u.level_setScoresByIndex(2, 10);
  EXPECT_EQ(u.level_getScoresByIndex(2), 15);
  u.level_setScoresByIndex(3, 5);
  u.level_setScoresByIndex(3, 10);
  EXPECT_EQ(u.get_string("level_3scores_"), "10");

  std::vector<std::string> upgraded;
  u.observerTowerUpgrade().add(1, [&](const std::string& name) { upgraded.push_back(name); });
  u.tower_upgradeLevel("gatling", 2);
  u.observerTowerUpgrade().lock();
  // The lock holds back the notification, not the upgrade: mortar is stored as level 1, and
  // unlock() does not deliver the missed call later.
  u.tower_upgradeLevel("mortar", 1);
  u.observerTowerUpgrade().unlock();
  EXPECT_EQ(upgraded, (std::vector<std::string>{"gatling"}));
  EXPECT_EQ(u.tower_upgradeLevel("gatling"), 2);
  EXPECT_EQ(u.tower_upgradeLevel("mortar"), 1);
  // Without a stored factor a tower has damage 1. The form with one argument reads and the form
  // with two writes.
  EXPECT_FLOAT_EQ(u.tower_damage("gatling"), 1.0f);
  u.tower_damage("gatling", 1.25f);
  u.tower_radius("gatling", 1.5f);
  u.tower_rateshoot("gatling", 0.75f);
  EXPECT_FLOAT_EQ(u.tower_damage("gatling"), 1.25f);
  EXPECT_FLOAT_EQ(u.tower_radius("gatling"), 1.5f);
  EXPECT_FLOAT_EQ(u.tower_rateshoot("gatling"), 0.75f);

  u.bonusitem_add(1, 3);
  // Taking 5 from 3 stops at 0, so the count does not go negative.
  u.bonusitem_sub(1, 5);
  EXPECT_EQ(u.bonusitem_count(1), 0);
  u.bonusitem_add(2, 4);
  u.bonusitem_sub(2, 1);
  EXPECT_EQ(u.get_string("bonusitem2"), "3");
}

TEST_F(Store, SquadIsFilledWithoutRepeats)
{
  struct Case {
    const char* name;
    const char* min;
    const char* max;
    const char* heroes;
    const char* stored;
    std::vector<unsigned> expected;
  };
  // Stored heroes come first, without repeats and cut at the maximum; then the lowest free numbers
  // fill the squad up to the minimum. With "1" stored and a minimum of 3, the fill takes 0, passes
  // over 1 and takes 2, giving {1, 0, 2}. A heroesCount of 2 allows only 0 and 1, so there the
  // minimum of 3 is not reached.
  const std::vector<Case> cases = {
      {"fresh store", "2", "2", nullptr, "", {0, 1}},
      {"a stored hero is not repeated", "2", "2", nullptr, "0", {0, 1}},
      {"fill skips present heroes", "3", "3", nullptr, "1", {1, 0, 2}},
      {"fill stays below heroesCount", "3", "3", "2", "", {0, 1}},
      {"stored repeats are dropped", "1", "3", nullptr, "4,4,5", {4, 5}},
      {"too long is cut", "1", "2", nullptr, "1,2,3", {1, 2}},
      {"no maximum uses the minimum", "1", nullptr, nullptr, "3,4", {3}},
      {"maximum below minimum uses the minimum", "2", "1", nullptr, "", {0, 1}},
  };
  for (const auto& c : cases) {
    SquadConfig config(c.min, c.max, c.heroes);
    UserData u(dir.path());
    // The key is written as raw text, so repeats and overlong lists reach hero_getSelected() as
    // they are.
    u.write_string("hero_current", c.stored);
    EXPECT_EQ(u.hero_getSelected(), c.expected) << c.name;
  }
}

TEST_F(Store, SelectingHeroes)
{
  SquadConfig config("1", "2", nullptr);
  UserData u(dir.path());
  int notified = 0;
  u.observerHeroes().add(7, [&] { ++notified; });

  u.write_string("hero_current", "4");
  // Slots count from 0. Slot 1 is still empty, so 7 joins 4 instead of replacing it.
  u.hero_setActiveSlot(1);
  u.hero_select(7);
  EXPECT_EQ(u.hero_getSelected(), squad({4, 7}));
  EXPECT_EQ(notified, 1);

  // With -1 no slot is active. The squad is full at two, so its first hero, 4, makes room and 7
  // goes to the end.
  u.hero_setActiveSlot(-1);
  u.write_string("hero_current", "4,5");
  u.hero_select(7);
  EXPECT_EQ(u.hero_getSelected(), squad({5, 7}));
  u.hero_select(5);
  EXPECT_EQ(u.hero_getSelected(), squad({7, 5})) << "a selected hero moves to the end";

  u.hero_unselect(7);
  EXPECT_EQ(u.get_string("hero_current"), "5");
  // Three selections and one removal have notified. Writing hero_current directly and changing the
  // active slot do not.
  EXPECT_EQ(notified, 4);

  // Slot 0 is taken by 5, so 9 replaces it and the squad does not grow.
  u.hero_setActiveSlot(0);
  u.hero_select(9);
  EXPECT_EQ(u.hero_getSelected(), squad({9}));
}

TEST_F(Store, SelectingIntoAFarSlotFillsWithFreeHeroes)
{
  SquadConfig config("1", "3", nullptr);
  UserData u(dir.path());
  u.write_string("hero_current", "0");
  // Slot 2 is the third place, but only one hero is stored. Hero 1, the lowest free number, fills
  // the gap before 7 takes its slot.
  u.hero_setActiveSlot(2);
  u.hero_select(7);
  EXPECT_EQ(u.hero_getSelected(), squad({0, 1, 7}));
}

TEST_F(Store, NoMaximumNeverCrashesSelect)
{
  // With all three keys erased there is room for no hero, so selecting has to cope with an empty
  // squad.
  SquadConfig config(nullptr, nullptr, nullptr);
  UserData u(dir.path());
  u.hero_select(3);
  u.hero_select(4);
  EXPECT_TRUE(u.hero_getSelected().empty()) << "without limits the squad stays empty";
}

TEST_F(Store, BrokenMainFileFallsBackToTheBackup)
{
  {
    UserData u(dir.path());
    // The first save writes 10, and the second moves that store to the backup and writes 20.
    // Reading 10 below therefore proves that the backup was used.
    u.write_string("gold", "10");
    ASSERT_TRUE(u.save());
    u.write_string("gold", "20");
    ASSERT_TRUE(u.save());
  }
  EXPECT_NE(dir.read("xmlfile_pugi.xml.bak").find("\"10\""), std::string::npos);

  struct Case {
    const char* name;
    const char* content; // null: remove the main file
  };
  // Being well formed is not enough: the store under "progress" holds a gold of 5, but its top
  // element is not "root", so that value must not appear.
  const Case cases[] = {{"garbage", "\x01\x02 not <xml"},
                        {"truncated", "<root><gold value=\"2"},
                        {"empty", ""},
                        {"declaration only", "<?xml version=\"1.0\"?>"},
                        {"another element", "<progress><gold value=\"5\"/></progress>"},
                        {"missing", nullptr}};
  for (const auto& c : cases) {
    std::filesystem::remove(dir.file("xmlfile_pugi.xml"));
    if (c.content)
      dir.write("xmlfile_pugi.xml", c.content);
    test::LogCapture log;
    // Nothing is saved inside the loop, so the same backup serves each case.
    UserData u(dir.path());
    EXPECT_EQ(u.loadedFrom(), dir.file("xmlfile_pugi.xml.bak")) << c.name;
    EXPECT_EQ(u.get_string("gold"), "10") << c.name;
    EXPECT_EQ(log.count("using the backup"), 1) << c.name;
  }

  // The first save after a bad main file keeps the backup and sets the bad file aside.
  dir.write("xmlfile_pugi.xml", "garbage");
  {
    UserData u(dir.path());
    u.write_string("gold", "30");
    // An ordinary save turns the main file into the backup. Doing that here would replace the last
    // good copy, which holds 10, with garbage.
    ASSERT_TRUE(u.save());
  }
  EXPECT_EQ(dir.read("xmlfile_pugi.xml.bad"), "garbage");
  EXPECT_NE(dir.read("xmlfile_pugi.xml.bak").find("\"10\""), std::string::npos);
  UserData u(dir.path());
  EXPECT_EQ(u.get_string("gold"), "30");
}

TEST_F(Store, GarbageWithoutBackupGivesEmptyProgress)
{
  // There is no backup to fall back on, so the store opens empty and callers get their defaults.
  dir.write("xmlfile_pugi.xml", std::string(4096, '\xff'));
  test::LogCapture log;
  UserData u(dir.path());
  EXPECT_EQ(u.loadedFrom(), "");
  EXPECT_EQ(u.level_getCountPassed(), 0);
  EXPECT_EQ(u.get<int>("gold", 5), 5);
  EXPECT_EQ(log.count("xmlfile_pugi.xml: /: expected an XML document"), 1);
}

TEST_F(Store, SaveFailsWhenTheFolderCannotBeWritten)
{
  // A plain file in place of the folder makes writing fail whatever rights the user running the
  // test has, which permission bits would not do for root.
  dir.write("blocker", "a file where the folder should be");
  UserData u(dir.file("blocker"));
  u.write_string("gold", "1");
  test::LogCapture log;
  EXPECT_FALSE(u.save());
  EXPECT_EQ(u.get_string("gold"), "1") << "the in-memory data stays";
}

// Stores that parse but are not of the store's shape are refused like garbage: the backup is used,
// and the next save writes a small file and sets the refused one aside.
TEST_F(Store, StoresOfAnotherShapeAreRefusedAndNeverWrittenBack)
{
  {
    UserData u(dir.path());
    u.write_string("gold", "10");
    ASSERT_TRUE(u.save());
  }
  std::string nested = "<root>";
  // Nesting this deep could use up the stack of code that walks the tree by recursion. A store is
  // flat, so a single inner element is already enough for a refusal.
  for (int i = 0; i < 20000; ++i)
    nested += "<a>";
  for (int i = 0; i < 20000; ++i)
    nested += "</a>";
  nested += "</root>";
  std::string huge = "<root>";
  // Adds whole keys until the text passes the bound, so the size alone is wrong. The growing
  // length also makes each key name different.
  while (huge.size() <= UserData::kMaxFileBytes)
    huge += "<k" + std::to_string(huge.size()) + " value=\"1\"/>";
  huge += "</root>";
  struct Case {
    const char* name;
    std::string content;
    const char* logged;
  };
  const Case cases[] = {
      {"deep nesting", nested, "expected a key without inner elements"},
      {"a key with an element inside", "<root><gold value=\"99\"><x/></gold></root>", "found <x>"},
      {"two top elements", "<root><gold value=\"1\"/></root><root><gold value=\"2\"/></root>",
       "expected one top element \"root\", found 2"},
      {"larger than the bound", huge, "a store may hold"},
  };
  for (const auto& c : cases) {
    // Both files are written anew, because the case before ended with a save.
    dir.write("xmlfile_pugi.xml.bak", "<root><gold value=\"10\"/></root>");
    dir.write("xmlfile_pugi.xml", c.content);
    test::LogCapture log;
    UserData u(dir.path());
    EXPECT_EQ(u.loadedFrom(), dir.file("xmlfile_pugi.xml.bak")) << c.name;
    EXPECT_EQ(u.get_string("gold"), "10") << c.name;
    EXPECT_EQ(log.count(c.logged), 1) << c.name;
    // The time limit catches a save that still works through the refused content, and the size
    // check below shows that none of it was carried over.
    const auto started = std::chrono::steady_clock::now();
    u.write_string("gold", "11");
    ASSERT_TRUE(u.save()) << c.name;
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(2)) << c.name;
    EXPECT_LT(std::filesystem::file_size(dir.file("xmlfile_pugi.xml")), 4096u) << c.name;
    EXPECT_EQ(dir.read("xmlfile_pugi.xml.bad"), c.content) << c.name << ": set aside whole";
    EXPECT_NE(dir.read("xmlfile_pugi.xml.bak").find("\"10\""), std::string::npos) << c.name;
    UserData reread(dir.path());
    EXPECT_EQ(reread.loadedFrom(), dir.file("xmlfile_pugi.xml")) << c.name;
    EXPECT_EQ(reread.get_string("gold"), "11") << c.name;
  }
}

// Code that builds nesting through document() cannot make the store write what it would refuse.
TEST_F(Store, ADocumentOfAnotherShapeIsNotSaved)
{
  {
    UserData u(dir.path());
    u.write_string("gold", "10");
    ASSERT_TRUE(u.save());
  }
  UserData u(dir.path());
  // document() gives access to the tree itself, past the key check in write_string().
  u.document().child("root").child("gold").append_child("inner");
  test::LogCapture log;
  EXPECT_FALSE(u.save());
  EXPECT_TRUE(u.lastSaveFailed());
  // The message names the element at fault by its path.
  EXPECT_EQ(log.count("not saved: /root/gold"), 1);
  EXPECT_EQ(UserData(dir.path()).get_string("gold"), "10") << "the good file stays";
}

TEST_F(Store, EachKeyIsWrittenOnItsOwnLine)
{
  UserData u(dir.path());
  u.write_string("gold", "1");
  u.write_string("level_passed", "2");
  ASSERT_TRUE(u.save());
  // The whole text is compared, so any change to the declaration, the indent or the line ends
  // shows up here.
  EXPECT_EQ(
      dir.read("xmlfile_pugi.xml"),
      "<?xml version=\"1.0\"?>\n<root>\n\t<gold value=\"1\" />\n\t<level_passed value=\"2\" />\n</root>\n");
}

TEST_F(Store, EarlierUnreadableStoresAreKeptNumbered)
{
  // The newest refused file gets the plain .bad name, and earlier ones move on to .bad.1 and
  // .bad.2. With four of them, "first" is dropped.
  for (const char* garbage : {"first", "second", "third", "fourth"}) {
    dir.write("xmlfile_pugi.xml", garbage);
    test::LogCapture quiet;
    UserData u(dir.path());
    u.write_string("gold", "1");
    ASSERT_TRUE(u.save());
  }
  EXPECT_EQ(dir.read("xmlfile_pugi.xml.bad"), "fourth");
  EXPECT_EQ(dir.read("xmlfile_pugi.xml.bad.1"), "third");
  EXPECT_EQ(dir.read("xmlfile_pugi.xml.bad.2"), "second");
  EXPECT_FALSE(std::filesystem::exists(dir.file("xmlfile_pugi.xml.bad.3")));
}

TEST_F(Store, AFolderInTheStoresPlaceIsReportedAndLeftAlone)
{
  // The folder has content of its own, so setting it aside like an unreadable file would move data
  // that is not the store's.
  std::filesystem::create_directories(dir.file("xmlfile_pugi.xml/inside"));
  test::LogCapture log;
  UserData u(dir.path());
  EXPECT_EQ(log.count("xmlfile_pugi.xml: /: the store is a folder, not a file"), 1);
  u.write_string("gold", "1");
  EXPECT_FALSE(u.save());
  EXPECT_EQ(log.count("is a folder, not a file; progress is not saved"), 1);
  EXPECT_TRUE(std::filesystem::is_directory(dir.file("xmlfile_pugi.xml/inside"))) << "not moved or removed";
  EXPECT_FALSE(std::filesystem::exists(dir.file("xmlfile_pugi.xml.bad")));
}

// A failed save tells the player once in a window (logged where there is none), not at every change.
TEST_F(Store, AFailedSaveIsShownOncePerRunOfFailures)
{
  dir.write("blocker", "a file where the folder should be");
  UserData u(dir.file("blocker"));
  test::LogCapture log;
  u.write_string("gold", "1");
  EXPECT_FALSE(u.save());
  EXPECT_TRUE(u.lastSaveFailed());
  // A new value gives the second save something to write as well.
  u.write_string("gold", "2");
  EXPECT_FALSE(u.save());
  EXPECT_EQ(log.count("Progress not saved"), 1) << "one message window for both failures";
}

TEST_F(Store, StoredNumbersOutsideTheRangeGiveTheCallersDefault)
{
  UserData u(dir.path());
  test::LogCapture quiet;
  // These are not usable as a float factor: -1e308 is far outside the range of float. The result
  // is the default of 1, not a clamped value as with the int above.
  for (const char* bad : {"inf", "nan", "-1e308"}) {
    u.write_string("tower_upgrade_dmgtower_gun", bad);
    EXPECT_EQ(u.tower_damage("tower_gun"), 1.0f) << bad;
  }
  u.write_string("tower_upgrade_dmgtower_gun", "1.5");
  EXPECT_EQ(u.tower_damage("tower_gun"), 1.5f);
}

TEST_F(Store, ClearEmptiesTheStore)
{
  UserData u(dir.path());
  u.write_string("gold", "1");
  u.clear();
  UserData reread(dir.path());
  EXPECT_EQ(reread.get_string("gold", "none"), "none");
}

// A child saves the store in a loop and is killed at random moments: every load afterwards is a
// complete store, the last save reported or the one in flight, never empty or unreadable.
TEST_F(Store, SurvivesKillsDuringSaves)
{
  constexpr int kKills = 220;
  // All these keys carry the same number as the counter, so a file mixed from two saves would show
  // keys that disagree.
  constexpr int kKeys = 40;
  // The fixed seed repeats the same delays in every run, though where a kill lands still depends
  // on scheduling.
  std::mt19937 random(12345);
  std::uniform_int_distribution<int> delayUs(0, 4000);
  test::LogCapture quiet;
  const auto started = std::chrono::steady_clock::now();
  long long reported = 0;
  int interrupted = 0; // kills that left a save half done
  for (int round = 0; round < kKills; ++round) {
    // The child reports finished saves through the pipe. What it has written stays readable after
    // it is killed.
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    // The child leaves this block only through _exit() or the signal. Returning would run the rest
    // of the test twice and destroy dir, which deletes the folder the parent is still using.
    if (pid == 0) {
      ::close(fds[0]);
      UserData u(dir.path());
      long long n = u.get<int>("counter", 0);
      // Makes the file larger and the save longer, so more kills land inside one. get<int>() reads
      // the leading digits and ignores the filler.
      const std::string filler(64, 'x');
      for (;;) {
        ++n;
        for (int k = 0; k < kKeys; ++k)
          u.write_string("key" + std::to_string(k), std::to_string(n) + filler);
        u.write_string("counter", std::to_string(n));
        if (!u.save())
          ::_exit(3);
        // Sent only after save() has returned, so each number in the pipe stands for a finished
        // save.
        if (::write(fds[1], &n, sizeof n) != sizeof n)
          ::_exit(4);
      }
    }
    ::close(fds[1]);
    ::usleep(static_cast<useconds_t>(delayUs(random)));
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    // Status 3 means that a save failed and 4 that a report failed. Only a child that was still
    // saving when the signal came makes a valid round.
    ASSERT_TRUE(WIFSIGNALED(status)) << "the child stopped by itself with " << WEXITSTATUS(status);
    long long n;
    // The child is dead and the parent has closed its own write end, so read() meets the end of
    // the data instead of blocking. The last number read is the one that counts.
    while (::read(fds[0], &n, sizeof n) == sizeof n)
      reported = n;
    ::close(fds[0]);
    // Has to run before the store is opened below, since opening removes leftover temporary files.
    for (const auto& e : std::filesystem::directory_iterator(dir.path()))
      if (e.path().filename().string().find(".tmp") != std::string::npos) {
        ++interrupted;
        break;
      }

    UserData u(dir.path());
    const long long counter = u.get<int>("counter", 0);
    // Once a save has finished, the main file must be there and readable after any kill, so
    // falling back to the backup counts as a failure.
    if (reported > 0) {
      ASSERT_EQ(u.loadedFrom(), dir.file("xmlfile_pugi.xml")) << "round " << round;
    }
    // A kill can land after the new file is in place but before its report. With 7 reported, the
    // counter may be 7 or 8.
    ASSERT_GE(counter, reported) << "round " << round;
    ASSERT_LE(counter, reported + 1) << "round " << round;
    // A counter of 0 means that no save has finished yet, so there are no keys to compare. The
    // default of -1 makes a lost key fail.
    for (int k = 0; k < kKeys && counter > 0; ++k)
      ASSERT_EQ(u.get<int>("key" + std::to_string(k), -1), counter) << "round " << round << " key " << k;
    // The next child goes on from what was loaded, which may be a save it never reported.
    reported = counter;
  }
  EXPECT_GT(reported, 0) << "no save ever finished";
  // More than 22 of the 220 kills must leave a temporary file, or the rounds would say little
  // about interrupted saves.
  EXPECT_GT(interrupted, kKills / 10) << "the kills should often land in the middle of a save";
  // Temporary files of interrupted saves are cleaned up by the next open.
  for (const auto& e : std::filesystem::directory_iterator(dir.path()))
    EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos) << e.path();
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(20));
}

TEST_F(Store, ASaveWithNothingNewLeavesTheFileAsItIs)
{
  const std::string main = dir.file("xmlfile_pugi.xml"), backup = main + ".bak";
  // A save that puts a new file in place changes the inode number, which shows a write even when
  // the text is the same. A missing file gives 0.
  const auto inode = [&] {
    struct stat st {};
    return ::stat(main.c_str(), &st) == 0 ? st.st_ino : 0;
  };
  UserData u(dir.path());
  u.write_string("a", "1");
  ASSERT_TRUE(u.save());
  const auto first = inode();
  ASSERT_TRUE(u.save());
  EXPECT_EQ(inode(), first) << "not written again";
  EXPECT_FALSE(std::filesystem::exists(backup)) << "and no backup made of the same text";

  u.write_string("a", "2");
  // The text with 1 moves to the backup and the main file gets 2.
  ASSERT_TRUE(u.save());
  EXPECT_NE(inode(), first) << "a change is written";
  EXPECT_NE(dir.read("xmlfile_pugi.xml").find("\"2\""), std::string::npos);
  EXPECT_NE(dir.read("xmlfile_pugi.xml.bak").find("\"1\""), std::string::npos);

  // Gone or replaced behind the store's back: written again, though nothing changed in memory.
  std::filesystem::remove(main);
  // Unchanged data in memory is not enough to skip the write; the file on disk counts too.
  ASSERT_TRUE(u.save());
  ASSERT_TRUE(std::filesystem::exists(main));
  EXPECT_NE(dir.read("xmlfile_pugi.xml").find("\"2\""), std::string::npos);
  {
    // Truncating rewrites the file in place, and the text differs from the store's own in one
    // digit only. A check that compared just the size or the inode number would miss it.
    std::ofstream other(main, std::ios::trunc);
    other << "<?xml version=\"1.0\"?>\n<root>\n\t<a value=\"9\" />\n</root>\n";
  }
  ASSERT_TRUE(u.save());
  EXPECT_NE(dir.read("xmlfile_pugi.xml").find("\"2\""), std::string::npos) << "the store's own text";
}
