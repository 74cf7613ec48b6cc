// @file The hero trial and the paid resurrection: the trial window after a defeat restarts the level with the
// trial hero at its trial strength and leaves the stored hero, fuel and gold as they were; the level event
// adds the hero to the running battle; a dead hero's portrait brings it back for gold.
#include "SceneFixture.h"

#include "battle/Hero.h"
#include "battle/MachineUnit.h"
#include "engine/core/Menu.h"
#include "framework/ScreenOpeners.h"
#include "progress/HeroExp.h"
#include "scene/DialogLayer.h"
#include "scene/HeroIcon.h"
#include "scene/LevelStatisticLayer.h"
#include "scene/herotrial/HeroTestDriveLayer.h"

namespace {

// Plays whole battles to check what a hero trial or a paid revival changes and what it must leave
// alone. The fixture switches heroes on in the configuration and registers the trial window under
// "herotrial". The tests then lose a battle or call that opener directly, and press window buttons
// through their callbacks. Configuration, hero experience, counters and the opener table are
// shared by the whole process, so the order of steps in setup and teardown matters.
class HeroTrialTest : public SceneTest {
protected:
  void SetUp() override
  {
    // The base setup reloads the configuration and sets useHero to "no", so it has to run before
    // the values below or it would undo them.
    SceneTest::SetUp();
    for (const auto& [key, value] :
         std::vector<std::pair<std::string, std::string>>{{"useHero", "yes"},
                                                          {"minLevelHero", "2"},
                                                          {"heroesCount", "3"},
                                                          {"heroesCountSelectMin", "1"},
                                                          {"heroesCountSelectMax", "2"},
                                                          {"useDialogs", "yes"}})
      Config::shared().set(key, value);
    // Loaded only after the hero settings are in place, and again in TearDown, because the hero
    // data outlives a single test.
    HeroExp::shared().load();
    ScreenOpeners::shared().set("herotrial", &HeroTestDriveLayer::open);
  }

  void TearDown() override
  {
    // Takes the opener out of the shared table, so a later test does not find the trial window
    // registered.
    ScreenOpeners::shared().set("herotrial", nullptr);
    SceneTest::TearDown();
    HeroExp::shared().load();
  }

  static SmartScene* scene()
  {
    return dynamic_cast<SmartScene*>(eng::Director::getInstance().getRunningScene());
  }
  template <class T> static T* top()
  {
    // Null covers three cases: no running SmartScene, an empty stack, or a top layer of another
    // type. A null result therefore says only that no T is on top, not that nothing is open.
    SmartScene* s = scene();
    return s && !s->getStack().empty() ? dynamic_cast<T*>(s->getStack().back().get()) : nullptr;
  }
  static std::vector<std::string> heroNames(GameGS* screen)
  {
    std::vector<std::string> names;
    for (const auto& h : screen->getGameBoard().getHeroes())
      names.push_back(h->getName());
    return names;
  }
  static void lose(GameGS* screen)
  {
    // Must be set before the battle finishes, because the screen picks its result window by this
    // parameter.
    screen->getParamCollection().set("levelstatistic_type", LevelStatisticLayer::kTypeName);
    ScoreCounter::shared().setMoney(Counter::lives, 0, false);
    screen->getGameBoard().onFinishGame();
    // 1.2 s at 60 frames per second is 72 steps, which gives the result window time to open before
    // the caller looks for it.
    seconds(1.2f);
  }
};

TEST_F(HeroTrialTest, ADefeatOffersTheTrialWhichRestartsWithTheTrialHeroAndLeavesTheStoreAsItWas)
{
  GameGS* first = startBattle(2);
  ASSERT_EQ(heroNames(first), std::vector<std::string>{"hero1"}) << "the squad's hero";
  // Read before the trial starts, since the generator is shared by both battles and the trial is
  // expected to multiply this rate by 1.25.
  const float baseRate = WaveGenerator::shared().getUnitsRate();
  HeroExp::shared().setEXP("hero2", 40, true);
  // The stored text itself is kept, so the later comparisons look at what the store holds and not
  // only at the value HeroExp reports.
  const std::string storedExp = UserData::shared().get_string("hero_exphero2");
  ScoreCounter::shared().setMoney(Counter::fuel, 5, true);
  ScoreCounter::shared().setMoney(Counter::gold, 50, true);

  lose(first);
  auto* statistic = top<LevelStatisticLayer>();
  ASSERT_NE(statistic, nullptr);
  statistic->get_callback_by_description("close")(nullptr);
  auto* trial = top<HeroTestDriveLayer>();
  ASSERT_NE(trial, nullptr) << "leaving the lost battle opens the trial instead";
  EXPECT_EQ(trial->getHeroName(), "hero2") << "the first hero of the queue the player does not have";
  EXPECT_TRUE(trial->getRestartOnClose());
  EXPECT_EQ(UserData::shared().get_string("HeroTestDriveCountLaunchedhero2"), "yes");
  // Showing hero2's trial marks it as launched, which moves the queue on: the next hero to be
  // offered is hero3.
  EXPECT_EQ(HeroExp::shared().getHeroOnTestDrive(), "hero3");

  trial->get_callback_by_description("try")(nullptr);
  GameGS* second = GameGS::getInstance();
  ASSERT_NE(second, nullptr);
  EXPECT_NE(second, first) << "the level was restarted";
  ASSERT_EQ(heroNames(second), std::vector<std::string>{"hero2"}) << "the trial hero alone";
  auto* hero = dynamic_cast<Hero*>(second->getGameBoard().getHeroes().front().get());
  ASSERT_NE(hero, nullptr);
  // Asserted rather than expected, because the next line takes the front element and an empty list
  // has none.
  ASSERT_EQ(hero->getActiveSkills().size(), 1u);
  EXPECT_EQ(hero->getActiveSkills().front()->getNeedUnitSkillLevel(), 3) << "fights with its trial skills";
  EXPECT_TRUE(second->getGameBoard().heroesOnLevel().empty());
  EXPECT_EQ(ScoreCounter::shared().getMoney(Counter::fuel), 5) << "the restart is free";
  EXPECT_EQ(ScoreCounter::shared().getMoney(Counter::gold), 50);
  EXPECT_FLOAT_EQ(WaveGenerator::shared().getUnitsRate(), baseRate * 1.25f) << "the hero's creeps_rate";
  ASSERT_NE(HeroTestDriver_getInstance(), nullptr);
  EXPECT_FLOAT_EQ(HeroTestDriver_getInstance()->getSavedExp(), 40);
  EXPECT_FLOAT_EQ(HeroExp::shared().getEXP("hero2"), 40);
  // The hero fights with a level 3 skill while its own five skill levels still read 0, so the
  // trial strength is not written into the player's progress.
  EXPECT_EQ(HeroExp::shared().skills("hero2"), (std::vector<unsigned>{0, 0, 0, 0, 0}));
  EXPECT_EQ(UserData::shared().get_string("hero_exphero2"), storedExp);

  // The trial battle ends: its hero earns nothing, and the trial is over once the statistics show.
  lose(second);
  EXPECT_EQ(UserData::shared().get_string("hero_exphero2"), storedExp);
  seconds(0.6f);
  EXPECT_EQ(HeroTestDriver_getInstance(), nullptr);
  HeroExp::shared().setEXP("hero2", 45, false);
  EXPECT_FLOAT_EQ(HeroExp::shared().getEXP("hero2"), 45) << "after the trial the hero earns again";
}

TEST_F(HeroTrialTest, TheTrialIsOfferedOnlyWhereTheLevelTakesHeroes)
{
  // Level 0 lies below the minLevelHero of 2 set in the fixture, while the other tests use level
  // 2, the lowest that takes heroes.
  GameGS* screen = startBattle(0);
  lose(screen);
  auto* statistic = top<LevelStatisticLayer>();
  ASSERT_NE(statistic, nullptr);
  statistic->get_callback_by_description("close")(nullptr);
  EXPECT_EQ(top<HeroTestDriveLayer>(), nullptr) << "below minLevelHero the window leaves as usual";
  EXPECT_EQ(UserData::shared().get_string("HeroTestDriveCountLaunchedhero2"), "");
  // The opener refuses by itself too, so the level rule also holds when the trial is asked for
  // without a defeat.
  EXPECT_FALSE(ScreenOpeners::shared().open("herotrial", "hero2"));
}

TEST_F(HeroTrialTest, TheLevelEventAddsTheHeroToTheRunningBattle)
{
  GameGS* screen = startBattle(2);
  // Each name fails for its own reason: empty, no number, number below 1, number above the
  // heroesCount of 3, not a number, and a hero already in this battle.
  for (const char* bad : {"", "hero", "hero0", "hero4", "herox", "hero1"})
    EXPECT_FALSE(ScreenOpeners::shared().open("herotrial", bad)) << "refused: '" << bad << "'";
  EXPECT_EQ(HeroTestDriveLayer::create("hero0", false), nullptr);
  ASSERT_TRUE(ScreenOpeners::shared().open("herotrial", "hero3"));
  auto* trial = top<HeroTestDriveLayer>();
  ASSERT_NE(trial, nullptr);
  EXPECT_FALSE(trial->getRestartOnClose());
  trial->tryHero();
  // The pointer is not used after the choice, as the window need not outlive it.
  trial = nullptr;
  EXPECT_EQ(GameGS::getInstance(), screen) << "no restart";
  EXPECT_EQ(heroNames(screen), (std::vector<std::string>{"hero1", "hero3"}));
  // Portraits are named by position from 0, not by hero: "hero0" shows hero1 and "hero1" shows
  // hero3. A node named "hero2" would be a third portrait for two heroes.
  EXPECT_NE(screen->getMenu()->getChildByName("hero0"), nullptr);
  EXPECT_NE(screen->getMenu()->getChildByName("hero1"), nullptr);
  EXPECT_EQ(screen->getMenu()->getChildByName("hero2"), nullptr) << "one portrait per hero, none doubled";
  // hero2 is a valid name and is not in the battle, so the running trial of hero3 is what stands
  // in its way.
  EXPECT_FALSE(ScreenOpeners::shared().open("herotrial", "hero2")) << "one trial at a time";
}

TEST_F(HeroTrialTest, ADeadHerosPortraitBringsItBackForGoldOrOffersTheShop)
{
  GameGS* screen = startBattle(2);
  auto* hero = dynamic_cast<Hero*>(screen->getGameBoard().getHeroes().front().get());
  auto* icon = dynamic_cast<HeroIcon*>(screen->getMenu()->getChildByName("hero0"));
  ASSERT_NE(hero, nullptr);
  ASSERT_NE(icon, nullptr);
  ASSERT_NE(icon->getResurrectionMenu(), nullptr);
  const int cost = HeroExp::shared().getCostResurrection();
  // A price of 0 would make the checks empty, and cost - 1 below would be negative.
  ASSERT_GT(cost, 0);
  ScoreCounter::shared().setMoney(Counter::gold, cost, true);
  EXPECT_FALSE(icon->resurrect(true)) << "a living hero is not paid for";
  EXPECT_EQ(ScoreCounter::shared().getMoney(Counter::gold), cost);
  EXPECT_FALSE(icon->getResurrectionMenu()->isVisible());

  hero->setCurrentHealth(0);
  // Zero health alone does not change the state; the hero turns to state_death, and the portrait
  // follows, as frames are stepped.
  steps(2);
  ASSERT_TRUE(hero->isState(MachineUnit::state_death));
  EXPECT_TRUE(icon->getResurrectionMenu()->isVisible()) << "the dead hero's portrait offers the revival";
  // One coin short is the tightest refusal: nothing may be taken, but the wish to revive is
  // remembered for the return from the shop.
  ScoreCounter::shared().setMoney(Counter::gold, cost - 1, true);
  EXPECT_FALSE(icon->resurrect(true));
  EXPECT_TRUE(icon->isWaitingResurrection());
  EXPECT_NE(top<DialogLayer>(), nullptr) << "short of gold the shop is offered";
  EXPECT_EQ(ScoreCounter::shared().getMoney(Counter::gold), cost - 1);

  // Back from the shop with the gold, the waiting revival is paid as the portrait shows again.
  ScoreCounter::shared().setMoney(Counter::gold, cost + 5, true);
  top<DialogLayer>()->removeFromParent();
  icon->onExit(); // the shop covered the battle
  // Entering again is what pays the waiting revival: cost + 5 minus cost leaves 5 gold, and the
  // waiting flag is cleared.
  icon->onEnter();
  EXPECT_EQ(ScoreCounter::shared().getMoney(Counter::gold), 5);
  EXPECT_FALSE(icon->isWaitingResurrection());
  EXPECT_FALSE(icon->resurrect(false)) << "a second tap before the revival costs nothing";
  EXPECT_EQ(ScoreCounter::shared().getMoney(Counter::gold), 5);
  steps(2);
  EXPECT_FALSE(hero->isState(MachineUnit::state_death)) << "back at its next update";
}

} // namespace
