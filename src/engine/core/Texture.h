// @file A picture known to the engine: its backend handle (0 without a render device), pixel size and path.
#pragma once

#include "engine/core/Backend.h"
#include "engine/core/Ref.h"
#include "engine/core/Types.h"

#include <memory>
#include <string>

namespace eng {

class Texture : public Ref {
public:
  Texture() = default;
  /// Takes ownership of `handle`: it is destroyed with the texture on the render device that was current
  /// when the texture was made, and only while that device still exists.
  Texture(TextureHandle handle, int pixelsWide, int pixelsHigh, std::string path = {});
  ~Texture() override;

  /// Uploads decoded pixels (the handle stays 0 when no render device is present; the size is kept).
  static IntrusivePtr<Texture> createWithImage(const ImageData& image, const std::string& path = {});

  TextureHandle getHandle() const { return handle_; }
  int getPixelsWide() const { return width_; }
  int getPixelsHigh() const { return height_; }
  Size getContentSize() const { return {static_cast<float>(width_), static_cast<float>(height_)}; }
  const std::string& getPath() const { return path_; }
  /// Pictures we decode keep straight alpha; render targets hold what was drawn into them.
  bool hasPremultipliedAlpha() const { return premultiplied_; }
  void setPremultipliedAlpha(bool on) { premultiplied_ = on; }
  /// The texture's pixels are rows top to bottom; render targets may store theirs bottom up.
  bool isFlippedY() const { return flippedY_; }
  void setFlippedY(bool on) { flippedY_ = on; }
  /// Releases the device texture without destroying it (hand-over to another owner).
  TextureHandle releaseHandle();

private:
  TextureHandle handle_ = 0;
  std::weak_ptr<RenderDevice> device_;
  int width_ = 0;
  int height_ = 0;
  std::string path_;
  bool premultiplied_ = false;
  bool flippedY_ = false;
};

} // namespace eng
