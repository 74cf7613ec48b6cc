// @file Target assignment with 1,000 creeps and 80 towers (the literal walk against the grid) and on a board
// of the shipped battles' size.
#include "battle/Targeting.h"
#include "battle/Unit.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

namespace {

std::vector<UnitPtr> makeBoard(int creeps, int towers)
{
  std::srand(7);
  auto rnd = [](float lo, float hi) { return lo + (hi - lo) * static_cast<float>(std::rand()) / RAND_MAX; };
  std::vector<UnitPtr> units;
  // Towers first, as on a real board where they are built before most creeps arrive.
  for (int i = 0; i < towers; ++i) {
    UnitPtr t = eng::make<Unit>();
    t->setType(UnitType::tower);
    t->setRadius(rnd(100, 200));
    t->setMaxTargets(1 + static_cast<unsigned>(i % 2));
    t->placeAt({rnd(40, 984), rnd(40, 728)});
    units.push_back(t);
  }
  for (int i = 0; i < creeps; ++i) {
    UnitPtr c = eng::make<Unit>();
    c->setType(UnitType::creep);
    c->setRadius(30);
    c->placeAt({rnd(40, 984), rnd(40, 728)});
    units.push_back(c);
  }
  return units;
}

void literal(benchmark::State& state)
{
  const std::vector<UnitPtr> units = makeBoard(1000, 80);
  const TargetingMetrics m;
  for (auto _ : state)
    refreshTargetsLiteral(units, m);
}

void grid(benchmark::State& state)
{
  const std::vector<UnitPtr> units = makeBoard(1000, 80);
  const TargetingMetrics m;
  for (auto _ : state)
    refreshTargetsForTowers(units, m);
}

// A board of the shipped battles' size (a few creeps, towers and their shots): what is left is the cost
// per call and per attacker, paid every frame.
void gridShipped(benchmark::State& state)
{
  const std::vector<UnitPtr> units = makeBoard(8, 14);
  const TargetingMetrics m;
  for (auto _ : state)
    refreshTargetsForTowers(units, m);
}

} // namespace

BENCHMARK(literal)->Unit(benchmark::kMicrosecond);
BENCHMARK(grid)->Unit(benchmark::kMicrosecond);
BENCHMARK(gridShipped)->Unit(benchmark::kNanosecond);

// ---- whole board frames: the same board, targeting by the literal walk or by the grid ----------------

#include "battle/GameBoard.h"
#include "engine/core/FileUtils.h"
#include "progress/ScoreCounter.h"

namespace {

struct FrameBoard {
  GameBoard board;
  FrameBoard()
  {
    eng::FileUtils::getInstance().setResourceRoot(BG_SOURCE_DIR "/tests/fixtures/battle/units");
    eng::FileUtils::getInstance().setSearchPaths({""});
    ScoreCounter::shared().setMoney(Counter::lives, 1000000, false);
    std::srand(11);
    auto rnd = [](float lo, float hi) { return lo + (hi - lo) * static_cast<float>(std::rand()) / RAND_MAX; };
    for (int i = 0; i < 80; ++i)
      place("tower1.xml", {rnd(40, 984), rnd(40, 728)});
    for (int i = 0; i < 1000; ++i)
      place("creep.xml", {rnd(40, 984), rnd(40, 728)})->setHealth(1e9f);
  }
  ~FrameBoard() { GameBoard::setTargetingHook(nullptr); }
  UnitPtr place(const char* file, eng::Vec2 at)
  {
    UnitPtr u = Unit::create("ini/units", file);
    u->placeAt(at);
    board.addUnit(u);
    return u;
  }
};

void boardFrameLiteral(benchmark::State& state)
{
  FrameBoard b;
  GameBoard::setTargetingHook(
      [](GameBoard& board) { refreshTargetsLiteral(board.getUnits(), TargetingMetrics::fromConfig()); });
  for (auto _ : state)
    b.board.update(1.f / 60);
}

void boardFrameGrid(benchmark::State& state)
{
  FrameBoard b;
  GameBoard::setTargetingHook(nullptr);
  for (auto _ : state)
    b.board.update(1.f / 60);
}

} // namespace

BENCHMARK(boardFrameLiteral)->Unit(benchmark::kMicrosecond);
BENCHMARK(boardFrameGrid)->Unit(benchmark::kMicrosecond);
