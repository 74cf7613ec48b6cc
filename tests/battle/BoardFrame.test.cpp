// @file Tests of the board's frame walk: units joining and leaving while the units update, and the
// configuration the target assignment reads, changed in the middle of a battle.
#include "UnitsTestSupport.h"

#include "foundation/Config.h"

#include <algorithm>
#include <functional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace {

// A unit whose frame is a script: it logs its name and runs what the test gives it.
struct Scripted : Unit {
  std::vector<std::string>* log = nullptr;
  std::string name;
  std::function<void()> onUpdate;
  ~Scripted() override
  {
    if (log)
      log->push_back("~" + name);
  }
  void update(float) override
  {
    if (log)
      log->push_back(name);
    if (onUpdate) {
      const auto run = std::move(onUpdate); // once
      onUpdate = nullptr;
      run();
    }
  }
};

struct BoardFrame : UnitsBoard {
  std::vector<std::string> log;

  // The units go while the log they write to is still there.
  void TearDown() override { board.clear(); }

  // Built, put on the board, and held by the board alone.
  Scripted* join(const std::string& name, UnitType type = UnitType::tower)
  {
    auto u = eng::make<Scripted>();
    u->log = &log;
    u->name = name;
    u->setType(type);
    board.addUnit(u);
    return u.get();
  }
  static UnitPtr held(Unit* u) { return UnitPtr(u); }
};

// Every unit on the board when the frame began updates once, in list order, even when it left meanwhile; a
// unit that left is let go when the frame ends, in list order; one that joined waits for the next frame.
TEST_F(BoardFrame, UnitsLeavingAndJoiningDuringTheFrameKeepTheWalkAsItBegan)
{
  Scripted* a = join("A");
  Scripted* b = join("B");
  Scripted* c = join("C");
  Scripted* d = join("D");
  a->onUpdate = [&] {
    board.remove(held(c)); // still to update this frame
    auto m = eng::make<Scripted>();
    m->log = &log;
    m->name = "M";
    board.addUnit(m);
    board.remove(m); // joined and left within the frame: not the walk's, gone at once
    auto n = eng::make<Scripted>();
    n->log = &log;
    n->name = "N";
    board.addUnit(n);
  };
  b->onUpdate = [&] { board.remove(held(b)); }; // leaves in its own update
  d->onUpdate = [&] { log.push_back(board.hasUnit(c) ? "D: C on the board" : "D: C off the board"); };
  board.update(1.0f / 60);
  EXPECT_EQ(log, (std::vector<std::string>{"A", "~M", "B", "C", "D", "D: C off the board", "~B", "~C"}));

  log.clear();
  board.update(1.0f / 60);
  EXPECT_EQ(log, (std::vector<std::string>{"A", "D", "N"}))
      << "the unit that joined updates from the next frame";
}

// The dying list is walked too: a unit that finishes dying, or a board cleared in the middle of the frame,
// leaves the rest of the walk sound.
TEST_F(BoardFrame, UnitsLeavingTheDyingListOrTheWholeBoardStillFinishTheFrame)
{
  Scripted* a = join("A");
  Scripted* dead = join("X");
  dead->setCurrentHealth(0);
  board.update(1.0f / 60); // X dies: it moves to the dying list
  ASSERT_TRUE(board.isDying(dead));
  log.clear();

  a->onUpdate = [&] { board.death(dead); };
  board.update(1.0f / 60);
  EXPECT_EQ(log, (std::vector<std::string>{"A", "X", "~X"})) << "X updates a last time, then goes";

  log.clear();
  join("B");
  join("C");
  a->onUpdate = [&] { board.clear(); };
  board.update(1.0f / 60);
  EXPECT_EQ(log, (std::vector<std::string>{"A", "B", "C", "~A", "~B", "~C"}));
  EXPECT_TRUE(board.getUnits().empty());
  keeper = nullptr;
}

// A unit that leaves the board or dies is taken from the aims of exactly those who aimed at it, wherever they
// stand in the list.
TEST_F(BoardFrame, LeavingOrDyingClearsExactlyTheAimsAtTheUnit)
{
  Scripted* first = join("T1");
  Scripted* second = join("T2");
  Scripted* third = join("T3");
  const UnitPtr x(join("X", UnitType::creep)), y(join("Y", UnitType::creep));
  first->capture_targets({y});
  second->capture_targets({x});
  third->capture_targets({y, x});
  board.remove(x);
  EXPECT_EQ(first->getTargets(), (std::vector<UnitPtr>{y}));
  EXPECT_TRUE(second->getTargets().empty());
  EXPECT_TRUE(third->getTargets().empty()) << "a list that holds it is emptied";

  second->capture_targets({y});
  board.preDeath(y);
  for (Scripted* t : {first, second})
    EXPECT_EQ(t->get_target(), nullptr) << t->name;
  for (Scripted* t : {first, second, third})
    t->clear();
}

// The configuration may change between frames (a level that sets its own map size, an option): the next
// frame's targets follow the new values.
TEST_F(BoardFrame, TheConfigurationChangedMidBattleIsReadOnTheNextFrame)
{
  Config& config = Config::shared();
  const bool hadIsometric = config.isExist("isometricValue"), hadSize = config.isExist("levelMapSize");
  const std::string isometric = config.get("isometricValue"), size = config.get("levelMapSize");
  Scripted* tower = join("T");
  tower->setRadius(100);
  tower->placeAt({500, 400});
  Scripted* creep = join("c", UnitType::creep);
  creep->placeAt({500, 460});

  struct Step {
    const char* isometric;
    const char* size;
    bool targeted;
  };
  const std::vector<Step> steps = {
      {"1", "1024x768", true},                           // 60 below counts 60
      {"2", "1024x768", false},                          // counts 120
      {"1", "1024x768", true},  {"1", "480x480", false}, // the creep stands outside the playing area now
      {"1", "1024x768", true},
  };
  for (const Step& s : steps) {
    config.set("isometricValue", s.isometric);
    config.set("levelMapSize", s.size);
    board.update(1.0f / 60);
    EXPECT_EQ(tower->getTargets().size(), s.targeted ? 1u : 0u) << s.isometric << " " << s.size;
  }
  for (const auto& [key, had, value] :
       {std::tuple{"isometricValue", hadIsometric, isometric}, std::tuple{"levelMapSize", hadSize, size}})
    if (had)
      config.set(key, value);
    else
      config.erase(key);
}

// A capture that runs the assignment again (the nested walk has storage of its own): the outer walk goes on
// with its own candidates, and the units after the nested call get the targets the literal walk gives.
TEST(TargetingWalk, ACaptureThatRunsTheAssignmentAgainLeavesTheOuterWalkSound)
{
  struct Nesting : Unit {
    const std::vector<UnitPtr>* board = nullptr;
    void capture_targets(const std::vector<UnitPtr>& targets) override
    {
      Unit::capture_targets(targets);
      if (const auto* b = std::exchange(board, nullptr))
        refreshTargetsForTowers(*b, TargetingMetrics{});
    }
    bool captureChangesNothing(const std::vector<UnitPtr>&) override { return false; }
  };
  auto build = [](std::vector<UnitPtr>& units) {
    auto first = eng::make<Nesting>();
    first->setType(UnitType::tower);
    first->setRadius(150);
    first->placeAt({300, 300});
    first->board = &units;
    units.push_back(first);
    for (int i = 0; i < 80; ++i) { // enough creeps for cells instead of a plain look-through
      UnitPtr c = eng::make<Unit>();
      c->setType(UnitType::creep);
      c->placeAt({100.f + static_cast<float>(i % 10) * 60, 100.f + static_cast<float>(i / 10) * 60});
      units.push_back(c);
    }
    for (int i = 0; i < 5; ++i) {
      UnitPtr t = eng::make<Unit>();
      t->setType(UnitType::tower);
      t->setRadius(90);
      t->setMaxTargets(3);
      t->placeAt({150.f + static_cast<float>(i) * 100, 420});
      units.push_back(t);
    }
  };
  std::vector<UnitPtr> grid, literal;
  build(grid);
  build(literal);
  refreshTargetsForTowers(grid, TargetingMetrics{});
  static_cast<Nesting*>(literal.front().get())->board = nullptr;
  refreshTargetsLiteral(literal, TargetingMetrics{});
  ASSERT_EQ(grid.size(), literal.size());
  for (std::size_t i = 0; i < grid.size(); ++i) {
    const auto& g = grid[i]->getTargets();
    const auto& l = literal[i]->getTargets();
    ASSERT_EQ(g.size(), l.size()) << "unit " << i;
    for (std::size_t j = 0; j < g.size(); ++j) {
      const auto gi = std::find(grid.begin(), grid.end(), g[j]) - grid.begin();
      const auto li = std::find(literal.begin(), literal.end(), l[j]) - literal.begin();
      EXPECT_EQ(gi, li) << "unit " << i << " target " << j;
    }
  }
  for (auto* list : {&grid, &literal})
    for (const UnitPtr& u : *list)
      u->clear();
}

} // namespace
