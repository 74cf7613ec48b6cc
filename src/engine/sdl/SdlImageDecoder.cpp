// @file Picture decoding and PNG writing on SDL2_image.
#include "engine/sdl/SdlImageDecoder.h"

#include "engine/core/Log.h"
#include "engine/sdl/SdlLibraries.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cstdint>
#include <cstdio>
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

bool decode(SDL_RWops* rw, ImageData& out, const char* what)
{
  out = ImageData{};
  initImageLibrary(); // again after a backend shut SDL2_image down; cheap once done
  // IMG_Load_RW closes the stream whatever happens (second argument).
  SDL_Surface* surface = IMG_Load_RW(rw, 1);
  if (!surface) {
    logLevel(LogLevel::Error, "%s: expected a PNG or JPG picture: %s", what, IMG_GetError());
    return false;
  }
  const bool ok = surface->w > 0 && surface->h > 0 && surfaceToImage(surface, out, what);
  SDL_FreeSurface(surface);
  if (!ok)
    out = ImageData{};
  return ok;
}

// A PNG starts with its signature and the IHDR chunk: width and height as big-endian 32-bit numbers.
bool pngSize(std::FILE* f, int& width, int& height)
{
  unsigned char h[24];
  if (std::fread(h, 1, sizeof h, f) != sizeof h)
    return false;
  static const unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  if (std::memcmp(h, kSignature, 8) != 0 || std::memcmp(h + 12, "IHDR", 4) != 0)
    return false;
  const auto be32 = [](const unsigned char* p) {
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
  };
  const std::uint32_t w = be32(h + 16), hh = be32(h + 20);
  if (w == 0 || hh == 0 || w > 0x7FFFFFFFu || hh > 0x7FFFFFFFu)
    return false;
  width = static_cast<int>(w);
  height = static_cast<int>(hh);
  return true;
}

// A JPEG's size stands in its start-of-frame segment; the segments before it are skipped by their length.
bool jpegSize(std::FILE* f, int& width, int& height)
{
  unsigned char b[2];
  if (std::fread(b, 1, 2, f) != 2 || b[0] != 0xFF || b[1] != 0xD8)
    return false;
  for (int segments = 0; segments < 10000; ++segments) {
    int c = std::fgetc(f);
    if (c != 0xFF)
      return false;
    while (c == 0xFF) // fill bytes
      c = std::fgetc(f);
    if (c == EOF)
      return false;
    const int marker = c;
    if (marker == 0xD8 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7))
      continue; // no length follows
    unsigned char len[2];
    if (std::fread(len, 1, 2, f) != 2)
      return false;
    const int length = (len[0] << 8) | len[1];
    if (length < 2)
      return false;
    const bool startOfFrame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 &&
                              marker != 0xCC;
    if (startOfFrame) {
      unsigned char sof[5];
      if (length < 7 || std::fread(sof, 1, 5, f) != 5)
        return false;
      height = (sof[1] << 8) | sof[2];
      width = (sof[3] << 8) | sof[4];
      return width > 0 && height > 0;
    }
    if (marker == 0xD9 || marker == 0xDA) // end of image or the scan itself before any frame
      return false;
    if (std::fseek(f, length - 2, SEEK_CUR) != 0)
      return false;
  }
  return false;
}

} // namespace

bool SdlImageDecoder::readSize(const std::string& fullPath, int& width, int& height)
{
  if (std::FILE* f = std::fopen(fullPath.c_str(), "rb")) {
    bool ok = pngSize(f, width, height);
    if (!ok) {
      std::rewind(f);
      ok = jpegSize(f, width, height);
    }
    std::fclose(f);
    if (ok)
      return true;
  }
  // Another format, or a header we do not understand: decoding tells the size (and logs what is wrong).
  return ImageDecoder::readSize(fullPath, width, height);
}

SdlImageDecoder::SdlImageDecoder()
{
  initImageLibrary();
}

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
  const bool ok = IMG_SavePNG(surface, fullPath.c_str()) == 0;
  if (!ok)
    logLevel(LogLevel::Error, "%s: cannot write the PNG: %s", fullPath.c_str(), IMG_GetError());
  SDL_FreeSurface(surface);
  return ok;
}

} // namespace eng::sdl
