// @file Benchmark: a 1366x768 battle frame drawn on the headless software renderer with 1,000 creeps
// walking level 0: the milliseconds of the whole frame and of its drawing alone, the draw calls, and how
// many stretched sprite frames came from those kept.
#include "CrowdedBattle.h"

#include "engine/sdl/SdlRenderDevice.h"

#include <benchmark/benchmark.h>

#include <chrono>

namespace {

using namespace benchbattle;

void BM_HeadlessBattleFrame(benchmark::State& state)
{
  if (!startApplication(eng::sdl::BackendKind::Headless)) {
    state.SkipWithError("the application did not start");
    return;
  }
  CrowdedBattle battle(static_cast<int>(state.range(0)));
  if (!battle.board) {
    state.SkipWithError("the battle did not start");
    return;
  }
  auto& director = eng::Director::getInstance();
  for (int i = 0; i < 30; ++i) {
    director.step(kStep);
    director.drawScene();
  }
  auto* device = dynamic_cast<eng::sdl::SdlRenderDevice*>(director.getRenderDevice());
  double drawing = 0, calls = 0, quads = 0;
  const auto keptBefore =
      device ? device->stretchCacheStats() : eng::sdl::SdlRenderDevice::StretchCacheStats{};
  for (auto _ : state) {
    director.step(kStep);
    const auto start = std::chrono::steady_clock::now();
    director.drawScene();
    drawing += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (device) {
      calls += device->lastFrameStats().drawCalls;
      quads += device->lastFrameStats().quads;
    }
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["draw_ms"] = drawing * 1e3 / n;
  state.counters["draw_calls"] = calls / n;
  state.counters["quads"] = quads / n;
  state.counters["units"] = static_cast<double>(battle.board->getUnits().size());
  if (device) {
    // Stretched sprite frames drawn from those kept, and stretched anew, per frame.
    const auto kept = device->stretchCacheStats();
    state.counters["kept_hits"] = static_cast<double>(kept.hits - keptBefore.hits) / n;
    state.counters["kept_misses"] = static_cast<double>(kept.misses - keptBefore.misses) / n;
    state.counters["kept_MB"] = static_cast<double>(kept.bytes) / (1 << 20);
  }
}
BENCHMARK(BM_HeadlessBattleFrame)->Arg(0)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(60);

} // namespace
