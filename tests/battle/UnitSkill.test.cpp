// @file Unit skill tests and the two creep subclasses: shield counter, medic, events by time, sniper,
// walking while fighting, colour pulses; and a creep that spawns others when it dies.
#include "battle/UnitSkill.h"
#include "battle/BattleEvents.h"
#include "battle/UnitUnstoppable.h"
#include "battle/UnitWithFadeEffects.h"
#include "framework/Factory.h"

#include "UnitsTestSupport.h"

#include <algorithm>
#include <map>
#include <pugixml.hpp>

namespace {

/// Counts its runs by name, so descriptions can report what ran.
class CountingEvent : public EventBase {
public:
  // The map lives inside the function and is static, so all events share it and a test can read
  // the counts without holding any event. It outlasts a single test, which is why the fixture
  // empties it.
  static std::map<std::string, int>& counts()
  {
    static std::map<std::string, int> c;
    return c;
  }
  // A name not counted before enters the map at 0, so its first run gives 1. The node is ignored,
  // so the count does not depend on which node the event runs for.
  void execute(NodeExt*) override { ++counts()[_name]; }
  // Only "name" is kept; other attributes are dropped silently.
  void setParam(const std::string& name, const std::string& value) override
  {
    if (name == "name")
      _name = value;
  }
  std::string getParam(const std::string&) const override { return _name; }

private:
  // An event described without a name counts under "run", the key several tests below read.
  std::string _name = "run";
};

// Adds the counting event and the battle events to the plain units board, so that unit
// descriptions and inline skills can name them.
struct SkillBoard : UnitsBoard {
  void SetUp() override
  {
    // Events are booked before UnitsBoard::SetUp, because that call already loads a unit and a
    // description can only be built from event names the factory knows.
    Factory::shared().book<CountingEvent>("testcount");
    registerBattleEvents(Factory::shared());
    // The counts are static, so runs left by an earlier test in the same process would otherwise
    // add to this one's.
    CountingEvent::counts().clear();
    UnitsBoard::SetUp();
  }
};

TEST_F(SkillBoard, ShieldHalvesDamageAfterTheThirdHitForItsTime)
{
  UnitPtr tower = add("tower1.xml", {500, 450});
  UnitPtr creep = add("shielded.xml", {500, 400});
  std::vector<float> taken;
  for (int hit = 0; hit < 5; ++hit) {
    // Damage is read as the fall in health, so the list shows what reached the creep after the
    // shield: 10 for the first three hits, then 10 × 0.5 = 5.
    const float before = creep->getCurrentHealth();
    creep->applyDamage(tower.get(), 1);
    taken.push_back(before - creep->getCurrentHealth());
  }
  EXPECT_EQ(taken, (std::vector<float>{10, 10, 10, 5, 5})) << "the switch comes after the third hit";
  // The two updates bracket the shield's end: 3.9 s is still inside its four seconds, and 3.9 +
  // 0.2 = 4.1 s is past them.
  creep->update(3.9f);
  EXPECT_FLOAT_EQ(creep->getShieldRate(), 0.5f);
  creep->update(0.2f);
  EXPECT_FLOAT_EQ(creep->getShieldRate(), 1) << "four seconds later the count of three starts again";
  tower->clear();
  creep->clear();
}

TEST_F(SkillBoard, MedicHealsStandsForItsDurationAndWalksOn)
{
  UnitPtr medic = board.createCreep("medic", RouteSubType::main, 0);
  ASSERT_TRUE(medic);
  // Where the medic stands five seconds after it set out.
  UnitPtr hurt = add("shielded.xml", {340, 400});
  // Healing needs somebody hurt in reach. From 500 the single healing brings this creep to 510, so
  // a second one would show as 520.
  hurt->setCurrentHealth(500);
  // 4.9 s is 294 frames and the next 0.2 s adds 12, so the fifth second, frame 300, falls between
  // the two sets of checks.
  run(4.9f);
  EXPECT_TRUE(medic->isState(MachineUnit::state_move));
  EXPECT_EQ(CountingEvent::counts()["run"], 0);
  run(0.2f);
  EXPECT_EQ(CountingEvent::counts()["run"], 1) << "on_healing ran once";
  EXPECT_FLOAT_EQ(hurt->getCurrentHealth(), 510);
  EXPECT_TRUE(medic->isState(MachineUnit::state_stop));
  EXPECT_EQ(view.count("createEffect heal"), 1);
  // This brings the clock to 7.1 s, just past a two-second stop that began at about 5 s.
  run(2);
  EXPECT_TRUE(medic->isState(MachineUnit::state_move)) << "walks on after two seconds";
}

TEST_F(SkillBoard, MedicAmongHealthyCreepsNeverStops)
{
  UnitPtr medic = board.createCreep("medic", RouteSubType::main, 0);
  ASSERT_TRUE(medic);
  add("shielded.xml", {150, 400});
  // Six seconds go beyond the five after which the medic healed in the test above. The state is
  // checked on each frame, since a short stop could be over by the end and go unseen.
  for (int i = 0; i < 6 * 60; ++i) {
    board.update(1.f / 60);
    ASSERT_TRUE(medic->isState(MachineUnit::state_move)) << "frame " << i;
  }
  EXPECT_EQ(CountingEvent::counts()["run"], 0);
}

TEST_F(SkillBoard, EventsByTimeRunTheirCountAndTheStopListEveryPeriod)
{
  UnitPtr ticker = add("ticker.xml", {300, 600});
  // Half a second past the fifth period keeps the counts away from a frame boundary: five periods
  // have passed, and the sixth is not due.
  run(5.5f);
  EXPECT_EQ(CountingEvent::counts()["run"], 2) << "count 2";
  EXPECT_EQ(CountingEvent::counts()["stop"], 5) << "the stop list keeps running every period";
  // The second, period-less skill is inert: the unit's frame is not frozen.
  ticker->getEffect().fireDps = 1;
  // The burn is set by hand as a probe: it can lower the health only if the unit's frame still
  // gets as far as its effects.
  ticker->getEffect().fireTimeLeft = 1;
  const float before = ticker->getCurrentHealth();
  run(0.5f);
  EXPECT_LT(ticker->getCurrentHealth(), before);
}

TEST_F(SkillBoard, SniperShootsTheLastCreepInRangeAboutEveryFourAndAHalfSeconds)
{
  // Both creeps stand 50 to the side of the sniper and 100 away from it in height, so they are
  // equally far and distance cannot decide between them.
  UnitPtr sniper = add("sniper.xml", {500, 600});
  UnitPtr first = add("shielded.xml", {450, 500});
  UnitPtr last = add("shielded.xml", {550, 500});
  std::vector<int> shots;
  float health = last->getCurrentHealth();
  // Fourteen seconds hold the shots due at about 4, 8.5 and 13 s, while a fourth would come only
  // at 17.5 s.
  for (int f = 0; f < 14 * 60; ++f) {
    board.update(1.f / 60);
    // A frame in which the health fell counts as one shot, and its number gives the time in
    // sixtieths of a second.
    if (last->getCurrentHealth() < health)
      shots.push_back(f);
    health = last->getCurrentHealth();
  }
  ASSERT_EQ(shots.size(), 3u);
  EXPECT_NEAR(shots[0], 4 * 60, 3);
  EXPECT_NEAR(shots[1] - shots[0], 4.5 * 60, 3);
  EXPECT_FLOAT_EQ(first->getCurrentHealth(), 1000) << "the last creep in board order is the one aimed at";
  // Three shots of 7 make 21. The shield does not lower the sum, because it starts to halve damage
  // only after the third hit.
  EXPECT_FLOAT_EQ(1000 - last->getCurrentHealth(), 21) << "each shot carries the sniper's own damage";
}

TEST_F(SkillBoard, UnstoppableKeepsWalkingWhileItAttacks)
{
  // The subclass is created directly, since the fixture's add() builds a plain Unit. It is then
  // placed and added to the board by the same steps.
  auto u = UnitUnstoppable::create("ini/units", "unstoppable.xml");
  ASSERT_TRUE(u);
  u->placeAt({100, 400});
  board.addUnit(u);
  u->moveByRoute({{100, 400}, {900, 400}});
  UnitPtr creep = add("shielded.xml", {160, 400});
  run(1);
  // 190 lies 30 beyond the creep at 160, so a walker that stopped at its target would fail here.
  EXPECT_GT(u->getPositionX(), 190) << "walked on";
  EXPECT_LT(creep->getCurrentHealth(), 1000) << "and fought on the way";
  run(8);
  EXPECT_TRUE(u->getMoveFinished());
  EXPECT_FALSE(u->isWalking());
}

TEST_F(SkillBoard, BurningCreepPulsesTowardFireUnlessResistant)
{
  auto runner = UnitWithFadeEffects::create("ini/units", "runner.xml");
  auto resistant = UnitWithFadeEffects::create("ini/units", "resistant.xml");
  ASSERT_TRUE(runner && resistant);
  EXPECT_EQ(runner->getFireColor(), (eng::Color3B{255, 0, 0})) << "an empty colour gives the default";
  EXPECT_EQ(resistant->getIceColor(), eng::Color3B::black()) << "an absent one leaves black";
  UnitPtr burner = add("burner1.xml", {500, 450});
  // Both creeps get the same hit and the same half second, so a difference in colour can come only
  // from their own descriptions.
  for (auto* u : {runner.get(), resistant.get()}) {
    u->applyDamage(burner.get(), 1);
    u->update(0.5f);
  }
  EXPECT_EQ(runner->getColor(), (eng::Color3B{255, 0, 0})) << "full colour half a second in";
  EXPECT_EQ(resistant->getColor(), eng::Color3B::white());
  EXPECT_GT(resistant->getEffect().fireTotal, 0) << "it still burns";
  // 2.5 s after the hit the burn has run out, as it lasts 2 s.
  runner->update(2);
  EXPECT_EQ(runner->getColor(), eng::Color3B::white()) << "the burn wore off";
}

TEST_F(SkillBoard, BurnAndSlowFromAHitApplyAndWearOff)
{
  UnitPtr burner = add("burner1.xml", {500, 450});
  UnitPtr creep = board.createCreep("runner", RouteSubType::main, 0);
  ASSERT_TRUE(creep);
  creep->placeAt({480, 400});
  // The route is given again from the new place, so the creep walks on from beside the tower and
  // not from the start of the road.
  creep->moveByRoute({{480, 400}, {900, 400}});
  board.update(1.f / 60);
  board.update(1.f / 60);
  EXPECT_FLOAT_EQ(creep->getMover().getVelocity(), 50) << "slowed to half";
  const float x0 = creep->getPositionX();
  run(0.5f);
  // Half a second at 50 per second is 25; at full speed it would be 50. The tolerance of 1.5 is a
  // little under two frames of slowed walking.
  EXPECT_NEAR(creep->getPositionX() - x0, 25, 1.5f);
  run(1);
  EXPECT_FLOAT_EQ(creep->getMover().getVelocity(), 100) << "the slow wore off";
  run(1);
  // The burn takes 2 × 10 = 20 in frame-sized steps of about 0.17, so the tolerance of half a
  // point allows for three frames.
  EXPECT_NEAR(creep->getCurrentHealth(), 80, 0.5f) << "2 s of burning at 10 per second";
  EXPECT_FLOAT_EQ(creep->getEffect().fireTotal, 0);
}

TEST_F(SkillBoard, DyingCreepSpawnsOthersThatWalkItsRoute)
{
  UnitPtr spawner = board.createCreep("spawner", RouteSubType::main, 0);
  ASSERT_TRUE(spawner);
  // The reward is set by hand, so a 9 on the spawned creeps must have been handed over from this
  // one.
  spawner->setCost(9);
  run(1);
  spawner->setCurrentHealth(0);
  run(0.1f);
  int runners = 0;
  // The creeps are picked out by name, because the board also holds the fixture's keeper.
  for (const UnitPtr& u : board.getUnits())
    if (u->getName() == "runner") {
      ++runners;
      EXPECT_EQ(u->getCost(), 9u) << "the spawned creep pays the dying one's reward";
      EXPECT_TRUE(u->isState(MachineUnit::state_move));
    }
  EXPECT_EQ(runners, 2);
}

TEST_F(SkillBoard, UpgradedTowerKeepsItsFiringRhythm)
{
  UnitPtr old = add("tower1.xml", {500, 450});
  UnitPtr creep = add("shielded.xml", {500, 400});
  run(0.6f);
  ASSERT_TRUE(old->isState(MachineUnit::state_readyfire));
  UnitPtr next = Unit::create("ini/units", "tower1.xml", old.get());
  ASSERT_TRUE(next);
  // The new tower has not been updated or put on the board, so its state, charges and timer can
  // only come from the old tower passed to create().
  EXPECT_TRUE(next->isState(MachineUnit::state_readyfire));
  EXPECT_EQ(next->getCharges(), old->getCharges());
  EXPECT_FLOAT_EQ(next->getTimer(), old->getTimer());
  next->clear();
}

} // namespace

namespace {

// The stop's last frame takes its timer past "stopduration"; the stopped unit is outside "onlystates", and
// it used to stand there for ever (sharpshooters out of the towers' reach never ended their wave).
TEST_F(SkillBoard, AUnitStoppedByEventsByTimeWalksOnWhenTheStopEnds)
{
  UnitPtr pauser = board.createCreep("pauser", RouteSubType::main, 0);
  ASSERT_TRUE(pauser);
  ASSERT_TRUE(pauser->isState(MachineUnit::state_move));
  run(2.5f);
  EXPECT_TRUE(pauser->isState(MachineUnit::state_stop)) << "stopped after its first period";
  run(1.5f);
  EXPECT_TRUE(pauser->isState(MachineUnit::state_move)) << "walking again once the stop is over";
  EXPECT_EQ(CountingEvent::counts()["stop"], 1);
  // Eight seconds have now passed in all, enough for a second run but not for a third.
  run(4.0f);
  EXPECT_EQ(CountingEvent::counts()["run"], 2) << "the next period stops it again";
}

} // namespace

namespace {

// A skill bound to states acts in those states only, whatever the state's number; the names are matched
// once when the skill is read, so a table over every state shows the match is by name.
TEST_F(SkillBoard, SkillsBoundToStatesActInThoseStatesOnly)
{
  struct Case {
    const char* skill;
    std::vector<int> actsIn;
  };
  // The rows cover one state, a comma-separated list, a name that belongs to no state and so must
  // match nothing, and no restriction at all, which acts in all ten states.
  const Case cases[] = {
      {R"(<runeventsbytime frequence="1" onlystates="move"><eventlist><testcount name="probe"/></eventlist></runeventsbytime>)",
       {MachineUnit::state_move}},
      {R"(<runeventsbytime frequence="1" onlystates="stop,sleep"><eventlist><testcount name="probe"/></eventlist></runeventsbytime>)",
       {MachineUnit::state_sleep, MachineUnit::state_stop}},
      {R"(<runeventsbytime frequence="1" onlystates="walking"><eventlist><testcount name="probe"/></eventlist></runeventsbytime>)",
       {}},
      {R"(<runeventsbytime frequence="1"><eventlist><testcount name="probe"/></eventlist></runeventsbytime>)",
       {MachineUnit::state_enter, MachineUnit::state_sleep, MachineUnit::state_cocking,
        MachineUnit::state_relaxation, MachineUnit::state_readyfire, MachineUnit::state_charging,
        MachineUnit::state_waittarget, MachineUnit::state_move, MachineUnit::state_stop,
        MachineUnit::state_death}},
  };
  // A walker with a route, so that it stays in the states it is put in (some lead on at once).
  UnitPtr unit = board.createCreep("pauser", RouteSubType::main, 0);
  ASSERT_TRUE(unit);
  std::vector<int> reached;
  for (const Case& c : cases) {
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string(c.skill));
    // Walking the states by number relies on them being consecutive, with state_enter first and
    // state_death last.
    for (int state = MachineUnit::state_enter; state <= MachineUnit::state_death; ++state) {
      // A new skill for each state starts with its timer at zero, so time gathered in one state
      // cannot set off an event in the next.
      UnitSkillPtr skill = UnitSkill::create(doc.first_child(), unit.get());
      ASSERT_TRUE(skill);
      unit->start(state);
      // start() may lead on to another state at once, so the expectation is worked out from the
      // state actually reached.
      const int now = unit->current_state_id();
      reached.push_back(now);
      CountingEvent::counts().clear();
      // One step of 1.5 s passes a period of 1 s once and not twice, so the count is exactly 1 or
      // 0.
      skill->update(1.5f, unit.get());
      const bool expected = std::find(c.actsIn.begin(), c.actsIn.end(), now) != c.actsIn.end();
      EXPECT_EQ(CountingEvent::counts()["probe"], expected ? 1 : 0)
          << c.skill << " in " << MachineUnit::stateName(now);
    }
  }
  // Guards against an empty success: if start() always led elsewhere, the table would prove
  // little, so the states named in the restricted rows must really have been reached.
  for (int state : {MachineUnit::state_sleep, MachineUnit::state_move, MachineUnit::state_stop})
    EXPECT_NE(std::find(reached.begin(), reached.end(), state), reached.end())
        << MachineUnit::stateName(state);
  unit->clear();
}

// The plain "onlystate" of a skill: the unit's frame updates the skill only in the state of that name.
TEST_F(SkillBoard, AUnitsFrameUpdatesASkillWithOneStateInThatStateAlone)
{
  struct Case {
    const char* onlyState;
    int state;
    bool acts;
  };
  // An empty name means no restriction, while "nowhere", which names no state, keeps the skill
  // from acting.
  const Case cases[] = {
      {"", MachineUnit::state_move, true},         {"", MachineUnit::state_stop, true},
      {"move", MachineUnit::state_move, true},     {"move", MachineUnit::state_stop, false},
      {"stop", MachineUnit::state_stop, true},     {"stop", MachineUnit::state_sleep, false},
      {"nowhere", MachineUnit::state_move, false}, {"sleep", MachineUnit::state_sleep, true},
  };
  for (const Case& c : cases) {
    // Each case takes a new creep, because addSkill() adds to the unit and an earlier case's skill
    // would count under "probe" as well.
    UnitPtr unit = board.createCreep("pauser", RouteSubType::main, 0);
    ASSERT_TRUE(unit);
    pugi::xml_document doc;
    const std::string text = std::string(R"(<runeventsbytime frequence="1" onlystate=")") + c.onlyState +
                             R"("><eventlist><testcount name="probe"/></eventlist></runeventsbytime>)";
    ASSERT_TRUE(doc.load_string(text.c_str()));
    unit->addSkill(UnitSkill::create(doc.first_child(), unit.get()));
    unit->start(c.state);
    ASSERT_TRUE(unit->isState(c.state)) << MachineUnit::stateName(c.state);
    CountingEvent::counts().clear();
    // The unit is updated, not the skill as in the test above, because "onlystate" is applied by
    // the unit's frame. The creep's own skills count under other names and leave "probe" alone.
    unit->update(1.5f);
    EXPECT_EQ(CountingEvent::counts()["probe"], c.acts ? 1 : 0)
        << '"' << c.onlyState << "\" in " << MachineUnit::stateName(c.state);
    unit->clear();
  }
}

} // namespace
