// @file Targeting tests: the checks, the kept-target rule, and the grid assignment against the literal one.
#include "battle/Targeting.h"

#include "UnitsTestSupport.h"
#include "battle/Bullet.h"
#include "battle/UnitDesant.h"

#include <cstdlib>

namespace {

// Builds boards of bare units, without description files, and checks who may target whom and how
// targets are handed out. The checks by radius, type, layer and sector are called directly with
// the target first and the looking unit or its range after it. Whole boards go through
// refreshTargetsForTowers, which hands targets over through capture_targets unless
// captureChangesNothing says the call would have no effect. The last test holds the result to
// refreshTargetsLiteral, a walk of the whole list. Units hold references to their targets, so
// clear is called to break those links.
UnitPtr bare(UnitType type, eng::Vec2 at, float radius = 0, unsigned maxTargets = 1)
{
  UnitPtr u = eng::make<Unit>();
  u->setType(type);
  u->setRadius(radius);
  u->setMaxTargets(maxTargets);
  u->placeAt(at);
  return u;
}

TEST(Targeting, EllipticRangeSquashesVertically)
{
  // isometric stretches only the vertical difference, which makes the range an ellipse. The creep
  // at the side is 90 away and accepted, though on the board it is farther than the one 60 away
  // that is refused.
  TargetingMetrics m;
  m.isometric = 2;
  UnitPtr above = bare(UnitType::creep, {500, 460});
  UnitPtr beside = bare(UnitType::creep, {590, 400});
  EXPECT_FALSE(checkTargetByRadius(above.get(), {500, 400}, 100, m)) << "60 above counts 120";
  EXPECT_TRUE(checkTargetByRadius(beside.get(), {500, 400}, 100, m));
}

TEST(Targeting, TypeAndLayerRules)
{
  UnitPtr tower = bare(UnitType::tower, {500, 400});
  UnitPtr creep = bare(UnitType::creep, {500, 400});
  UnitPtr hero = bare(UnitType::hero, {500, 400});
  // The rule is not symmetric: a tower may take a creep, but a creep may not take the tower.
  EXPECT_TRUE(checkTargetByUnitType(creep.get(), tower.get()));
  EXPECT_FALSE(checkTargetByUnitType(hero.get(), tower.get()));
  EXPECT_TRUE(checkTargetByUnitType(hero.get(), creep.get()));
  EXPECT_FALSE(checkTargetByUnitType(tower.get(), creep.get()));

  creep->setUnitLayer(UnitLayer::sky);
  EXPECT_TRUE(checkTargetByUnitLayer(creep.get(), tower.get())) << "an empty list allows every layer";
  tower->setAllowTargets({UnitLayer::earth});
  EXPECT_FALSE(checkTargetByUnitLayer(creep.get(), tower.get()));
  // any in the list acts as a wildcard: the creep is still in the sky, a layer the list does not
  // name.
  tower->setAllowTargets({UnitLayer::earth, UnitLayer::any});
  EXPECT_TRUE(checkTargetByUnitLayer(creep.get(), tower.get()));
}

TEST(Targeting, SectorIsMeasuredRoundTheCircle)
{
  struct Case {
    int facing;
    eng::Vec2 target;
    bool expected;
  };
  // Target angles: (1, -0.087) is 5 degrees, (1, 0.087) is 355 degrees.
  const Case cases[] = {
      {350, {100, -8.75f}, true}, {0, {100, 8.75f}, true}, {90, {100, 0}, false}, {180, {-100, 0}, true}};
  // The difference is taken the short way round: facing 350 and a target at 5 are 15 apart, not
  // 345, and facing 0 and a target at 355 are 5 apart.
  for (const Case& c : cases) {
    UnitPtr a = bare(UnitType::tower, {0, 0});
    a->setDamageBySector(true);
    // The angle is the allowance on each side of the facing, not the full width: a target 15
    // degrees off is accepted with 20.
    a->setDamageBySectorAngle(20);
    a->setFacingAngle(c.facing);
    UnitPtr t = bare(UnitType::creep, c.target);
    EXPECT_EQ(checkTargetBySector(t.get(), a.get()), c.expected) << c.facing;
  }
}

TEST(Targeting, KeepsAValidOldTargetBeforeNearerNewOnes)
{
  TargetingMetrics m;
  // With a radius of 200 and room for two, the creeps at 150, 10 and 5 are all in range, so the
  // result turns only on the order and the cap.
  UnitPtr tower = bare(UnitType::tower, {500, 400}, 200, 2);
  UnitPtr far = bare(UnitType::creep, {650, 400});
  std::vector<UnitPtr> units{tower, far};
  refreshTargetsForTowers(units, m);
  ASSERT_EQ(tower->getTargets().size(), 1u);
  UnitPtr near = bare(UnitType::creep, {510, 400});
  UnitPtr nearer = bare(UnitType::creep, {505, 400});
  // The held creep is now both last in the list and farthest away, so only its being held already
  // can put it first.
  units = {tower, near, nearer, far};
  refreshTargetsForTowers(units, m);
  ASSERT_EQ(tower->getTargets().size(), 2u);
  EXPECT_EQ(tower->getTargets()[0], far) << "the old target stays first";
  EXPECT_EQ(tower->getTargets()[1], near) << "new ones come in board order, not by distance";
  // Out of the map area (30 inside "levelMapSize") a creep cannot be targeted.
  far->placeAt({10, 400});
  refreshTargetsForTowers(units, m);
  EXPECT_EQ(tower->getTargets()[0], near);
  tower->clear();
}

// The assignment leaves a unit alone only when its capture would change nothing; every other capture is
// made as before.
TEST(Targeting, CaptureIsLeftOutOnlyWhenItChangesNothing)
{
  // setUp puts the unit into the state it has before the assignment, offered gives the targets it
  // would be handed, and unchanged says whether the call may be left out. A wrong true loses a
  // reaction, while a wrong false only costs a call.
  struct Case {
    const char* what;
    std::function<void(Unit& u, const UnitPtr& x, const UnitPtr& y)> setUp;
    std::function<std::vector<UnitPtr>(const UnitPtr& x, const UnitPtr& y)> offered;
    bool unchanged;
  };
  const auto none = [](const UnitPtr&, const UnitPtr&) { return std::vector<UnitPtr>{}; };
  const auto justX = [](const UnitPtr& x, const UnitPtr&) { return std::vector<UnitPtr>{x}; };
  const auto xy = [](const UnitPtr& x, const UnitPtr& y) { return std::vector<UnitPtr>{x, y}; };
  const auto holdX = [](Unit& u, const UnitPtr& x, const UnitPtr&) { u.capture_targets({x}); };
  const auto holdXY = [](Unit& u, const UnitPtr& x, const UnitPtr& y) { u.capture_targets({x, y}); };
  const Case cases[] = {
      {"nothing before, nothing now, no transition", [](Unit&, const UnitPtr&, const UnitPtr&) {}, none,
       true},
      {"the same target, no transition", holdX, justX, true},
      {"the same two targets in the same order", holdXY, xy, true},
      {"the same two in the other order", holdXY,
       [](const UnitPtr& x, const UnitPtr& y) {
         // Order is part of the result, as the grid test below compares targets position by
         // position, so a mere swap has to be captured.
         return std::vector<UnitPtr>{y, x};
       },
       false},
      {"a target lost", holdXY, justX, false},
      {"a first target", [](Unit&, const UnitPtr&, const UnitPtr&) {}, justX, false},
      {"the machine's own target differs",
       [](Unit& u, const UnitPtr& x, const UnitPtr& y) {
         // The offer equals the list captured first; what differs is the machine's own target, set
         // to y afterwards. Comparing the offer with the held list is therefore not enough.
         u.capture_targets({x});
         u.capture_target(y.get());
       },
       justX, false},
      {"the state leads somewhere on notarget",
       [](Unit& u, const UnitPtr&, const UnitPtr&) {
         // Nothing is held and nothing is offered, yet the call matters, because an empty capture
         // lets the machine follow its notarget transition.
         u.state(MachineUnit::state_sleep)
             ->add_transition(MachineUnit::event_notarget, MachineUnit::state_move);
       },
       none, false},
      {"the state inherits a transition on seetarget",
       [](Unit& u, const UnitPtr& x, const UnitPtr&) {
         u.capture_targets({x});
         u.state(MachineUnit::state_stop)
             ->add_transition(MachineUnit::event_seetarget, MachineUnit::state_move);
         // Sleep has no transition of its own here and gets one from stop. A look at the state's
         // own transitions alone would miss it.
         u.state(MachineUnit::state_sleep)->inherit_transitions(MachineUnit::state_stop);
       },
       justX, false},
      {"a transition on another event only",
       [](Unit& u, const UnitPtr&, const UnitPtr&) {
         // An empty offer concerns notarget, so a transition on seetarget cannot be taken and the
         // call may be left out.
         u.state(MachineUnit::state_sleep)
             ->add_transition(MachineUnit::event_seetarget, MachineUnit::state_move);
       },
       none, true},
      {"an event waiting in the queue",
       [](Unit& u, const UnitPtr&, const UnitPtr&) { u.push_event(MachineUnit::event_stop); }, none, false},
  };
  for (const Case& c : cases) {
    UnitPtr u = bare(UnitType::tower, {500, 400}, 100);
    UnitPtr x = bare(UnitType::creep, {510, 400});
    UnitPtr y = bare(UnitType::creep, {520, 400});
    c.setUp(*u, x, y);
    const std::vector<UnitPtr> offered = c.offered(x, y);
    // The question is asked before the capture, because the capture itself would change the
    // answer.
    EXPECT_EQ(u->captureChangesNothing(offered), c.unchanged) << c.what;
    if (c.unchanged) { // and really: capturing leaves targets and state as they were
      const std::vector<UnitPtr> before = u->getTargets();
      const int state = u->current_state_id();
      u->capture_targets(offered);
      EXPECT_EQ(u->getTargets(), before) << c.what;
      EXPECT_EQ(u->current_state_id(), state) << c.what;
    }
    u->clear();
  }
  // A shot's capture does nothing whatever it is offered; a soldier's is always made.
  UnitPtr x = bare(UnitType::creep, {510, 400});
  auto bullet = eng::make<Bullet>();
  EXPECT_TRUE(bullet->captureChangesNothing({x}));
  auto soldier = eng::make<UnitDesant>();
  EXPECT_FALSE(soldier->captureChangesNothing({}));
}

// A capture may take units off the board while the walk goes on: the units it has yet to visit stay
// alive until it ends, and each is still offered its targets.
TEST(Targeting, ACaptureThatEmptiesTheBoardLeavesTheWalkSound)
{
  // Its capture empties the very vector that was handed to the walk, so the walk has to hold
  // references of its own; going on through the vector would read past its end.
  struct Clearing : Unit {
    std::vector<UnitPtr>* board = nullptr;
    void capture_targets(const std::vector<UnitPtr>& targets) override
    {
      Unit::capture_targets(targets);
      if (board)
        board->clear(); // the last reference to the other units
      // Reset so that the board is emptied once, however often this unit is offered targets.
      board = nullptr;
    }
    // Answering false forces the call; otherwise the assignment could leave the unit alone and the
    // override would not run.
    bool captureChangesNothing(const std::vector<UnitPtr>&) override { return false; }
  };
  // The counters live outside the units, so they can be read after the units are gone. Both
  // pointers have to be set before a capture or the destructor runs, as neither checks for null.
  struct Counted : Unit {
    int* captures = nullptr;
    int* destroyed = nullptr;
    ~Counted() override { ++*destroyed; }
    void capture_targets(const std::vector<UnitPtr>& targets) override
    {
      Unit::capture_targets(targets);
      ++*captures;
    }
    bool captureChangesNothing(const std::vector<UnitPtr>&) override { return false; }
  };
  int captures = 0, destroyed = 0;
  std::vector<UnitPtr> units;
  auto first = eng::make<Clearing>();
  first->setType(UnitType::tower);
  first->setRadius(100);
  first->placeAt({500, 400});
  first->board = &units;
  units.push_back(first);
  // The local reference ends with each pass, which leaves the vector as the only owner of these
  // three units. The first tower is also held by the test and survives the clearing.
  for (int i = 0; i < 3; ++i) {
    auto c = eng::make<Counted>();
    c->captures = &captures;
    c->destroyed = &destroyed;
    c->setType(UnitType::tower);
    c->setRadius(100);
    c->placeAt({500.f + static_cast<float>(i), 400});
    units.push_back(c);
  }
  UnitPtr creep = bare(UnitType::creep, {520, 400});
  units.push_back(creep);
  refreshTargetsForTowers(units, TargetingMetrics{});
  EXPECT_TRUE(units.empty());
  EXPECT_EQ(captures, 3) << "the units taken off were still offered their targets";
  EXPECT_EQ(destroyed, 3) << "and let go once the walk was over";
  first->clear();
}

// The grid must give the same targets in the same order as walking the whole list.
TEST(Targeting, GridAssignmentMatchesTheLiteralWalkOnRandomBoards)
{
  for (unsigned seed = 1; seed <= 12; ++seed) {
    auto makeBoard = [seed] {
      // Reseeding on each call makes two calls for one seed build equal boards out of separate
      // units, so the two assignments can run side by side without sharing state.
      std::srand(seed);
      std::vector<UnitPtr> units;
      auto rnd = [](float lo, float hi) {
        return lo + (hi - lo) * static_cast<float>(std::rand()) / static_cast<float>(RAND_MAX);
      };
      // Every third board has few creeps, looked through one by one instead of through cells.
      const int creeps = seed % 3 == 0 ? 40 : 150 + static_cast<int>(seed) * 10;
      // Seed 1 gives 160 creeps and 190 units in all; seed 3 gives 40 and 70.
      for (int i = 0; i < creeps + 30; ++i) {
        // Before the last 30 units, each seventh is a tower when i is odd and a hero when it is
        // even: 7 is a tower, 14 a hero. The next check overrides that for multiples of 11, so 77
        // is a desant.
        const bool isCreep = i % 7 != 0 || i >= creeps;
        UnitType type = isCreep ? UnitType::creep : (i % 2 ? UnitType::tower : UnitType::hero);
        if (i % 11 == 0)
          type = UnitType::desant;
        UnitPtr u = bare(type, {rnd(0, 1024), rnd(0, 768)}, rnd(0, 220), 1 + static_cast<unsigned>(i % 3));
        if (i % 13 == 0)
          u->setCurrentHealth(0);
        if (i % 5 == 0)
          u->setUnitLayer(UnitLayer::sky);
        if (i % 4 == 0)
          u->setAllowTargets({UnitLayer::earth});
        // Some machines react to what they see (the literal walk tells every one of them every frame,
        // the grid walk only those whose answer would change something).
        if (i % 3 == 0) {
          // The three transitions form a ring: seeing a target leads from sleep to cocking, losing
          // it leads to stop, and seeing one again leads back to sleep. The state thus depends on
          // the history of captures, and one left out wrongly can show as a different state.
          u->state(MachineUnit::state_sleep)
              ->add_transition(MachineUnit::event_seetarget, MachineUnit::state_cocking);
          u->state(MachineUnit::state_cocking)
              ->add_transition(MachineUnit::event_notarget, MachineUnit::state_stop);
          u->state(MachineUnit::state_stop)
              ->add_transition(MachineUnit::event_seetarget, MachineUnit::state_sleep);
        }
        units.push_back(u);
      }
      return units;
    };
    TargetingMetrics m;
    m.isometric = seed % 2 ? 1.f : 1.7f;
    std::vector<UnitPtr> a = makeBoard(), b = makeBoard();
    for (int frame = 0; frame < 3; ++frame) {
      refreshTargetsLiteral(a, m);
      refreshTargetsForTowers(b, m);
      for (std::size_t i = 0; i < a.size(); ++i) {
        const auto& ta = a[i]->getTargets();
        const auto& tb = b[i]->getTargets();
        // The sizes have to match before the loop below may index both lists with the same j.
        ASSERT_EQ(ta.size(), tb.size()) << "seed " << seed << " unit " << i;
        EXPECT_EQ(a[i]->current_state_id(), b[i]->current_state_id()) << "seed " << seed << " unit " << i;
        for (std::size_t j = 0; j < ta.size(); ++j) {
          // The boards hold different objects, so targets are compared by their place in their own
          // board. A target that is not on its board gives the size of the list.
          auto index = [](const std::vector<UnitPtr>& list, const UnitPtr& u) {
            return std::find(list.begin(), list.end(), u) - list.begin();
          };
          EXPECT_EQ(index(a, ta[j]), index(b, tb[j])) << "seed " << seed << " unit " << i;
        }
      }
      // Move everyone a little so that kept targets and new ones mix.
      if (frame == 2) {
        // Soldiers and creeps hold each other: cut the links so the units go away.
        for (auto* list : {&a, &b})
          for (const UnitPtr& u : *list)
            u->clear();
        break;
      }
      for (std::size_t i = 0; i < a.size(); ++i) {
        // Steps run from -40 to 40 across and -20 to 20 vertically, and both boards take the same
        // ones: unit 13 moves by (0, 10) each frame.
        const eng::Vec2 step{static_cast<float>(i % 9) - 4, static_cast<float>(i % 5) - 2};
        a[i]->placeAt(a[i]->getPosition() + step * 10);
        b[i]->placeAt(b[i]->getPosition() + step * 10);
      }
    }
  }
}

} // namespace
