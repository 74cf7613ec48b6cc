// @file A small node tree (sprite, TrueType label, clipping) drawn headless through the core renderer and
// checked by pixels: what the game's screenshots rest on.
#include "HeadlessFrame.h"
#include "SdlTestSupport.h"
#include "engine/core/ClippingNode.h"
#include "engine/core/Director.h"
#include "engine/core/Label.h"
#include "engine/core/RenderTargetNode.h"
#include "engine/core/Sprite.h"
#include "engine/core/Texture.h"
#include "engine/sdl/SdlBackend.h"
#include "engine/sdl/SdlRenderDevice.h"

using namespace sdltest;

namespace {

class NodeTreeFrameTest : public HeadlessFrameTest {
protected:
  void SetUp() override { start(200, 100, {0, 0, 0, 255}, "tree"); }
};

} // namespace

TEST_F(NodeTreeFrameTest, SpriteAndLabelLandWhereTheirNodesSay)
{
  auto scene = eng::Scene::create();
  // Design y is up: a sprite centred at (40, 70) covers pixels 30..50 across and 20..40 down.
  auto sprite =
      eng::Sprite::createWithTexture(eng::Texture::createWithImage(solidImage(20, 20, {255, 0, 0, 255})));
  ASSERT_TRUE(sprite);
  sprite->setPosition(40, 70);
  scene->addChild(sprite);
  auto label = eng::Label::createWithTTF("HH", kFont, 30);
  ASSERT_TRUE(label);
  label->setTextColor({0, 255, 0, 255});
  label->setAnchorPoint({0, 0});
  label->setPosition(120, 10);
  scene->addChild(label);

  const eng::ImageData frame = draw(scene);
  EXPECT_EQ(str(pixel(frame, 40, 30)), str({255, 0, 0, 255}));
  EXPECT_EQ(str(pixel(frame, 28, 30)), str({0, 0, 0, 255}));
  EXPECT_EQ(str(pixel(frame, 40, 18)), str({0, 0, 0, 255}));

  // The label's green lies inside its box, the box anchored at (120, 10) from the bottom.
  const eng::Size size = label->getContentSize();
  ASSERT_GT(size.width, 10);
  int green = 0, strayGreen = 0;
  for (int y = 0; y < frame.height; ++y)
    for (int x = 0; x < frame.width; ++x)
      if (pixel(frame, x, y).g > 200 && pixel(frame, x, y).r < 50) {
        const bool inside = x >= 120 && x <= 120 + size.width && y >= 90 - size.height && y <= 90;
        (inside ? green : strayGreen)++;
      }
  EXPECT_GT(green, 50);
  EXPECT_EQ(strayGreen, 0);
  // Two textures: two batches.
  EXPECT_EQ(eng::Director::getInstance().getRenderer().getStats().drawCalls, 2);
}

TEST_F(NodeTreeFrameTest, SpritesOfOneTextureGoOutAsOneCallAndClippingCutsThem)
{
  auto texture = eng::Texture::createWithImage(solidImage(10, 10, {0, 0, 255, 255}));
  struct Case {
    const char* what;
    std::optional<eng::Rect> clip;
    int lastVisibleX; // right-most blue column on the bottom row, -1: none
  };
  const Case cases[] = {
      {"no clip", std::nullopt, 189},
      {"clipped at x 105", eng::Rect(0, 0, 105, 100), 104},
      {"empty clip hides everything", eng::Rect(0, 0, 0, 100), -1},
  };
  for (const auto& c : cases) {
    auto scene = eng::Scene::create();
    eng::IntrusivePtr<eng::Node> parent = scene;
    if (c.clip) {
      auto clip = eng::ClippingNode::create(*c.clip);
      scene->addChild(clip);
      parent = clip;
    }
    for (int i = 0; i < 10; ++i) {
      auto s = eng::Sprite::createWithTexture(texture);
      s->setAnchorPoint({0, 0});
      s->setPosition(static_cast<float>(i * 20), 0);
      parent->addChild(s);
    }
    const eng::ImageData frame = draw(scene);
    int last = -1;
    for (int x = 0; x < frame.width; ++x)
      if (pixel(frame, x, 95).b > 200)
        last = x;
    EXPECT_EQ(last, c.lastVisibleX) << c.what;
    if (c.lastVisibleX >= 0) {
      EXPECT_EQ(eng::Director::getInstance().getRenderer().getStats().drawCalls, 1) << c.what;
      EXPECT_EQ(eng::Director::getInstance().getRenderer().getStats().quads, 10) << c.what;
    }
  }
}

// A render-target node frees its target through the device when it goes, like any texture.
TEST_F(NodeTreeFrameTest, RenderTargetNodeFreesItsTargetWhenItGoes)
{
  eng::sdl::SdlRenderDevice* device = backend_->renderDevice();
  const std::size_t before = device->textureCount();
  {
    auto target = eng::RenderTargetNode::create({50, 40}, 1);
    auto content = eng::Scene::create();
    ASSERT_TRUE(target->capture(content.get(), {0, 0, 0, 0}, true));
    EXPECT_EQ(device->textureCount(), before + 1);
  }
  EXPECT_EQ(device->textureCount(), before);
}
