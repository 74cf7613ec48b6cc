// @file Benchmark: the cost of one battle frame per creep, without drawing, from 100 to 10,000 creeps walking
// the shipped level 0 under a row of towers. The whole frame runs as in the game (the battle screen's
// update, the model, every action), only nothing is drawn.
#include "CrowdedBattle.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>

namespace {

using namespace benchbattle;

double threadCpuSeconds()
{
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

void BM_CreepFrame(benchmark::State& state)
{
  if (!startApplication(eng::sdl::BackendKind::Null)) {
    state.SkipWithError("the application did not start");
    return;
  }
  CrowdedBattle battle(static_cast<int>(state.range(0)));
  if (!battle.board) {
    state.SkipWithError("the battle did not start");
    return;
  }
  auto& director = eng::Director::getInstance();
  for (int i = 0; i < 30; ++i) // settle: first targets, first shots, animations running
    director.step(kStep);
  double unitFrames = 0, seconds = 0, cpuSeconds = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    const double cpuStart = threadCpuSeconds();
    director.step(kStep);
    cpuSeconds += threadCpuSeconds() - cpuStart;
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    unitFrames += static_cast<double>(battle.board->getUnits().size());
  }
  state.counters["units"] = static_cast<double>(battle.board->getUnits().size());
  state.counters["ns_per_unit_frame"] = unitFrames > 0 ? seconds * 1e9 / unitFrames : 0;
  // The same on the thread's own clock: on a shared machine the wall clock also counts the time other
  // processes had the core.
  state.counters["cpu_ns_per_unit_frame"] = unitFrames > 0 ? cpuSeconds * 1e9 / unitFrames : 0;
}
BENCHMARK(BM_CreepFrame)
    ->Arg(100)
    ->Arg(1000)
    ->Arg(3000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(120);

} // namespace
