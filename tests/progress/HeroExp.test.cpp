// @file Tests of the hero experience store: levels, level achievements, skill points and unlocking.
#include "ProgressFixture.h"

#include "progress/HeroExp.h"

namespace {
// HeroExp is a shared object, so it is loaded again for every test, after the base fixture has
// done its own setup.
class HeroExpTest : public ProgressTest {
protected:
  void SetUp() override
  {
    ProgressTest::SetUp();
    HeroExp::shared().load();
  }
};

TEST_F(HeroExpTest, LevelsFollowTheThresholds)
{
  auto& h = HeroExp::shared();
  struct Case {
    float exp, level;
  };
  // The level is interpolated between thresholds. Level 2 starts at 100 and level 3 at 300, so 150
  // gives 2 + 50/200 = 2.25 and 299 gives 2.995. Past the last threshold it stays at 4.
  for (const Case c : {Case{150, 2.25f}, Case{600, 4}, Case{5000, 4}, Case{299, 2.995f}, Case{0, 1}}) {
    EXPECT_NEAR(c.level, h.getLevel(c.exp), 1e-4) << c.exp;
  }
  EXPECT_EQ(4, h.getMaxLevel());
  // The index counts from 0, so index 2 is the threshold of level 3. An index past the table gives
  // 0.
  EXPECT_FLOAT_EQ(300, h.getHeroLevelExtValue(2));
  EXPECT_FLOAT_EQ(0, h.getHeroLevelExtValue(9));
  EXPECT_EQ(50, h.getCostLevelup(0)) << "truncated";
  EXPECT_FALSE(h.hasCostLevelup(3));
  EXPECT_FLOAT_EQ(20, h.getExpOnLevelFinished(1));
  EXPECT_FLOAT_EQ(0, h.getExpOnLevelFinished(2));
  EXPECT_EQ(25, h.getCostResurrection());
}

TEST_F(HeroExpTest, StartingExperienceAndLevelAchievementsAreCountedOnce)
{
  auto& h = HeroExp::shared();
  EXPECT_FLOAT_EQ(150, h.getEXP("hero1")) << "the file's starting experience";
  EXPECT_EQ(0, Achievements::shared().count("herolevel_1hero1")) << "level 1 is had at 0 experience";
  // The starting 150 is already past level 2's threshold of 100, so this is counted before any
  // setEXP.
  EXPECT_EQ(1, Achievements::shared().count("herolevel_2hero1"));
  // 700 is enough for level 4, but achievements stop at 4 - 1 = 3.
  h.setEXP("hero1", 700, true);
  EXPECT_EQ(1, Achievements::shared().count("herolevel_3hero1"));
  EXPECT_EQ(0, Achievements::shared().count("herolevel_4hero1")) << "capped at the maximum level - 1";
  // Dropping to 0 and climbing back crosses the level 3 threshold a second time.
  h.setEXP("hero1", 0, false);
  h.setEXP("hero1", 700, false);
  EXPECT_EQ(1, Achievements::shared().count("herolevel_3hero1")) << "the stored flag counts it once";
}

TEST_F(HeroExpTest, SkillPointsAreTheLevelLessTheSpentSlots)
{
  auto& h = HeroExp::shared();
  // 300 experience is exactly level 3, which gives three points to spend.
  h.setEXP("hero2", 300, false);
  EXPECT_EQ((std::vector<unsigned>{0, 0, 0, 0, 0}), h.skills("hero2"));
  h.setSkills("hero2", {1, 1, 0, 0, 0});
  // Two slots hold one point each, so 3 - 2 = 1 is left. Emptying the slots below gives all three
  // back.
  EXPECT_EQ(1, h.skillPoints("hero2"));
  // The key is "hero_points", the hero's name and the slot index, here slot 0.
  EXPECT_EQ("1", stored("hero_pointshero20"));
  h.setSkills("hero2", {0, 0, 0, 0, 0});
  EXPECT_EQ(3, h.skillPoints("hero2"));
}

TEST_F(HeroExpTest, HeroesUnlockWithCampaignProgress)
{
  auto& h = HeroExp::shared();
  // hero2 needs 5 passed levels, so this also checks that reaching the number exactly is enough.
  UserData::shared().level_setCountPassed(5);
  h.checkUnlockedHeroes();
  EXPECT_TRUE(h.isHeroAvailabled("hero1"));
  EXPECT_TRUE(h.isHeroAvailabled("hero2"));
  EXPECT_FALSE(h.isHeroAvailabled("hero3"));
  EXPECT_FALSE(h.isHeroAvailabled("hero4")) << "no availabledafterlevel: never by progress";
  EXPECT_EQ(2, Achievements::shared().count("heroes_open"));
  // Checking again must not count heroes that are already open.
  h.checkUnlockedHeroes();
  EXPECT_EQ(2, Achievements::shared().count("heroes_open"));
  EXPECT_EQ(5, h.getLevelForUnlockHero("hero2"));
  // 0 means that no unlock level is given, not that the hero is open from the start: hero4 stayed
  // locked above.
  EXPECT_EQ(0, h.getLevelForUnlockHero("hero4"));
}
} // namespace

namespace {
class HeroTrialStoreTest : public ProgressTest {
protected:
  void SetUp() override
  {
    ProgressTest::SetUp();
    Config::shared().set("heroesCount", "4");
    HeroExp::shared().load();
  }
  void TearDown() override
  {
    // The trial lives in the shared HeroExp, so one left running would block the hero's experience
    // in the next test.
    HeroExp::shared().endTrial();
    ProgressTest::TearDown();
  }
};

TEST_F(HeroTrialStoreTest, HeroNamesAreHeroAndANumberWithinTheHeroCount)
{
  struct Case {
    const char* name;
    int number;
  };
  // 0 is the answer for anything that is not a hero: a number outside 1 to 4, a wrong prefix or
  // letter case, a sign, or digits too large for an int.
  for (const Case c :
       {Case{"hero1", 1}, Case{"hero4", 4}, Case{"hero5", 0}, Case{"hero0", 0}, Case{"hero", 0}, Case{"", 0},
        Case{"her", 0}, Case{"heroX", 0}, Case{"hero-1", 0}, Case{"hero99999999999", 0}, Case{"Hero1", 0}})
    EXPECT_EQ(c.number, HeroExp::heroNumber(c.name)) << c.name;
}

TEST_F(HeroTrialStoreTest, TheTrialQueueSkipsOwnedOfferedAndPoppedHeroes)
{
  auto& h = HeroExp::shared();
  // The fixture's queue is hero2 alone.
  EXPECT_EQ("hero2", h.getHeroOnTestDrive());
  h.popHeroOnTestDrive();
  EXPECT_EQ("", h.getHeroOnTestDrive()) << "popped for this run";
  // The popped mark is kept in memory only and load clears it, unlike the stored launch flag
  // below.
  h.load();
  EXPECT_EQ("hero2", h.getHeroOnTestDrive()) << "a new run offers it again";
  UserData::shared().write_string("HeroTestDriveCountLaunched" + std::string("hero2"), "yes");
  EXPECT_EQ("", h.getHeroOnTestDrive()) << "offered once after a defeat";
  UserData::shared().write_string("HeroTestDriveCountLaunched" + std::string("hero2"), "no");
  h.heroBought("hero2");
  EXPECT_EQ("", h.getHeroOnTestDrive()) << "a hero the player has is never offered";
  h.popHeroOnTestDrive();
  EXPECT_EQ("", h.getHeroOnTestDrive());
}

TEST_F(HeroTrialStoreTest, ATrialLendsExperienceAndSkillsWithoutStoringOrEarning)
{
  auto& h = HeroExp::shared();
  // The hero's own values, 120 experience and one spent slot, which have to come back once the
  // boost ends.
  h.setEXP("hero2", 120, true);
  h.setSkills("hero2", {1, 0, 0, 0, 0});
  const int achievements = Achievements::shared().count("herolevel_3hero2");
  const std::string before = stored("hero_exphero2");
  h.beginTrial("hero2", 600, {3, 1, 0, 0, 0});
  EXPECT_FLOAT_EQ(600, h.getEXP("hero2"));
  EXPECT_EQ((std::vector<unsigned>{3, 1, 0, 0, 0}), h.skills("hero2"));
  EXPECT_EQ(before, stored("hero_exphero2")) << "the lent experience is never written";
  EXPECT_EQ(achievements, Achievements::shared().count("herolevel_3hero2")) << "nor counted as reached";
  h.setEXP("hero2", 900, true);
  EXPECT_EQ(before, stored("hero_exphero2")) << "the trial hero earns nothing";

  // A trial ends in two steps. This one returns the hero's own experience and skills but keeps the
  // hero from earning; endTrial then lifts that block.
  h.endTrialBoost();
  EXPECT_FLOAT_EQ(120, h.getEXP("hero2"));
  EXPECT_EQ((std::vector<unsigned>{1, 0, 0, 0, 0}), h.skills("hero2"));
  h.setEXP("hero2", 130, true);
  EXPECT_FLOAT_EQ(120, h.getEXP("hero2")) << "still nothing while the trial battle runs";
  h.setEXP("hero1", 160, true);
  EXPECT_FLOAT_EQ(160, h.getEXP("hero1")) << "other heroes earn as usual";

  h.endTrial();
  h.setEXP("hero2", 130, true);
  EXPECT_FLOAT_EQ(130, h.getEXP("hero2"));
}

TEST_F(HeroTrialStoreTest, TrialSkillsAreSpreadOverTheSlotsUpToEachMaximum)
{
  auto& h = HeroExp::shared();
  struct Case {
    int points;
    std::vector<unsigned> maximum, expected;
  };
  // Points go round the slots one at a time: 5 points give one to each of five slots, not three to
  // the first. A full slot is passed over, and points beyond the total are dropped, so 15 against
  // a total of 12 leaves 3 unused. Negative points count as none, and an empty maximum list still
  // gives five zeros.
  const Case cases[] = {
      {15, {3, 3, 3, 3, 0}, {3, 3, 3, 3, 0}}, {5, {3, 3, 3, 3, 2}, {1, 1, 1, 1, 1}},
      {7, {3, 1, 3, 0, 0}, {3, 1, 3, 0, 0}},  {0, {3, 3, 3, 3, 3}, {0, 0, 0, 0, 0}},
      {-2, {3, 3, 3, 3, 3}, {0, 0, 0, 0, 0}}, {4, {}, {0, 0, 0, 0, 0}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.expected, h.skillsForLevel(c.points, c.maximum)) << c.points;
}
} // namespace
