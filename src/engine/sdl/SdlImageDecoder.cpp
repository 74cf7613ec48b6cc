// @file Picture decoding and PNG writing on SDL2_image.
#include "engine/sdl/SdlImageDecoder.h"

#include "engine/core/ImageHeader.h"
#include "engine/core/Log.h"
#include "engine/sdl/SdlLibraries.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cstdint>
#include <cstring>

namespace eng::sdl {
namespace {

// Converts any surface SDL2_image gives us (paletted, colour-keyed, RGB, 16 bit...) into RGBA bytes.
// SDL_ConvertSurfaceFormat turns a colour key into transparent pixels, which paletted PNGs rely on.
bool surfaceToImage(SDL_Surface* surface, ImageData& out, const char* what)
{
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGBA32, 0);
  if (!rgba) {
    logLevel(LogLevel::Error, "%s: cannot convert the picture to RGBA: %s", what, SDL_GetError());
    return false;
  }
  const auto rowBytes = static_cast<std::size_t>(rgba->w) * 4;
  out.width = rgba->w;
  out.height = rgba->h;
  out.pixels.resize(rowBytes * static_cast<std::size_t>(rgba->h));
  const bool mustLock = SDL_MUSTLOCK(rgba);
  if (mustLock)
    SDL_LockSurface(rgba);
  const auto* src = static_cast<const std::uint8_t*>(rgba->pixels);
  for (int y = 0; y < rgba->h; ++y)
    std::memcpy(out.pixels.data() + rowBytes * static_cast<std::size_t>(y),
                src + static_cast<std::ptrdiff_t>(y) * rgba->pitch, rowBytes);
  if (mustLock)
    SDL_UnlockSurface(rgba);
  SDL_FreeSurface(rgba);
  return true;
}

// The size a PNG or JPG header announces, read without decoding; false for other formats or when the
// header does not say (the decoded size is checked then). The stream is left where it was.
bool announcedSize(SDL_RWops* rw, long long& width, long long& height)
{
  const Sint64 start = SDL_RWtell(rw);
  if (start < 0)
    return false;
  const auto readAt = [rw](long long at, void* into, std::size_t bytes) -> std::size_t {
    if (SDL_RWseek(rw, at, RW_SEEK_SET) < 0)
      return 0;
    return SDL_RWread(rw, into, 1, bytes);
  };
  const bool found = announcedImageSize(readAt, start, width, height);
  SDL_RWseek(rw, start, RW_SEEK_SET);
  return found;
}

} // namespace

void SdlImageDecoder::setLimits(int maxSide, std::size_t maxBytes)
{
  maxSide_ = maxSide > 0 ? maxSide : kDefaultMaxSide;
  maxBytes_ = maxBytes > 0 ? maxBytes : kDefaultMaxBytes;
}

bool SdlImageDecoder::withinLimits(long long width, long long height, const char* what) const
{
  const long long side = maxSide_.load();
  if (width > side || height > side) {
    logLevel(LogLevel::Error, "%s: %lldx%lld pixels, more than the %lld a side the renderer takes; not drawn",
             what, width, height, side);
    return false;
  }
  const auto bytes = static_cast<unsigned long long>(width) * static_cast<unsigned long long>(height) * 4;
  if (bytes > maxBytes_.load()) {
    logLevel(LogLevel::Error,
             "%s: %lldx%lld pixels need %llu bytes, more than the %zu a picture may take; not drawn", what,
             width, height, bytes, maxBytes_.load());
    return false;
  }
  return true;
}

bool SdlImageDecoder::decode(SDL_RWops* rw, ImageData& out, const char* what) const
{
  out = ImageData{};
  initImageLibrary(); // again after a backend shut SDL2_image down; cheap once done
  long long width = 0, height = 0;
  if (announcedSize(rw, width, height) && !withinLimits(width, height, what)) {
    SDL_RWclose(rw);
    return false;
  }
  // IMG_Load_RW closes the stream whatever happens (second argument).
  SDL_Surface* surface = IMG_Load_RW(rw, 1);
  if (!surface) {
    logLevel(LogLevel::Error, "%s: expected a PNG or JPG picture: %s", what, IMG_GetError());
    return false;
  }
  const bool ok = surface->w > 0 && surface->h > 0 && withinLimits(surface->w, surface->h, what) &&
                  surfaceToImage(surface, out, what);
  SDL_FreeSurface(surface);
  if (!ok)
    out = ImageData{};
  return ok;
}

bool SdlImageDecoder::readSize(const std::string& fullPath, int& width, int& height)
{
  // Plain file reads, not SDL's: a run that never draws then needs no SDL for its pictures at all.
  long long w = 0, h = 0;
  if (announcedImageSizeOfFile(fullPath, w, h) && w > 0 && h > 0 && w <= 0x7FFFFFFF && h <= 0x7FFFFFFF) {
    width = static_cast<int>(w);
    height = static_cast<int>(h);
    return true;
  }
  // Another format, a header we do not understand or no file: decoding tells the size (and logs what is
  // wrong).
  return ImageDecoder::readSize(fullPath, width, height);
}

// SDL2_image (and its codecs) comes in with the first picture decoded or written, not with the decoder: a
// run without drawing reads picture sizes from headers and never needs it.
SdlImageDecoder::SdlImageDecoder() = default;

bool SdlImageDecoder::decodeFile(const std::string& fullPath, ImageData& out)
{
  SDL_RWops* rw = SDL_RWFromFile(fullPath.c_str(), "rb");
  if (!rw) {
    out = ImageData{};
    logLevel(LogLevel::Error, "%s: cannot open the picture: %s", fullPath.c_str(), SDL_GetError());
    return false;
  }
  return decode(rw, out, fullPath.c_str());
}

bool SdlImageDecoder::decodeMemory(const void* data, std::size_t size, ImageData& out)
{
  out = ImageData{};
  if (!data || size == 0 || size > static_cast<std::size_t>(INT32_MAX)) {
    logLevel(LogLevel::Error, "<memory>: expected the bytes of a PNG or JPG picture (%zu bytes given)", size);
    return false;
  }
  SDL_RWops* rw = SDL_RWFromConstMem(data, static_cast<int>(size));
  if (!rw) {
    logLevel(LogLevel::Error, "<memory>: %s", SDL_GetError());
    return false;
  }
  return decode(rw, out, "<memory>");
}

bool SdlImageDecoder::writePng(const std::string& fullPath, const ImageData& image)
{
  const std::size_t expected = image.empty() ? 0 : static_cast<std::size_t>(image.width) * image.height * 4;
  if (image.empty() || image.pixels.size() != expected) {
    logLevel(LogLevel::Error, "%s: expected a non-empty RGBA picture of %dx%d (%zu bytes for %zu)",
             fullPath.c_str(), image.width, image.height, image.pixels.size(), expected);
    return false;
  }
  // SDL only reads through the pointer here; the surface borrows the caller's bytes.
  SDL_Surface* surface =
      SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint8_t*>(image.pixels.data()), image.width,
                                         image.height, 32, image.width * 4, SDL_PIXELFORMAT_RGBA32);
  if (!surface) {
    logLevel(LogLevel::Error, "%s: cannot wrap the picture: %s", fullPath.c_str(), SDL_GetError());
    return false;
  }
  initImageLibrary();
  const bool ok = IMG_SavePNG(surface, fullPath.c_str()) == 0;
  if (!ok)
    logLevel(LogLevel::Error, "%s: cannot write the PNG: %s", fullPath.c_str(), IMG_GetError());
  SDL_FreeSurface(surface);
  return ok;
}

} // namespace eng::sdl
