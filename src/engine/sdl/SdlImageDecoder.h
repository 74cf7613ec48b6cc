// @file Picture decoding and PNG writing on SDL2_image; safe to call from the texture loader's worker thread.
#pragma once

#include "engine/core/Backend.h"

#include <atomic>
#include <cstddef>

struct SDL_RWops;

namespace eng::sdl {

/// Decodes whatever SDL2_image reads (PNG and JPG are what we ship) into straight-alpha RGBA8888.
/// Holds no state, so any thread may call it at any time, even after the backend has shut down.
/// Pictures wider or taller than the renderer takes, or whose pixels would need more than the byte
/// bound, are refused with a line naming them (before decoding, for PNG and JPG), so the screen shows
/// the missing-picture stand-in instead of stalling on gigabytes of pixels.
class SdlImageDecoder : public ImageDecoder {
public:
  /// Common texture limit of the renderers we meet; the backend lowers it to what its renderer reports.
  static constexpr int kDefaultMaxSide = 8192;
  /// 64 MiB of RGBA: a 4096x4096 picture, sixteen times the largest one the game ships.
  static constexpr std::size_t kDefaultMaxBytes = std::size_t(64) << 20;

  SdlImageDecoder();

  void setLimits(int maxSide, std::size_t maxBytes);
  int maxSide() const { return maxSide_.load(); }
  std::size_t maxBytes() const { return maxBytes_.load(); }

  bool decodeFile(const std::string& fullPath, ImageData& out) override;
  bool decodeMemory(const void* data, std::size_t size, ImageData& out) override;
  bool writePng(const std::string& fullPath, const ImageData& image) override;
  /// PNG and JPG sizes come from the file's header; anything else is decoded.
  bool readSize(const std::string& fullPath, int& width, int& height) override;
  bool readsSizeCheaply() const override { return true; }

private:
  bool decode(SDL_RWops* rw, ImageData& out, const char* what) const;
  bool withinLimits(long long width, long long height, const char* what) const;

  std::atomic<int> maxSide_{kDefaultMaxSide};
  std::atomic<std::size_t> maxBytes_{kDefaultMaxBytes};
};

} // namespace eng::sdl
