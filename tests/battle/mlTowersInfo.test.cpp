// @file Tests of the tower catalogue and of building, upgrading, selling and digging on the board.
#include "GameBoardFixture.h"

#include "battle/BattleEvents.h"
#include "battle/TowerPlace.h"
#include "foundation/Config.h"

namespace {
using TowersTest = BoardTest;

// Pins the price and figure lookups for a two-level tower, including levels outside its range, an
// unknown tower name, and a tower without a coin price.
TEST_F(TowersTest, CataloguePricesAndFigures)
{
  auto& t = mlTowersInfo::shared();
  struct Case {
    int level, cost, costLab, sell, dmg;
  };
  // Levels 1 and 2 exist, and selling returns half the price of the level: 100 gives 50, 150 gives
  // 75. Levels 3, 0 and -1 read as 999 for both costs and 0 for refund and damage, so a missing
  // level looks unaffordable and worth nothing. Damage is a whole number, hence 5 for the scaled
  // 5.5.
  for (const Case c : {Case{1, 100, 10, 50, 5}, Case{2, 150, 20, 75, 10}, Case{3, 999, 999, 0, 0},
                       Case{0, 999, 999, 0, 0}, Case{-1, 999, 999, 0, 0}}) {
    EXPECT_EQ(c.cost, t.getCost("gun", c.level)) << c.level;
    EXPECT_EQ(c.costLab, t.getCostLab("gun", c.level)) << c.level;
    EXPECT_EQ(c.sell, t.getSellCost("gun", c.level)) << c.level;
    EXPECT_EQ(c.dmg, t.get_dmg("gun", c.level)) << c.level << ": 10 and 20 on a scale to 10 give 5.5 and 10";
  }
  // An unknown name gives 0, unlike a known tower at a missing level, which gives 999. Callers
  // therefore can't take a low cost as proof that the tower exists.
  EXPECT_EQ(0, t.getCost("laser", 1)) << "unknown towers cost 0";
  EXPECT_EQ(-1, t.get_coin_price("gun"));
  EXPECT_TRUE(t.get_purchased("gun")) << "no coin price: owned from the start";
  EXPECT_FLOAT_EQ(400, t.radiusInPixels("gun", 2));
  EXPECT_EQ(2, t.get_rng_forlab("gun"));
  EXPECT_EQ(50, t.getDigCost());
  EXPECT_EQ(1, t.get_playable_count_max()) << "no default_playable: every tower";
  EXPECT_TRUE(t.get_playable("gun", false));
  EXPECT_EQ("gun", t.get_playable_tower_name(0));
  // An index past the last playable tower gives an empty name.
  EXPECT_EQ("", t.get_playable_tower_name(1));
  EXPECT_EQ(1, UserData::shared().tower_upgradeLevel("gun")) << "minlevel 0: researched at once";
}

TEST_F(TowersTest, APlaceIsClickedWithinFiftyEllipticUnits)
{
  auto place = TowerPlace::create({{500, 500}, false});
  float d = 0;
  EXPECT_TRUE(place->checkClick({540, 500}, d));
  EXPECT_FLOAT_EQ(40, d);
  // The setting stretches the vertical offset for the hit test only: 40 units down count as 40 × 2
  // = 80, beyond the limit of 50. Config is shared, so the value goes back to 1 below.
  Config::shared().set("isometricValue", "2");
  EXPECT_FALSE(place->checkClick({500, 540}, d)) << "80 > 50 with isometricValue 2";
  EXPECT_FLOAT_EQ(40, d) << "the reported distance stays plain";
  Config::shared().set("isometricValue", "1");
  EXPECT_NE(std::string::npos, place->getViewFrame().find("unactive_slot.png"));
  // The second call checks that activating an active place leaves it active and does not toggle
  // it.
  place->setActive();
  place->setActive();
  EXPECT_TRUE(place->getActive());
  EXPECT_NE(std::string::npos, place->getViewFrame().find("active_slot/active_slot_01.png"));
}

// Follows the gears through a tower's whole life: 300 - 100 for building, - 150 for upgrading, +
// 75 for selling, which leaves 125.
TEST_F(TowersTest, BuildUpgradeSellAndDig)
{
  // Research must reach level 2 first, or the upgrade below would be refused despite enough gears.
  UserData::shared().tower_upgradeLevel("gun", 2);
  board->loadLevel(0, GameMode::normal);
  // Both are plain pointers into the view's list. The active place leaves that list when the tower
  // is built, so its pointer is not used after that; the closed one stays listed for the digging
  // steps.
  TowerPlace* active = view.places[0].get();
  TowerPlace* closed = view.places[1].get();

  EXPECT_FALSE(board->createTower("gun")) << "no place selected";
  view.setSelectedTowerPlaces(active);
  EXPECT_FALSE(board->createTower("nosuchtower")) << "a tower that cannot be built costs nothing";
  EXPECT_EQ(300, money(Counter::gears));
  const UnitPtr tower = board->createTower("gun");
  ASSERT_TRUE(tower);
  EXPECT_EQ(200, money(Counter::gears));
  EXPECT_EQ("gun", tower->getName());
  EXPECT_EQ(1u, tower->getLevel());
  EXPECT_EQ(eng::Vec2(500, 450), tower->getPosition());
  EXPECT_EQ(1u, view.places.size()) << "the place is gone while the tower stands";
  EXPECT_EQ(1, view.count("createSubMoneyNode 100"));
  EXPECT_EQ(1, Achievements::shared().count("build_tower"));

  // An upgrade puts a new unit on the board in place of the old one, so callers must carry on with
  // the returned pointer.
  const UnitPtr upgraded = board->upgradeTower(tower);
  ASSERT_TRUE(upgraded);
  EXPECT_EQ(2u, upgraded->getLevel());
  EXPECT_EQ(50, money(Counter::gears));
  EXPECT_FALSE(board->hasUnit(tower.get()));
  EXPECT_EQ(upgraded, board->getUnits().back());
  EXPECT_EQ(1, Achievements::shared().count("upgrade_towermax"));
  EXPECT_EQ(1, Achievements::shared().count("tower_upgrade_gun2"));
  EXPECT_FALSE(board->upgradeTower(upgraded)) << "already at the maximum level";

  board->removeTower(upgraded);
  EXPECT_EQ(125, money(Counter::gears)) << "the refund is the level-2 price × 0.5";
  EXPECT_FALSE(board->hasUnit(upgraded.get()));
  EXPECT_EQ(2u, view.places.size());
  EXPECT_TRUE(view.places.back()->getActive()) << "selling leaves an active place";
  // The finish figures keep the net spending: the refund of 75 is taken off the 250 paid, leaving
  // 175.
  EXPECT_EQ(100 + 150 - 75, board->getFinishParams().spentOnTowers);
  board->removeTower(upgraded);
  EXPECT_EQ(125, money(Counter::gears)) << "a tower no longer on the board refunds nothing";

  // Digging costs 50, so 49 is one gear short and must change neither the place nor the money,
  // while 60 pays and leaves 10.
  ScoreCounter::shared().setMoney(Counter::gears, 49, false);
  board->activateTowerPlace(closed);
  EXPECT_FALSE(closed->getActive()) << "digging re-checks the price";
  EXPECT_EQ(49, money(Counter::gears));
  ScoreCounter::shared().setMoney(Counter::gears, 60, false);
  board->activateTowerPlace(closed);
  EXPECT_TRUE(closed->getActive());
  EXPECT_EQ(10, money(Counter::gears));
}

TEST_F(TowersTest, UpgradesNeedResearchAndGears)
{
  board->loadLevel(0, GameMode::normal);
  view.setSelectedTowerPlaces(view.places[0].get());
  const UnitPtr tower = board->createTower("gun");
  ASSERT_TRUE(tower);
  EXPECT_FALSE(board->upgradeTower(tower)) << "researched level 1 stops at level 1 although the tower has 2";
  // Raising the tower's own limit removes the research obstacle, so the next refusal can only come
  // from the price: 149 gears against 150.
  tower->setMaxLevelForLevel(2);
  ScoreCounter::shared().setMoney(Counter::gears, 149, false);
  EXPECT_FALSE(board->upgradeTower(tower));
  EXPECT_EQ(149, money(Counter::gears));
}

TEST_F(TowersTest, AScriptedEventSpeedsUpTheTowersAround)
{
  board->loadLevel(0, GameMode::normal);
  view.setSelectedTowerPlaces(view.places[0].get());
  const UnitPtr tower = board->createTower("gun");
  ASSERT_TRUE(tower);
  const float delay = tower->getDelay();
  // With a delay of 0 every factor below would give 0 again and the comparisons would prove
  // nothing.
  ASSERT_GT(delay, 0);

  // The runner: any unit on the board that holds the event in its list.
  const UnitPtr runner = Unit::create("ini/units", "creep_a.xml");
  ASSERT_TRUE(runner);
  // The tower stands at (500, 450), about 28 units away: inside the radius of 100 and outside the
  // radius of 1 used at the end.
  runner->placeAt({480, 430});
  board->addUnit(runner);
  struct Case {
    const char* rate;
    const char* inverted;
    float factor;
  };
  float expected = delay;
  // The effects multiply up on one tower, so the order matters. 0.5 halves the delay and the
  // inverted 0.5 doubles it back; an inverted 0 and a negative rate leave it unchanged.
  for (const Case c :
       {Case{"0.5", "no", 0.5f}, Case{"0.5", "yes", 2.0f}, Case{"0", "yes", 1.0f}, Case{"-2", "no", 1.0f}}) {
    EventRateTowers event;
    event.setParam("property", "rate");
    event.setParam("rate", c.rate);
    event.setParam("radius", "100");
    event.setParam("inverted", c.inverted);
    event.execute(runner.get());
    expected *= c.factor;
    EXPECT_FLOAT_EQ(expected, tower->getDelay()) << "rate " << c.rate << " inverted " << c.inverted;
  }
  EventRateTowers far;
  far.setParam("property", "rate");
  far.setParam("rate", "0.5");
  far.setParam("radius", "1");
  far.execute(runner.get());
  EXPECT_FLOAT_EQ(expected, tower->getDelay()) << "out of range";
}
} // namespace
