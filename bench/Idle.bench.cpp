// @file Benchmark: what a window that lost its focus costs. The frame loop runs as it does with vsync
// (nothing sleeps between frames: presenting is what waits), the window is told it lost the focus, and
// the main thread's processor time over one second of wall time is reported as a share of a core.
#include "engine/core/Director.h"
#include "engine/core/Node.h"
#include "engine/sdl/SdlBackend.h"

#include <SDL.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>

namespace {

double threadCpuSeconds()
{
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

double wallSeconds()
{
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void pushWindowEvent(SDL_WindowEventID id)
{
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = static_cast<Uint8>(id);
  SDL_PushEvent(&e);
}

void BM_UnfocusedWindow(benchmark::State& state)
{
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  eng::sdl::BackendOptions options;
  options.kind = eng::sdl::BackendKind::Window;
  options.audio = eng::sdl::BackendOptions::Audio::Silent;
  std::string error;
  std::unique_ptr<eng::sdl::SdlBackend> backend = eng::sdl::createBackend(options, error);
  if (!backend) {
    state.SkipWithError(("no window: " + error).c_str());
    return;
  }
  auto& director = eng::Director::getInstance();
  director.setBackend(backend->services());
  director.runWithScene(eng::make<eng::Scene>());
  double last = wallSeconds();
  const auto loopFor = [&](double seconds) {
    const double until = wallSeconds() + seconds;
    while (wallSeconds() < until) {
      const double now = wallSeconds();
      director.mainLoop(now - last);
      last = now;
    }
  };
  loopFor(0.1);
  double cpu = 0, wall = 0;
  for (auto _ : state) {
    pushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    loopFor(0.05); // the event arrives
    const double cpu0 = threadCpuSeconds(), wall0 = wallSeconds();
    loopFor(1.0);
    cpu += threadCpuSeconds() - cpu0;
    wall += wallSeconds() - wall0;
    pushWindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
    loopFor(0.05);
  }
  state.counters["core_percent"] = wall > 0 ? 100.0 * cpu / wall : 0;
  director.reset();
  director.setBackend({});
  backend->shutdown();
}
BENCHMARK(BM_UnfocusedWindow)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
