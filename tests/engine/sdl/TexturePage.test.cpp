// @file Pictures on shared pages, drawn headless: the same pixels as textures of their own in one call
// instead of one per picture; regions given back and reused; pictures decoded only when first drawn.
#include "engine/core/TexturePage.h"
#include "HeadlessFrame.h"
#include "SdlTestSupport.h"
#include "engine/core/Director.h"
#include "engine/core/FileUtils.h"
#include "engine/core/ProgressTimer.h"
#include "engine/core/Sprite.h"
#include "engine/core/SpriteFrame.h"
#include "engine/core/Texture.h"
#include "engine/core/TextureCache.h"
#include "engine/sdl/SdlBackend.h"
#include "engine/sdl/SdlRenderDevice.h"

#include <cstring>
#include <fstream>

using namespace sdltest;

namespace {

class TexturePageTest : public HeadlessFrameTest {
protected:
  void SetUp() override { start(160, 120, {10, 20, 30, 255}, "pages"); }
  void TearDown() override
  {
    eng::TextureCache::getInstance().removeAllTextures();
    HeadlessFrameTest::TearDown();
    eng::FileUtils::getInstance().reset();
  }
  eng::sdl::SdlRenderDevice& device() { return *backend_->renderDevice(); }
};

/// A translucent picture with a different colour in every texel, so that a texel taken from the wrong place
/// (a neighbour on the page, the gutter) shows.
eng::ImageData pattern(int w, int h, std::uint8_t seed)
{
  eng::ImageData image = solidImage(w, h, {0, 0, 0, 0});
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      setPixel(image, x, y,
               {static_cast<std::uint8_t>(x * 37 + seed), static_cast<std::uint8_t>(y * 53 + seed * 3),
                static_cast<std::uint8_t>((x ^ y) * 29),
                static_cast<std::uint8_t>(x == 0 ? 0 : 120 + (x + y) % 130)});
  return image;
}

} // namespace

TEST_F(TexturePageTest, SharedPicturesDrawTheSamePixelsAsTexturesOfTheirOwnInOneCall)
{
  struct Case {
    const char* what;
    float x, y, scale, rotation;
    bool flipX;
  };
  const Case cases[] = {
      {"upright on whole pixels", 30, 40, 1, 0, false},
      {"between pixels", 30.4f, 40.7f, 1, 0, false},
      {"scaled up", 40, 50, 1.7f, 0, false},
      {"scaled down", 40, 50, 0.6f, 0, false},
      {"turned a quarter", 50, 50, 1, 90, false},
      {"turned freely", 60, 55, 1.3f, 33, false},
      {"mirrored", 45, 60, 1, 0, true},
  };
  // Atlases with a frame each, as the game's pictures are: a frame is part of its texture either way.
  const eng::ImageData a = pattern(31, 23, 5), b = pattern(24, 40, 90);
  const eng::Rect frameA(3, 2, 23, 17), frameB(5, 4, 16, 31);
  for (const Case& c : cases) {
    eng::ImageData frames[2];
    eng::RenderStats stats[2];
    for (int shared = 0; shared < 2; ++shared) {
      auto scene = eng::Scene::create();
      auto ta = eng::Texture::createWithImage(a, "a", shared == 1);
      auto tb = eng::Texture::createWithImage(b, "b", shared == 1);
      ASSERT_TRUE(ta && tb);
      EXPECT_EQ(ta->isOnPage(), shared == 1) << c.what;
      if (shared) {
        EXPECT_EQ(ta->getHandle(), tb->getHandle()) << c.what << ": one page for both";
      }
      // Interleaved by depth: with textures of their own the overlapping pair cannot batch.
      for (int i = 0; i < 4; ++i) {
        auto s =
            i % 2 ? eng::Sprite::createWithTexture(tb, frameB) : eng::Sprite::createWithTexture(ta, frameA);
        s->setPosition(c.x + static_cast<float>(i) * 12, c.y + static_cast<float>(i % 2) * 5);
        s->setScale(c.scale);
        s->setRotation(c.rotation);
        s->setFlippedX(c.flipX);
        scene->addChild(s);
      }
      frames[shared] = draw(scene);
      stats[shared] = device().lastFrameStats();
    }
    ASSERT_EQ(frames[0].pixels.size(), frames[1].pixels.size());
    int differing = 0;
    for (std::size_t i = 0; i < frames[0].pixels.size(); i += 4)
      differing += std::memcmp(&frames[0].pixels[i], &frames[1].pixels[i], 4) != 0;
    EXPECT_EQ(differing, 0) << c.what << ": pixels that differ from textures of their own";
    EXPECT_EQ(stats[1].drawCalls, 1) << c.what;
    EXPECT_GT(stats[0].drawCalls, 1) << c.what;
  }
}

TEST_F(TexturePageTest, RegionsComeBackAndThePageGoesWithItsLastPicture)
{
  const std::size_t before = eng::TexturePage::liveCount();
  auto first = eng::Texture::createWithImage(pattern(40, 30, 1), "first", true);
  auto second = eng::Texture::createWithImage(pattern(20, 10, 2), "second", true);
  ASSERT_TRUE(first && first->isOnPage() && second && second->isOnPage());
  EXPECT_EQ(eng::TexturePage::liveCount(), before + 1);
  const float firstU = first->deviceU(0), firstV = first->deviceV(0);
  EXPECT_NE(firstU, second->deviceU(0));
  first.reset();
  // A picture that fits in the place given back takes it; the page's shelf stays where it was.
  auto third = eng::Texture::createWithImage(pattern(36, 30, 3), "third", true);
  ASSERT_TRUE(third && third->isOnPage());
  EXPECT_EQ(third->deviceU(0), firstU);
  EXPECT_EQ(third->deviceV(0), firstV);
  const std::size_t textures = device().textureCount();
  second.reset();
  third.reset();
  EXPECT_EQ(eng::TexturePage::liveCount(), before);
  EXPECT_EQ(device().textureCount(), textures - 1) << "the page's device texture goes with it";
}

TEST_F(TexturePageTest, OpaqueLargeAndUnsharedPicturesKeepTexturesOfTheirOwn)
{
  const struct {
    const char* what;
    eng::ImageData image;
    bool shared;
  } cases[] = {
      {"opaque (copied without blending)", solidImage(8, 8, {1, 2, 3, 255}), true},
      {"wider than a page takes", pattern(eng::TexturePage::kMaxPicture + 1, 4, 7), true},
      {"not asked to share (a render of its own)", pattern(8, 8, 9), false},
  };
  for (const auto& c : cases) {
    auto t = eng::Texture::createWithImage(c.image, "x", c.shared);
    ASSERT_TRUE(t) << c.what;
    EXPECT_FALSE(t->isOnPage()) << c.what;
    EXPECT_NE(t->getHandle(), 0u) << c.what;
    EXPECT_EQ(t->deviceU(static_cast<float>(c.image.width)), 1.0f) << c.what;
  }
}

TEST_F(TexturePageTest, PictureFilesAreDecodedWhenFirstDrawnAndABrokenOneDrawsNothing)
{
  ScratchDir dir;
  auto& decoder = *backend_->services().images;
  ASSERT_TRUE(decoder.writePng(dir.file("small.png"), pattern(12, 9, 4)));
  // A valid header with a body that is not a picture: its size is known, its pixels never come.
  {
    std::ifstream in(dir.file("small.png"), std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::ofstream(dir.file("broken.png"), std::ios::binary) << bytes.substr(0, 33) << std::string(64, 'x');
  }
  eng::FileUtils::getInstance().setResourceRoot(dir.path().string());
  auto& cache = eng::TextureCache::getInstance();

  auto small = cache.addImage("small.png");
  ASSERT_TRUE(small);
  EXPECT_TRUE(small->isDeferred()) << "nothing decoded before a drawing asks";
  EXPECT_EQ(small->getPixelsWide(), 12);
  EXPECT_EQ(small->getPixelsHigh(), 9);
  auto scene = eng::Scene::create();
  auto sprite = eng::Sprite::createWithTexture(small);
  sprite->setPosition(40, 40);
  scene->addChild(sprite);
  auto broken = cache.addImage("broken.png");
  ASSERT_TRUE(broken);
  EXPECT_EQ(broken->getPixelsWide(), 12);
  auto brokenSprite = eng::Sprite::createWithTexture(broken);
  brokenSprite->setPosition(100, 40);
  scene->addChild(brokenSprite);

  LogCapture log;
  const eng::ImageData frame = draw(scene);
  EXPECT_FALSE(small->isDeferred());
  EXPECT_TRUE(small->isOnPage());
  EXPECT_EQ(str(pixel(frame, 100, 80)), str({10, 20, 30, 255})) << "the broken picture draws nothing";
  EXPECT_NE(str(pixel(frame, 40, 80)), str({10, 20, 30, 255})) << "the good one is there";
  EXPECT_EQ(log.count("broken.png: cannot decode"), 1);
  draw(scene);
  EXPECT_EQ(log.count("broken.png: cannot decode"), 1) << "tried once, not on every frame";
}

TEST_F(TexturePageTest, AFullPageOpensAnotherAndKeepsItsOpenShelfAndSnuggestPlaceForLaterPictures)
{
  const std::size_t before = eng::TexturePage::liveCount();
  const int side = 1000; // four to a page with their borders, the fifth does not fit below them
  std::vector<eng::IntrusivePtr<eng::Texture>> big;
  for (int i = 0; i < 5; ++i)
    big.push_back(
        eng::Texture::createWithImage(pattern(side, side, static_cast<std::uint8_t>(i)), "big", true));
  for (const auto& t : big)
    ASSERT_TRUE(t && t->isOnPage());
  EXPECT_EQ(eng::TexturePage::liveCount(), before + 2);
  EXPECT_EQ(big[3]->getHandle(), big[0]->getHandle());
  EXPECT_NE(big[4]->getHandle(), big[0]->getHandle());
  // The first page's open shelf still has room to the right of the fourth picture.
  auto small = eng::Texture::createWithImage(pattern(30, 30, 9), "small", true);
  ASSERT_TRUE(small && small->isOnPage());
  EXPECT_EQ(small->getHandle(), big[0]->getHandle());
  const int g = eng::TexturePage::kGutter;
  EXPECT_EQ(small->deviceU(0), static_cast<float>(2 * (side + 2 * g) + g) / eng::TexturePage::kSide);
  EXPECT_EQ(small->deviceV(0), static_cast<float>(side + 2 * g + g) / eng::TexturePage::kSide);

  // Given back: a whole atlas's place and the small one's. A label of about the small one's size takes that.
  const float smallU = small->deviceU(0), smallV = small->deviceV(0);
  big[1].reset();
  small.reset();
  auto label = eng::Texture::createWithImage(pattern(28, 26, 3), "label", true);
  ASSERT_TRUE(label && label->isOnPage());
  EXPECT_EQ(label->deviceU(0), smallU);
  EXPECT_EQ(label->deviceV(0), smallV);
}

TEST_F(TexturePageTest, AQuarterTurnedFrameStaysExactBesideARadialProgressOnTheSamePage)
{
  // A frame stored turned a quarter is only exact as a copy; a radial progress on the same page joins its
  // batch with lone triangles, which must not send the whole batch to the triangle path.
  const eng::ImageData atlas = pattern(31, 23, 5), ring = pattern(20, 20, 60);
  auto frameTexture = eng::Texture::createWithImage(atlas, "atlas", true);
  auto ringTexture = eng::Texture::createWithImage(ring, "ring", true);
  ASSERT_EQ(frameTexture->getHandle(), ringTexture->getHandle());
  for (float percent : {25.0f, 40.0f, 60.0f, 85.0f}) {
    // 0: the frame alone, 1: frame and ring in one batch, 2: the ring alone.
    eng::ImageData frames[3];
    for (int withRing = 0; withRing < 3; ++withRing) {
      auto scene = eng::Scene::create();
      auto turned = eng::Sprite::createWithSpriteFrame(
          eng::SpriteFrame::create(frameTexture, eng::Rect(8, 1, 7, 5), true, {1, -1}, {12, 10}));
      turned->setAnchorPoint({0, 0});
      turned->setPosition(31, 47);
      if (withRing < 2)
        scene->addChild(turned);
      if (withRing) {
        auto progress = eng::ProgressTimer::create(eng::Sprite::createWithTexture(ringTexture));
        progress->setType(eng::ProgressTimer::Type::Radial);
        progress->setPercentage(percent);
        progress->setPosition(120, 60);
        scene->addChild(progress);
      }
      frames[withRing] = draw(scene);
      if (withRing == 1) {
        EXPECT_EQ(device().lastFrameStats().drawCalls, 1) << percent;
      }
    }
    int differing = 0, ringDiffering = 0, ringShown = 0;
    for (int y = 0; y < frames[0].height; ++y)
      for (int x = 0; x < frames[0].width; ++x) {
        // The turned frame's side of the screen, then the ring's.
        if (x < 80)
          differing += str(pixel(frames[0], x, y)) != str(pixel(frames[1], x, y));
        else
          ringDiffering += str(pixel(frames[2], x, y)) != str(pixel(frames[1], x, y));
        ringShown += x >= 80 && str(pixel(frames[2], x, y)) != str({10, 20, 30, 255});
      }
    EXPECT_EQ(differing, 0) << percent;
    EXPECT_EQ(ringDiffering, 0) << percent << ": every triangle of the fan drawn";
    EXPECT_GT(ringShown, 20) << percent;
  }
}
