// @file Sprites drawn headless larger or smaller than their texels come from kept stretched frames: the
// same pixels as SDL's own stretch (a device keeping none), frames forgotten when their texels change or
// their texture goes, and the memory they take bounded.
#include "SdlTestSupport.h"
#include "engine/sdl/SdlBackend.h"
#include "engine/sdl/SdlRenderDevice.h"

#include <optional>

using namespace sdltest;

namespace {

constexpr int kW = 96, kH = 72; // the headless frame
constexpr int kTex = 40;        // the texture is kTex x kTex

/// Every texel different: a clear margin as sprites have, opaque and translucent texels inside it, so that a
/// texel from the wrong place or a blend done in another order shows.
eng::ImageData picture(int seed, bool opaque = false)
{
  eng::ImageData image = solidImage(kTex, kTex, {0, 0, 0, 0});
  for (int y = 0; y < kTex; ++y)
    for (int x = 0; x < kTex; ++x) {
      const bool margin = x < 4 || y < 3 || x >= kTex - 5;
      const int alpha = opaque ? 255 : margin ? 0 : (x * y) % 7 == 0 ? 255 : 40 + 5 * ((x + y) % 43);
      setPixel(image, x, y,
               {static_cast<std::uint8_t>(7 * x + 3 * y + seed), static_cast<std::uint8_t>(11 * y + x),
                static_cast<std::uint8_t>(5 * (x ^ y) + seed), static_cast<std::uint8_t>(alpha)});
    }
  return image;
}

/// A quad as the renderer submits it: corners bl, br, tl, tr (screen y down), texels u0..u1 x v0..v1.
struct Quad {
  float x, y, w, h;
  float u0, v0, u1, v1;
  eng::Color4B colour{255, 255, 255, 255};
};

void addQuad(std::vector<eng::Vertex>& v, std::vector<int>& idx, const Quad& q)
{
  const int base = static_cast<int>(v.size());
  v.push_back({q.x, q.y + q.h, q.colour, q.u0, q.v1});
  v.push_back({q.x + q.w, q.y + q.h, q.colour, q.u1, q.v1});
  v.push_back({q.x, q.y, q.colour, q.u0, q.v0});
  v.push_back({q.x + q.w, q.y, q.colour, q.u1, q.v0});
  for (int i : {0, 1, 2, 2, 1, 3})
    idx.push_back(base + i);
}

/// Texel coordinates of a w x h texel rectangle at (x, y).
Quad texels(float x, float y, float w, float h, int tx, int ty, int tw, int th)
{
  return {x, y, w, h, tx / float(kTex), ty / float(kTex), (tx + tw) / float(kTex), (ty + th) / float(kTex)};
}

Quad mirroredX(Quad q)
{
  std::swap(q.u0, q.u1);
  return q;
}

Quad mirroredY(Quad q)
{
  std::swap(q.v0, q.v1);
  return q;
}

Quad tinted(Quad q, eng::Color4B c)
{
  q.colour = c;
  return q;
}

/// One headless device with one texture; `keep` false is SDL's own stretching, the reference.
struct Screen {
  explicit Screen(bool keep, bool opaque = false)
  {
    std::string error;
    backend = eng::sdl::createBackend(eng::sdl::BackendKind::Headless, kW, kH, "stretch", error);
    EXPECT_TRUE(backend) << error;
    device = backend->renderDevice();
    if (!keep)
      device->setStretchCacheBudget(0);
    texture = device->createTexture(picture(0, opaque));
    EXPECT_NE(texture, 0u);
  }
  ~Screen() { backend->shutdown(); }

  struct Frame {
    std::vector<Quad> quads;
    eng::BlendFunc blend = eng::BlendFunc::alphaNonPremultiplied();
    std::optional<eng::Rect> clip;
    bool viaTarget = false;        // drawn into a render target that is then drawn upright onto the screen
    std::vector<int> extraIndices; // lone triangles after the quads
  };

  eng::ImageData draw(const Frame& f)
  {
    device->clear({30, 60, 90, 255});
    eng::TextureHandle target = 0;
    if (f.viaTarget) {
      target = device->createRenderTarget(kW, kH);
      device->setRenderTarget(target);
    }
    device->setClip(f.clip);
    std::vector<eng::Vertex> v;
    std::vector<int> idx;
    for (const Quad& q : f.quads)
      addQuad(v, idx, q);
    idx.insert(idx.end(), f.extraIndices.begin(), f.extraIndices.end());
    device->drawTriangles(texture, f.blend, v.data(), static_cast<int>(v.size()), idx.data(),
                          static_cast<int>(idx.size()));
    device->setClip(std::nullopt);
    if (f.viaTarget) {
      device->setRenderTarget(0);
      const auto whole = rectVertices(0, 0, kW, kH, {255, 255, 255, 255});
      device->drawTriangles(target, eng::BlendFunc::alphaNonPremultiplied(), whole.data(), 4, kRectIndices,
                            6);
      device->destroyTexture(target);
    }
    eng::ImageData out;
    EXPECT_TRUE(device->readPixels(out));
    device->present();
    return out;
  }

  std::unique_ptr<eng::sdl::SdlBackend> backend;
  eng::sdl::SdlRenderDevice* device = nullptr;
  eng::TextureHandle texture = 0;
};

/// The first differing pixel, or an empty string.
std::string firstDifference(const eng::ImageData& a, const eng::ImageData& b)
{
  if (a.width != b.width || a.height != b.height)
    return "sizes differ";
  for (int y = 0; y < a.height; ++y)
    for (int x = 0; x < a.width; ++x)
      if (pixel(a, x, y) != pixel(b, x, y))
        return "at (" + std::to_string(x) + "," + std::to_string(y) + "): " + str(pixel(a, x, y)) +
               " instead of " + str(pixel(b, x, y));
  return {};
}

} // namespace

TEST(StretchedFrames, KeptFramesDrawTheSamePixelsAsSdlsOwnStretch)
{
  using F = eng::BlendFactor;
  const eng::Color4B tint{200, 120, 60, 170};
  const eng::Rect clipInside{4, 4, 80, 60}, clipAcross{30, 20, 20, 20};
  struct Case {
    const char* what;
    Screen::Frame frame;
    bool kept; // whether the frames should come from the keeping at all
    bool opaque = false;
  };
  const Case cases[] = {
      {"enlarged between pixels", {{texels(10.3f, 7.6f, 30.4f, 25.1f, 3, 2, 24, 20)}}, true},
      {"shrunk", {{texels(5.5f, 5.5f, 20.2f, 16.9f, 1, 1, 30, 26)}}, true},
      {"texels not on whole texel edges", {{{12, 9, 33.3f, 21.7f, 0.113f, 0.071f, 0.77f, 0.61f}}}, true},
      {"tinted and translucent", {{tinted(texels(8, 9, 36.6f, 30.2f, 4, 4, 28, 24), tint)}}, true},
      {"mirrored", {{mirroredX(texels(14.2f, 6.1f, 31, 27, 2, 5, 25, 21))}}, true},
      {"upside down, tinted", {{tinted(mirroredY(texels(9, 11, 29.4f, 33, 6, 3, 22, 26)), tint)}}, true},
      {"mirrored both ways", {{mirroredY(mirroredX(texels(20.7f, 3.3f, 40, 35, 0, 0, 33, 29)))}}, true},
      {"over the top-left edge", {{tinted(texels(-9.6f, -7.2f, 36, 30, 2, 2, 27, 24), tint)}}, true},
      {"over the bottom-right edge", {{texels(70.4f, 50.8f, 37, 31, 2, 2, 27, 24)}}, true},
      {"mirrored over the edge", {{mirroredX(texels(-6.6f, 49.5f, 36, 30, 2, 2, 27, 24))}}, true},
      {"inside a clip", {{texels(10.3f, 7.6f, 30.4f, 25.1f, 3, 2, 24, 20)}, {}, clipInside}, true},
      // SDL stretches from the clipped texels only here, so this one stays SDL's own.
      {"across a clip", {{texels(22.3f, 12.6f, 40.4f, 35.1f, 3, 2, 24, 20)}, {}, clipAcross}, false},
      {"mirrored across a clip",
       {{mirroredX(texels(22.3f, 12.6f, 40.4f, 35.1f, 3, 2, 24, 20))}, {}, clipAcross},
       true},
      {"over the edge across a clip",
       {{texels(-8.3f, 12.6f, 40.4f, 35.1f, 3, 2, 24, 20)}, {}, clipAcross},
       true},
      {"additive, tinted",
       {{tinted(texels(10.3f, 7.6f, 30.4f, 25.1f, 3, 2, 24, 20), tint)}, eng::BlendFunc::additive()},
       true},
      {"additive, mirrored",
       {{mirroredX(tinted(texels(10.3f, 7.6f, 30.4f, 25.1f, 3, 2, 24, 20), tint))},
        eng::BlendFunc::additive()},
       true},
      {"multiplied",
       {{tinted(texels(10.3f, 7.6f, 30.4f, 25.1f, 3, 2, 24, 20), tint)}, {F::DstColor, F::Zero}},
       true},
      {"copied without blending",
       {{tinted(texels(10.3f, 7.6f, 30.4f, 25.1f, 3, 2, 24, 20), tint)}, eng::BlendFunc::disable()},
       true},
      // Mirrored in these modes SDL tints before it mirrors: SDL's own.
      {"mirrored, multiplied",
       {{mirroredX(tinted(texels(10.3f, 7.6f, 30.4f, 25.1f, 3, 2, 24, 20), tint))}, {F::DstColor, F::Zero}},
       false},
      {"into a render target",
       {{tinted(texels(10.3f, 7.6f, 30.4f, 25.1f, 3, 2, 24, 20), tint),
         mirroredX(texels(50.2f, 30.1f, 30, 29, 5, 5, 22, 22))},
        {},
        {},
        true},
       true},
      {"an opaque picture, tinted",
       {{tinted(texels(10.3f, 7.6f, 30.4f, 25.1f, 3, 2, 24, 20), tint),
         mirroredX(texels(50.2f, 30.1f, 30, 29, 5, 5, 22, 22))}},
       true,
       true},
      // One batch: overlapping stretched quads in order, an exact copy, a turned quad (triangles) between
      // them and a lone triangle at the end.
      {"a mixed batch",
       {{texels(10.3f, 7.6f, 30.4f, 25.1f, 3, 2, 24, 20),
         texels(20, 20, 24, 20, 0, 0, 24, 20),
         {40.5f, 10.5f, 30, 30, 0.1f, 0.1f, 0.9f, 0.9f},
         tinted(mirroredX(texels(25.1f, 15.2f, 40, 35, 0, 0, 33, 29)), tint)},
        {},
        {},
        false,
        {0, 5, 10}},
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Screen keeping(true, c.opaque), own(false, c.opaque);
    const eng::ImageData reference = own.draw(c.frame);
    // The first frame stretches and keeps, the second draws what was kept.
    for (int round = 0; round < 2; ++round) {
      SCOPED_TRACE(round == 0 ? "stretched" : "kept");
      EXPECT_EQ(firstDifference(keeping.draw(c.frame), reference), "");
    }
    const auto stats = keeping.device->stretchCacheStats();
    if (c.kept)
      EXPECT_GT(stats.hits, 0u) << "drawn without the kept frames";
    else
      EXPECT_EQ(stats.hits + stats.misses, 0u);
    EXPECT_EQ(own.device->stretchCacheStats().entries, 0u);
  }
}

TEST(StretchedFrames, ChangedTexelsAndGoneTexturesAreNotDrawnFromOldFrames)
{
  Screen keeping(true), own(false);
  const Screen::Frame frame{{texels(10.3f, 7.6f, 30.4f, 25.1f, 3, 2, 20, 16)}};
  keeping.draw(frame);
  ASSERT_EQ(keeping.device->stretchCacheStats().entries, 1u);

  // Texels far from the rectangle change: the frame stays.
  eng::ImageData patch = solidImage(4, 4, {255, 0, 0, 255});
  ASSERT_TRUE(keeping.device->updateTexture(keeping.texture, 32, 30, patch));
  ASSERT_TRUE(own.device->updateTexture(own.texture, 32, 30, patch));
  EXPECT_EQ(firstDifference(keeping.draw(frame), own.draw(frame)), "");
  EXPECT_EQ(keeping.device->stretchCacheStats().hits, 1u);

  // Texels just beside it change (filtering reads them) and inside it: stretched again each time.
  for (const auto& [x, y] : {std::pair{23, 10}, std::pair{8, 8}}) {
    SCOPED_TRACE(x);
    const auto misses = keeping.device->stretchCacheStats().misses;
    ASSERT_TRUE(keeping.device->updateTexture(keeping.texture, x, y, patch));
    ASSERT_TRUE(own.device->updateTexture(own.texture, x, y, patch));
    EXPECT_EQ(firstDifference(keeping.draw(frame), own.draw(frame)), "");
    EXPECT_EQ(keeping.device->stretchCacheStats().misses, misses + 1);
  }

  keeping.device->destroyTexture(keeping.texture);
  EXPECT_EQ(keeping.device->stretchCacheStats().entries, 0u);
  EXPECT_EQ(keeping.device->stretchCacheStats().bytes, 0u);
}

TEST(StretchedFrames, KeptFramesStayWithinTheirBudgetAndTheLeastRecentlyDrawnGoFirst)
{
  Screen keeping(true), own(false);
  // Each frame is 30 x 25 pixels (3,000 bytes); room for four, and larger frames are never kept.
  constexpr std::size_t kBudget = 4 * 3000 + 100;
  keeping.device->setStretchCacheBudget(kBudget);
  const auto at = [](int k) { return Screen::Frame{{texels(10.5f, 7.5f, 30.2f, 25.2f, k, 0, 20, 20)}}; };
  for (int k = 0; k < 8; ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(firstDifference(keeping.draw(at(k)), own.draw(at(k))), "");
    const auto stats = keeping.device->stretchCacheStats();
    EXPECT_LE(stats.bytes, kBudget);
    EXPECT_EQ(stats.entries, std::min<std::size_t>(k + 1, 4));
  }
  // Drawing 4 again makes it the most recent: the next new frame pushes out 5, not 4.
  keeping.draw(at(4));
  keeping.draw(at(8));
  const auto before = keeping.device->stretchCacheStats();
  keeping.draw(at(4));
  EXPECT_EQ(keeping.device->stretchCacheStats().hits, before.hits + 1);
  keeping.draw(at(5));
  EXPECT_EQ(keeping.device->stretchCacheStats().misses, before.misses + 1);

  // A frame larger than a quarter of the budget is drawn as SDL's own, and kept nowhere.
  const Screen::Frame large{{texels(0.5f, 0.5f, 80.2f, 60.2f, 0, 0, 30, 30)}};
  const auto misses = keeping.device->stretchCacheStats().misses;
  EXPECT_EQ(firstDifference(keeping.draw(large), own.draw(large)), "");
  EXPECT_EQ(keeping.device->stretchCacheStats().misses, misses);

  keeping.device->setStretchCacheBudget(0);
  EXPECT_EQ(keeping.device->stretchCacheStats().entries, 0u);
  EXPECT_EQ(keeping.device->stretchCacheStats().bytes, 0u);
}
