// @file Picture decoding and PNG writing on SDL2_image; safe to call from the texture loader's worker thread.
#pragma once

#include "engine/core/Backend.h"

namespace eng::sdl {

/// Decodes whatever SDL2_image reads (PNG and JPG are what we ship) into straight-alpha RGBA8888.
/// Holds no state, so any thread may call it at any time, even after the backend has shut down.
class SdlImageDecoder : public ImageDecoder {
public:
  SdlImageDecoder();

  bool decodeFile(const std::string& fullPath, ImageData& out) override;
  bool decodeMemory(const void* data, std::size_t size, ImageData& out) override;
  bool writePng(const std::string& fullPath, const ImageData& image) override;
  /// PNG and JPG sizes come from the file's header; anything else is decoded.
  bool readSize(const std::string& fullPath, int& width, int& height) override;
};

} // namespace eng::sdl
