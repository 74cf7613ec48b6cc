// @file Renderer batching on the headless software renderer: 2,000 sprites of one atlas drawn by our
// batched renderer through the node tree (one draw call is the goal), by one hand-made batch, and with one
// SDL_RenderCopyEx call per sprite, in the same run.
#include "engine/core/Director.h"
#include "engine/core/Node.h"
#include "engine/core/Sprite.h"
#include "engine/core/Texture.h"
#include "engine/sdl/SdlBackend.h"
#include "engine/sdl/SdlRenderDevice.h"

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <random>
#include <vector>

namespace {

constexpr int kSprites = 2000;
constexpr int kFrameW = 1366, kFrameH = 768;
constexpr int kTile = 64, kTilesPerSide = 4, kAtlasSide = kTile * kTilesPerSide;

struct Placement {
  float x, y, angle;
  int tile;
};

/// Everything the three ways of drawing share, made once for the whole run.
struct World {
  std::unique_ptr<eng::sdl::SdlBackend> backend;
  eng::sdl::SdlRenderDevice* device = nullptr;
  eng::IntrusivePtr<eng::Texture> atlas;
  std::vector<Placement> placements;
  eng::IntrusivePtr<eng::Scene> scenes[2]; // upright, rotated

  static World& get()
  {
    static World* world = new World(); // leaked: the Director outlives static destructors
    return *world;
  }

  World()
  {
    std::string error;
    backend = eng::sdl::createBackend(eng::sdl::BackendKind::Headless, kFrameW, kFrameH, "bench", error);
    if (!backend) {
      std::fprintf(stderr, "bench: %s\n", error.c_str());
      std::exit(1);
    }
    device = backend->renderDevice();
    auto& director = eng::Director::getInstance();
    director.setBackend(backend->services());
    director.setDesignResolutionSize(kFrameW, kFrameH);

    // Sixteen tiles of different colours, each a disc with soft edges, so that blending does real work.
    eng::ImageData image;
    image.width = image.height = kAtlasSide;
    image.pixels.resize(static_cast<std::size_t>(kAtlasSide) * kAtlasSide * 4);
    for (int y = 0; y < kAtlasSide; ++y)
      for (int x = 0; x < kAtlasSide; ++x) {
        const int tile = (y / kTile) * kTilesPerSide + x / kTile;
        const float dx = static_cast<float>(x % kTile) - kTile / 2.0f,
                    dy = static_cast<float>(y % kTile) - kTile / 2.0f;
        const float edge = std::clamp(kTile / 2.0f - std::sqrt(dx * dx + dy * dy), 0.0f, 1.0f);
        std::uint8_t* p = &image.pixels[(static_cast<std::size_t>(y) * kAtlasSide + x) * 4];
        p[0] = static_cast<std::uint8_t>(40 + tile * 13);
        p[1] = static_cast<std::uint8_t>(200 - tile * 9);
        p[2] = static_cast<std::uint8_t>(tile * 15);
        p[3] = static_cast<std::uint8_t>(edge * 255);
      }
    atlas = eng::Texture::createWithImage(image, "bench-atlas");

    std::mt19937 random(7);
    std::uniform_real_distribution<float> px(0, kFrameW - kTile), py(0, kFrameH - kTile), angle(0, 360);
    for (int i = 0; i < kSprites; ++i)
      placements.push_back({px(random), py(random), angle(random), static_cast<int>(random() % 16)});

    for (int rotated = 0; rotated < 2; ++rotated) {
      scenes[rotated] = eng::Scene::create();
      for (const auto& p : placements) {
        const eng::Rect rect(static_cast<float>((p.tile % kTilesPerSide) * kTile),
                             static_cast<float>((p.tile / kTilesPerSide) * kTile), kTile, kTile);
        auto sprite = eng::Sprite::createWithTexture(atlas, rect);
        sprite->setAnchorPoint({0, 0});
        sprite->setPosition(p.x, p.y);
        if (rotated)
          sprite->setRotation(p.angle);
        scenes[rotated]->addChild(sprite);
      }
    }
  }
};

void reportDrawCalls(benchmark::State& state, int drawCalls, int quads)
{
  state.counters["draw_calls_per_frame"] = drawCalls;
  state.counters["quads_per_frame"] = quads;
  state.SetItemsProcessed(state.iterations() * kSprites);
}

/// The game's path: the node tree visited into the core renderer, flushed in batches.
void BM_BatchedNodeTree(benchmark::State& state)
{
  World& world = World::get();
  auto& director = eng::Director::getInstance();
  director.runWithScene(world.scenes[state.range(0)]);
  director.applyPendingScenes();
  for (auto _ : state)
    director.drawScene();
  const auto& stats = director.getRenderer().getStats();
  reportDrawCalls(state, stats.drawCalls, stats.quads);
  director.reset();
}

/// The floor under it: the same quads prepared once and sent as one drawTriangles call.
void BM_OneDrawTrianglesCall(benchmark::State& state)
{
  World& world = World::get();
  std::vector<eng::Vertex> vertices;
  std::vector<int> indices;
  for (const auto& p : world.placements) {
    const float u0 = static_cast<float>(p.tile % kTilesPerSide) / kTilesPerSide;
    const float v0 = static_cast<float>(p.tile / kTilesPerSide) / kTilesPerSide;
    const float du = 1.0f / kTilesPerSide;
    const float a = state.range(0) ? eng::degreesToRadians(p.angle) : 0.0f;
    const float c = std::cos(a), s = std::sin(a);
    const float cx = p.x, cy = kFrameH - p.y - kTile;
    // The core renderer's corner order (bottom-left, bottom-right, top-left, top-right), which SDL's software
    // renderer recognises as a rectangle when it is upright.
    const float corners[4][2] = {{0, kTile}, {kTile, kTile}, {0, 0}, {kTile, 0}};
    const float uvs[4][2] = {{u0, v0 + du}, {u0 + du, v0 + du}, {u0, v0}, {u0 + du, v0}};
    const int base = static_cast<int>(vertices.size());
    for (int k = 0; k < 4; ++k) {
      const float x = corners[k][0], y = corners[k][1];
      vertices.push_back(
          {cx + x * c - y * s, cy + x * s + y * c, {255, 255, 255, 255}, uvs[k][0], uvs[k][1]});
    }
    for (int k : {0, 1, 2, 2, 1, 3})
      indices.push_back(base + k);
  }
  for (auto _ : state) {
    world.device->clear({0, 0, 0, 255});
    world.device->drawTriangles(world.atlas->getHandle(), eng::BlendFunc::alphaNonPremultiplied(),
                                vertices.data(), static_cast<int>(vertices.size()), indices.data(),
                                static_cast<int>(indices.size()));
    world.device->present();
  }
  reportDrawCalls(state, world.device->lastFrameStats().drawCalls, world.device->lastFrameStats().quads);
}

/// The baseline: one SDL_RenderCopyEx call per sprite.
void BM_RenderCopyExPerSprite(benchmark::State& state)
{
  World& world = World::get();
  SDL_Renderer* renderer = world.device->sdlRenderer();
  SDL_Texture* texture = world.device->sdlTexture(world.atlas->getHandle());
  SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
  for (auto _ : state) {
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    for (const auto& p : world.placements) {
      const SDL_Rect src{(p.tile % kTilesPerSide) * kTile, (p.tile / kTilesPerSide) * kTile, kTile, kTile};
      const SDL_FRect dst{p.x, kFrameH - p.y - kTile, kTile, kTile};
      SDL_RenderCopyExF(renderer, texture, &src, &dst, state.range(0) ? p.angle : 0.0, nullptr,
                        SDL_FLIP_NONE);
    }
    SDL_RenderPresent(renderer);
  }
  reportDrawCalls(state, kSprites, kSprites);
}

} // namespace

BENCHMARK(BM_BatchedNodeTree)->ArgName("rotated")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OneDrawTrianglesCall)->ArgName("rotated")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RenderCopyExPerSprite)->ArgName("rotated")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
