// @file Hero, desant and air strike tests: road path finding, regeneration, death and revival, skill
// levels, dropped squads guarding their point, summons expiring, the three bombs.
#include "battle/Hero.h"
#include "battle/Airbomb.h"
#include "battle/Decoration.h"
#include "battle/EventHeroMoveTo.h"
#include "battle/SkillParams.h"
#include "battle/UnitDesant.h"
#include "battle/mlUnitInfo.h"

#include "UnitsTestSupport.h"

namespace {

// Puts one hero 50 below the road, which runs along y = 400 here, with its base point on the same
// spot. The hero is registered twice because the board keeps its units and its heroes in separate
// lists.
struct HeroBoard : UnitsBoard {
  eng::IntrusivePtr<Hero> hero;
  void SetUp() override
  {
    // The base fixture goes first, since the hero is added to the board it prepares.
    UnitsBoard::SetUp();
    SkillParams::shared().load();
    mlUnitInfo::shared().clear();
    hero = Hero::create("ini/units/hero", "hero1.xml");
    ASSERT_TRUE(hero);
    hero->placeAt({500, 450});
    hero->setBasePosition({500, 450});
    board.addUnit(hero);
    board.addHero(hero);
  }
};

// A refused order must leave the base point alone. The accepted target lies only 10 from the road,
// so the route has three points: the start, the nearest road point and the target. The walk of
// about 350 has to fit into 6 seconds.
TEST_F(HeroBoard, WalksAlongTheRoadToAnOrderedPoint)
{
  EXPECT_FALSE(hero->moveTo({500, 460 + 10})) << "a target 70 from every road is refused";
  EXPECT_EQ(hero->getBasePosition(), (eng::Vec2{500, 450}));
  ASSERT_TRUE(hero->moveTo({800, 390}));
  const auto& route = hero->getMover().getRoute();
  ASSERT_EQ(route.size(), 3u);
  EXPECT_EQ(route[1], (eng::Vec2{500, 400})) << "on to the road first";
  EXPECT_EQ(route[2], (eng::Vec2{800, 390}));
  run(6);
  EXPECT_NEAR(hero->getPosition().distance({800, 390}), 0, 2);
  EXPECT_TRUE(hero->isState(MachineUnit::state_stop));
}

TEST_F(HeroBoard, FightsCreepsNearItsPoint)
{
  UnitPtr creep = add("creep.xml", {520, 440});
  // The creep needs enough health to outlive the half second, or there would be nothing left to
  // hold when the checks run.
  creep->setHealth(1000);
  run(0.5f);
  ASSERT_EQ(hero->getHeld().size(), 1u);
  EXPECT_EQ(hero->getTargets().front(), creep);
  EXPECT_EQ(board.getUnits().size(), 3u);
  hero->clear();
}

TEST_F(HeroBoard, LevelEventSendsTheNamedHero)
{
  EventHeroMoveTo event;
  // The name is set as "target" and read back as "hero": both keys reach the same value.
  event.setParam("target", "hero1");
  event.setParam("to", "800x390");
  EXPECT_EQ(event.getParam("hero"), "hero1");
  event.execute(nullptr);
  EXPECT_EQ(hero->getBasePosition(), (eng::Vec2{800, 390}));
  EventHeroMoveTo nobody;
  nobody.setParam("hero", "hero7");
  // The point lies on the road and would be accepted, so only the unknown name can keep the hero
  // where it is.
  nobody.setParam("to", "100x400");
  nobody.execute(nullptr);
  EXPECT_EQ(hero->getBasePosition(), (eng::Vec2{800, 390}));
}

TEST_F(UnitsBoard, HeroesStartAroundTheBasePointNearestTheRoad)
{
  // The far point stands 300 from the road and the near one 30. The far one comes first in the
  // list, which shows that distance decides and not order. The two heroes then stand 20 to either
  // side of (500, 430).
  auto far = Decoration::create();
  far->setName("base_point");
  far->setPosition({500, 700});
  auto near = Decoration::create();
  near->setName("base_point");
  near->setPosition({500, 430});
  view.decorations = {far, near};
  createHeroes(board, {0, 0}, nullptr);
  ASSERT_EQ(board.getHeroes().size(), 2u);
  EXPECT_NEAR(board.getHeroes()[0]->getPosition().distance({520, 430}), 0, 0.01f);
  EXPECT_NEAR(board.getHeroes()[1]->getPosition().distance({480, 430}), 0, 0.01f);
  EXPECT_EQ(view.count("createHeroMenu"), 1);

  // A fresh board is needed because the first one already has its heroes.
  GameBoard other;
  other.setView(&view);
  view.decorations.clear();
  createHeroes(other, {0}, nullptr);
  EXPECT_TRUE(other.getHeroes().empty()) << "no base point, no heroes";
}

TEST_F(HeroBoard, DoesNotTurnBackToARoadPointBehindIt)
{
  // From x = 520, going to (500, 400) would mean 20 steps back before heading for 950.
  // finalizateRoute edits the path in place: that point goes, (900, 400) stays and the target ends
  // the path.
  hero->placeAt({520, 420});
  std::vector<eng::Vec2> path{{500, 400}, {900, 400}};
  hero->finalizateRoute({950, 395}, path);
  ASSERT_EQ(path.size(), 3u);
  EXPECT_EQ(path[1], (eng::Vec2{900, 400})) << "(500, 400) lies behind the hero and is dropped";
}

TEST_F(HeroBoard, RegeneratesWhileStandingOnly)
{
  hero->setCurrentHealth(60);
  run(2);
  // Two seconds of standing restore 10 health, or 5 a second. The walk that follows is some 450
  // long, so the hero is still on its way after the one second tested.
  EXPECT_NEAR(hero->getCurrentHealth(), 70, 0.2f);
  ASSERT_TRUE(hero->moveTo({100, 400}));
  run(1);
  EXPECT_NEAR(hero->getCurrentHealth(), 70, 0.2f) << "no regeneration while walking";
}

TEST_F(HeroBoard, DiesReportsTheRevivalProgressAndRevivesAtFullHealth)
{
  std::vector<float> reports;
  hero->addHealthListener(1, [&](float h, float) { reports.push_back(h); });
  hero->setCurrentHealth(0);
  // Setting the health to 0 may already have reported, so the list is emptied to keep only the
  // revival progress. The next update is the one that enters the death state.
  reports.clear();
  board.update(1.f / 60);
  ASSERT_TRUE(hero->isState(MachineUnit::state_death)) << hero->current_state_id();
  run(4);
  ASSERT_FALSE(reports.empty());
  EXPECT_NEAR(reports.back(), 50, 1.5f) << "half of the death duration shows half the health";
  // The halfway report after 4 s implies a death of about 8 s. Another 4.2 s makes 8.2 s in all,
  // just past the revival.
  run(4.2f);
  EXPECT_FALSE(hero->isState(MachineUnit::state_death));
  EXPECT_FLOAT_EQ(hero->getCurrentHealth(), 100);
  EXPECT_TRUE(board.hasUnit(hero.get())) << "a revived hero is back in the unit list";
  EXPECT_FLOAT_EQ(reports.back(), 100);
}

// Slot levels come from the store and may not fit the data. An empty list leaves no skills, and a
// level of 7 falls back to the highest variant, 1, with the same doubled health of 200.
TEST_F(HeroBoard, KeepsOnlyTheSkillVariantOfTheSlotLevel)
{
  hero->initSkills({1, 0, 0, 0, 0});
  EXPECT_FLOAT_EQ(hero->getHealth(), 200) << "the level-1 variant doubles the health";
  auto other = Hero::create("ini/units/hero", "hero1.xml");
  other->initSkills({});
  EXPECT_TRUE(other->getSkills().empty()) << "a slot the store does not have drops the variants";
  auto over = Hero::create("ini/units/hero", "hero1.xml");
  over->initSkills({7, 0, 0, 0, 0});
  EXPECT_FLOAT_EQ(over->getHealth(), 200) << "a slot stored above the data keeps its highest variant";
  EXPECT_EQ(heroSkillSlotMaximum("hero1"), (std::vector<unsigned>{1, 0, 0, 0, 0}));
  EXPECT_EQ(heroSkillSlotMaximum("nosuchhero"), (std::vector<unsigned>{0, 0, 0, 0, 0}));
}

TEST_F(HeroBoard, StopUnitSkillFreezesTheHeroForItsDurationAndCreatesItsUnits)
{
  ASSERT_EQ(hero->getActiveSkills().size(), 1u);
  auto skill = hero->getActiveSkills().front();
  int started = 0, stopped = 0;
  hero->addSkillListener(1, [&](bool s) { (s ? started : stopped)++; });
  // A refused point must not use up the skill: its single use is still there for the next call,
  // which succeeds.
  EXPECT_FALSE(skill->startExecution({500, 700})) << "far from every road";
  ASSERT_TRUE(skill->startExecution({300, 420}));
  // The two runs bracket the duration: the hero is still frozen after 1 s and free again by 1.6 s.
  // The listener counts starts and stops apart, so a repeated signal would show.
  run(1);
  EXPECT_EQ(started, 1);
  EXPECT_EQ(stopped, 0);
  run(0.6f);
  EXPECT_EQ(stopped, 1);
  int soldiers = 0;
  for (const UnitPtr& u : board.getUnits())
    soldiers += u->getType() == UnitType::desant;
  EXPECT_EQ(soldiers, 3) << "the skill parameters' count of 3 wins";
  EXPECT_FALSE(skill->startExecution({300, 420})) << "its single use is spent";
}

TEST_F(UnitsBoard, DesantRequestFarFromTheRoadCreatesNothing)
{
  SkillParams::shared().load();
  // The distances from the road are 200 and 100. A squad may thus land farther out than a hero may
  // walk, since a hero is refused at 70.
  EXPECT_FALSE(createActiveSkillUnit(board, "desant", {500, 600}, 0, 1));
  EXPECT_TRUE(createActiveSkillUnit(board, "desant", {500, 500}, 0, 1));
}

TEST_F(UnitsBoard, SoldierGuardsItsPointWalksUpAndBack)
{
  auto soldier = UnitDesant::create("ini/units", "desant.xml");
  ASSERT_TRUE(soldier);
  soldier->placeAt({500, 420});
  soldier->setBasePosition({500, 420});
  board.addUnit(soldier);
  UnitPtr creep = add("creep.xml", {560, 400});
  // The high health keeps the creep alive, so the soldier can lose it later only because it has
  // moved away.
  creep->setHealth(1000);
  board.update(1.f / 60);
  ASSERT_EQ(soldier->getHeld().size(), 1u);
  EXPECT_TRUE(soldier->isState(MachineUnit::state_move)) << "walks up to the creep";
  // The soldier stops 29 short of the creep, on the creep's own line: x = 560 - 29 = 531, y = 400.
  EXPECT_EQ(soldier->getMover().getRoute().back(), (eng::Vec2{560 - 29, 400}));
  run(1);
  creep->placeAt({900, 400});
  run(1.5f);
  EXPECT_TRUE(soldier->getHeld().empty());
  EXPECT_LT(soldier->getPosition().distance({500, 420}), 11) << "back at its base";
}

TEST_F(UnitsBoard, SoldierThatDiesLetsTheCreepsItHeldWalkOn)
{
  auto soldier = UnitDesant::create("ini/units", "desant.xml");
  ASSERT_TRUE(soldier);
  soldier->placeAt({500, 410});
  soldier->setBasePosition({500, 410});
  board.addUnit(soldier);
  UnitPtr creep = add("creep.xml", {510, 400});
  creep->setHealth(1000);
  // The creep needs a route of its own before it is stopped, or it would have nothing to walk on
  // along once the soldier falls.
  creep->moveByRoute({{510, 400}, {900, 400}});
  creep->move();
  board.update(1.f / 60);
  ASSERT_EQ(soldier->getHeld().size(), 1u);
  ASSERT_TRUE(creep->isState(MachineUnit::state_stop)) << "a creep within reach stands and fights";
  // Unlike a hero, a soldier leaves the unit list in the very next update. It must release its
  // creeps in that same step, or they would stand facing a unit that is gone.
  soldier->setHealth(0);
  board.update(1.f / 60);
  EXPECT_FALSE(board.hasUnit(soldier.get()));
  EXPECT_TRUE(soldier->getHeld().empty());
  EXPECT_TRUE(creep->isState(MachineUnit::state_move)) << "the fallen soldier's creep walks on";
  EXPECT_TRUE(creep->getTargets().empty());
}

TEST_F(UnitsBoard, SummonedSoldiersExpireWithoutCostingLives)
{
  SkillParams::shared().load();
  UnitPtr last = createActiveSkillUnit(board, "desant", {500, 420}, 0, 1);
  ASSERT_TRUE(last);
  EXPECT_EQ(board.getSummons().size(), 3u);
  // The squad's time is up within 10.1 s. Its soldiers leave the board another way than creeps
  // reaching the end of a route, so the 20 lives stay untouched.
  run(10.1f);
  EXPECT_TRUE(board.getSummons().empty());
  EXPECT_FALSE(board.hasUnit(last.get()));
  EXPECT_EQ(ScoreCounter::shared().getMoney(Counter::lives), 20);
}

TEST_F(UnitsBoard, AirStrikeDropsThreeBombsAtTheEndsOfTheirActions)
{
  SkillParams::shared().load();
  mlUnitInfo::shared().clear();
  // The call returns a plain unit pointer, and the cast gives access to the bomb data. As the
  // strike is not in the unit list, the test must update it by hand.
  auto strike =
      eng::dynamic_pointer_cast<Airbomb>(createActiveSkillUnit(board, "airplane", {500, 400}, 0, 1));
  ASSERT_TRUE(strike);
  EXPECT_FALSE(board.hasUnit(strike.get())) << "a strike is not a board unit";
  std::vector<UnitPtr> creeps;
  // One creep is put under each bomb, in bomb order, so creeps[bomb] below is the one that this
  // bomb must hurt.
  for (const eng::Vec2& p : strike->getBombPoints()) {
    EXPECT_LE(std::abs(p.x - 500), 50);
    EXPECT_LE(std::abs(p.y - 400), 50);
    creeps.push_back(add("creep.xml", p));
  }
  const float times[] = {0.5f, 1.0f, 1.5f};
  float t = 0;
  for (int bomb = 0; bomb < 3; ++bomb) {
    // The loop stops one frame before the bomb is due, and the half-frame margin absorbs rounding
    // in t. For the first bomb it ends at 29/60, about 0.483 s, with no explosion yet. The two
    // updates after the check reach 31/60, about 0.517 s, past the due 0.5 s.
    while (t + 1.f / 60 < times[bomb] - 1.f / 120) {
      strike->update(1.f / 60);
      t += 1.f / 60;
    }
    EXPECT_EQ(strike->getExplosions(), bomb) << "before bomb " << bomb + 1 << " at " << t << " due "
                                             << strike->getBombTimes()[static_cast<std::size_t>(bomb)];
    strike->update(1.f / 60);
    strike->update(1.f / 60);
    t += 2.f / 60;
    EXPECT_EQ(strike->getExplosions(), bomb + 1);
    EXPECT_LT(creeps[static_cast<std::size_t>(bomb)]->getCurrentHealth(), 100);
  }
  EXPECT_EQ(view.count("shake"), 3);
  EXPECT_FALSE(strike->getParent()) << "the strike leaves once all bombs fell";
}

} // namespace
