// @file The drawing side of the SDL backends: textures, render targets, clipping and batched triangles
// on one SDL_Renderer (accelerated for the window, software into a surface when headless).
#pragma once

#include "engine/core/Backend.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <list>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

struct SDL_Renderer;
struct SDL_Surface;
struct SDL_Texture;

namespace eng::sdl {

class SdlRenderDevice : public RenderDevice {
public:
  /// Takes ownership of `renderer` and, when given, of the surface it draws into (headless).
  explicit SdlRenderDevice(SDL_Renderer* renderer, SDL_Surface* ownedSurface = nullptr);
  ~SdlRenderDevice() override;
  SdlRenderDevice(const SdlRenderDevice&) = delete;
  SdlRenderDevice& operator=(const SdlRenderDevice&) = delete;

  TextureHandle createTexture(const ImageData& image) override;
  void destroyTexture(TextureHandle texture) override;
  /// 0 when the renderer cannot hold a texture of that size.
  TextureHandle createPageTexture(int width, int height) override;
  bool updateTexture(TextureHandle texture, int x, int y, const ImageData& image) override;
  TextureHandle createRenderTarget(int width, int height) override;
  /// Switching the target removes the clip (SDL keeps one per target; we keep none across a switch).
  void setRenderTarget(TextureHandle target) override;
  /// Clears the whole target, whatever the clip.
  void clear(Color4B colour) override;
  /// An empty rectangle hides everything until the clip changes (SDL alone would stop clipping instead).
  void setClip(const std::optional<Rect>& clip) override;
  /// One SDL_RenderGeometryRaw call reading straight from `vertices`; null `indices` draws them as a list.
  void drawTriangles(TextureHandle texture, BlendFunc blend, const Vertex* vertices, int vertexCount,
                     const int* indices, int indexCount) override;
  void present() override;
  Size outputSize() const override;
  bool readPixels(ImageData& out) override;

  /// Destroys every texture, the renderer and the surface; later calls do nothing. The backend calls it
  /// before the window goes.
  void close();
  bool isOpen() const { return renderer_ != nullptr; }

  /// Geometry calls made so far in the current frame and in the last presented one (drawCalls, quads as
  /// indexCount / 6, texturesBound as texture changes between calls).
  const RenderStats& frameStats() const { return frame_; }
  const RenderStats& lastFrameStats() const { return last_; }
  std::size_t textureCount() const { return textures_.size(); }
  /// Whether present() waits for the display (the frame loop then needs no sleep of its own).
  bool hasVsync() const;
  /// Whether this renderer takes composed blend modes (the software renderer does not).
  bool supportsCustomBlending();

  /// Drawing in software, a sprite shown larger or smaller than its texels is stretched with filtering
  /// each time it is drawn. The stretched frame does not depend on where it lands, so it is kept per
  /// (texture, texel rectangle, size on screen, mirroring) and drawn again as a plain blended copy: the
  /// same pixels as SDL's own stretch. `bytes` bounds the frames kept (least recently drawn go first);
  /// 0 keeps none. Window renderers never keep any.
  void setStretchCacheBudget(std::size_t bytes);
  struct StretchCacheStats {
    std::size_t entries = 0, bytes = 0;
    std::uint64_t hits = 0, misses = 0;
  };
  StretchCacheStats stretchCacheStats() const;
  static constexpr std::size_t kDefaultStretchCacheBudget = 32u << 20;

  SDL_Renderer* sdlRenderer() const { return renderer_; }
  /// The SDL texture behind a handle (null when unknown); for the benchmark's one-call-per-sprite baseline.
  SDL_Texture* sdlTexture(TextureHandle texture) const;

private:
  struct Entry {
    SDL_Texture* texture = nullptr;
    int width = 0, height = 0;
    bool target = false;
    std::int64_t blendMode = -1; // last SDL_BlendMode set on it
    bool opaque = false;         // every pixel's alpha is 255 (map backgrounds, title pictures)
    std::uint32_t format = 0;    // SDL pixel format
    bool lockable = false;       // streaming on the software renderer: its pixels can be read in place
  };
  struct StretchKey {
    TextureHandle texture = 0;
    int sx = 0, sy = 0, sw = 0, sh = 0, dw = 0, dh = 0, flip = 0;
    bool operator==(const StretchKey&) const = default;
  };
  struct StretchKeyHash {
    std::size_t operator()(const StretchKey& k) const;
  };
  struct Stretched {
    StretchKey key;
    SDL_Texture* texture = nullptr;
    std::size_t bytes = 0;
    std::int64_t blendMode = -1;
    Color4B mod{255, 255, 255, 255};
    int shown[4] = {0, 0, 0, 0}; // x, y, w, h of the pixels that are not fully transparent
  };
  /// Whether one quad (corners bl, br, tl, tr) is one that SDL's software path stretches as an upright
  /// rectangle and that a plain copy of a kept frame draws with the same pixels; if so, the frame's key,
  /// where it goes (x, y, w, h) and its tint.
  bool planStretch(TextureHandle handle, const Entry& entry, std::int64_t mode, const Vertex* vertices,
                   const int quad[4], StretchKey& key, int dst[4]) const;
  /// Draws a planned quad from the kept frames, stretching and keeping it first when it is new.
  bool drawStretched(const Entry& entry, std::int64_t mode, const StretchKey& key, const int dst[4],
                     Color4B tint);
  /// Blends a kept upright frame straight onto the screen surface, with SDL's own arithmetic.
  bool blendKept(const Stretched& kept, const int dst[4], Color4B tint);
  /// SDL_TEXTUREACCESS_STREAMING in software (the pixels can then be read in place), static otherwise.
  int readableAccess() const;
  SDL_Texture* buildStretched(const Entry& entry, const StretchKey& key, int shown[4]);
  /// Forgets the kept frames of `texture` read from the w x h texels at (x, y), or all of them when w < 0.
  void dropStretched(TextureHandle texture, int x = 0, int y = 0, int w = -1, int h = -1);
  void trimStretched(std::size_t budget);
  /// An opaque picture drawn upright and untinted onto a whole-texel rectangle: one scaled copy, with no
  /// blending (blending an opaque picture gives the picture). False when the triangles are anything else.
  bool copyOpaqueQuad(Entry& entry, BlendFunc blend, const Vertex* vertices, int vertexCount,
                      const int* indices, int indexCount);
  std::int64_t resolveBlendMode(BlendFunc blend);
  /// One quad (corner vertex indices) as an exact copy when it is a whole-pixel rectangle showing one
  /// texel per pixel, upright or turned a quarter; false (nothing drawn) otherwise. With `draw` false it
  /// only tells whether it would.
  bool copyExactly(SDL_Texture* texture, int texWidth, int texHeight, const Vertex* vertices,
                   const int quad[4], bool draw);
  void applyClip();

  SDL_Renderer* renderer_ = nullptr;
  SDL_Surface* surface_ = nullptr;
  std::unordered_map<TextureHandle, Entry> textures_;
  std::unordered_set<TextureHandle> reportedDead_;
  std::vector<int> partIndices_; // a part of a batch's indices, rebased onto its first vertex
  TextureHandle target_ = 0;
  TextureHandle lastTexture_ = 0;
  std::optional<Rect> clip_;
  bool clipEmpty_ = false;
  bool clipSet_ = false;             // the renderer clips to clipPixels_
  int clipPixels_[4] = {0, 0, 0, 0}; // x, y, w, h
  std::list<Stretched> stretched_;   // most recently drawn first
  std::unordered_map<StretchKey, std::list<Stretched>::iterator, StretchKeyHash> stretchIndex_;
  std::size_t stretchBudget_ = kDefaultStretchCacheBudget;
  StretchCacheStats stretchStats_;
  std::int64_t drawBlendMode_ = -1;
  std::array<std::int64_t, 64> blendModes_; // resolved SDL mode per (src, dst); -1 until first use
  RenderStats frame_, last_;
  bool software_ = false; // the renderer draws on the processor
};

} // namespace eng::sdl
