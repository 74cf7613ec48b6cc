// @file The drawing side of the SDL backends.
#include "engine/sdl/SdlRenderDevice.h"

#include "engine/core/Log.h"
#include "engine/sdl/SdlBlendMode.h"

#include <SDL.h>

#include <atomic>
#include <cmath>
#include <cstddef>

namespace eng::sdl {
namespace {

// drawTriangles hands our vertex array to SDL as it is, with strides: the parts must have SDL's shapes.
static_assert(sizeof(Color4B) == sizeof(SDL_Color) && offsetof(Color4B, r) == offsetof(SDL_Color, r) &&
              offsetof(Color4B, g) == offsetof(SDL_Color, g) &&
              offsetof(Color4B, b) == offsetof(SDL_Color, b) &&
              offsetof(Color4B, a) == offsetof(SDL_Color, a));
static_assert(offsetof(Vertex, y) == offsetof(Vertex, x) + sizeof(float));
static_assert(offsetof(Vertex, v) == offsetof(Vertex, u) + sizeof(float));

// Handles are unique in the process, not per device: a texture kept across a change of backend (tests do
// that) then names nothing on the new device instead of destroying somebody else's texture.
TextureHandle nextTextureHandle()
{
  static std::atomic<TextureHandle> next{1};
  TextureHandle h = next++;
  return h != 0 ? h : next++;
}

std::size_t blendIndex(BlendFunc blend)
{
  return static_cast<std::size_t>(blend.src) * 8 + static_cast<std::size_t>(blend.dst);
}

} // namespace

SdlRenderDevice::SdlRenderDevice(SDL_Renderer* renderer, SDL_Surface* ownedSurface)
    : renderer_(renderer), surface_(ownedSurface)
{
  blendModes_.fill(-1);
}

SdlRenderDevice::~SdlRenderDevice()
{
  close();
}

void SdlRenderDevice::close()
{
  for (auto& [handle, entry] : textures_)
    SDL_DestroyTexture(entry.texture);
  textures_.clear();
  if (renderer_)
    SDL_DestroyRenderer(renderer_);
  renderer_ = nullptr;
  if (surface_)
    SDL_FreeSurface(surface_);
  surface_ = nullptr;
  target_ = 0;
}

SDL_Texture* SdlRenderDevice::sdlTexture(TextureHandle texture) const
{
  auto it = textures_.find(texture);
  return it == textures_.end() ? nullptr : it->second.texture;
}

TextureHandle SdlRenderDevice::createTexture(const ImageData& image)
{
  if (!renderer_)
    return 0;
  const std::size_t expected =
      image.empty() ? 0 : static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) * 4;
  if (image.empty() || image.pixels.size() != expected) {
    logLevel(LogLevel::Error, "texture: expected %dx%d RGBA pixels (%zu bytes), got %zu bytes", image.width,
             image.height, expected, image.pixels.size());
    return 0;
  }
  SDL_Texture* texture = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC,
                                           image.width, image.height);
  if (!texture) {
    logLevel(LogLevel::Error, "texture: cannot create %dx%d: %s", image.width, image.height, SDL_GetError());
    return 0;
  }
  if (SDL_UpdateTexture(texture, nullptr, image.pixels.data(), image.width * 4) != 0) {
    logLevel(LogLevel::Error, "texture: cannot upload %dx%d: %s", image.width, image.height, SDL_GetError());
    SDL_DestroyTexture(texture);
    return 0;
  }
  SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
  SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
  const TextureHandle handle = nextTextureHandle();
  textures_[handle] = Entry{texture, image.width, image.height, false, SDL_BLENDMODE_BLEND};
  return handle;
}

void SdlRenderDevice::destroyTexture(TextureHandle texture)
{
  auto it = textures_.find(texture);
  if (it == textures_.end())
    return;
  if (texture == target_)
    setRenderTarget(0);
  SDL_DestroyTexture(it->second.texture);
  textures_.erase(it);
  if (lastTexture_ == texture)
    lastTexture_ = 0;
}

TextureHandle SdlRenderDevice::createRenderTarget(int width, int height)
{
  if (!renderer_)
    return 0;
  if (width <= 0 || height <= 0) {
    logLevel(LogLevel::Error, "render target: expected a positive size, got %dx%d", width, height);
    return 0;
  }
  SDL_Texture* texture =
      SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_TARGET, width, height);
  if (!texture) {
    logLevel(LogLevel::Error, "render target: cannot create %dx%d: %s", width, height, SDL_GetError());
    return 0;
  }
  SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
  SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
  const TextureHandle handle = nextTextureHandle();
  textures_[handle] = Entry{texture, width, height, true, SDL_BLENDMODE_BLEND};
  // A new target holds whatever the driver left in it: start it transparent.
  SDL_Texture* previous = SDL_GetRenderTarget(renderer_);
  SDL_SetRenderTarget(renderer_, texture);
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 0);
  SDL_RenderClear(renderer_);
  SDL_SetRenderTarget(renderer_, previous);
  applyClip();
  return handle;
}

void SdlRenderDevice::setRenderTarget(TextureHandle target)
{
  if (!renderer_)
    return;
  SDL_Texture* texture = nullptr;
  if (target != 0) {
    auto it = textures_.find(target);
    if (it == textures_.end() || !it->second.target) {
      logLevel(LogLevel::Error, "render target: %u is not a render target; drawing to the screen", target);
      target = 0;
    } else {
      texture = it->second.texture;
    }
  }
  if (SDL_SetRenderTarget(renderer_, texture) != 0) {
    logLevel(LogLevel::Error, "render target: %s", SDL_GetError());
    SDL_SetRenderTarget(renderer_, nullptr);
    target = 0;
  }
  target_ = target;
  clip_.reset();
  applyClip();
}

void SdlRenderDevice::clear(Color4B colour)
{
  if (!renderer_)
    return;
  SDL_SetRenderDrawColor(renderer_, colour.r, colour.g, colour.b, colour.a);
  SDL_RenderClear(renderer_);
}

void SdlRenderDevice::setClip(const std::optional<Rect>& clip)
{
  clip_ = clip;
  applyClip();
}

void SdlRenderDevice::applyClip()
{
  clipEmpty_ = false;
  if (!renderer_)
    return;
  if (!clip_) {
    SDL_RenderSetClipRect(renderer_, nullptr);
    return;
  }
  const Rect& r = *clip_;
  // Whole pixels that the rectangle touches; a NaN or inverted rectangle shows nothing.
  const float x0 = std::floor(r.getMinX()), y0 = std::floor(r.getMinY());
  const float x1 = std::ceil(r.getMaxX()), y1 = std::ceil(r.getMaxY());
  constexpr float kLimit = 1 << 24;
  if (!(x1 > x0 && y1 > y0) ||
      !(std::fabs(x0) < kLimit && std::fabs(y0) < kLimit && x1 < kLimit && y1 < kLimit)) {
    clipEmpty_ = true;
    return;
  }
  const SDL_Rect rect{static_cast<int>(x0), static_cast<int>(y0), static_cast<int>(x1 - x0),
                      static_cast<int>(y1 - y0)};
  SDL_RenderSetClipRect(renderer_, &rect);
}

bool SdlRenderDevice::supportsCustomBlending()
{
  const BlendFunc premultiplied = BlendFunc::alphaPremultiplied();
  return renderer_ &&
         resolveBlendMode(premultiplied) == static_cast<std::int64_t>(customBlendMode(premultiplied));
}

std::int64_t SdlRenderDevice::resolveBlendMode(BlendFunc blend)
{
  std::int64_t& slot = blendModes_[blendIndex(blend)];
  if (slot >= 0)
    return slot;
  SDL_BlendMode mode;
  if (!standardBlendMode(blend, mode)) {
    // SDL checks a composed mode against the renderer when it is set; probe once with the draw mode.
    mode = customBlendMode(blend);
    SDL_BlendMode previous = SDL_BLENDMODE_NONE;
    SDL_GetRenderDrawBlendMode(renderer_, &previous);
    if (SDL_SetRenderDrawBlendMode(renderer_, mode) != 0)
      mode = nearestStandardBlendMode(blend);
    SDL_SetRenderDrawBlendMode(renderer_, previous);
  }
  slot = static_cast<std::int64_t>(mode);
  return slot;
}

void SdlRenderDevice::drawTriangles(TextureHandle texture, BlendFunc blend, const Vertex* vertices,
                                    int vertexCount, const int* indices, int indexCount)
{
  if (!renderer_ || clipEmpty_ || !vertices || vertexCount <= 0 || (indices && indexCount <= 0))
    return;
  SDL_Texture* sdlTex = nullptr;
  const std::int64_t mode = resolveBlendMode(blend);
  if (texture != 0) {
    auto it = textures_.find(texture);
    if (it == textures_.end()) {
      if (reportedDead_.insert(texture).second) // once per handle: it would repeat every frame
        logLevel(LogLevel::Warning, "texture: %u is not a live texture; its triangles are skipped", texture);
      return;
    }
    if (texture == target_) {
      logLevel(LogLevel::Warning, "render target: %u cannot be drawn into itself; skipped", texture);
      return;
    }
    sdlTex = it->second.texture;
    if (it->second.blendMode != mode) {
      SDL_SetTextureBlendMode(sdlTex, static_cast<SDL_BlendMode>(mode));
      it->second.blendMode = mode;
    }
  } else if (drawBlendMode_ != mode) {
    // Untextured geometry blends with the renderer's draw mode.
    SDL_SetRenderDrawBlendMode(renderer_, static_cast<SDL_BlendMode>(mode));
    drawBlendMode_ = mode;
  }
  const auto* base = reinterpret_cast<const std::uint8_t*>(vertices);
  const int stride = static_cast<int>(sizeof(Vertex));
  const int rc = SDL_RenderGeometryRaw(
      renderer_, sdlTex, reinterpret_cast<const float*>(base + offsetof(Vertex, x)), stride,
      reinterpret_cast<const SDL_Color*>(base + offsetof(Vertex, color)), stride,
      sdlTex ? reinterpret_cast<const float*>(base + offsetof(Vertex, u)) : nullptr, sdlTex ? stride : 0,
      vertexCount, indices, indices ? indexCount : 0, indices ? static_cast<int>(sizeof(int)) : 0);
  if (rc != 0) {
    logLevel(LogLevel::Warning, "draw: %s", SDL_GetError());
    return;
  }
  ++frame_.drawCalls;
  frame_.quads += (indices ? indexCount : vertexCount) / 6;
  if (texture != lastTexture_) {
    ++frame_.texturesBound;
    lastTexture_ = texture;
  }
}

void SdlRenderDevice::present()
{
  if (!renderer_)
    return;
  SDL_RenderPresent(renderer_);
  last_ = frame_;
  frame_ = RenderStats{};
  lastTexture_ = 0;
}

bool SdlRenderDevice::hasVsync() const
{
  SDL_RendererInfo info{};
  return renderer_ && SDL_GetRendererInfo(renderer_, &info) == 0 &&
         (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
}

Size SdlRenderDevice::outputSize() const
{
  int w = 0, h = 0;
  if (renderer_)
    SDL_GetRendererOutputSize(renderer_, &w, &h);
  return {static_cast<float>(w), static_cast<float>(h)};
}

bool SdlRenderDevice::readPixels(ImageData& out)
{
  out = ImageData{};
  if (!renderer_)
    return false;
  int w = 0, h = 0;
  if (SDL_GetRendererOutputSize(renderer_, &w, &h) != 0 || w <= 0 || h <= 0)
    return false;
  ImageData image;
  image.width = w;
  image.height = h;
  image.pixels.resize(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
  if (SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGBA32, image.pixels.data(), w * 4) != 0) {
    logLevel(LogLevel::Error, "read pixels: %s", SDL_GetError());
    return false;
  }
  out = std::move(image);
  return true;
}

} // namespace eng::sdl
