// @file The drawing side of the SDL backends.
#include "engine/sdl/SdlRenderDevice.h"

#include "engine/core/Log.h"
#include "engine/sdl/SdlBlendMode.h"
#include "engine/sdl/SoftwareBlend.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <vector>

namespace eng::sdl {
namespace {

// drawTriangles hands our vertex array to SDL as it is, with strides: the parts must have SDL's shapes.
static_assert(sizeof(Color4B) == sizeof(SDL_Color) && offsetof(Color4B, r) == offsetof(SDL_Color, r) &&
              offsetof(Color4B, g) == offsetof(SDL_Color, g) &&
              offsetof(Color4B, b) == offsetof(SDL_Color, b) &&
              offsetof(Color4B, a) == offsetof(SDL_Color, a));
// SDL_RenderGeometryRaw is given just the address of x and the address of u, and reads two
// consecutive floats from each. y must therefore sit directly behind x, and v directly behind u,
// or positions and texture coordinates would be read from the wrong bytes.
static_assert(offsetof(Vertex, y) == offsetof(Vertex, x) + sizeof(float));
static_assert(offsetof(Vertex, v) == offsetof(Vertex, u) + sizeof(float));

// Handles are unique in the process, not per device: a texture kept across a change of backend (tests do
// that) then names nothing on the new device instead of destroying somebody else's texture.
TextureHandle nextTextureHandle()
{
  // Zero means "no texture" throughout this class, so the counter starts at 1 and a value of 0
  // after wrapping round is skipped by drawing a second number. The counter is atomic, so two
  // devices asking at once still get different handles.
  static std::atomic<TextureHandle> next{1};
  TextureHandle h = next++;
  return h != 0 ? h : next++;
}

std::size_t blendIndex(BlendFunc blend)
{
  // Row by source factor, column by destination factor: source 2 with destination 3 lands in slot
  // 19. Pairs stay distinct as long as the destination's numeric value is below 8.
  return static_cast<std::size_t>(blend.src) * 8 + static_cast<std::size_t>(blend.dst);
}

/// A whole number when `v` is one (within rounding of the float pipeline); false otherwise.
bool whole(float v, int& out)
{
  // Both tests are written as negated "less than" so that a NaN, which fails each comparison, is
  // refused too. The upper bound is the range in which a float still holds each integer exactly,
  // and it keeps the cast to int defined. 99.9995 gives 100, while 99.99 is refused.
  const float r = std::round(v);
  if (!(std::fabs(v - r) < 1e-3f) || !(std::fabs(r) < float(1 << 24)))
    return false;
  out = static_cast<int>(r);
  return true;
}

} // namespace

// Tests whether four vertices show a texture rectangle at one texel per pixel, upright, mirrored
// or turned a quarter, and with draw set also issues the copy. drawTriangles first asks with draw
// false, so that it can send out earlier triangles before the copy lands on top of them. With draw
// set, false can also mean that SDL refused the copy. The blend mode must already be set on the
// texture.
bool SdlRenderDevice::copyExactly(SDL_Texture* texture, int texWidth, int texHeight, const Vertex* vertices,
                                  const int quad[4], bool draw)
{
  const Vertex* v[4] = {&vertices[quad[0]], &vertices[quad[1]], &vertices[quad[2]], &vertices[quad[3]]};
  // A copy takes a single tint through the texture's colour and alpha mods, so a quad whose
  // corners differ in colour has to remain triangles.
  for (int i = 1; i < 4; ++i)
    if (std::memcmp(&v[i]->color, &v[0]->color, sizeof(Color4B)) != 0)
      return false;
  int px[4], py[4], tu[4], tv[4];
  for (int i = 0; i < 4; ++i)
    if (!whole(v[i]->x, px[i]) || !whole(v[i]->y, py[i]) ||
        !whole(v[i]->u * static_cast<float>(texWidth), tu[i]) ||
        !whole(v[i]->v * static_cast<float>(texHeight), tv[i]))
      return false;
  const int x0 = std::min({px[0], px[1], px[2], px[3]}), x1 = std::max({px[0], px[1], px[2], px[3]});
  const int y0 = std::min({py[0], py[1], py[2], py[3]}), y1 = std::max({py[0], py[1], py[2], py[3]});
  // An empty rectangle would make the left and right (or upper and lower) corners coincide, and
  // the corner numbering below could not tell them apart.
  if (x1 <= x0 || y1 <= y0)
    return false;
  // The texel corner shown at each screen corner: top-left, top-right, bottom-left, bottom-right.
  int cu[4], cv[4];
  bool seen[4] = {false, false, false, false};
  for (int i = 0; i < 4; ++i) {
    if ((px[i] != x0 && px[i] != x1) || (py[i] != y0 && py[i] != y1))
      return false; // not an axis-aligned rectangle
    // Bit 0 is set on the right side and bit 1 on the lower side, y growing downwards. In a
    // rectangle from (10,20) to (30,40), the vertex at (30,20) is corner 1 and the one at (10,40)
    // is corner 2. Meeting a corner twice means another is absent, so the shape is no rectangle.
    const int corner = (px[i] == x1 ? 1 : 0) + (py[i] == y1 ? 2 : 0);
    if (seen[corner])
      return false;
    seen[corner] = true;
    cu[corner] = tu[i];
    cv[corner] = tv[i];
  }
  const int w = x1 - x0, h = y1 - y0;
  // The texel rectangle is rebuilt from its extremes, which loses the orientation. The search
  // below recovers that by comparing which texel corner sits at which screen corner.
  const int u0 = std::min({cu[0], cu[1], cu[2], cu[3]}), v0 = std::min({cv[0], cv[1], cv[2], cv[3]});
  const int du = std::max({cu[0], cu[1], cu[2], cu[3]}) - u0,
            dv = std::max({cv[0], cv[1], cv[2], cv[3]}) - v0;
  // Which copy shows these corners: SDL mirrors the region first, then turns it clockwise by the angle.
  // Corners are numbered top-left, top-right, bottom-left, bottom-right.
  const int srcU[4] = {u0, u0 + du, u0, u0 + du}, srcV[4] = {v0, v0, v0 + dv, v0 + dv};
  struct Copy {
    double angle;
    int flip;
  };
  // These are the eight ways to lay a rectangle onto its axes: four without a turn and four with a
  // quarter turn. The plain copy stands first, so it wins whenever it fits and SDL_RenderCopy can
  // be used below.
  const Copy copies[] = {{0, SDL_FLIP_NONE},        {0, SDL_FLIP_HORIZONTAL},
                         {0, SDL_FLIP_VERTICAL},    {0, SDL_FLIP_HORIZONTAL | SDL_FLIP_VERTICAL},
                         {90, SDL_FLIP_NONE},       {-90, SDL_FLIP_NONE},
                         {90, SDL_FLIP_HORIZONTAL}, {-90, SDL_FLIP_HORIZONTAL}};
  const Copy* chosen = nullptr;
  for (const Copy& copy : copies) {
    int shown[4] = {0, 1, 2, 3}; // the region corner at each corner after mirroring
    // With the corner numbering above, flipping bit 0 exchanges left and right, and flipping bit 1
    // exchanges top and bottom. A horizontal flip turns 0,1,2,3 into 1,0,3,2.
    if (copy.flip & SDL_FLIP_HORIZONTAL)
      for (int& k : shown)
        k ^= 1;
    if (copy.flip & SDL_FLIP_VERTICAL)
      for (int& k : shown)
        k ^= 2;
    int at[4];
    if (copy.angle == 90) // clockwise: the bottom-left comes to the top-left, and so on round
      at[0] = shown[2], at[1] = shown[0], at[2] = shown[3], at[3] = shown[1];
    else if (copy.angle == -90)
      at[0] = shown[1], at[1] = shown[3], at[2] = shown[0], at[3] = shown[2];
    else
      std::copy(shown, shown + 4, at);
    // For an unmirrored clockwise quarter turn, at is 2,0,3,1: the screen's top-left must show the
    // region's bottom-left texel, its top-right the region's top-left, and so on. A single corner
    // that disagrees rules the candidate out.
    bool same = true;
    for (int k = 0; k < 4; ++k)
      same = same && cu[k] == srcU[at[k]] && cv[k] == srcV[at[k]];
    if (same) {
      chosen = &copy;
      break;
    }
  }
  if (!chosen)
    return false;
  SDL_Rect dst{x0, y0, w, h};
  if (chosen->angle != 0) {
    // Turned a quarter: the region is h texels wide and w high and turns about the rectangle's centre.
    if (du != h || dv != w || (w - h) % 2 != 0)
      return false;
    // SDL takes the rectangle as it lies before turning, so width and height are swapped around
    // the same centre. A 10x4 area at (100,50) becomes a 4x10 one at (103,47), and both have their
    // centre at (105,52). With an odd difference between the sides the centre would fall between
    // pixels, which is why that case was refused above.
    dst = {x0 + (w - h) / 2, y0 + (h - w) / 2, h, w};
  } else if (du != w || dv != h) {
    return false; // one texel per pixel only
  }
  if (!draw)
    return true;
  const double angle = chosen->angle;
  const int flip = chosen->flip;
  const SDL_Rect src{u0, v0, du, dv};
  const Color4B& c = v[0]->color;
  // The mods belong to the texture, not to the call, so they go back to white after the copy.
  // Otherwise the tint would leak into later copies of the same texture, such as those of
  // copyOpaqueQuad, which sets no tint of its own.
  SDL_SetTextureColorMod(texture, c.r, c.g, c.b);
  SDL_SetTextureAlphaMod(texture, c.a);
  const int rc = angle == 0 && flip == SDL_FLIP_NONE
                     ? SDL_RenderCopy(renderer_, texture, &src, &dst)
                     : SDL_RenderCopyEx(renderer_, texture, &src, &dst, angle, nullptr,
                                        static_cast<SDL_RendererFlip>(flip));
  SDL_SetTextureColorMod(texture, 255, 255, 255);
  SDL_SetTextureAlphaMod(texture, 255);
  return rc == 0;
}

// The device takes over both pointers, and close() releases them. A slot of -1 in blendModes_
// means that the pair of factors has not been resolved yet. Without SDL's software renderer the
// stretch budget is zero, which makes planStretch refuse each quad and so keeps the cache of
// stretched frames empty.
SdlRenderDevice::SdlRenderDevice(SDL_Renderer* renderer, SDL_Surface* ownedSurface)
    : renderer_(renderer), surface_(ownedSurface)
{
  blendModes_.fill(-1);
  SDL_RendererInfo info{};
  software_ =
      renderer_ && SDL_GetRendererInfo(renderer_, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
  if (!software_)
    stretchBudget_ = 0;
}

SdlRenderDevice::~SdlRenderDevice()
{
  close();
}

// The order matters: textures belong to the renderer and must go before it, and the surface goes
// last because the renderer may still draw into it. The pointers are nulled, so a second close(),
// as from the destructor, does nothing, and later calls to the drawing methods return early.
void SdlRenderDevice::close()
{
  trimStretched(0);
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

// Uploads a copy of the picture and returns its new handle, or 0 when there is no renderer, the
// byte count does not match the size, or SDL fails. A 2x3 picture must bring exactly 24 bytes.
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
  // Alpha is the fourth byte of an RGBA pixel, hence the start at 3 and the step of 4. The scan
  // stops at the first pixel that is not fully opaque. The result chooses the texture format here
  // and later lets copyOpaqueQuad skip blending.
  bool opaque = true;
  for (std::size_t i = 3; i < image.pixels.size() && opaque; i += 4)
    opaque = image.pixels[i] == 255;
  // An opaque picture is kept in the screen's own layout, so that copying it converts nothing.
  const Uint32 format = opaque ? SDL_PIXELFORMAT_ARGB8888 : SDL_PIXELFORMAT_RGBA32;
  SDL_Texture* texture = SDL_CreateTexture(renderer_, format, readableAccess(), image.width, image.height);
  if (!texture) {
    logLevel(LogLevel::Error, "texture: cannot create %dx%d: %s", image.width, image.height, SDL_GetError());
    return 0;
  }
  // This buffer has to outlive the upload below, because pixels may point into it. If the
  // conversion fails, pixels becomes null and the next check destroys the texture and reports the
  // error, so a half-made texture gets no handle.
  std::vector<std::uint8_t> converted;
  const void* pixels = image.pixels.data();
  if (format != SDL_PIXELFORMAT_RGBA32) {
    converted.resize(image.pixels.size());
    if (SDL_ConvertPixels(image.width, image.height, SDL_PIXELFORMAT_RGBA32, image.pixels.data(),
                          image.width * 4, format, converted.data(), image.width * 4) == 0)
      pixels = converted.data();
    else
      opaque = false, pixels = nullptr;
  }
  if (!pixels || SDL_UpdateTexture(texture, nullptr, pixels, image.width * 4) != 0) {
    logLevel(LogLevel::Error, "texture: cannot upload %dx%d: %s", image.width, image.height, SDL_GetError());
    SDL_DestroyTexture(texture);
    return 0;
  }
  SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
  // The mode set here is the one recorded in the entry below. drawTriangles calls SDL again only
  // when the recorded mode differs from the wanted one, so the two must agree from the start.
  SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
  const TextureHandle handle = nextTextureHandle();
  textures_[handle] =
      Entry{texture, image.width, image.height, false, SDL_BLENDMODE_BLEND, opaque, format, software_};
  return handle;
}

// An unknown handle is ignored. A texture that is the current target is first replaced by the
// screen, so SDL does not keep drawing into a destroyed texture, and the stretched frames made
// from it go as well. Clearing lastTexture_ keeps the statistics from comparing against a dead
// handle.
void SdlRenderDevice::destroyTexture(TextureHandle texture)
{
  auto it = textures_.find(texture);
  if (it == textures_.end())
    return;
  if (texture == target_)
    setRenderTarget(0);
  dropStretched(texture);
  SDL_DestroyTexture(it->second.texture);
  textures_.erase(it);
  if (lastTexture_ == texture)
    lastTexture_ = 0;
}

// Makes a texture that updateTexture fills piece by piece. It stays in RGBA32, so the pieces
// upload without conversion, and it is marked as not opaque, which keeps copyOpaqueQuad from
// drawing it unblended. Returns 0 when the size is not positive or exceeds the renderer's limits;
// a reported limit of 0 counts as no limit.
TextureHandle SdlRenderDevice::createPageTexture(int width, int height)
{
  if (!renderer_ || width <= 0 || height <= 0)
    return 0;
  SDL_RendererInfo info{};
  if (SDL_GetRendererInfo(renderer_, &info) != 0 ||
      (info.max_texture_width > 0 && info.max_texture_width < width) ||
      (info.max_texture_height > 0 && info.max_texture_height < height))
    return 0;
  SDL_Texture* texture =
      SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, readableAccess(), width, height);
  if (!texture) {
    logLevel(LogLevel::Warning, "texture page: cannot create %dx%d (%s); pictures keep textures of their own",
             width, height, SDL_GetError());
    return 0;
  }
  SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
  SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
  const TextureHandle handle = nextTextureHandle();
  textures_[handle] =
      Entry{texture, width, height, false, SDL_BLENDMODE_BLEND, false, SDL_PIXELFORMAT_RGBA32, software_};
  return handle;
}

// Replaces a rectangle of a texture. Unknown handles, render targets, pictures with the wrong byte
// count and rectangles reaching over the edge are refused without a log line; a failed upload is
// logged.
bool SdlRenderDevice::updateTexture(TextureHandle texture, int x, int y, const ImageData& image)
{
  auto it = textures_.find(texture);
  if (it == textures_.end() || it->second.target || image.empty() ||
      image.pixels.size() !=
          static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) * 4 ||
      x < 0 || y < 0 || x + image.width > it->second.width || y + image.height > it->second.height)
    return false;
  // Frames stretched from these texels would go on showing the old picture, so they are dropped
  // before the upload. Should the upload then fail, the cost is merely that they are built again.
  dropStretched(texture, x, y, image.width, image.height);
  const SDL_Rect rect{x, y, image.width, image.height};
  if (SDL_UpdateTexture(it->second.texture, &rect, image.pixels.data(), image.width * 4) != 0) {
    logLevel(LogLevel::Error, "texture page: cannot upload %dx%d: %s", image.width, image.height,
             SDL_GetError());
    return false;
  }
  return true;
}

// Makes a transparent texture that can be drawn into and leaves the current target as it was. The
// target flag in its entry is what setRenderTarget asks for, and what makes updateTexture,
// copyOpaqueQuad and planStretch turn it away.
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
  textures_[handle] = Entry{texture, width, height, true, SDL_BLENDMODE_BLEND, false, SDL_PIXELFORMAT_RGBA32};
  // A new target holds whatever the driver left in it: start it transparent.
  SDL_Texture* previous = SDL_GetRenderTarget(renderer_);
  // Clearing needs the new texture bound for a moment. SDL changes its clip rectangle along with
  // the target, so after the previous target is back, applyClip sets the clip again from clip_.
  SDL_SetRenderTarget(renderer_, texture);
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 0);
  SDL_RenderClear(renderer_);
  SDL_SetRenderTarget(renderer_, previous);
  applyClip();
  return handle;
}

// Handle 0 means the screen. A handle that is no render target, or a target SDL refuses, falls
// back to the screen with an error, and target_ records what is really bound, since drawTriangles
// uses it to refuse drawing a target into itself. The clip is dropped with each change, so a
// caller that needs one must set it afterwards.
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

// Translates clip_ into SDL's whole-pixel clip and into the state the other methods read:
// clipEmpty_ makes drawTriangles skip everything, while clipSet_ and clipPixels_ serve planStretch
// and blendKept. Both flags are reset first, so no early return leaves an old clip in force there.
void SdlRenderDevice::applyClip()
{
  clipEmpty_ = false;
  clipSet_ = false;
  if (!renderer_)
    return;
  if (!clip_) {
    SDL_RenderSetClipRect(renderer_, nullptr);
    return;
  }
  const Rect& r = *clip_;
  // Whole pixels that the rectangle touches; a NaN or inverted rectangle shows nothing.
  const float x0 = std::floor(r.getMinX()), y0 = std::floor(r.getMinY());
  // Minimum sides round down and maximum sides round up: 10.2 to 20.5 becomes 10 to 21, a width of
  // 11. The negated tests below also catch NaN, and the limit keeps the casts to int in range.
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
  clipSet_ = true;
  clipPixels_[0] = rect.x, clipPixels_[1] = rect.y, clipPixels_[2] = rect.w, clipPixels_[3] = rect.h;
}

// Resolves premultiplied alpha and checks whether the composed mode came back. A renderer that
// refused it during the probe gets the nearest standard mode instead, and the comparison fails.
bool SdlRenderDevice::supportsCustomBlending()
{
  const BlendFunc premultiplied = BlendFunc::alphaPremultiplied();
  return renderer_ &&
         resolveBlendMode(premultiplied) == static_cast<std::int64_t>(customBlendMode(premultiplied));
}

// Finds the SDL mode for a pair of factors and keeps it in blendModes_, so the probe runs once per
// pair. The caller must have a renderer. The draw mode is put back after probing because
// drawBlendMode_ mirrors it and would otherwise no longer match.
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

// Shortcut for an opaque picture drawn as one upright, untinted rectangle, such as a full-screen
// background: it is copied without blending. It returns false when any condition fails or when SDL
// refuses the copy, and drawTriangles then goes on with the general path.
bool SdlRenderDevice::copyOpaqueQuad(Entry& entry, BlendFunc blend, const Vertex* v, int vertexCount,
                                     const int* indices, int indexCount)
{
  if (!entry.opaque || entry.target || vertexCount != 4 || !indices || indexCount != 6)
    return false;
  // Blending that gives the source itself where the source is opaque.
  const bool blendsToSource = blend == BlendFunc::alphaNonPremultiplied() ||
                              blend == BlendFunc::alphaPremultiplied() || blend == BlendFunc::disable();
  if (!blendsToSource)
    return false;
  for (int i = 0; i < 4; ++i)
    if (v[i].color != Color4B{255, 255, 255, 255})
      return false;
  // Two triangles over the four corners of an upright rectangle, sharing a diagonal.
  for (int i = 0; i < 6; ++i)
    if (indices[i] < 0 || indices[i] > 3)
      return false;
  // One bit per vertex: the indices 0,1,2,2,1,3 set all four and give 0xF. A list that leaves out
  // a vertex cannot cover the rectangle.
  int used = 0;
  for (int i = 0; i < 6; ++i)
    used |= 1 << indices[i];
  if (used != 0xF)
    return false;
  const float x0 = std::min({v[0].x, v[1].x, v[2].x, v[3].x}),
              x1 = std::max({v[0].x, v[1].x, v[2].x, v[3].x});
  const float y0 = std::min({v[0].y, v[1].y, v[2].y, v[3].y}),
              y1 = std::max({v[0].y, v[1].y, v[2].y, v[3].y});
  if (!(x1 > x0) || !(y1 > y0))
    return false;
  float u0 = 0, u1 = 0, t0 = 0, t1 = 0;
  int corners = 0;
  for (int i = 0; i < 4; ++i) {
    // The comparisons are exact on purpose: a side counts as straight only when its two vertices
    // carry the same float. Here "bottom" is just the smaller y and "top" the larger; the texture
    // coordinates are tied to the same sides, so the direction of y does not matter.
    const bool left = v[i].x == x0, right = v[i].x == x1, bottom = v[i].y == y0, top = v[i].y == y1;
    if (!(left || right) || !(bottom || top))
      return false;
    corners |= 1 << ((right ? 1 : 0) + (top ? 2 : 0));
    (left ? u0 : u1) = v[i].u;
    (bottom ? t0 : t1) = v[i].v;
  }
  if (corners != 0xF)
    return false;
  // Every corner's texel coordinates follow from its side (no rotation, no skew, no mirroring).
  for (int i = 0; i < 4; ++i)
    if (v[i].u != (v[i].x == x0 ? u0 : u1) || v[i].v != (v[i].y == y0 ? t0 : t1))
      return false;
  if (!(u1 > u0) || !(t1 > t0))
    return false;
  // Accepts a coordinate only within a thousandth of a whole texel, because SDL takes the source
  // rectangle in integers. A u of 0.25 on a width of 1024 gives texel 256; 0.2503 would give about
  // 256.3 and is refused.
  const auto texel = [](float f, int size, int& out) {
    const float p = f * static_cast<float>(size);
    out = static_cast<int>(std::lround(p));
    return std::fabs(p - static_cast<float>(out)) < 1e-3f;
  };
  int sx0 = 0, sx1 = 0, sy0 = 0, sy1 = 0;
  if (!texel(u0, entry.width, sx0) || !texel(u1, entry.width, sx1) || !texel(t0, entry.height, sy0) ||
      !texel(t1, entry.height, sy1))
    return false;
  // The entry records the change, so if the copy below fails, or the texture is next drawn with
  // blending, drawTriangles notices the difference and sets the wanted mode again.
  if (entry.blendMode != SDL_BLENDMODE_NONE) {
    SDL_SetTextureBlendMode(entry.texture, SDL_BLENDMODE_NONE);
    entry.blendMode = SDL_BLENDMODE_NONE;
  }
  // A quad from x 0.4 to 1024.8 showing 1024 texels is 1024.4 wide, less than a pixel off, so it
  // is copied as 1024 pixels starting at x 0.
  const SDL_Rect src{sx0, sy0, sx1 - sx0, sy1 - sy0};
  if (std::fabs((x1 - x0) - static_cast<float>(src.w)) < 1 &&
      std::fabs((y1 - y0) - static_cast<float>(src.h)) < 1) {
    // Within a pixel of its own size (a map at the design resolution): a straight copy, texel for pixel,
    // instead of resampling the whole screen for a fraction of a pixel.
    const SDL_Rect dst{static_cast<int>(std::lround(x0)), static_cast<int>(std::lround(y0)), src.w, src.h};
    return SDL_RenderCopy(renderer_, entry.texture, &src, &dst) == 0;
  }
  const SDL_FRect dst{x0, y0, x1 - x0, y1 - y0};
  if (!software_)
    return SDL_RenderCopyF(renderer_, entry.texture, &src, &dst) == 0;
  // Drawing in software (headless runs), filtering a whole screen costs five times the copy itself.
  SDL_SetTextureScaleMode(entry.texture, SDL_ScaleModeNearest);
  const bool ok = SDL_RenderCopyF(renderer_, entry.texture, &src, &dst) == 0;
  // Linear is the mode each texture is created with, and the other drawing paths count on it, so
  // the switch to nearest lasts for this single copy.
  SDL_SetTextureScaleMode(entry.texture, SDL_ScaleModeLinear);
  return ok;
}

// Draws a list of triangles, indexed or, with null indices, three vertices at a time. It settles
// the texture and blend mode, tries copyOpaqueQuad, and then either sends the whole list to SDL
// or, when the device owns a surface, splits it into copies, stretched frames and remaining
// triangles. Invalid input and an empty clip draw nothing and are not counted.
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
    if (copyOpaqueQuad(it->second, blend, vertices, vertexCount, indices, indexCount)) {
      ++frame_.drawCalls;
      ++frame_.quads;
      if (texture != lastTexture_) {
        ++frame_.texturesBound;
        lastTexture_ = texture;
      }
      return;
    }
    // Calls to SDL are saved by comparing with the mode last set on this texture. This holds only
    // while each place that changes a texture's blend mode also updates its entry.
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
  // Sends the complete vertex array. Without a texture there are no texture coordinates to pass,
  // and with a null index pointer SDL takes the vertices in their stored order.
  const auto geometry = [&](const int* first, int count) {
    return SDL_RenderGeometryRaw(
        renderer_, sdlTex, reinterpret_cast<const float*>(base + offsetof(Vertex, x)), stride,
        reinterpret_cast<const SDL_Color*>(base + offsetof(Vertex, color)), stride,
        sdlTex ? reinterpret_cast<const float*>(base + offsetof(Vertex, u)) : nullptr, sdlTex ? stride : 0,
        vertexCount, first, first ? count : 0, first ? static_cast<int>(sizeof(int)) : 0);
  };
  // Part of a batch: only the vertices its indices use go to SDL, which walks every vertex it is given.
  const auto geometryPart = [&](const int* first, int count) {
    // Indices 40,41,42,42,41,43 give lo 40 and hi 43: SDL receives four vertices starting at
    // number 40, and the indices become 0,1,2,2,1,3. An empty range leaves hi below lo and counts
    // as success. partIndices_ is a member so that its memory is reused between calls.
    int lo = vertexCount, hi = -1;
    for (int k = 0; k < count; ++k)
      lo = std::min(lo, first[k]), hi = std::max(hi, first[k]);
    if (hi < lo)
      return 0;
    partIndices_.assign(first, first + count);
    for (int& i : partIndices_)
      i -= lo;
    const std::uint8_t* at = base + static_cast<std::size_t>(lo) * sizeof(Vertex);
    return SDL_RenderGeometryRaw(renderer_, sdlTex, reinterpret_cast<const float*>(at + offsetof(Vertex, x)),
                                 stride, reinterpret_cast<const SDL_Color*>(at + offsetof(Vertex, color)),
                                 stride, reinterpret_cast<const float*>(at + offsetof(Vertex, u)), stride,
                                 hi - lo + 1, partIndices_.data(), count, static_cast<int>(sizeof(int)));
  };
  int rc = 0;
  if (surface_ && sdlTex && indices && indexCount % 3 == 0) {
    // The software renderer samples triangles with a half-texel smear (rotated frames, sides that are
    // not powers of two). Headless pictures must be exact: whole-pixel rectangles, upright or turned a
    // quarter, go out as copies; what lies between them still goes out as triangles, in order. A batch
    // may mix quads with lone triangles (progress fans on the same page): those step by three.
    const auto& entry = textures_.find(texture)->second;
    // Everything before this index has been drawn, and everything from it up to at is waiting.
    // Waiting triangles must go out before a copy or a stretched frame is drawn, or overlapping
    // pictures would change their order.
    int pending = 0; // first index of the triangles not yet drawn
    StretchKey key;
    int dst[4];
    for (int at = 0; at < indexCount && rc == 0;) {
      const int* q = indices + at;
      // A quad is written as a,b,c,c,b,d: 0,1,2,2,1,3 passes and gives the corners 0,1,2,3.
      // Anything else moves on by one triangle and stays waiting, so a quad that follows a lone
      // triangle is still found.
      bool quad = at + 6 <= indexCount && q[3] == q[2] && q[4] == q[1];
      for (int k = 0; quad && k < 6; ++k)
        quad = q[k] >= 0 && q[k] < vertexCount;
      if (!quad || entry.width <= 0 || entry.height <= 0) {
        at += quad ? 6 : 3;
        continue;
      }
      const int corners[4] = {q[0], q[1], q[2], q[5]};
      // Runs of quads that cannot be copied go out together, as one call.
      if (copyExactly(sdlTex, entry.width, entry.height, vertices, corners, false)) {
        if (pending < at)
          rc = geometryPart(indices + pending, at - pending);
        // If the copy fails after all, pending stays at this quad, and it goes out later as
        // ordinary triangles instead of being lost.
        if (rc == 0 && copyExactly(sdlTex, entry.width, entry.height, vertices, corners, true))
          pending = at + 6;
        else
          pending = at;
      } else if (planStretch(texture, entry, mode, vertices, corners, key, dst)) {
        if (pending < at)
          rc = geometryPart(indices + pending, at - pending);
        // Set before the attempt, because the triangles ahead of the quad are out by now. If
        // drawStretched fails, the quad itself is still waiting and gets drawn as triangles.
        pending = at;
        if (rc == 0 && drawStretched(entry, mode, key, dst, vertices[corners[0]].color))
          pending = at + 6;
      }
      at += 6;
    }
    // When nothing could be taken out, the batch goes to SDL whole with its own indices, which
    // spares the copying and shifting in geometryPart.
    if (rc == 0 && pending < indexCount)
      rc = pending == 0 ? geometry(indices, indexCount)
                        : geometryPart(indices + pending, indexCount - pending);
  } else {
    rc = geometry(indices, indexCount);
  }
  if (rc != 0) {
    logLevel(LogLevel::Warning, "draw: %s", SDL_GetError());
    return;
  }
  // The figures follow calls to this method, not calls to SDL: a batch split into several copies
  // still counts as one draw. Quads are derived from the length, so 12 indices count as two,
  // whatever their shape.
  ++frame_.drawCalls;
  frame_.quads += (indices ? indexCount : vertexCount) / 6;
  if (texture != lastTexture_) {
    ++frame_.texturesBound;
    lastTexture_ = texture;
  }
}

int SdlRenderDevice::readableAccess() const
{
  // buildStretched reads a texture's pixels through SDL_LockTexture, which accepts streaming
  // textures only. The other renderers have no stretch cache, so static textures do there.
  return software_ ? SDL_TEXTUREACCESS_STREAMING : SDL_TEXTUREACCESS_STATIC;
}

std::size_t SdlRenderDevice::StretchKeyHash::operator()(const StretchKey& k) const
{
  // Folds the fields in one after another, so equal values in different fields lead to different
  // results. The signed fields pass through 32 bits first, which keeps a negative number from
  // filling the upper half with ones.
  std::uint64_t h = 1469598103934665603ull;
  for (const std::uint64_t part : {std::uint64_t{k.texture}, std::uint64_t(std::uint32_t(k.sx)),
                                   std::uint64_t(std::uint32_t(k.sy)), std::uint64_t(std::uint32_t(k.sw)),
                                   std::uint64_t(std::uint32_t(k.sh)), std::uint64_t(std::uint32_t(k.dw)),
                                   std::uint64_t(std::uint32_t(k.dh)), std::uint64_t(std::uint32_t(k.flip))})
    h = (h ^ part) * 1099511628211ull;
  return static_cast<std::size_t>(h);
}

// Decides whether a quad can be drawn from a kept stretched frame, and fills key (texels, size and
// mirroring, which identify the frame) and dst (x, y, width, height on the target). It draws
// nothing and changes no state. The corners must come as bottom-left, bottom-right, top-left,
// top-right, and they share one colour because the whole frame gets a single tint.
bool SdlRenderDevice::planStretch(TextureHandle handle, const Entry& entry, std::int64_t mode,
                                  const Vertex* vertices, const int quad[4], StretchKey& key,
                                  int dst[4]) const
{
  if (stretchBudget_ == 0 || !entry.lockable || entry.target)
    return false;
  const Vertex &bl = vertices[quad[0]], &br = vertices[quad[1]], &tl = vertices[quad[2]],
               &tr = vertices[quad[3]];
  for (const Vertex* v : {&br, &tl, &tr})
    if (std::memcmp(&v->color, &bl.color, sizeof(Color4B)) != 0)
      return false;
  // An upright rectangle on screen whose texel rectangle follows its sides: what SDL's software path
  // turns into one stretched copy. Anything else it rasterises as triangles, and so do we.
  if (!(bl.x == tl.x && br.x == tr.x && bl.y == br.y && tl.y == tr.y && bl.u == tl.u && br.u == tr.u &&
        bl.v == br.v && tl.v == tr.v && tr.x > tl.x && bl.y > tl.y))
    return false;
  constexpr float kLimit = 1 << 24;
  const float texW = static_cast<float>(entry.width), texH = static_cast<float>(entry.height);
  const float fu0 = tl.u * texW, fv0 = tl.v * texH, fu1 = tr.u * texW, fv1 = bl.v * texH;
  const float fw = tr.x - tl.x, fh = bl.y - tl.y;
  for (const float f : {fu0, fv0, fu1, fv1, tl.x, tl.y, fw, fh})
    if (!(std::fabs(f) < kLimit))
      return false;
  // The same arithmetic as SDL's: texels and pixels truncated from the top-left corner, in float.
  int sx = static_cast<int>(fu0), sy = static_cast<int>(fv0);
  // Texels from 10.5 to 42.5 give sx 10 and sw 32, since 42.5 minus 10 is cut to 32. A negative
  // extent means mirroring: from 42 to 10 gives sx 42 and sw -32, which the lines below turn into
  // a horizontal flip with sw 32 and sx 10.
  int sw = static_cast<int>(fu1 - static_cast<float>(sx)),
      sh = static_cast<int>(fv1 - static_cast<float>(sy));
  int flip = SDL_FLIP_NONE;
  if (sw < 0)
    flip |= SDL_FLIP_HORIZONTAL, sw = -sw, sx -= sw;
  if (sh < 0)
    flip |= SDL_FLIP_VERTICAL, sh = -sh, sy -= sh;
  const int dx = static_cast<int>(tl.x), dy = static_cast<int>(tl.y);
  const int dw = static_cast<int>(fw), dh = static_cast<int>(fh);
  if (sw <= 0 || sh <= 0 || sx < 0 || sy < 0 || sx + sw > entry.width || sy + sh > entry.height || dw <= 0 ||
      dh <= 0 || (dw == sw && dh == sh))
    return false; // clipped to the texture, empty, or not stretched at all: SDL's own way
  // A single frame may take a quarter of the budget at most, so one large picture cannot push out
  // nearly all the others. With a budget of 16 MiB the limit is 4 MiB, a frame of 1024x1024.
  if (static_cast<std::size_t>(dw) * static_cast<std::size_t>(dh) * 4 > stretchBudget_ / 4)
    return false;
  if (flip != SDL_FLIP_NONE) {
    // A mirrored copy is stretched whole, mirrored and then blended with its tint, which a kept frame
    // repeats; except in the modes that tint before mirroring.
    if (mode != SDL_BLENDMODE_BLEND && mode != SDL_BLENDMODE_ADD)
      return false;
  } else if (clipSet_) {
    // An upright stretch lying on the target but across the clip is stretched from the clipped texels
    // only (a slightly different sampling); one reaching off the target is stretched whole.
    int targetW = surface_ ? surface_->w : 0, targetH = surface_ ? surface_->h : 0;
    // With a render target bound, its own size decides what lies on the target, not the size of
    // the screen surface.
    if (target_ != 0) {
      const auto it = textures_.find(target_);
      if (it == textures_.end())
        return false;
      targetW = it->second.width, targetH = it->second.height;
    }
    const bool onTarget = dx >= 0 && dy >= 0 && dx + dw <= targetW && dy + dh <= targetH;
    const bool inClip = dx >= clipPixels_[0] && dy >= clipPixels_[1] &&
                        dx + dw <= clipPixels_[0] + clipPixels_[2] &&
                        dy + dh <= clipPixels_[1] + clipPixels_[3];
    if (onTarget && !inClip)
      return false;
  }
  key = StretchKey{handle, sx, sy, sw, sh, dw, dh, flip};
  dst[0] = dx, dst[1] = dy, dst[2] = dw, dst[3] = dh;
  return true;
}

// Stretches the texels named by key into a new texture of dw by dh pixels, mirrors them if asked,
// and stores in shown the box of pixels that are not fully transparent. The caller owns the
// result. On failure it returns null with everything unlocked and freed, and shown may be unset.
SDL_Texture* SdlRenderDevice::buildStretched(const Entry& entry, const StretchKey& key, int shown[4])
{
  void* pixels = nullptr;
  int pitch = 0;
  if (SDL_LockTexture(entry.texture, nullptr, &pixels, &pitch) != 0)
    return nullptr;
  SDL_Surface* source =
      SDL_CreateRGBSurfaceWithFormatFrom(pixels, entry.width, entry.height, 32, pitch, entry.format);
  // Mirrored copies are stretched, then turned into the screen's layout and mirrored, as SDL does.
  const Uint32 format = key.flip != SDL_FLIP_NONE ? Uint32{SDL_PIXELFORMAT_ARGB8888} : entry.format;
  SDL_Texture* out = SDL_CreateTexture(renderer_, format, SDL_TEXTUREACCESS_STREAMING, key.dw, key.dh);
  // The intermediate surface has the source's format because SDL_SoftStretchLinear works between
  // surfaces of one format. The change to the final format follows as a separate step.
  SDL_Surface* stretched = SDL_CreateRGBSurfaceWithFormat(0, key.dw, key.dh, 32, entry.format);
  void* outPixels = nullptr;
  int outPitch = 0;
  bool ok = source && out && stretched && SDL_LockTexture(out, nullptr, &outPixels, &outPitch) == 0;
  if (ok) {
    const SDL_Rect from{key.sx, key.sy, key.sw, key.sh};
    ok = SDL_SoftStretchLinear(source, &from, stretched, nullptr) == 0 &&
         SDL_ConvertPixels(key.dw, key.dh, entry.format, stretched->pixels, stretched->pitch, format,
                           outPixels, outPitch) == 0;
    // Mirroring happens in place on whole 32-bit pixels. The vertical case swaps rows from the
    // outside inwards and stops at half the height; with 5 rows it swaps 0 with 4 and 1 with 3,
    // and row 2 stays.
    if (ok && key.flip != SDL_FLIP_NONE) {
      auto* rows = static_cast<std::uint8_t*>(outPixels);
      const auto row = [&](int y) {
        return reinterpret_cast<std::uint32_t*>(rows + std::ptrdiff_t(y) * outPitch);
      };
      if (key.flip & SDL_FLIP_HORIZONTAL)
        for (int y = 0; y < key.dh; ++y)
          std::reverse(row(y), row(y) + key.dw);
      if (key.flip & SDL_FLIP_VERTICAL)
        for (int y = 0; y < key.dh / 2; ++y)
          std::swap_ranges(row(y), row(y) + key.dw, row(key.dh - 1 - y));
    }
    if (ok) {
      // The box around every pixel with some alpha: blending a transparent pixel leaves the target as
      // it was, so the transparent margins of a sprite need no blending.
      const auto* rows = static_cast<const std::uint8_t*>(outPixels);
      Uint32 rMask = 0, gMask = 0, bMask = 0, aMask = 0;
      int bpp = 0;
      SDL_PixelFormatEnumToMasks(format, &bpp, &rMask, &gMask, &bMask, &aMask);
      int x0 = key.dw, y0 = key.dh, x1 = -1, y1 = -1;
      for (int y = 0; y < key.dh; ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(rows + std::ptrdiff_t(y) * outPitch);
        int first = 0;
        while (first < key.dw && (row[first] & aMask) == 0)
          ++first;
        if (first == key.dw)
          continue;
        // No bounds check is needed here: the row is known to hold a visible pixel at first, so
        // the search stops there at the latest.
        int last = key.dw - 1;
        while ((row[last] & aMask) == 0)
          --last;
        x0 = std::min(x0, first), x1 = std::max(x1, last), y0 = std::min(y0, y), y1 = y;
      }
      if (x1 < 0)
        shown[0] = shown[1] = shown[2] = shown[3] = 0;
      else
        shown[0] = x0, shown[1] = y0, shown[2] = x1 - x0 + 1, shown[3] = y1 - y0 + 1;
    }
    // Inside the outer condition because only there was the lock on out obtained; it also runs
    // when the stretching itself failed.
    SDL_UnlockTexture(out);
  }
  SDL_FreeSurface(stretched);
  // The source surface borrows the locked pixels, so it goes before the lock is given up. Freeing
  // a null surface does nothing, which covers the failed cases.
  SDL_FreeSurface(source);
  SDL_UnlockTexture(entry.texture);
  if (!ok) {
    if (out)
      SDL_DestroyTexture(out);
    return nullptr;
  }
  SDL_SetTextureScaleMode(out, SDL_ScaleModeNearest);
  return out;
}

// Draws one frame that planStretch has described, from the cache or freshly built. The list is
// kept with the most recently used frame in front, and stretchIndex_ maps keys to list positions.
// False means nothing was drawn, and drawTriangles falls back to triangles.
bool SdlRenderDevice::drawStretched(const Entry& entry, std::int64_t mode, const StretchKey& key,
                                    const int dst[4], Color4B tint)
{
  auto found = stretchIndex_.find(key);
  if (found != stretchIndex_.end()) {
    // Moving the node within the list leaves its iterator valid, so stretchIndex_ needs no update.
    stretched_.splice(stretched_.begin(), stretched_, found->second);
    ++stretchStats_.hits;
  } else {
    int shown[4];
    SDL_Texture* texture = buildStretched(entry, key, shown);
    if (!texture)
      return false;
    ++stretchStats_.misses;
    const std::size_t bytes = static_cast<std::size_t>(key.dw) * static_cast<std::size_t>(key.dh) * 4;
    stretched_.push_front(Stretched{key, texture, bytes});
    std::copy(shown, shown + 4, stretched_.front().shown);
    stretchIndex_[key] = stretched_.begin();
    stretchStats_.bytes += bytes;
    // Trimming takes frames from the back and, as long as the budget is not zero, spares the last
    // remaining one, so front() below is still the frame just added.
    trimStretched(stretchBudget_);
  }
  Stretched& kept = stretched_.front();
  // The direct blend is limited to what blendAbgrOntoArgb handles: an ABGR frame, plain alpha
  // blending and an ARGB screen surface, with no render target bound. Other combinations go
  // through SDL.
  if (key.flip == SDL_FLIP_NONE && mode == SDL_BLENDMODE_BLEND && target_ == 0 && surface_ &&
      surface_->format->format == SDL_PIXELFORMAT_ARGB8888 && entry.format == SDL_PIXELFORMAT_ABGR8888)
    return blendKept(kept, dst, tint);
  if (kept.blendMode != mode) {
    SDL_SetTextureBlendMode(kept.texture, static_cast<SDL_BlendMode>(mode));
    kept.blendMode = mode;
  }
  if (kept.mod != tint) {
    SDL_SetTextureColorMod(kept.texture, tint.r, tint.g, tint.b);
    SDL_SetTextureAlphaMod(kept.texture, tint.a);
    kept.mod = tint;
  }
  // In these two modes a transparent pixel changes nothing, so copying the visible box is enough.
  // Other modes can change the target even where the frame is transparent, so they get the whole
  // frame.
  if (mode == SDL_BLENDMODE_BLEND || mode == SDL_BLENDMODE_ADD) {
    if (kept.shown[2] == 0)
      return true; // nothing in it shows
    const SDL_Rect from{kept.shown[0], kept.shown[1], kept.shown[2], kept.shown[3]};
    const SDL_Rect to{dst[0] + from.x, dst[1] + from.y, from.w, from.h};
    return SDL_RenderCopy(renderer_, kept.texture, &from, &to) == 0;
  }
  const SDL_Rect to{dst[0], dst[1], dst[2], dst[3]};
  return SDL_RenderCopy(renderer_, kept.texture, nullptr, &to) == 0;
}

// Blends a kept frame straight into the screen surface's memory, bypassing SDL's renderer. A frame
// that is wholly outside the screen or the clip counts as drawn.
bool SdlRenderDevice::blendKept(const Stretched& kept, const int dst[4], Color4B tint)
{
  // The part of the frame that shows, on the screen and inside the clip; unstretched, clipping takes
  // whole pixels away and changes none of the others.
  int x0 = dst[0] + kept.shown[0], y0 = dst[1] + kept.shown[1];
  int x1 = x0 + kept.shown[2], y1 = y0 + kept.shown[3];
  x0 = std::max(x0, 0), y0 = std::max(y0, 0), x1 = std::min(x1, surface_->w), y1 = std::min(y1, surface_->h);
  if (clipSet_) {
    x0 = std::max(x0, clipPixels_[0]), y0 = std::max(y0, clipPixels_[1]);
    x1 = std::min(x1, clipPixels_[0] + clipPixels_[2]), y1 = std::min(y1, clipPixels_[1] + clipPixels_[3]);
  }
  if (x1 <= x0 || y1 <= y0)
    return true;
  void* pixels = nullptr;
  int pitch = 0;
  // What SDL has been asked to draw so far goes first.
  if (SDL_RenderFlush(renderer_) != 0 || SDL_LockTexture(kept.texture, nullptr, &pixels, &pitch) != 0)
    return false;
  // Source and destination start at the same screen pixel. With dst x at -5 and the visible box
  // starting at column 2, x0 is first -3, then cut to 0, and reading starts at column 5 of the
  // frame.
  const auto* from = static_cast<const std::uint8_t*>(pixels) + std::ptrdiff_t(y0 - dst[1]) * pitch +
                     std::ptrdiff_t(x0 - dst[0]) * 4;
  auto* to = static_cast<std::uint8_t*>(surface_->pixels) + std::ptrdiff_t(y0) * surface_->pitch +
             std::ptrdiff_t(x0) * 4;
  blendAbgrOntoArgb(from, pitch, to, surface_->pitch, x1 - x0, y1 - y0, tint);
  SDL_UnlockTexture(kept.texture);
  return true;
}

// Drops the least recently used frames until the total fits. A budget of 0 empties the cache
// completely, which close() and setStretchCacheBudget rely on.
void SdlRenderDevice::trimStretched(std::size_t budget)
{
  // The newest frame stays even over budget: it is about to be drawn.
  while (!stretched_.empty() && stretchStats_.bytes > budget && (budget == 0 || stretched_.size() > 1)) {
    Stretched& last = stretched_.back();
    stretchStats_.bytes -= last.bytes;
    stretchIndex_.erase(last.key);
    if (renderer_)
      SDL_DestroyTexture(last.texture);
    stretched_.pop_back();
  }
  stretchStats_.entries = stretched_.size();
}

// Drops the frames made from a texture, or just those whose texels touch the given rectangle; a
// negative width stands for the whole texture. A frame from texels 10 to 20 reaches from 8 to 22,
// so a change starting at x 21 drops it and one starting at x 22 does not.
void SdlRenderDevice::dropStretched(TextureHandle texture, int x, int y, int w, int h)
{
  // Linear filtering reads a texel beyond the rectangle's edge; two keeps clear of rounding.
  constexpr int kReach = 2;
  for (auto it = stretched_.begin(); it != stretched_.end();) {
    const StretchKey& k = it->key;
    const bool hit = k.texture == texture && (w < 0 || (k.sx - kReach < x + w && x < k.sx + k.sw + kReach &&
                                                        k.sy - kReach < y + h && y < k.sy + k.sh + kReach));
    if (!hit) {
      ++it;
      continue;
    }
    stretchStats_.bytes -= it->bytes;
    // k refers to the key inside the list node, so the index entry has to go before the node is
    // erased.
    stretchIndex_.erase(k);
    if (renderer_)
      SDL_DestroyTexture(it->texture);
    it = stretched_.erase(it);
  }
  stretchStats_.entries = stretched_.size();
}

void SdlRenderDevice::setStretchCacheBudget(std::size_t bytes)
{
  // Asking for a budget without the software renderer has no effect; the cache stays off. Lowering
  // it frees the surplus frames at once.
  stretchBudget_ = software_ ? bytes : 0;
  trimStretched(stretchBudget_);
}

SdlRenderDevice::StretchCacheStats SdlRenderDevice::stretchCacheStats() const
{
  return stretchStats_;
}

void SdlRenderDevice::present()
{
  if (!renderer_)
    return;
  SDL_RenderPresent(renderer_);
  // The finished frame's figures move to last_ and counting starts afresh. Forgetting lastTexture_
  // makes the first texture of the next frame count as bound again.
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

// Reads the current picture as tightly packed RGBA rows. The pixels go into a local image first,
// so out is filled only on success and is otherwise left empty.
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
