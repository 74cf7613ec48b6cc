// @file Benchmark: the action manager's step per animated sprite, from 1,000 to 10,000 sprites each walking
// a repeated frame animation, alone on the sprite (as every unit walks) or beside a second action (stepped
// the general way every frame). The frames last 4 to 8 steps, as the shipped units' do.
#include "engine/core/Actions.h"
#include "engine/core/Director.h"
#include "engine/core/Sprite.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

using namespace eng;

void BM_RepeatedAnimation(benchmark::State& state)
{
  const auto count = static_cast<std::size_t>(state.range(0));
  const bool alone = state.range(1) == 0;
  auto& manager = Director::getInstance().getActionManager();
  auto texture = make<Texture>(0, 96, 16);
  std::vector<IntrusivePtr<SpriteFrame>> frames;
  for (int i = 0; i < 6; ++i)
    frames.push_back(SpriteFrame::create(texture, Rect(16.0f * static_cast<float>(i), 0, 16, 16)));
  std::vector<IntrusivePtr<Sprite>> sprites;
  for (std::size_t i = 0; i < count; ++i) {
    auto sprite = Sprite::create();
    const float delay =
        (4.0f + static_cast<float>(i % 5)) / 60; // spread, so that they change at different steps
    manager.addAction(RepeatForever::create(Animate::create(Animation::create(frames, delay))), sprite.get(),
                      false);
    if (!alone)
      manager.addAction(DelayTime::create(1e6f), sprite.get(), false);
    sprites.push_back(sprite);
  }
  constexpr float kStep = 1.0f / 60;
  for (int i = 0; i < 30; ++i)
    manager.update(kStep);
  for (auto _ : state)
    manager.update(kStep);
  state.counters["ns_per_sprite_step"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * static_cast<double>(count),
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  for (auto& s : sprites)
    manager.removeAllActionsFromTarget(s.get());
}
BENCHMARK(BM_RepeatedAnimation)
    ->ArgsProduct({{1000, 10000}, {0, 1}})
    ->ArgNames({"sprites", "beside"})
    ->Unit(benchmark::kMicrosecond);

} // namespace
