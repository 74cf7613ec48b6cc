// @file Unit tests on a board: descriptions, walking, firing in charges, damage, bullets, the catalogue.
#include "battle/Bullet.h"
#include "battle/UnitSkill.h"
#include "battle/mlUnitInfo.h"
#include "foundation/UserData.h"

#include "UnitsTestSupport.h"

#include <cmath>
#include <functional>
#include <pugixml.hpp>
#include <string>
#include <utility>
#include <vector>

namespace {

using UnitBoard = UnitsBoard;

// Plays units on a board in steps of 1/60 s and checks positions, health, states, hit frames and
// kills. Units are built from description files and put on the board, and board.update or run then
// lets them walk, fire, die and leave. Bullets are units as well: some tests let a tower launch
// them and search the board, others create them directly and step them alone. Health listeners are
// called from within setCurrentHealth, so their tests need no frames. Tests that read shared data
// set it up first, because it outlives the board.
TEST_F(UnitBoard, MissingDescriptionBuildsNothing)
{
  EXPECT_FALSE(Unit::create("ini/units", "no_such_unit.xml"));
  // A slash is added only between two parts that lack one; an empty folder adds none, so the name
  // stays relative.
  EXPECT_EQ(Unit::joinPath("", "a.xml"), "a.xml");
  EXPECT_EQ(Unit::joinPath("ini/units/", "a.xml"), "ini/units/a.xml");
  EXPECT_EQ(Unit::joinPath("ini/units", "a.xml"), "ini/units/a.xml");
}

TEST_F(UnitBoard, BadMachineDataIsSkippedAndTheUnitStaysUsable)
{
  UnitPtr odd = Unit::create("ini/units", "oddmachine.xml");
  ASSERT_TRUE(odd);
  EXPECT_TRUE(odd->isState(MachineUnit::state_sleep)) << "an unknown start state leaves the unit asleep";
  // Offering the unit itself spares a second unit. It then holds a reference to itself, which is
  // why the test ends with clear.
  odd->capture_targets({odd});
  EXPECT_TRUE(odd->isState(MachineUnit::state_sleep)) << "no transition reached a placeholder state";
  EXPECT_EQ(odd->getUnitLayer(), UnitLayer::any) << "an empty unitlayer gives any";
  EXPECT_EQ(odd->getBulletParams().size(), 1u) << "malformed bullet_params entries are skipped";
  // Waiting for a target with no facings to draw from must not divide by zero.
  odd->restart(MachineUnit::state_waittarget);
  EXPECT_TRUE(odd->isState(MachineUnit::state_move) || odd->isState(MachineUnit::state_stop));
  odd->clear();
}

TEST_F(UnitBoard, CreepWalksItsRouteAtSpeedAndReachesTheEnd)
{
  UnitPtr creep = board.createCreep("creep", RouteSubType::main, 0);
  ASSERT_TRUE(creep);
  EXPECT_TRUE(creep->isState(MachineUnit::state_move));
  // The creep is at 200 after one second at 100 per second, so its road begins at 100.
  run(1);
  EXPECT_NEAR(creep->getPositionX(), 200, 3) << "100 units per second along a horizontal road";
  // Together with the first second this makes 8.5 s, or 850 units, so the road has to be no longer
  // than that for the creep to be gone.
  run(7.5f);
  EXPECT_TRUE(creep->getMoveFinished() || !board.hasUnit(creep.get()));
  EXPECT_FALSE(board.hasUnit(creep.get())) << "a creep at the end of its road leaves the board";
  EXPECT_EQ(ScoreCounter::shared().getMoney(Counter::lives), 19) << "and costs its lifecost";
}

TEST_F(UnitBoard, TowerFiresInChargesOfThreeHalfASecondApart)
{
  UnitPtr tower = add("tower1.xml", {500, 450});
  UnitPtr creep = add("creep.xml", {500, 400});
  // Enough health to outlast the 300 frames, since a creep that died would end the series of hits.
  creep->setHealth(1000);
  std::vector<int> hitFrames;
  float last = creep->getCurrentHealth();
  for (int f = 0; f < 300; ++f) {
    board.update(1.f / 60);
    // A hit is seen as a drop of health between two frames, so two hits within one frame would be
    // recorded as one; the sum at the end of the test would then not add up.
    if (creep->getCurrentHealth() < last)
      hitFrames.push_back(f);
    last = creep->getCurrentHealth();
  }
  // Three hits give the two gaps inside a charge and the fourth gives the pause after it. Half a
  // second is 30 frames, and the pause of 2.5 s is about 150, which the bound of 140 leaves some
  // slack for.
  ASSERT_GE(hitFrames.size(), 4u);
  EXPECT_NEAR(hitFrames[1] - hitFrames[0], 30, 1);
  EXPECT_NEAR(hitFrames[2] - hitFrames[1], 30, 1);
  // After the third shot the charge is spent: 0.5 s to notice, then 2 s of charging.
  EXPECT_GT(hitFrames[3] - hitFrames[2], 140);
  EXPECT_FLOAT_EQ(creep->getCurrentHealth(), 1000 - 10.f * static_cast<float>(hitFrames.size()));
}

TEST_F(UnitBoard, TowerKillsACreepOnceAndTheKillIsCountedOnce)
{
  UnitPtr tower = add("tower1.xml", {500, 450});
  UnitPtr creep = add("creep.xml", {500, 400});
  // At 10 a hit the creep goes from 25 to 15, 5 and below 0, so it dies on the third shot, within
  // one charge and well inside the 5 seconds.
  creep->setHealth(25);
  run(5);
  EXPECT_FALSE(board.hasUnit(creep.get()));
  EXPECT_EQ(board.getFinishParams().creepsKilled, 1);
  // A dead creep has to leave the target list too, or the tower would go on holding a reference to
  // it.
  EXPECT_TRUE(tower->getTargets().empty());
}

// The bar is set only when what it shows from changes: a step table of health, full health and the health
// the bar measures against, each row checked against the bar the figures give.
TEST_F(UnitBoard, TheHealthBarFollowsEveryChangeOfHealthAndOfFullHealth)
{
  UnitPtr creep = add("creep.xml", {500, 400});
  ASSERT_TRUE(creep);
  IndicatorNode* bar = creep->getHealthIndicator();
  ASSERT_NE(bar, nullptr);
  creep->setHealth(100);
  // The rows are steps in the life of one creep: each starts from the bar the row before left, so
  // moving a row changes what it tests.
  struct Step {
    const char* what;
    float rate; // applied first when not 0 (sets full health and the current one)
    float health;
    bool visible;
    float progress;
  };
  // NaN is not equal to itself, so a check for an unchanged value cannot recognise it. Both NaN
  // rows therefore have to end in the same hidden bar at 0.
  const float nan = std::nanf("");
  const Step steps[] = {
      {"hurt", 0, 40, true, 0.4f},
      {"the same again", 0, 40, true, 0.4f},
      {"healed to full", 0, 100, false, 1},
      {"full again", 0, 100, false, 1},
      {"dead", 0, 0, false, 0},
      {"negative zero", 0, -0.f, false, 0},
      {"back", 0, 50, true, 0.5f},
      {"a rate doubles full health", 2, 50, true, 0.25f},
      {"the same figures", 0, 50, true, 0.25f},
      {"nan", 0, nan, false, 0},
      {"nan again", 0, nan, false, 0},
      {"a rate of one, health 200", 1, 200, false, 1},
      {"over full", 0, 150, false, 1},
  };
  // The bar shows only while health lies between 0 and full. A rate of 2 makes full health 200, so
  // 50 fills a quarter. A rate of 1 brings it back to 100 rather than keeping 200, which is why
  // 150 counts as over full.
  for (const Step& s : steps) {
    // The rate has to come before the health, because it also sets the current health and would
    // overwrite the row's figure.
    if (s.rate != 0)
      creep->setRate(s.rate);
    creep->setCurrentHealth(s.health);
    EXPECT_EQ(bar->isVisible(), s.visible) << s.what;
    EXPECT_FLOAT_EQ(bar->getProgress(), s.progress) << s.what;
  }
  creep->clear();
}

// Each health listener is called in place, and one that removes itself or others while it is called does not
// stop the others of that change.
TEST_F(UnitBoard, HealthListenersHearEveryChangeAndMayLeaveWhileTheyAreCalled)
{
  UnitPtr creep = add("creep.xml", {500, 400});
  ASSERT_TRUE(creep);
  std::vector<std::string> heard;
  // Alone: it leaves on its second call.
  int calls = 0;
  creep->addHealthListener(1, [&](float current, float) {
    heard.push_back("one " + std::to_string(static_cast<int>(current)));
    // The listener leaves from inside its own call on the second change, so 90 and 80 are heard
    // and 70 is not.
    if (++calls == 2)
      creep->removeHealthListener(1);
  });
  creep->setCurrentHealth(90);
  creep->setCurrentHealth(80);
  creep->setCurrentHealth(70);
  EXPECT_EQ(heard, (std::vector<std::string>{"one 90", "one 80"}));
  // Two: the first removes the second, which is still told of this change but of no later one.
  heard.clear();
  creep->addHealthListener(1, [&](float current, float) {
    heard.push_back("first " + std::to_string(static_cast<int>(current)));
    // This runs again at 50, when listener 2 is already gone, so removing an id nobody holds must
    // do nothing.
    creep->removeHealthListener(2);
  });
  creep->addHealthListener(2, [&](float current, float) {
    heard.push_back("second " + std::to_string(static_cast<int>(current)));
  });
  creep->setCurrentHealth(60);
  creep->setCurrentHealth(50);
  EXPECT_EQ(heard, (std::vector<std::string>{"first 60", "second 60", "first 50"}));
  // A listener keeps its state from one call to the next: it is called in place, not as a copy.
  heard.clear();
  creep->removeHealthListener(1);
  creep->addHealthListener(
      3, [&heard, count = 0](float, float) mutable { heard.push_back(std::to_string(++count)); });
  // Calling a copy would raise the count in the copy and log 1 twice.
  creep->setCurrentHealth(40);
  creep->setCurrentHealth(30);
  EXPECT_EQ(heard, (std::vector<std::string>{"1", "2"}));
  creep->clear();
}

// A call of the listeners reaches every listener there was when it began, with the callback it had then,
// whatever the listeners add, replace or remove while it runs, and whether or not they change the health
// again from inside; a listener that leaves is not destroyed while it runs.
TEST_F(UnitBoard, HealthListenersChangedWhileTheyAreCalledHearTheChangeAsTheListStoodAtItsStart)
{
  UnitPtr creep = add("creep.xml", {500, 400});
  ASSERT_TRUE(creep);
  std::vector<std::string> heard;
  // The name is captured by value, since the listener outlives the argument it was built from.
  const auto say = [&](const std::string& who) {
    return [&heard, who](float current, float) { heard.push_back(who + " " + std::to_string(int(current))); };
  };
  struct Case {
    const char* what;
    std::function<void()> during; // what listener 2 does on its first call
    std::vector<std::string> first, second;
  };
  // Listener 2 reads its own capture again after the change: it must still be there.
  const std::vector<Case> cases = {
      {"2 leaves",
       [&] { creep->removeHealthListener(2); },
       {"1 90", "2 90", "2 back", "3 90"},
       {"1 80", "3 80"}},
      {"2 removes 3, told all the same",
       [&] { creep->removeHealthListener(3); },
       {"1 90", "2 90", "2 back", "3 90"},
       {"1 80", "2 80"}},
      {"2 removes 1, already told",
       [&] { creep->removeHealthListener(1); },
       {"1 90", "2 90", "2 back", "3 90"},
       {"2 80", "3 80"}},
      {"2 adds 4, told from the next change",
       [&] { creep->addHealthListener(4, say("4")); },
       {"1 90", "2 90", "2 back", "3 90"},
       {"1 80", "2 80", "3 80", "4 80"}},
      {"2 replaces 3",
       [&] { creep->addHealthListener(3, say("new3")); },
       {"1 90", "2 90", "2 back", "3 90"},
       {"1 80", "2 80", "new3 80"}},
      {"2 replaces itself",
       [&] { creep->addHealthListener(2, say("new2")); },
       {"1 90", "2 90", "2 back", "3 90"},
       {"1 80", "new2 80", "3 80"}},
      {"2 hurts the unit again: the inner change goes to all three first",
       [&] { creep->setCurrentHealth(85); },
       {"1 90", "2 90", "1 85", "2 85", "3 85", "2 back", "3 90"},
       {"1 80", "2 80", "3 80"}},
      {"2 leaves and hurts the unit again: the inner change goes to the list as it is then",
       [&] {
         // Listener 2 is gone before the inner change, so 85 reaches only 1 and 3. The outer call
         // then goes on with its own list and its own value: 3 hears 90 after it has heard 85.
         creep->removeHealthListener(2);
         creep->setCurrentHealth(85);
       },
       {"1 90", "2 90", "1 85", "3 85", "2 back", "3 90"},
       {"1 80", "3 80"}},
  };
  for (const Case& c : cases) {
    heard.clear();
    // Adding under an id in use replaces the callback, so 1, 2 and 3 are fresh for each row and
    // only 4 needs removing. Calls go by id, not by time of adding: the first row drops 2, yet the
    // second row expects it between 1 and 3.
    creep->addHealthListener(1, say("1"));
    bool once = true;
    // The callback refers to variables that end with this pass. Where it is still registered, the
    // next row replaces it before changing the health again.
    creep->addHealthListener(2, [&, me = std::string("2")](float current, float) {
      heard.push_back(me + " " + std::to_string(int(current)));
      // The flag is cleared before the action runs, because an action that changes the health
      // comes back into this listener; otherwise that would recurse without end.
      if (std::exchange(once, false)) {
        c.during();
        heard.push_back(me + " back");
      }
    });
    creep->addHealthListener(3, say("3"));
    creep->removeHealthListener(4);
    creep->setCurrentHealth(90);
    EXPECT_EQ(heard, c.first) << c.what;
    heard.clear();
    creep->setCurrentHealth(80);
    EXPECT_EQ(heard, c.second) << c.what;
  }
  creep->clear();
}

// A listener may take its unit off the board and let go of the last reference to it: the listeners after it
// still hear the change, and the unit goes once the call is over.
TEST_F(UnitBoard, AUnitRemovedAndReleasedByItsOwnHealthListenerLivesToTheEndOfTheCall)
{
  UnitPtr creep = add("creep.xml", {500, 400});
  ASSERT_TRUE(creep);
  // The counted reference is reset inside the first listener, so the test needs a plain pointer to
  // reach the unit during the call. That pointer must not be followed after setCurrentHealth has
  // returned.
  Unit* raw = creep.get();
  // A child of the unit loses its parent when the unit goes.
  const eng::IntrusivePtr<eng::Node> probe = eng::Node::create();
  // The test holds the child itself, so the child survives the unit and its parent can be read to
  // tell whether the unit still stands, without touching the unit.
  raw->addChild(probe);
  std::vector<std::string> heard;
  raw->addHealthListener(1, [&](float, float) {
    heard.push_back("remover");
    // The board's reference and the test's own go one after the other, which leaves only what the
    // running call holds.
    board.remove(creep);
    creep.reset();
    EXPECT_FALSE(board.hasUnit(raw));
    EXPECT_EQ(probe->getParent(), raw) << "the unit still stands while its listeners are called";
  });
  raw->addHealthListener(2, [&](float current, float) {
    heard.push_back("after " + std::to_string(int(current)));
    EXPECT_EQ(probe->getParent(), raw);
  });
  raw->setCurrentHealth(10);
  EXPECT_EQ(heard, (std::vector<std::string>{"remover", "after 10"}));
  EXPECT_EQ(probe->getParent(), nullptr) << "and is gone once they have been called";
}

TEST_F(UnitBoard, DamageGoesThroughArmourShieldAndRage)
{
  UnitPtr attacker = add("tower1.xml", {500, 450});
  UnitPtr victim = add("creep.xml", {500, 400});
  victim->getEffect().armor = 4;
  // shield 0.5 on the victim, rage 2 on the attacker, through the counter skills' own switch
  pugi::xml_document doc;
  doc.load_string(
      R"(<s><skillcounter skilltype="shield" skillvalue="0.5"/><skillcounter skilltype="rage" skillvalue="2"/></s>)");
  auto shield = UnitSkill::create(doc.first_child().first_child(), victim.get());
  auto rage = UnitSkill::create(doc.first_child().last_child(), attacker.get());
  // The cast is unchecked and relies on a skillcounter element building a UnitSkillCounter;
  // another kind of element in the text above would make it undefined behaviour.
  static_cast<UnitSkillCounter*>(shield.get())->execute();
  static_cast<UnitSkillCounter*>(rage.get())->execute();
  victim->applyDamage(attacker.get(), 1);
  // Rage 2 and shield 0.5 cancel out, so a base damage of 10 less 4 armour leaves 6. The order
  // matters: armour taken off between the two would give (20 - 4) * 0.5 = 8.
  EXPECT_FLOAT_EQ(victim->getCurrentHealth(), 94);
  static_cast<UnitSkillCounter*>(shield.get())->executeBack();
  EXPECT_FLOAT_EQ(victim->getShieldRate(), 1);
}

TEST_F(UnitBoard, LineBulletFliesToWhereTheTargetWasAndHits)
{
  UnitPtr gun = add("gun1.xml", {300, 450});
  UnitPtr creep = add("creep.xml", {500, 400});
  creep->setHealth(100);
  board.update(1.f / 60);
  board.update(1.f / 60);
  board.update(1.f / 60);
  BulletPtr bullet;
  // A launched bullet stands among the board's units, so it is found by its type. Holding a
  // reference keeps it readable after it has left the board.
  for (const UnitPtr& u : board.getUnits())
    if (auto* b = dynamic_cast<Bullet*>(u.get()))
      bullet = b;
  ASSERT_TRUE(bullet) << "the shot launched a bullet";
  EXPECT_EQ(bullet->getTargetPoint(), (eng::Vec2{500, 400}));
  EXPECT_FLOAT_EQ(creep->getCurrentHealth(), 100) << "no damage before arrival";
  // The limit of 60 frames turns a bullet that stays on the board into a failed check instead of
  // an endless loop.
  for (int i = 0; i < 60 && board.hasUnit(bullet.get()); ++i)
    board.update(1.f / 60);
  EXPECT_TRUE(bullet->hasHit());
  EXPECT_FLOAT_EQ(creep->getCurrentHealth(), 70);
  EXPECT_FALSE(board.hasUnit(bullet.get())) << "a bullet leaves the board when its death ends";
  EXPECT_EQ(board.getFinishParams().score, 0);
}

TEST_F(UnitBoard, BurnSetByABulletIsTheShootersKill)
{
  // The burner stays off the board: only its one bullet hits.
  UnitPtr burner = Unit::create("ini/units", "burner1.xml");
  ASSERT_TRUE(burner);
  burner->placeAt({300, 400});
  UnitPtr creep = add("creep.xml", {400, 400});
  creep->setHealth(5);
  // Built by hand with the burner as shooter and started 10 units short of the creep, so the
  // shooter itself needs no frames.
  auto bullet = Bullet::create("ini/units/bullet_line.xml", burner.get(), creep.get(), 0, {390, 400},
                               burner->getEffect());
  ASSERT_TRUE(bullet);
  board.addUnit(bullet);
  for (int i = 0; i < 30 && !bullet->hasHit(); ++i)
    board.update(1.f / 60);
  ASSERT_TRUE(bullet->hasHit());
  // If the bullet had killed the creep, the kill would say nothing about who is credited for the
  // burn.
  ASSERT_GT(creep->getCurrentHealth(), 0) << "the bullet itself deals no damage";
  run(1);
  ASSERT_LE(creep->getCurrentHealth(), 0) << "the burn finished it";
  const auto& killers = board.getKillers();
  ASSERT_EQ(killers.size(), 1u);
  EXPECT_EQ(killers.begin()->first, burner.get()) << "credited to the shooter, not the bullet";
  EXPECT_EQ(killers.begin()->second.victims.size(), 1u);
}

TEST_F(UnitBoard, BulletMissesATargetThatMovedAway)
{
  UnitPtr gun = add("gun1.xml", {300, 450});
  UnitPtr creep = add("creep.xml", {500, 400});
  run(3.f / 60);
  BulletPtr bullet;
  for (const UnitPtr& u : board.getUnits())
    if (auto* b = dynamic_cast<Bullet*>(u.get()))
      bullet = b;
  ASSERT_TRUE(bullet);
  // The creep is moved 60 units after the launch. A line bullet keeps the point it was aimed at,
  // so it arrives where nobody stands any more.
  creep->placeAt({560, 400});
  for (int i = 0; i < 60 && board.hasUnit(bullet.get()); ++i)
    board.update(1.f / 60);
  EXPECT_FALSE(bullet->hasHit());
  EXPECT_FALSE(board.hasUnit(bullet.get())) << "a missing bullet leaves the board too";
}

TEST_F(UnitBoard, ParabolicBulletArcsAboveTheLineAndLands)
{
  UnitPtr shooter = add("mortar1.xml", {300, 400});
  UnitPtr creep = add("creep.xml", {500, 400});
  auto bullet = Bullet::create("ini/units/bullet_parabolic.xml", shooter.get(), creep.get(), 0, {300, 400},
                               shooter->getEffect());
  ASSERT_TRUE(bullet);
  EXPECT_GE(bullet->getParabolicDuration(), 0.5f);
  EXPECT_LE(bullet->getParabolicDuration(), 0.9f);
  board.addUnit(bullet);
  const float d = bullet->getParabolicDuration();
  float peak = 0;
  for (int i = 0; i < 120 && board.hasUnit(bullet.get()); ++i) {
    // Only the bullet is stepped, so the creep and the mortar stay as they are. It takes itself
    // off the board from its own updates, which ends the loop.
    bullet->update(1.f / 60);
    // Start and goal are both at height 400, so what exceeds 400 is the height of the arc above
    // the straight line.
    peak = std::max(peak, bullet->getPositionY() - 400);
  }
  EXPECT_NEAR(peak, 200, 5) << "duration " << d;
  EXPECT_TRUE(bullet->hasHit());
}

TEST_F(UnitBoard, SteeringBulletFollowsItsTargetAndStaysStuckInIt)
{
  UnitPtr gun = add("gun1.xml", {300, 400});
  UnitPtr creep = add("creep.xml", {500, 400});
  // The value reads as 0 across and 20 up, which lifts the aim from the creep's (500, 400) to
  // (500, 420).
  creep->getParamCollection().set("head", "0x20");
  // The node has to hang on the creep under this name before the hit, as that is where the bullet
  // is attached.
  auto holder = eng::Node::create();
  creep->addChild(holder, 0, std::string("bullet_node"));
  auto bullet =
      Bullet::create("ini/units/bullet_stuck.xml", gun.get(), creep.get(), 0, {300, 400}, gun->getEffect());
  ASSERT_TRUE(bullet);
  EXPECT_EQ(bullet->getTargetPoint(), (eng::Vec2{500, 420})) << "aimed at the body part";
  board.addUnit(bullet);
  bullet->update(1.f / 60);
  // Moved 100 units after the first step, so a bullet that kept its launch point would miss.
  creep->placeAt({500, 300});
  for (int i = 0; i < 60 && !bullet->hasHit(); ++i)
    bullet->update(1.f / 60);
  EXPECT_TRUE(bullet->hasHit()) << "the steering bullet followed the creep";
  EXPECT_EQ(bullet->getParent(), holder.get()) << "stuck in the target's bullet node";
  for (int i = 0; i < 20; ++i)
    bullet->update(1.f / 60);
  EXPECT_FALSE(board.hasUnit(bullet.get()));
  EXPECT_EQ(bullet->getParent(), holder.get())
      << "a stuck bullet stays on the target after it leaves the board";
}

TEST_F(UnitBoard, AShotIsBuiltWithoutAHealthBarOrAResearchLevel)
{
  // A tower of the same type reads both; the shot a tower fires (a tower's unit too) reads neither.
  UserData::shared().tower_upgradeLevel("gun", 3);
  // The shot's own type gets a level too, so that its missing level comes from being a shot and
  // not from there being nothing to read.
  UserData::shared().tower_upgradeLevel("bullet_line", 2);
  UnitPtr gun = add("gun1.xml", {300, 400});
  UnitPtr creep = add("creep.xml", {500, 400});
  ASSERT_TRUE(gun && creep);
  EXPECT_TRUE(gun->getHealthIndicator());
  EXPECT_EQ(gun->getMaxLevelForLevel(), 3u);
  auto bullet =
      Bullet::create("ini/units/bullet_line.xml", gun.get(), creep.get(), 0, {300, 400}, gun->getEffect());
  ASSERT_TRUE(bullet);
  // Even with the type of a tower the shot must have no bar and no level.
  bullet->setType(UnitType::tower);
  EXPECT_FALSE(bullet->getHealthIndicator());
  for (const auto& child : bullet->getChildren())
    EXPECT_FALSE(dynamic_cast<IndicatorNode*>(child.get())) << "no bar among the shot's children";
  // Converting -1 to unsigned gives the largest value of the type, so a comparison of a level with
  // this limit does not hold it back.
  EXPECT_EQ(bullet->getMaxLevelForLevel(), static_cast<unsigned>(-1)) << "never upgraded";
  board.addUnit(bullet);
  for (int i = 0; i < 60 && board.hasUnit(bullet.get()); ++i)
    board.update(1.f / 60);
  EXPECT_TRUE(bullet->hasHit()) << "the shot flies and hits without them";
  // The user data is shared, so the levels go back to 0 for the tests that follow.
  UserData::shared().tower_upgradeLevel("gun", 0);
  UserData::shared().tower_upgradeLevel("bullet_line", 0);
}

TEST_F(UnitBoard, BulletParamsGiveTheStartOffsetAndRotationByFacing)
{
  UnitPtr gun = Unit::create("ini/units", "gun1.xml");
  ASSERT_TRUE(gun);
  EXPECT_EQ(gun->getBulletParam(90).rotation, 45);
  EXPECT_EQ(gun->getBulletParam(90).offset, (eng::Vec2{0, 30}));
  EXPECT_EQ(gun->getBulletParam(0).offset, (eng::Vec2{}));
}

TEST(mlUnitInfo, TemplateChainMergesRootAttributesNearestFirst)
{
  // This test has no fixture, so it points the file lookup at the test descriptions itself. The
  // cached entries are then dropped, so that what is read comes from those files.
  useUnitFixtures();
  mlUnitInfo::shared().clear();
  const auto& info = mlUnitInfo::shared().info("templated");
  EXPECT_FLOAT_EQ(info.radius, 1);
  EXPECT_FLOAT_EQ(info.health, 20);
  EXPECT_FLOAT_EQ(info.velocity, 33);
  EXPECT_EQ(info.type, UnitType::tower);
  EXPECT_EQ(info.layer, UnitLayer::sky);
  EXPECT_FLOAT_EQ(info.damage, 7) << "root damage when effects give none";

  const auto& loop = mlUnitInfo::shared().info("loop_a");
  EXPECT_FLOAT_EQ(loop.health, 9) << "a looping chain stops instead of hanging";
  const auto& missing = mlUnitInfo::shared().info("nothing_here");
  EXPECT_EQ(missing.type, UnitType::other);
  // The name was asked for just above and answered with defaults; that answer must not make the
  // unit count as existing.
  EXPECT_FALSE(mlUnitInfo::shared().isUnitExist("nothing_here"));
  EXPECT_TRUE(mlUnitInfo::shared().isUnitExist("creep"));
}

} // namespace
