// @file LayerLoader: textures load one at a time, the bar follows the elapsed time under a minimum
// duration, and an empty list finishes at once instead of dividing by zero.
#include "LoaderFixture.h"

#include "engine/core/ProgressTimer.h"
#include "engine/core/TextureCache.h"
#include "framework/LayerLoader.h"

namespace {

// These tests drive a LayerLoader inside a running scene and count how often its finished callback
// fires. startLoader builds the loader, sets the minimum duration and puts the scene on stage
// before it starts loading. advanceLoading then alternates between waiting for the texture worker
// and stepping the engine, so load counts do not depend on how fast the worker is. The plist test
// needs none of this and checks the texture list directly.
class LayerLoaderTest : public loadertest::Stage {
protected:
  eng::IntrusivePtr<LayerLoader> startLoader(const std::vector<std::string>& files, float minimum)
  {
    auto loader = LayerLoader::create(files, [this] { ++finished; });
    loader->setMinimumDuration(minimum);
    auto scene = eng::Scene::create();
    scene->addChild(loader);
    runScene(scene);
    loader->start();
    loader->loadCurrentTexture();
    return loader;
  }
  /// Steps the engine while letting the worker finish each request.
  void advanceLoading(float seconds)
  {
    // Adding 0.5 rounds to the nearest whole step, so a product that lands just under an integer
    // does not lose one: 0.6 s gives 36 steps.
    const int steps = static_cast<int>(seconds * 60.0f + 0.5f);
    for (int i = 0; i < steps; ++i) {
      eng::TextureCache::getInstance().waitForAsync();
      eng::Director::getInstance().step(1.0f / 60.0f);
    }
  }
  int finished = 0;
};

TEST_F(LayerLoaderTest, MinimumDurationHoldsTheEndAndTheBar)
{
  auto loader = startLoader({"images/button.png", "images/bar.png"}, 2.0f);
  ASSERT_TRUE(loader->getChildByName("barnode"));
  ASSERT_TRUE(loader->getChildByPath("barnode/bg"));
  ASSERT_TRUE(loader->getChildByPath("barnode/timer"));
  advanceLoading(0.5f);
  EXPECT_EQ(loader->getLoadedCount(), 2u);
  EXPECT_FALSE(loader->isFinished());
  // Both textures are in, yet the bar shows time: 0.5 s of 2 s is 25 percent. One step is about
  // 0.83 percent, so the tolerance of 1 allows for one step either way.
  EXPECT_NEAR(loader->getLoadingPercent(), 25.f, 1.f);
  EXPECT_NEAR(loader->getBar()->getPercentage(), 25.f, 1.f);
  advanceLoading(1.0f);
  EXPECT_NEAR(loader->getBar()->getPercentage(), 75.f, 1.f);
  EXPECT_EQ(finished, 0);
  // This brings the total to 2.1 s, just past the minimum.
  advanceLoading(0.6f);
  EXPECT_TRUE(loader->isFinished());
  EXPECT_EQ(finished, 1);
  advanceLoading(0.5f);
  EXPECT_EQ(finished, 1) << "the finished callback runs once";
  EXPECT_FLOAT_EQ(loader->getBar()->getPercentage(), 100.f);
}

TEST_F(LayerLoaderTest, WithoutMinimumItEndsWithTheLastTexture)
{
  auto loader = startLoader({"images/button.png", "images/missing.png", "images/bar.png"}, -1);
  advanceLoading(0.2f);
  EXPECT_EQ(loader->getLoadedCount(), 3u) << "a texture that fails to load still counts";
  EXPECT_EQ(finished, 1);
  EXPECT_TRUE(logged("images/missing.png"));
}

TEST_F(LayerLoaderTest, EmptyListFinishesAtOnce)
{
  auto loader = startLoader({}, -1);
  EXPECT_FLOAT_EQ(loader->getLoadingPercent(), 100.f);
  advanceLoading(1.0f / 60.0f);
  EXPECT_EQ(finished, 1);
}

TEST_F(LayerLoaderTest, PlistsBringTheirPictures)
{
  auto loader = LayerLoader::create({"a.png"}, nullptr);
  loader->addPlists({{"atlas/units.plist", ""}, {"atlas/fx.plist", "fxkey"}, {"odd.txt", "k"}});
  const auto& textures = loader->getTextures();
  // One entry comes from create and one from each plist; odd.txt adds nothing.
  ASSERT_EQ(textures.size(), 3u);
  EXPECT_EQ(textures[1], (std::pair<std::string, std::string>{"atlas/units.plist", "atlas/units.png"}));
  EXPECT_EQ(textures[2], (std::pair<std::string, std::string>{"fxkey", "atlas/fx.png"}));
}

TEST_F(LayerLoaderTest, DestroyedWhileLoadingDropsTheCompletion)
{
  auto loader = startLoader({"images/button.png", "images/bar.png"}, -1);
  eng::Director::getInstance().replaceScene(eng::Scene::create());
  eng::Director::getInstance().applyPendingScenes();
  // The scene's reference went with the scene change, so dropping the test's own reference here
  // frees the loader while requests may be pending.
  loader.reset();
  advanceLoading(0.2f); // the sanitizer build fails here if a completion reaches the freed loader
  EXPECT_EQ(finished, 0);
}

} // namespace
