// @file Target assignment with 1,000 creeps and 80 towers: the literal walk against the grid.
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

} // namespace

BENCHMARK(literal)->Unit(benchmark::kMicrosecond);
BENCHMARK(grid)->Unit(benchmark::kMicrosecond);
