// @file Tests of the drawing device on the headless software renderer: textures, blend modes, clipping,
// render targets, reading pixels and bad handles.
#include "engine/sdl/SdlRenderDevice.h"

#include "SdlTestSupport.h"
#include "engine/sdl/SdlBackend.h"

using namespace sdltest;

namespace {

// Googletest builds a new fixture for each test, so textures, clip, render target and frame counts
// never carry over from one test to the next.
class SdlRenderDeviceTest : public ::testing::Test {
protected:
  // A failed ASSERT in SetUp keeps the test body from running, so tests may use device_ without
  // checking it.
  void SetUp() override
  {
    std::string error;
    backend_ = eng::sdl::createBackend(eng::sdl::BackendKind::Headless, 64, 48, "test", error);
    ASSERT_TRUE(backend_) << error;
    device_ = backend_->renderDevice();
    ASSERT_NE(device_, nullptr);
  }

  // Draws one quad through the indexed path. Handle 0 means no texture: the vertex colour alone
  // fills the rectangle.
  void rect(float x, float y, float w, float h, eng::Color4B c, eng::TextureHandle t = 0,
            eng::BlendFunc blend = eng::BlendFunc::alphaNonPremultiplied())
  {
    const auto v = rectVertices(x, y, w, h, c);
    device_->drawTriangles(t, blend, v.data(), 4, kRectIndices, 6);
  }

  // Reads whatever is the current target, the screen or a render target. It uses EXPECT because a
  // fatal ASSERT can't be used in a function that returns a value.
  eng::ImageData frame()
  {
    eng::ImageData out;
    EXPECT_TRUE(device_->readPixels(out));
    return out;
  }

  // Owns the backend, and with it the device that device_ points to.
  std::unique_ptr<eng::sdl::SdlBackend> backend_;
  eng::sdl::SdlRenderDevice* device_ = nullptr;
};

} // namespace

TEST_F(SdlRenderDeviceTest, DrawsATextureTintedByVertexColours)
{
  EXPECT_EQ(device_->outputSize(), eng::Size(64, 48));
  // Left half red, right half blue; drawn 1:1 so that no filtering mixes them.
  eng::ImageData image = solidImage(8, 4, {255, 0, 0, 255});
  for (int y = 0; y < 4; ++y)
    for (int x = 4; x < 8; ++x)
      setPixel(image, x, y, {0, 0, 255, 255});
  const eng::TextureHandle t = device_->createTexture(image);
  // 0 is both the failure result and the handle for untextured drawing, so a real texture must
  // never get it.
  ASSERT_NE(t, 0u);
  device_->clear({0, 0, 0, 255});
  rect(10, 10, 8, 4, {255, 255, 255, 255}, t);
  rect(30, 10, 8, 4, {255, 128, 255, 255}, t); // half green: no change on red and blue

  // Read before present(), since SDL makes no promise about the back buffer's content afterwards.
  const eng::ImageData f = frame();
  EXPECT_EQ(str(pixel(f, 11, 11)), str({255, 0, 0, 255}));
  // Column 16 is 6 pixels into the picture, past the change to blue at 10 + 4 = 14.
  EXPECT_EQ(str(pixel(f, 16, 12)), str({0, 0, 255, 255}));
  EXPECT_EQ(str(pixel(f, 9, 11)), str({0, 0, 0, 255}));
  EXPECT_EQ(str(pixel(f, 31, 11)), str({255, 0, 0, 255}));
  EXPECT_EQ(device_->frameStats().drawCalls, 2);
  EXPECT_EQ(device_->frameStats().quads, 2);
  // present() ends the frame: the running counts move to lastFrameStats() and frameStats() starts
  // again from zero.
  device_->present();
  EXPECT_EQ(device_->lastFrameStats().drawCalls, 2);
  EXPECT_EQ(device_->frameStats().drawCalls, 0);
}

TEST_F(SdlRenderDeviceTest, BlendFunctionsComposeAsTheirFactorsSay)
{
  using F = eng::BlendFactor;
  struct Case {
    const char* what;
    eng::BlendFunc blend;
    eng::Color4B source, destination, expected;
  };
  // Straight alpha at 128 gives red 255 * 128 / 255 = 128 and leaves blue 255 * 127 / 255 = 127.
  // Multiply gives red 128 * 200 / 255 = 100, and its opaque source takes away the rest of the
  // destination.
  const Case cases[] = {
      {"straight alpha",
       eng::BlendFunc::alphaNonPremultiplied(),
       {255, 0, 0, 128},
       {0, 0, 255, 255},
       {128, 0, 127, 255}},
      {"additive", eng::BlendFunc::additive(), {255, 0, 0, 128}, {0, 0, 200, 255}, {128, 0, 200, 255}},
      {"opaque copy", eng::BlendFunc::disable(), {10, 20, 30, 40}, {200, 200, 200, 255}, {10, 20, 30, 40}},
      {"modulate", {F::DstColor, F::Zero}, {128, 255, 0, 255}, {200, 100, 50, 255}, {100, 100, 0, 255}},
      {"multiply",
       {F::DstColor, F::OneMinusSrcAlpha},
       {128, 128, 128, 255},
       {200, 100, 50, 255},
       {100, 50, 25, 255}},
      // The software renderer has no composed modes: premultiplied falls back to ordinary alpha blending,
      // and one-one to additive.
      {"premultiplied, nearest",
       eng::BlendFunc::alphaPremultiplied(),
       {128, 0, 0, 128},
       {0, 0, 254, 255},
       {64, 0, 127, 255}},
      {"one-one, nearest", {F::One, F::One}, {100, 0, 0, 255}, {100, 0, 50, 255}, {200, 0, 50, 255}},
  };
  // The two rows marked nearest hold only while this is false. A renderer with composed modes
  // would give red 128 for the premultiplied row, where ordinary alpha blending scales it a second
  // time to 64.
  EXPECT_FALSE(device_->supportsCustomBlending());
  // White texels leave the vertex colour as it is, so the same expected values serve both paths.
  const eng::TextureHandle white = device_->createTexture(solidImage(4, 4, {255, 255, 255, 255}));
  for (const auto& c : cases) {
    for (const eng::TextureHandle t : {eng::TextureHandle{0}, white}) { // untextured and textured paths
      // Clearing before each pass restores the destination; otherwise the textured pass would
      // blend over the untextured result.
      device_->clear(c.destination);
      rect(0, 0, 64, 48, c.source, t, c.blend);
      const eng::Color4B got = pixel(frame(), 20, 20);
      // 2 allows for rounding. Alpha is compared only for the opaque copy, where the source's 40
      // must replace the destination's 255.
      EXPECT_TRUE(near(got, c.expected, 2, c.blend == eng::BlendFunc::disable()))
          << c.what << (t ? " textured" : " untextured") << ": " << str(got) << " expected "
          << str(c.expected);
    }
  }
}

TEST_F(SdlRenderDeviceTest, ClipKeepsDrawingInsideAndAnEmptyClipHidesEverything)
{
  struct Case {
    const char* what;
    std::optional<eng::Rect> clip;
    bool inside, outside; // whether (12,12) and (40,40) get painted
  };
  // The fractional rectangle spans 11.6 to 12.1 across and 11.2 to 12.1 down, so it just touches
  // pixel (12,12). An empty, inverted or NaN rectangle must hide everything and not be taken for
  // no clip.
  const Case cases[] = {
      {"no clip", std::nullopt, true, true},
      {"rectangle", eng::Rect(10, 10, 8, 8), true, false},
      {"fractional edges cover touched pixels", eng::Rect(11.6f, 11.2f, 0.5f, 0.9f), true, false},
      {"empty", eng::Rect(10, 10, 0, 8), false, false},
      {"inverted", eng::Rect(10, 10, -5, 8), false, false},
      {"not a number", eng::Rect(NAN, 10, 5, 5), false, false},
  };
  const eng::Color4B on{0, 255, 0, 255}, off{0, 0, 0, 255};
  for (const auto& c : cases) {
    // nullopt lifts the clip the previous case left behind.
    device_->setClip(std::nullopt);
    device_->clear(off);
    device_->setClip(c.clip);
    rect(0, 0, 64, 48, on);
    const eng::ImageData f = frame();
    EXPECT_EQ(str(pixel(f, 12, 12)), str(c.inside ? on : off)) << c.what;
    EXPECT_EQ(str(pixel(f, 40, 40)), str(c.outside ? on : off)) << c.what;
  }
  // Clearing ignores the clip.
  device_->setClip(eng::Rect(0, 0, 2, 2));
  device_->clear({9, 9, 9, 255});
  EXPECT_EQ(str(pixel(frame(), 40, 40)), str({9, 9, 9, 255}));
}

TEST_F(SdlRenderDeviceTest, RenderTargetCollectsDrawingAndIsDrawnLikeATexture)
{
  const eng::TextureHandle target = device_->createRenderTarget(16, 8);
  ASSERT_NE(target, 0u);
  device_->setRenderTarget(target);
  EXPECT_EQ(device_->outputSize(), eng::Size(16, 8));
  eng::ImageData inside;
  // With a target set, readPixels reads the target and not the screen.
  ASSERT_TRUE(device_->readPixels(inside));
  EXPECT_EQ(str(pixel(inside, 3, 3)), str({0, 0, 0, 0})) << "a new target starts transparent";

  device_->setClip(eng::Rect(0, 0, 1, 1)); // must not survive the switch
  // Setting the same target again also drops the clip. If the 1x1 clip stayed, the green half
  // below would not be painted.
  device_->setRenderTarget(target);
  device_->clear({255, 0, 0, 255});
  rect(8, 0, 8, 8, {0, 255, 0, 255});
  // Handle 0 stands for the screen, and outputSize() follows the switch back.
  device_->setRenderTarget(0);
  EXPECT_EQ(device_->outputSize(), eng::Size(64, 48));

  device_->clear({0, 0, 0, 255});
  // Drawn 1:1 at x 20: column 22 shows target column 2, in the red half, and column 33 shows
  // column 13, in the green one.
  rect(20, 20, 16, 8, {255, 255, 255, 255}, target);
  const eng::ImageData f = frame();
  EXPECT_EQ(str(pixel(f, 22, 24)), str({255, 0, 0, 255}));
  EXPECT_EQ(str(pixel(f, 33, 24)), str({0, 255, 0, 255}));

  // Bad uses fall back to the screen rather than to a dead texture.
  LogCapture log;
  const eng::TextureHandle plain = device_->createTexture(solidImage(2, 2, {1, 1, 1, 255}));
  // A picture texture can't be drawn into, so the request is refused and output stays on the
  // screen.
  device_->setRenderTarget(plain);
  EXPECT_EQ(device_->outputSize(), eng::Size(64, 48));
  device_->setRenderTarget(target);
  rect(0, 0, 4, 4, {255, 255, 255, 255}, target); // into itself: skipped
  // The target is still current when it is destroyed, so the device has to switch back to the
  // screen by itself.
  device_->destroyTexture(target);
  EXPECT_EQ(device_->outputSize(), eng::Size(64, 48));
  EXPECT_EQ(log.lines().size(), 2u);
}

TEST_F(SdlRenderDeviceTest, RejectsBadPicturesHandlesAndIndices)
{
  LogCapture log;
  eng::ImageData wrongSize = solidImage(4, 4, {1, 2, 3, 4});
  // 63 bytes where a 4x4 picture needs 64.
  wrongSize.pixels.pop_back();
  EXPECT_EQ(device_->createTexture(wrongSize), 0u);
  EXPECT_EQ(device_->createTexture(eng::ImageData{}), 0u);
  EXPECT_EQ(device_->createRenderTarget(0, 5), 0u);

  const eng::TextureHandle t = device_->createTexture(solidImage(2, 2, {255, 255, 255, 255}));
  device_->destroyTexture(t);
  device_->destroyTexture(t);     // twice: nothing happens
  device_->destroyTexture(12345); // never existed
  device_->clear({0, 0, 0, 255});
  // A freed handle drops the draw; falling back to untextured drawing would paint the screen
  // white.
  rect(0, 0, 64, 48, {255, 255, 255, 255}, t);
  const auto v = rectVertices(0, 0, 64, 48, {255, 255, 255, 255});
  // With four vertices the highest legal index is 3. The first triangle is valid and covers pixel
  // (5,5), so the black pixel below shows that one bad index refuses the whole call.
  const int outOfRange[6] = {0, 1, 2, 2, 1, 7};
  device_->drawTriangles(0, eng::BlendFunc::disable(), v.data(), 4, outOfRange, 6);
  // With no vertices, every index is out of range.
  device_->drawTriangles(0, eng::BlendFunc::disable(), v.data(), 0, kRectIndices, 6);
  EXPECT_EQ(str(pixel(frame(), 5, 5)), str({0, 0, 0, 255}));
  // Refused draws are not counted.
  EXPECT_EQ(device_->frameStats().drawCalls, 0);
  EXPECT_EQ(device_->textureCount(), 0u);
  EXPECT_GE(log.lines().size(), 5u);
}

TEST_F(SdlRenderDeviceTest, OneCallDrawsManyQuadsAndIndexlessListsWork)
{
  const eng::TextureHandle t = device_->createTexture(solidImage(4, 4, {255, 255, 255, 255}));
  std::vector<eng::Vertex> vertices;
  std::vector<int> indices;
  for (int i = 0; i < 8; ++i) {
    const auto quad = rectVertices(static_cast<float>(i * 8), 0, 4, 4, {0, 0, 255, 255});
    // Indices are shifted by the vertices already stored, so the second quad gets 4, 5, 6, 6, 5,
    // 7. This has to come before the insert, or each index would be 4 too high.
    for (int k : kRectIndices)
      indices.push_back(static_cast<int>(vertices.size()) + k);
    vertices.insert(vertices.end(), quad.begin(), quad.end());
  }
  device_->clear({0, 0, 0, 255});
  device_->drawTriangles(t, eng::BlendFunc::alphaNonPremultiplied(), vertices.data(),
                         static_cast<int>(vertices.size()), indices.data(), static_cast<int>(indices.size()));
  // A plain triangle list, no indices.
  const eng::Vertex tri[3] = {
      {0, 40, {255, 0, 0, 255}}, {10, 40, {255, 0, 0, 255}}, {0, 47, {255, 0, 0, 255}}};
  // With null indices the vertices are taken in order, three to a triangle.
  device_->drawTriangles(0, eng::BlendFunc::disable(), tri, 3, nullptr, 0);
  const eng::ImageData f = frame();
  for (int i = 0; i < 8; ++i)
    EXPECT_EQ(str(pixel(f, i * 8 + 1, 1)), str({0, 0, 255, 255})) << i;
  EXPECT_EQ(str(pixel(f, 2, 41)), str({255, 0, 0, 255}));
  EXPECT_EQ(device_->frameStats().drawCalls, 2);
  // The 48 indices make 8 quads; the lone triangle counts as a draw call but adds no quad.
  EXPECT_EQ(device_->frameStats().quads, 8);
}

// A Texture owns render-target handles as well as picture handles and gives both back through
// destroyTexture: a target must be freed like any texture, whether or not it is the current one.
TEST_F(SdlRenderDeviceTest, DestroyTextureFreesRenderTargets)
{
  const std::size_t before = device_->textureCount();
  const eng::TextureHandle idle = device_->createRenderTarget(8, 8);
  const eng::TextureHandle current = device_->createRenderTarget(8, 8);
  ASSERT_NE(idle, 0u);
  ASSERT_NE(current, 0u);
  EXPECT_EQ(device_->textureCount(), before + 2);

  device_->destroyTexture(idle);
  EXPECT_EQ(device_->textureCount(), before + 1);

  device_->setRenderTarget(current);
  EXPECT_EQ(device_->outputSize(), eng::Size(8, 8));
  device_->destroyTexture(current);
  EXPECT_EQ(device_->textureCount(), before);
  EXPECT_EQ(device_->outputSize(), eng::Size(64, 48)) << "drawing goes back to the screen";
  // Drawing must really reach the screen again, not just report its size: (60,40) lies far outside
  // the 8x8 target.
  device_->clear({7, 7, 7, 255});
  EXPECT_EQ(str(pixel(frame(), 60, 40)), str({7, 7, 7, 255}));

  LogCapture log;
  device_->setRenderTarget(current); // freed: refused, the screen stays
  EXPECT_EQ(device_->outputSize(), eng::Size(64, 48));
  EXPECT_EQ(log.lines().size(), 1u);
  device_->destroyTexture(current); // twice: nothing happens
  EXPECT_EQ(device_->textureCount(), before);
}

// An opaque picture drawn upright (a map background) is copied instead of blended; whatever else is drawn
// the usual way. Either way the picture lands where its corners say, mirrored or not.
TEST_F(SdlRenderDeviceTest, OpaqueUprightPicturesAreCopiedAndEverythingElseStillBlends)
{
  eng::ImageData image = solidImage(4, 2, {255, 0, 0, 255});
  for (int y = 0; y < 2; ++y)
    for (int x = 2; x < 4; ++x)
      setPixel(image, x, y, {0, 0, 255, 255});
  const eng::TextureHandle opaque = device_->createTexture(image);
  // Alpha 128 throughout, so this picture has to be blended even when drawn upright and untinted.
  eng::ImageData half = solidImage(4, 2, {255, 255, 255, 128});
  const eng::TextureHandle seeThrough = device_->createTexture(half);
  ASSERT_NE(opaque, 0u);
  ASSERT_NE(seeThrough, 0u);

  device_->clear({0, 255, 0, 255});
  rect(8, 8, 16, 8, {255, 255, 255, 255}, opaque); // scaled four times
  // Mirrored: the same corners with the texel coordinates swapped left for right.
  auto mirrored = rectVertices(8, 24, 16, 8, {255, 255, 255, 255});
  // Only u changes, 0 to 1 and 1 to 0; the corners and the index order stay, so the rectangle
  // covers the same pixels.
  for (auto& v : mirrored)
    v.u = 1 - v.u;
  device_->drawTriangles(opaque, eng::BlendFunc::alphaNonPremultiplied(), mirrored.data(), 4, kRectIndices, 6);
  rect(40, 8, 16, 8, {255, 255, 255, 255}, seeThrough);
  rect(40, 24, 16, 8, {255, 255, 255, 128}, opaque); // tinted see-through: blended

  const eng::ImageData f = frame();
  EXPECT_EQ(str(pixel(f, 9, 9)), str({255, 0, 0, 255}));
  // 14 pixels in at four pixels a texel is texel 3, in the blue half.
  EXPECT_EQ(str(pixel(f, 22, 14)), str({0, 0, 255, 255}));
  EXPECT_EQ(str(pixel(f, 7, 9)), str({0, 255, 0, 255})) << "nothing outside its rectangle";
  EXPECT_TRUE(near(pixel(f, 9, 26), {0, 0, 255, 255}, 8)) << str(pixel(f, 9, 26));
  EXPECT_TRUE(near(pixel(f, 22, 30), {255, 0, 0, 255}, 8)) << str(pixel(f, 22, 30));
  // Half-transparent white over green: red and blue are 255 * 128 / 255 = 128, and green is 128 +
  // 127 = 255.
  EXPECT_TRUE(near(pixel(f, 48, 12), {128, 255, 128, 255}, 4)) << str(pixel(f, 48, 12));
  EXPECT_TRUE(near(pixel(f, 42, 26), {128, 128, 0, 255}, 4)) << str(pixel(f, 42, 26));
  // A copied picture counts in the statistics just like a blended one.
  EXPECT_EQ(device_->frameStats().drawCalls, 4);
  EXPECT_EQ(device_->frameStats().quads, 4);
}
