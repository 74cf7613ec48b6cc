// @file What one shot costs apart from its flight: a shipped bullet built from its description and aimed,
// then dropped, and the splash its hit shows; on the crowded battle's board without drawing. The time per
// iteration is the time per shot (or splash).
#include "CrowdedBattle.h"

#include "battle/Bullet.h"
#include "scene/ShootsEffects.h"

#include <benchmark/benchmark.h>

namespace {

struct Shooting {
  benchbattle::CrowdedBattle battle{20};
  UnitPtr tower;
  UnitPtr creep;

  static Shooting& get()
  {
    static Shooting* shooting = [] {
      if (!benchbattle::startApplication(eng::sdl::BackendKind::Null))
        return static_cast<Shooting*>(nullptr);
      return new Shooting(); // leaked: the battle's nodes outlive static destructors
    }();
    return *shooting;
  }

  Shooting()
  {
    if (!battle.board)
      return;
    for (const UnitPtr& u : battle.board->getUnits()) {
      if (!tower && u->getType() == UnitType::tower)
        tower = u;
      if (!creep && u->getType() == UnitType::creep)
        creep = u;
    }
  }
};

void shot(benchmark::State& state, const char* description)
{
  Shooting& s = Shooting::get();
  if (!s.tower || !s.creep) {
    state.SkipWithError("no battle with a tower and a creep");
    return;
  }
  const mlEffect effect = s.tower->getEffect();
  for (auto _ : state) {
    BulletPtr b =
        Bullet::create(description, s.tower.get(), s.creep.get(), 0, s.tower->getPosition(), effect);
    benchmark::DoNotOptimize(b.get());
  }
}

void splash(benchmark::State& state)
{
  Shooting& s = Shooting::get();
  if (!s.tower || !s.creep) {
    state.SkipWithError("no battle with a tower and a creep");
    return;
  }
  for (auto _ : state) {
    auto made = ShootsEffectsCreate(s.tower.get(), s.creep.get(), "type:bullet");
    benchmark::DoNotOptimize(made.data());
  }
}

} // namespace

BENCHMARK_CAPTURE(shot, gatling_tracer, "ini/units/bullets/gatling_tracer.xml")
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(shot, mortar_shell, "ini/units/bullets/mortar_shell.xml")->Unit(benchmark::kMicrosecond);
BENCHMARK(splash)->Unit(benchmark::kMicrosecond);
