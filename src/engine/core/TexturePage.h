// @file Shared device textures: small pictures are placed side by side on big pages, so that drawings
// of units, towers, effects and the screen's widgets from different pictures batch into a few calls.
#pragma once

#include "engine/core/Backend.h"
#include "engine/core/Ref.h"

#include <memory>
#include <vector>

namespace eng {

/// One device texture holding many pictures. Each picture keeps a border of its own edge pixels around it
/// (kGutter wide), so that filtering next to its edge reads what a texture of its own would give when
/// clamped, never a neighbour. Regions come back when their pictures are destroyed; the page goes when
/// its last picture does.
class TexturePage : public Ref {
public:
  static constexpr int kSide = 2048;       // power of two: texel coordinates divide and multiply exactly
  static constexpr int kMaxPicture = 1024; // larger pictures keep a texture of their own
  static constexpr int kGutter = 2;

  struct Region {
    int x = 0, y = 0; // the picture's top-left texel on the page (inside the gutter)
  };

  /// Places a picture on a page of the current render device (a new page when none has room). False
  /// when the picture should have a texture of its own: too big, no device, or a device without pages.
  static bool place(const ImageData& image, IntrusivePtr<TexturePage>& page, Region& region);

  TexturePage(TextureHandle handle, int width, int height, std::weak_ptr<RenderDevice> device);
  ~TexturePage() override;
  TextureHandle getHandle() const { return handle_; }
  int getWidth() const { return width_; }
  int getHeight() const { return height_; }
  /// Gives the picture's area back (its texture is being destroyed).
  void giveBack(const Region& region, int pictureWidth, int pictureHeight);
  /// Pages alive now (tests and measurements).
  static std::size_t liveCount();

private:
  struct Slot {
    int x, y, w, h; // outer rectangle, gutter included
  };
  bool allocate(int w, int h, Slot& out);

  TextureHandle handle_ = 0;
  int width_ = 0, height_ = 0;
  std::weak_ptr<RenderDevice> device_;
  int shelfX_ = 0, shelfY_ = 0, shelfHeight_ = 0;
  std::vector<Slot> free_;
};

} // namespace eng
