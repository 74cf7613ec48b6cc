// @file Headless pictures are exact: frames of a packed atlas (odd sides, trimmed, one stored turned a
// quarter as packers do) come out pixel for pixel as their source pictures, mirrored ones too.
#include "HeadlessFrame.h"
#include "SdlTestSupport.h"
#include "engine/core/Director.h"
#include "engine/core/Sprite.h"
#include "engine/core/SpriteFrame.h"
#include "engine/core/Texture.h"
#include "engine/sdl/SdlBackend.h"

using namespace sdltest;

namespace {

constexpr int kW = 6, kH = 4; // the source picture
constexpr int kFrame = 40;    // the headless frame is kFrame x kFrame

eng::Color4B source(int x, int y)
{
  return {static_cast<std::uint8_t>(20 + 37 * x), static_cast<std::uint8_t>(30 + 51 * y),
          static_cast<std::uint8_t>(200 - 13 * (x + y)), 255};
}

/// A 13 x 11 sheet: the picture upright at (1, 1) and, turned a quarter clockwise (its left edge on top),
/// at (8, 1); grey around them, so that any smear shows.
eng::ImageData sheet()
{
  eng::ImageData image = solidImage(13, 11, {90, 90, 90, 255});
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      setPixel(image, 1 + x, 1 + y, source(x, y));
      setPixel(image, 8 + (kH - 1 - y), 1 + x, source(x, y));
    }
  return image;
}

class ExactFramesTest : public HeadlessFrameTest {
protected:
  void SetUp() override { start(kFrame, kFrame, {0, 0, 0, 255}, "exact"); }
};

TEST_F(ExactFramesTest, TrimmedAndTurnedFramesMatchTheirSourcePixelForPixel)
{
  auto texture = eng::Texture::createWithImage(sheet());
  ASSERT_TRUE(texture);
  struct Case {
    const char* what;
    eng::Rect rect;
    bool rotated;
    bool flipX;
  };
  const Case cases[] = {
      {"upright", {1, 1, kW, kH}, false, false},
      {"turned", {8, 1, kW, kH}, true, false},
      {"upright mirrored", {1, 1, kW, kH}, false, true},
      {"turned mirrored", {8, 1, kW, kH}, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Trimmed: the picture sits in a 10 x 8 original, moved by (1, -1) from its centre.
    auto frame = eng::SpriteFrame::create(texture, c.rect, c.rotated, {1, -1}, {10, 8});
    auto sprite = eng::Sprite::createWithSpriteFrame(frame);
    ASSERT_TRUE(sprite);
    sprite->setAnchorPoint({0, 0});
    sprite->setPosition(11, 13);
    sprite->setFlippedX(c.flipX);
    auto scene = eng::Scene::create();
    scene->addChild(sprite);
    const eng::ImageData shot = draw(scene);
    // Design x 11 + (10 - 6) / 2 + 1 = 14 (15 mirrored: the offset turns too), top at design
    // y 13 + (8 - 4) / 2 - 1 + 4 = 18, so pixel row 40 - 18 = 22.
    const int left = c.flipX ? 12 : 14, top = 22;
    int wrong = 0;
    for (int y = 0; y < kFrame; ++y)
      for (int x = 0; x < kFrame; ++x) {
        const bool inside = x >= left && x < left + kW && y >= top && y < top + kH;
        const int sx = c.flipX ? kW - 1 - (x - left) : x - left;
        const eng::Color4B want = inside ? source(sx, y - top) : eng::Color4B{0, 0, 0, 255};
        if (str(pixel(shot, x, y)) != str(want) && wrong++ < 5)
          ADD_FAILURE() << "pixel " << x << "," << y << ": " << str(pixel(shot, x, y)) << ", expected "
                        << str(want);
      }
    EXPECT_EQ(wrong, 0);
  }
}

} // namespace
