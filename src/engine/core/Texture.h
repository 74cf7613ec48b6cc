// @file A picture known to the engine: its backend handle (0 without a render device), pixel size and path.
#pragma once

#include "engine/core/Backend.h"
#include "engine/core/Ref.h"
#include "engine/core/TexturePage.h"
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
  /// A shared picture may go onto a page with others (see TexturePage) instead of a texture of its own.
  static IntrusivePtr<Texture> createWithImage(const ImageData& image, const std::string& path = {},
                                               bool shared = false);
  /// A picture file of known size whose pixels are decoded, and put on a page, only when it is first drawn:
  /// a screen loads many pictures that its first frames never show.
  static IntrusivePtr<Texture> createDeferred(int pixelsWide, int pixelsHigh, const std::string& fullPath);

  /// The device texture to draw with (a page's for pictures on a page). A deferred picture is decoded and
  /// uploaded here on first use (main thread); 0 when that fails or there is no render device.
  TextureHandle getHandle() const
  {
    if (deferred_)
      materialise();
    return handle_;
  }
  /// Texture coordinates (0..1 of the device texture) of a texel position in this picture's own pixels.
  /// Call after getHandle(): a deferred picture knows its place only then.
  float deviceU(float texelX) const { return (static_cast<float>(pageX_) + texelX) / deviceWidth_; }
  float deviceV(float texelY) const { return (static_cast<float>(pageY_) + texelY) / deviceHeight_; }
  bool isOnPage() const { return page_ != nullptr; }
  /// Whether the pixels still wait for the first drawing.
  bool isDeferred() const { return deferred_; }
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
  void materialise() const;
  void adopt(const ImageData& image, bool shared) const;

  mutable TextureHandle handle_ = 0;
  mutable std::weak_ptr<RenderDevice> device_;
  int width_ = 0;
  int height_ = 0;
  mutable IntrusivePtr<TexturePage> page_; // the page this picture lives on, or null
  mutable int pageX_ = 0, pageY_ = 0;
  mutable float deviceWidth_ = 1, deviceHeight_ = 1;
  mutable bool deferred_ = false;
  std::string path_;
  bool premultiplied_ = false;
  bool flippedY_ = false;
};

} // namespace eng
