// @file Shared device textures and their shelf packing.
#include "engine/core/TexturePage.h"

#include "engine/core/Director.h"

#include <algorithm>
#include <cstring>

namespace eng {
namespace {

/// Pages alive, in the order they were made (new pictures try the oldest first). Main thread only.
std::vector<TexturePage*>& pages()
{
  static auto* list = new std::vector<TexturePage*>(); // leaked: textures may die in static destructors
  return *list;
}

/// The picture with its edge pixels repeated kGutter times on every side.
ImageData withGutter(const ImageData& image)
{
  const int g = TexturePage::kGutter;
  ImageData out;
  out.width = image.width + 2 * g;
  out.height = image.height + 2 * g;
  out.pixels.resize(static_cast<std::size_t>(out.width) * static_cast<std::size_t>(out.height) * 4);
  for (int y = 0; y < out.height; ++y) {
    const int sy = std::clamp(y - g, 0, image.height - 1);
    const std::uint8_t* src = image.pixels.data() + static_cast<std::size_t>(sy) * image.width * 4;
    std::uint8_t* dst = out.pixels.data() + static_cast<std::size_t>(y) * out.width * 4;
    for (int x = 0; x < g; ++x) {
      std::memcpy(dst + x * 4, src, 4);
      std::memcpy(dst + (g + image.width + x) * 4, src + (image.width - 1) * 4, 4);
    }
    std::memcpy(dst + g * 4, src, static_cast<std::size_t>(image.width) * 4);
  }
  return out;
}

} // namespace

TexturePage::TexturePage(TextureHandle handle, int width, int height, std::weak_ptr<RenderDevice> device)
    : handle_(handle), width_(width), height_(height), device_(std::move(device))
{
  pages().push_back(this);
}

TexturePage::~TexturePage()
{
  auto& list = pages();
  list.erase(std::remove(list.begin(), list.end(), this), list.end());
  if (auto device = device_.lock())
    device->destroyTexture(handle_);
}

std::size_t TexturePage::liveCount()
{
  return pages().size();
}

bool TexturePage::allocate(int w, int h, Slot& out)
{
  // A region given back takes a picture that fits in it whole (labels that change their text come back at
  // about the same size, a screen's atlases when it opens again); the snuggest one, so that a small label
  // does not take the place of a whole atlas.
  auto best = free_.end();
  for (auto it = free_.begin(); it != free_.end(); ++it)
    if (it->w >= w && it->h >= h &&
        (best == free_.end() || static_cast<long>(it->w) * it->h < static_cast<long>(best->w) * best->h))
      best = it;
  if (best != free_.end()) {
    out = *best;
    free_.erase(best);
    return true;
  }
  // On the open shelf, or on a new one below it; a picture that fits nowhere leaves the shelves as they were.
  int x = shelfX_, y = shelfY_, shelfHeight = shelfHeight_;
  if (x + w > width_)
    x = 0, y += shelfHeight, shelfHeight = 0;
  if (w > width_ || y + h > height_)
    return false;
  out = {x, y, w, h};
  shelfX_ = x + w;
  shelfY_ = y;
  shelfHeight_ = std::max(shelfHeight, h);
  return true;
}

void TexturePage::giveBack(const Region& region, int pictureWidth, int pictureHeight)
{
  free_.push_back(
      {region.x - kGutter, region.y - kGutter, pictureWidth + 2 * kGutter, pictureHeight + 2 * kGutter});
}

bool TexturePage::place(const ImageData& image, IntrusivePtr<TexturePage>& page, Region& region)
{
  if (image.empty() || image.width > kMaxPicture || image.height > kMaxPicture)
    return false;
  const std::shared_ptr<RenderDevice>& device = Director::getInstance().getBackend().render;
  if (!device)
    return false;
  // Opaque pictures keep their own texture: the device copies those without blending.
  bool opaque = true;
  for (std::size_t i = 3; i < image.pixels.size() && opaque; i += 4)
    opaque = image.pixels[i] == 255;
  if (opaque)
    return false;
  const int w = image.width + 2 * kGutter, h = image.height + 2 * kGutter;
  const ImageData padded = withGutter(image);
  Slot slot{};
  for (TexturePage* p : pages()) {
    if (p->device_.lock() != device || !p->allocate(w, h, slot))
      continue;
    if (!device->updateTexture(p->handle_, slot.x, slot.y, padded)) {
      p->free_.push_back(slot);
      return false;
    }
    page = IntrusivePtr<TexturePage>(p);
    region = {slot.x + kGutter, slot.y + kGutter};
    return true;
  }
  const TextureHandle handle = device->createPageTexture(kSide, kSide);
  if (!handle)
    return false;
  auto fresh = make<TexturePage>(handle, kSide, kSide, device);
  if (!fresh->allocate(w, h, slot) || !device->updateTexture(handle, slot.x, slot.y, padded))
    return false;
  page = fresh;
  region = {slot.x + kGutter, slot.y + kGutter};
  return true;
}

} // namespace eng
