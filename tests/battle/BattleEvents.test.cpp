// @file Tests of the battle's scripted events and of the awards.
#include "GameBoardFixture.h"

#include "battle/Awards.h"
#include "battle/BattleEvents.h"
#include "battle/SkillParams.h"
#include "framework/Factory.h"

#include <pugixml.hpp>

#include <cmath>

namespace {
// Runs events and awards on a started level 0. Most tests place their own creeps and call an event
// directly with text parameters; the first lets the board trigger it through a death.
class BattleEventsTest : public BoardTest {
protected:
  void SetUp() override
  {
    BoardTest::SetUp();
    // Registered before the level is loaded, so whatever is built from then on can find the events
    // by name.
    registerBattleEvents(Factory::shared());
    board->loadLevel(0, GameMode::normal);
    board->startGame();
    view.callWaves = false; // the level's own waves stay out of the way
  }
  // Puts a creep on the main line of the first route. EXPECT does not stop the test, so an unknown
  // name is reported here but still returns a null pointer to the caller.
  UnitPtr creepAt(const char* name, eng::Vec2 at)
  {
    const UnitPtr c = board->createCreep(name, board->getCreepsRoutes()[0].main, at);
    EXPECT_TRUE(c) << name;
    return c;
  }
  int creeps() const
  {
    int n = 0;
    for (const UnitPtr& u : board->getUnits())
      n += u->getType() == UnitType::creep ? 1 : 0;
    return n;
  }
};

TEST_F(BattleEventsTest, ACreepThatDiesSpawnsOthersWhoInheritItsReward)
{
  const UnitPtr spawner = creepAt("creep_spawner", {400, 400});
  // Cost and rate must be set before the health drops to zero, since the update that handles the
  // death hands them to the new creeps.
  spawner->setCost(33);
  spawner->setRate(2);
  spawner->setCurrentHealth(0);
  board->update(1.0f / 60);
  ASSERT_EQ(3, creeps()) << "three creeps where one died";
  const eng::Vec2 centre = spawner->getPosition();
  std::vector<float> angles;
  for (const UnitPtr& u : board->getUnits()) {
    if (u == spawner || u->getType() != UnitType::creep)
      continue;
    const eng::Vec2 d = u->getPosition() - centre;
    EXPECT_NEAR(40, d.length(), 1.5) << "on a circle of radius 40";
    EXPECT_EQ(33u, u->getCost());
    EXPECT_FLOAT_EQ(2, u->getRate());
    angles.push_back(std::atan2(d.y, d.x) * 180 / 3.14159265f);
  }
  ASSERT_EQ(3u, angles.size());
  // atan2 yields -180 to 180, so a difference can be negative. Adding 720 before the fmod brings
  // it into 0 to 360: angles of 70 and then -170 differ by -240, which becomes 480 and then 120.
  const float step = std::fmod(angles[1] - angles[0] + 720, 360);
  EXPECT_NEAR(120, step, 2) << "120 degrees apart";

  const int gears = money(Counter::gears);
  // The spawner has left the board by now: three creeps were counted in all, and three were found
  // besides it.
  board->getUnits().front()->setCurrentHealth(0);
  board->update(1.0f / 60);
  EXPECT_EQ(gears + 33, money(Counter::gears)) << "a spawned creep pays the dying creep's reward";
}

TEST_F(BattleEventsTest, CreateUnitWithNoNamesCreatesNothing)
{
  const UnitPtr runner = creepAt("creep_a", {400, 400});
  EventCreateUnit event;
  event.setParam("radius", "40");
  EXPECT_TRUE(event.createUnits(runner.get()).empty());
  // The same event is used again and keeps its radius; one of the two names can be built, so one
  // unit comes back.
  event.setParam("units", "creep_a,nosuchcreep");
  EXPECT_EQ(1u, event.createUnits(runner.get()).size()) << "a unit that cannot be built is skipped";
}

TEST_F(BattleEventsTest, DestroyTargetKillsTheFirstAllowedUnitsAndPays)
{
  std::vector<UnitPtr> four;
  // The creeps stand at x = 400, 410, 420 and 430, all within 20 of the runner at 420 and so well
  // inside the radius of 100. Their order of creation is what the last checks rely on.
  for (int i = 0; i < 4; ++i)
    four.push_back(creepAt("creep_a", {400.0f + 10 * i, 400}));
  const UnitPtr tough = creepAt("creep_tough", {420, 400});
  struct Case {
    const char* count;
    int killed;
  };
  // Both rounds share the same four creeps, so the count of 0 has to come first: it leaves them
  // all alive for the count of 2. That second round then pays 2 * 5 = 10 gears.
  for (const Case c : {Case{"0", 0}, Case{"2", 2}}) {
    const int gears = money(Counter::gears);
    EventDestroyTarget event;
    event.setParam("allowunits", "creep_a");
    event.setParam("count", c.count);
    event.setParam("radius", "100");
    event.setParam("gears", "5");
    event.execute(tough.get());
    int dead = 0;
    // Reads the pointers held by the test, with no board update in between, so the dead can still
    // be counted.
    for (const UnitPtr& u : four)
      dead += u->getCurrentHealth() <= 0 ? 1 : 0;
    EXPECT_EQ(c.killed, dead) << "count " << c.count;
    EXPECT_EQ(gears + 5 * c.killed, money(Counter::gears));
  }
  EXPECT_LE(four[0]->getCurrentHealth(), 0) << "board order: the oldest first";
  EXPECT_LE(four[1]->getCurrentHealth(), 0);
  EXPECT_GT(tough->getCurrentHealth(), 0) << "not an allowed unit";
}

TEST_F(BattleEventsTest, AreaDamageHitsAroundAndRestoresTheRunner)
{
  const UnitPtr near = creepAt("creep_tough", {450, 400});
  const UnitPtr farAway = creepAt("creep_tough", {800, 400});
  // Built without a tower place, so the test sets its position and adds it to the board itself.
  const UnitPtr runner = board->buildTower("gun", 1, nullptr);
  ASSERT_TRUE(runner);
  runner->placeAt({400, 400});
  board->addUnit(runner);
  // Kept from before the event, whose own radius of 100 and unit type must not stay on the runner
  // afterwards.
  const float radius = runner->getRadius();
  const float before = near->getCurrentHealth();
  EventAreaDamage event;
  event.setParam("radius", "100");
  event.setParam("sector", "10");
  event.setParam("asunittype", "tower");
  event.execute(runner.get());
  EXPECT_LT(near->getCurrentHealth(), before);
  // This creep stands 400 away, outside the radius of 100, and keeps its full health; the near one
  // stands 50 away.
  EXPECT_FLOAT_EQ(farAway->getHealth(), farAway->getCurrentHealth());
  EXPECT_FLOAT_EQ(radius, runner->getRadius());
  EXPECT_EQ(UnitType::tower, runner->getType());
}

TEST_F(BattleEventsTest, AwardsPayWhatTheyName)
{
  // Builds an award by its element's name and loads it from that element. The document is static
  // and is replaced on each call, so nodes of an earlier award are gone after the next one. An
  // unregistered name returns null.
  auto award = [](const char* xml) {
    static pugi::xml_document doc;
    doc.load_string(xml);
    const auto a = Factory::shared().build<Award>(doc.first_child().name());
    if (a)
      a->load(doc.first_child());
    return a;
  };
  const auto gold = award(R"(<awardscore count="40" score="gold"/>)");
  ASSERT_TRUE(gold);
  EXPECT_EQ(0, gold->type());
  gold->get();
  EXPECT_EQ(40, money(Counter::gold));
  // Gold is also written to the user data, as text.
  EXPECT_EQ("40", UserData::shared().get_string("scores_1"));
  const int gears = money(Counter::gears);
  const auto fuel = award(R"(<awardscore count="40" score="fuel"/>)");
  fuel->get();
  EXPECT_EQ(gears, money(Counter::gears)) << "an unknown score pays nothing rather than battle gears";
  EXPECT_EQ("", static_cast<AwardScore&>(*fuel).getScoreName());

  UserData::shared().tower_upgradeLevel("gun", 4);
  // "random" is settled while loading: the award already names a tower before get() is called.
  const auto upgrade = award(R"(<awardtowerupgrade tower="random"/>)");
  EXPECT_EQ("gun", static_cast<AwardTowerUpgrade&>(*upgrade).getTowerName());
  upgrade->get();
  // The level was set to 4, so the first get() reaches 5 and this one must leave it there.
  upgrade->get();
  EXPECT_EQ(5, UserData::shared().tower_upgradeLevel("gun")) << "at most 5";

  award(R"(<awardheropoint points="2"/>)")->get();
  // Points add up over separate awards: 2 + 3 = 5.
  award(R"(<awardheropoint points="3"/>)")->get();
  EXPECT_EQ("5", UserData::shared().get_string("heropoints_gift"));
  // Compared with the count before, so the check does not depend on how many items the user starts
  // with.
  const int items = UserData::shared().bonusitem_count(2);
  award(R"(<awardbonus index="2" count="3"/>)")->get();
  EXPECT_EQ(items + 3, UserData::shared().bonusitem_count(2));
}
} // namespace

namespace {
TEST_F(BattleEventsTest, BonusItemsAreDroppedOnlyNearARoad)
{
  // The road runs at y = 400 here, so with a limit of 50 a drop at y = 420 is 20 away and allowed,
  // while y = 600 is 200 away and refused.
  SkillParams::shared().setDistanceToRoad(50);
  const std::size_t before = board->getUnits().size();
  EXPECT_FALSE(board->createBonusItem({500, 600}, "bomb")) << "200 away from the road";
  // This spot is near enough to the road, so the unknown name alone is the reason for refusal.
  EXPECT_FALSE(board->createBonusItem({500, 420}, "nosuchitem"));
  EXPECT_EQ(before, board->getUnits().size());
  const UnitPtr item = board->createBonusItem({500, 420}, "bomb");
  ASSERT_TRUE(item);
  EXPECT_EQ(eng::Vec2(500, 420), item->getPosition());
  EXPECT_TRUE(board->hasUnit(item.get()));
  EXPECT_EQ(UnitType::other, item->getType());
}
} // namespace

namespace {
TEST_F(BattleEventsTest, ReverseRouteCreepsWalkTheNearestRouteBackwards)
{
  const UnitPtr runner = creepAt("creep_a", {700, 400});
  for (const char* full : {"yes", "no"}) {
    // Read again in each round, because the board updates at the end of the first round can move
    // the runner.
    const float runnerX = runner->getPosition().x;
    EventCreateUnitReverseRoute event;
    event.setParam("units", "creep_a");
    event.setParam("runfullroute", full);
    event.execute(runner.get());
    // A new unit goes to the end of the board's list; the check below catches a first round that
    // created nothing.
    const UnitPtr made = board->getUnits().back();
    ASSERT_NE(runner, made);
    const float startX = made->getPosition().x;
    // With the full route the creep starts at the road's far end, x = 900; otherwise it starts
    // where the runner stands.
    EXPECT_FLOAT_EQ(std::string(full) == "yes" ? 900 : runnerX, startX) << full;
    // Thirty updates make half a second of battle, enough for the walking direction to show in x.
    for (int i = 0; i < 30; ++i)
      board->update(1.0f / 60);
    EXPECT_LT(made->getPosition().x, startX) << "walking back towards the start, " << full;
  }
}
} // namespace
