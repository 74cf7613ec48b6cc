// @file The batching renderer against a recording device: batches, splits, z order, clipping, render targets.
#include "EngineTestSupport.h"

#include "engine/core/ClippingNode.h"
#include "engine/core/Label.h"
#include "engine/core/ProgressTimer.h"
#include "engine/core/RenderTargetNode.h"
#include "engine/core/Sprite.h"

using namespace eng;
using enginetest::RecordingDevice;

namespace {

// Drives a live scene through the Director into a RecordingDevice, then checks the recorded draw
// calls, and in some tests the renderer's stats, against the expected batches. Tests populate the
// scene with sprite(), run one frame with draw(), and read texture, indices, blend, clip and
// target from device->draws. The device belongs to the fixture, so its record can still be read
// after a test swaps the backend. The capture test also draws outside a frame, and its draws land
// in the same record.
class RendererTest : public enginetest::EngineTest {
protected:
  std::shared_ptr<RecordingDevice> device;
  IntrusivePtr<Scene> scene;
  // The handles 101 and 202 identify the batches in the expectations below.
  IntrusivePtr<Texture> atlas, other;
  void SetUp() override
  {
    EngineTest::SetUp();
    device = useRecordingDevice();
    atlas = make<Texture>(101, 256, 256, "atlas");
    other = make<Texture>(202, 64, 64, "other");
    scene = Scene::create();
    Director::getInstance().runWithScene(scene);
    // Applies the scene change now, so that the first draw() already shows the scene.
    Director::getInstance().applyPendingScenes();
  }
  void TearDown() override
  {
    // As members these references would last until the fixture object is destroyed, after the base
    // teardown, so they are released before it.
    scene.reset();
    atlas.reset();
    other.reset();
    EngineTest::TearDown();
  }
  // The parent keeps the sprite once it is added, so callers may ignore the returned pointer.
  IntrusivePtr<Sprite> sprite(const IntrusivePtr<Texture>& t, Node* parent, Vec2 at, int z = 0)
  {
    auto s = Sprite::createWithTexture(t, Rect(0, 0, 16, 16));
    s->setPosition(at);
    parent->addChild(s, z);
    return s;
  }
  const RenderStats& draw()
  {
    // Leaves just this frame's batches in the record. Other counters of the device, such as
    // presents, are not reset here.
    device->draws.clear();
    Director::getInstance().drawScene();
    return Director::getInstance().getRenderer().getStats();
  }
};

} // namespace

TEST_F(RendererTest, TwoThousandSpritesOfOneAtlasAreOneDrawCall)
{
  // Two rows of 1000 sprites, one unit apart in x and 20 in y: the last, i = 1999, is at (999,
  // 20). Neighbours overlap heavily, which does not matter while they share a texture.
  for (int i = 0; i < 2000; ++i)
    sprite(atlas, scene.get(), {static_cast<float>(i % 1000), static_cast<float>(i / 1000) * 20});
  const RenderStats& stats = draw();
  EXPECT_EQ(stats.drawCalls, 1);
  EXPECT_EQ(stats.quads, 2000);
  EXPECT_EQ(stats.texturesBound, 1);
  ASSERT_EQ(device->draws.size(), 1u);
  // Each quad takes four vertices and six indices: 2000 x 4 = 8000 and 2000 x 6 = 12000.
  EXPECT_EQ(device->draws[0].vertices.size(), 8000u);
  EXPECT_EQ(device->draws[0].indices.size(), 12000u);
  EXPECT_EQ(device->presents, 1);
}

TEST_F(RendererTest, TextureBlendOrClipChangesSplitBatchesInDrawOrder)
{
  sprite(atlas, scene.get(), {0, 0});
  sprite(atlas, scene.get(), {20, 0});
  sprite(other, scene.get(), {40, 0});
  auto additive = sprite(atlas, scene.get(), {60, 0});
  additive->setBlendFunc(BlendFunc::additive());
  auto clip = ClippingNode::create();
  clip->setContentSize({100, 100});
  clip->setPosition({200, 200});
  scene->addChild(clip);
  // Positions are relative to the clipping node, so this sprite is centred on (210, 210), wholly
  // inside the clip; it gets its own batch because of the clip state, not because it is cut.
  sprite(atlas, clip.get(), {10, 10});
  sprite(atlas, scene.get(), {300, 0});
  const RenderStats& stats = draw();
  // Batches: the first two sprites with the last one (nothing drawn in between overlaps it), the other
  // texture, the additive one, the clipped one.
  ASSERT_EQ(device->draws.size(), 4u);
  EXPECT_EQ(stats.drawCalls, 4);
  EXPECT_EQ(stats.quads, 6);
  // Counts texture changes, not batches: 101, 202, 101 make three, and the clipped batch goes on
  // with 101.
  EXPECT_EQ(stats.texturesBound, 3);
  const TextureHandle expected[] = {101, 202, 101, 101};
  for (std::size_t i = 0; i < 4; ++i)
    EXPECT_EQ(device->draws[i].texture, expected[i]) << i;
  // Three quads of six indices: the first two sprites and the one at (300, 0).
  EXPECT_EQ(device->draws[0].indices.size(), 18u);
  EXPECT_EQ(device->draws[2].blend, BlendFunc::additive());
  ASSERT_TRUE(device->draws[3].clip.has_value());
  // Design (200,200)-(300,300) on a 1024x768 output with y flipped.
  EXPECT_EQ(*device->draws[3].clip, Rect(200, 768 - 300, 100, 100));
  EXPECT_FALSE(device->draws[0].clip.has_value());
  EXPECT_FALSE(device->clip.has_value()) << "the clip is lifted after the frame";
}

TEST_F(RendererTest, InterleavedTexturesBatchTogetherOnlyWhereNothingBetweenOverlaps)
{
  // Far apart, alternating atlases: two draw calls. The order of what overlaps is kept: the last atlas
  // sprite covers the other texture's sprite drawn before it, so it cannot move below it.
  for (int i = 0; i < 4; ++i) {
    sprite(atlas, scene.get(), {static_cast<float>(100 * i), 0});
    sprite(other, scene.get(), {static_cast<float>(100 * i), 300});
  }
  // Lands exactly on the last sprite of the other texture, at (300, 300). Joining the first atlas
  // batch would draw it underneath, so it needs a third batch with six indices.
  sprite(atlas, scene.get(), {300, 300});
  draw();
  ASSERT_EQ(device->draws.size(), 3u);
  EXPECT_EQ(device->draws[0].texture, 101u);
  EXPECT_EQ(device->draws[0].indices.size(), 24u);
  EXPECT_EQ(device->draws[1].texture, 202u);
  EXPECT_EQ(device->draws[1].indices.size(), 24u);
  EXPECT_EQ(device->draws[2].texture, 101u) << "drawn last, over the sprite it covers";
  EXPECT_EQ(device->draws[2].indices.size(), 6u);
}

TEST_F(RendererTest, LocalZTiesKeepArrivalAndGlobalZDrawsOnTop)
{
  // One texture per sprite so that the order of the batches shows the draw order.
  std::vector<IntrusivePtr<Texture>> textures;
  // Handles 1 to 5 name the sprites in the expected orders: a, b, c, top, inner.
  for (TextureHandle h = 1; h <= 5; ++h)
    textures.push_back(make<Texture>(h, 16, 16));
  auto a = sprite(textures[0], scene.get(), {0, 0}, 1);
  auto b = sprite(textures[1], scene.get(), {0, 0}, 1);
  auto c = sprite(textures[2], scene.get(), {0, 0}, -1);
  // The lowest local z would put it first; the global z set next overrides that and puts it last.
  auto top = sprite(textures[3], scene.get(), {0, 0}, -5);
  top->setGlobalZOrder(1);
  auto inner = sprite(textures[4], b.get(), {0, 0}, -1); // drawn before its parent b
  auto order = [&] {
    draw();
    std::vector<TextureHandle> out;
    for (const auto& d : device->draws)
      out.push_back(d.texture);
    return out;
  };
  // c has z -1; a and b tie at 1 and keep arrival order; inner, with a negative z, comes just
  // before its parent b; top ends the list.
  EXPECT_EQ(order(), (std::vector<TextureHandle>{3, 1, 5, 2, 4}));
  a->setLocalZOrder(1); // re-setting the same z counts as arriving again
  // Now a is the later arrival of the tie, and b moves ahead of it together with its child: 5, 2,
  // then 1.
  EXPECT_EQ(order(), (std::vector<TextureHandle>{3, 5, 2, 1, 4}));
  textures.clear();
}

TEST_F(RendererTest, VerticesAreInOutputPixelsWithColourAndOpacity)
{
  auto s = sprite(atlas, scene.get(), {100, 100});
  s->setColor({255, 0, 0});
  s->setOpacity(128);
  s->setScale(2);
  draw();
  ASSERT_EQ(device->draws.size(), 1u);
  const auto& v = device->draws[0].vertices;
  // Anchor at the centre: 32x32 around (100,100); bottom-left is (84,84) in design, y flipped on output.
  EXPECT_FLOAT_EQ(v[0].x, 84);
  EXPECT_FLOAT_EQ(v[0].y, 768 - 84);
  // Vertex 3 is the corner opposite vertex 0: half of 16 x 2 is 16, so the sides are at 84 and
  // 116.
  EXPECT_FLOAT_EQ(v[3].x, 116);
  EXPECT_FLOAT_EQ(v[3].y, 768 - 116);
  EXPECT_EQ(v[0].color, (Color4B{255, 0, 0, 128}));
  s->setVisible(false);
  draw();
  EXPECT_TRUE(device->draws.empty());
}

TEST_F(RendererTest, ProgressBarsDrawTheFilledPart)
{
  auto bar = ProgressTimer::create(Sprite::createWithTexture(atlas, Rect(0, 0, 100, 10)));
  bar->setType(ProgressTimer::Type::Bar);
  // Midpoint x 0 fixes the left end, and the change rate {1, 0} lets the percentage act on the
  // width alone.
  bar->setMidpoint({0, 0.5f});
  bar->setBarChangeRate({1, 0});
  bar->setPercentage(25);
  bar->setAnchorPoint({0, 0});
  scene->addChild(bar);
  // The polygon is in fractions of the picture, with y up: 25 percent spans x 0 to 0.25 at full
  // height. Drawn from the origin, 0.25 of 100 puts the right edge at 25.
  auto poly = bar->filledPolygon();
  ASSERT_EQ(poly.size(), 4u);
  EXPECT_EQ(poly[0], Vec2(0, 0));
  EXPECT_EQ(poly[2], Vec2(0.25f, 1));
  draw();
  ASSERT_EQ(device->draws.size(), 1u);
  EXPECT_FLOAT_EQ(device->draws[0].vertices[1].x, 25);
  bar->setReverseDirection(true);
  // The filled quarter now runs from 1 - 0.25 = 0.75 to 1.
  EXPECT_EQ(bar->filledPolygon()[0], Vec2(0.75f, 0)) << "reversed, it grows from the other end";

  bar->setType(ProgressTimer::Type::Radial);
  bar->setReverseDirection(false);
  bar->setMidpoint({0.5f, 0.5f});
  bar->setPercentage(25);
  poly = bar->filledPolygon();
  // Midpoint, 12 o'clock, the top-right corner, 3 o'clock.
  ASSERT_EQ(poly.size(), 4u);
  EXPECT_EQ(poly[1], Vec2(0.5f, 1));
  EXPECT_EQ(poly[2], Vec2(1, 1));
  EXPECT_NEAR(poly[3].x, 1, 1e-5);
  EXPECT_NEAR(poly[3].y, 0.5f, 1e-5);
  // Zero gives no polygon at all rather than a flat one.
  bar->setPercentage(0);
  EXPECT_TRUE(bar->filledPolygon().empty());
  // Values above the range are clamped to 100.
  bar->setPercentage(150);
  EXPECT_EQ(bar->getPercentage(), 100);
  EXPECT_EQ(bar->filledPolygon().size(), 7u) << "full circle: midpoint, top, four corners, top again";
}

TEST_F(RendererTest, RenderTargetCapturesIntoItsOwnTextureAndShowsItAsASprite)
{
  sprite(atlas, scene.get(), {50, 50});
  auto target = RenderTargetNode::create({1024, 768});
  // Capturing draws at once, without a frame of the Director, so the record already holds one
  // batch.
  ASSERT_TRUE(target->capture(scene.get()));
  ASSERT_EQ(device->draws.size(), 1u);
  const TextureHandle handle = target->getTexture()->getHandle();
  EXPECT_EQ(device->draws[0].target, handle);
  EXPECT_EQ(device->target, 0u) << "drawing returns to the screen";
  ImageData pixels;
  EXPECT_TRUE(target->readPixels(pixels));
  scene->addChild(target);
  draw();
  // The frame draws the atlas sprite and then the captured picture, both to target 0, the screen.
  ASSERT_EQ(device->draws.size(), 2u);
  EXPECT_EQ(device->draws[1].texture, handle);
  EXPECT_EQ(device->draws[1].target, 0u);
}

TEST_F(RendererTest, WithoutADeviceNothingIsDrawnAndNothingBreaks)
{
  // An empty backend replaces the recording device; the fixture's own pointer still lets the last
  // line check that nothing reached it.
  Director::getInstance().setBackend({});
  sprite(atlas, scene.get(), {0, 0});
  scene->addChild(Label::createWithSystemFont("hello", "Arial", 20));
  auto target = RenderTargetNode::create({100, 100});
  EXPECT_FALSE(target->capture(scene.get()));
  ImageData pixels;
  EXPECT_FALSE(target->readPixels(pixels));
  Director::getInstance().runFrames(3);
  EXPECT_TRUE(device->draws.empty());
}
