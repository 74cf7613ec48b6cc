// @file ImageManager's frame store and atlas unloading, and frame animations built from it.
#include "foundation/ImageManager.h"
#include "foundation/Animations.h"
#include "foundation/FoundationData.h"
#include "foundation/LogOnce.h"

#include "TestSupport.h"
#include "engine/core/Director.h"
#include "engine/core/FileUtils.h"
#include "engine/core/TextureCache.h"
#include "engine/sdl/SdlImageDecoder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>

namespace {

// Loads small fixture atlases and follows their frames through ImageManager: stored by name,
// handed out as frames, sprites and animations, and dropped when their atlas is unloaded. The
// fixture points FileUtils at the test pictures, resets the shared foundation data and gives the
// Director a backend with an image decoder, which turns the picture files into textures. Tear-down
// empties the global texture cache and removes the backend, so that neither reaches the next test.
class Atlases : public ::testing::Test {
protected:
  void SetUp() override
  {
    log_once_clear();
    auto& f = eng::FileUtils::getInstance();
    f.reset();
    f.setResourceRoot(BG_FIXTURES_DIR "/foundation");
    f.setSearchPaths({""});
    resetFoundationData();
    eng::Backend backend;
    backend.images = std::make_shared<eng::sdl::SdlImageDecoder>();
    eng::Director::getInstance().setBackend(backend);
  }
  void TearDown() override
  {
    eng::TextureCache::getInstance().removeAllTextures();
    eng::Director::getInstance().setBackend(eng::Backend{});
    eng::FileUtils::getInstance().reset();
  }
};

} // namespace

TEST_F(Atlases, FramesAreStoredUnderBareAndQualifiedNames)
{
  ImageManager images;
  ASSERT_TRUE(images.load_plist("images/atlas_a.plist"));
  ASSERT_TRUE(images.load_plist("images/atlas_a.plist")) << "loading again is a no-op";
  eng::SpriteFrame* bare = images.spriteFrame("walk_08.png");
  ASSERT_NE(bare, nullptr);
  EXPECT_EQ(images.spriteFrame("images/atlas_a.plist::walk_08.png"), bare);
  EXPECT_EQ(bare->getRect(), eng::Rect(0, 0, 4, 4));
  EXPECT_EQ(images.textureForPLIST("images/atlas_a.plist").get(), bare->getTexture());
  EXPECT_EQ(images.spriteFrame("nope.png"), nullptr);

  auto fromFrame = images.sprite("walk_08.png");
  ASSERT_TRUE(fromFrame);
  EXPECT_EQ(fromFrame->getContentSize(), eng::Size(4, 4));
  // No frame has this name, so the sprite is made from the picture file, which is 6 x 3.
  auto fromFile = images.sprite("images/picture.png");
  ASSERT_TRUE(fromFile);
  EXPECT_EQ(fromFile->getContentSize(), eng::Size(6, 3));
  EXPECT_FALSE(images.sprite("images/none.png"));

  test::LogCapture log;
  EXPECT_FALSE(images.load_plist("images/missing.plist"));
}

TEST_F(Atlases, UnloadingDropsBareNamesUnlessAnotherAtlasReplacedThem)
{
  ImageManager images;
  ASSERT_TRUE(images.load_plist("images/atlas_a.plist"));
  ASSERT_TRUE(images.load_plist("images/atlas_b.plist"));
  // Both atlases have a shared.png; b was loaded last, so the bare name now leads to b's frame and
  // a's is reached only by its qualified name.
  eng::SpriteFrame* sharedFromB = images.spriteFrame("shared.png");
  EXPECT_EQ(sharedFromB, images.spriteFrame("images/atlas_b.plist::shared.png"));

  // Unloading goes in two steps here: the atlas is reserved by name, then the reserved ones are
  // unloaded in one call.
  images.addUnloadPlist("images/atlas_a.plist");
  images.unloadReservedPlists();
  EXPECT_FALSE(images.isPlistLoaded("images/atlas_a.plist"));
  EXPECT_EQ(images.spriteFrame("images/atlas_a.plist::walk_08.png"), nullptr);
  EXPECT_EQ(images.spriteFrame("walk_08.png"), nullptr) << "the bare name of an unloaded atlas is gone too";
  // Unloading may remove a bare name only while it still leads to the atlas's own frame. Dropping
  // it by name alone would take b's shared.png away with atlas a.
  EXPECT_EQ(images.spriteFrame("shared.png"), sharedFromB) << "atlas b's frame of the same name stays";
  EXPECT_EQ(images.textureForPLIST("images/atlas_a.plist"), nullptr);
  EXPECT_FALSE(eng::TextureCache::getInstance().getTextureForKey("images/atlas_a.png"))
      << "nobody holds atlas a's texture any more";
  EXPECT_TRUE(eng::TextureCache::getInstance().getTextureForKey("images/atlas_b.png"));
}

TEST_F(Atlases, EveryChangeOfTheFrameTableShowsInItsVersion)
{
  // Caches of frames found by name trust an unchanged version instead of looking their names up again.
  ImageManager images;
  std::uint64_t seen = images.frameTableVersion();
  // The order matters, as each step works on what the earlier ones left: b must be loaded before
  // it can be unloaded, and a is loaded again only after its unloading. The functions hold images
  // by reference, so the list must not outlive it.
  const std::pair<const char*, std::function<void()>> steps[] = {
      {"an atlas loaded", [&images] { images.load_plist("images/atlas_a.plist"); }},
      {"a second atlas over its names", [&images] { images.load_plist("images/atlas_b.plist"); }},
      {"an atlas unloaded", [&images] { images.unload_plist("images/atlas_b.plist"); }},
      {"a reserved atlas unloaded",
       [&images] {
         images.addUnloadPlist("images/atlas_a.plist");
         images.unloadReservedPlists();
       }},
      {"an atlas loaded again", [&images] { images.load_plist("images/atlas_a.plist"); }},
      {"everything forgotten", [&images] { images.clear(); }},
  };
  for (const auto& [what, change] : steps) {
    change();
    EXPECT_NE(images.frameTableVersion(), seen) << what;
    // Each step is compared with the one before, not with the start, so a step that leaves the
    // version alone cannot hide behind an earlier change.
    seen = images.frameTableVersion();
  }
  // The other half of the rule: calls that change no frame must leave the version alone, or caches
  // would look their names up again for nothing.
  images.load_plist("images/atlas_a.plist");
  seen = images.frameTableVersion();
  images.load_plist("images/atlas_a.plist");
  images.spriteFrame("walk_08.png");
  images.unload_plist("images/never_loaded.plist");
  EXPECT_EQ(images.frameTableVersion(), seen)
      << "loading a loaded atlas, asking and unloading nothing change nothing";
}

TEST_F(Atlases, AnimationsFromFramesAndPictures)
{
  // createAnimation is given no manager, so the atlases go into the shared one; a local
  // ImageManager, as in the tests above, would not serve it.
  auto& images = ImageManager::shared();
  ASSERT_TRUE(images.load_plist("images/atlas_a.plist"));
  ASSERT_TRUE(images.load_plist("images/atlas_b.plist"));

  // In the range 8 to 12 the numbers below ten get a leading zero; in ranges that stay below ten
  // they do not. A first number above the last counts down.
  EXPECT_EQ(
      numberedFrameNames("walk_", 8, 12, ".png"),
      (std::vector<std::string>{"walk_08.png", "walk_09.png", "walk_10.png", "walk_11.png", "walk_12.png"}));
  EXPECT_EQ(numberedFrameNames("f", 3, 1, ""), (std::vector<std::string>{"f3", "f2", "f1"}));
  EXPECT_EQ(numberedFrameNames("f", 9, 9, ""), (std::vector<std::string>{"f9"}));

  auto numbered = createAnimation("walk_", 8, 12, ".png", 1.0f);
  ASSERT_TRUE(numbered);
  EXPECT_EQ(numbered->getFrames().size(), 2u) << "names without a frame are skipped";
  // The whole duration is shared among the frames found, not the names asked for: 1.0 / 2 = 0.5,
  // where five names would give 0.2.
  EXPECT_FLOAT_EQ(numbered->getDelayPerUnit(), 0.5f);

  auto mixed = createAnimation("images/", {"picture.png", "none.png"}, "", 0.3f);
  ASSERT_TRUE(mixed);
  ASSERT_EQ(mixed->getFrames().size(), 1u);
  // picture.png is not in an atlas, so its frame is built from the file and covers the whole
  // picture.
  EXPECT_EQ(mixed->getFrames()[0].frame->getRect(), eng::Rect(0, 0, 6, 3));
  EXPECT_FLOAT_EQ(mixed->getDuration(), 0.3f);

  test::LogCapture log;
  EXPECT_FALSE(createAnimation({"none1.png", "none2.png"}, 1.0f)) << "no frame, no animation";
  EXPECT_FALSE(createAnimation({}, 1.0f));
  // The empty list is reported as well as the list of unknown names, hence two.
  EXPECT_EQ(log.count("no animation"), 2);
  // Tear-down does not touch the shared manager, so the test takes its atlases out itself.
  images.unload_plist("images/atlas_a.plist");
  images.unload_plist("images/atlas_b.plist");
}
