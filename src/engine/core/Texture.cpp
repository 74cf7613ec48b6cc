// @file Textures and their device handles.
#include "engine/core/Texture.h"

#include "engine/core/Director.h"
#include "engine/core/Log.h"

namespace eng {

Texture::Texture(TextureHandle handle, int pixelsWide, int pixelsHigh, std::string path)
    : handle_(handle), device_(Director::getInstance().getBackend().render), width_(pixelsWide),
      height_(pixelsHigh), path_(std::move(path))
{
  deviceWidth_ = static_cast<float>(pixelsWide > 0 ? pixelsWide : 1);
  deviceHeight_ = static_cast<float>(pixelsHigh > 0 ? pixelsHigh : 1);
}

Texture::~Texture()
{
  if (page_) {
    page_->giveBack({pageX_, pageY_}, width_, height_);
    return; // the page owns the device texture
  }
  // A texture outliving its device (a backend swapped in tests, or shut down at exit) has nothing to free.
  if (handle_)
    if (auto device = device_.lock())
      device->destroyTexture(handle_);
}

void Texture::adopt(const ImageData& image, bool shared) const
{
  const std::shared_ptr<RenderDevice>& device = Director::getInstance().getBackend().render;
  device_ = device;
  if (!device)
    return;
  TexturePage::Region region;
  IntrusivePtr<TexturePage> page;
  if (shared && TexturePage::place(image, page, region)) {
    page_ = page;
    handle_ = page->getHandle();
    pageX_ = region.x;
    pageY_ = region.y;
    deviceWidth_ = static_cast<float>(page->getWidth());
    deviceHeight_ = static_cast<float>(page->getHeight());
    return;
  }
  handle_ = device->createTexture(image);
}

IntrusivePtr<Texture> Texture::createWithImage(const ImageData& image, const std::string& path, bool shared)
{
  if (image.empty())
    return nullptr;
  auto texture = make<Texture>(0, image.width, image.height, path);
  texture->adopt(image, shared);
  return texture;
}

IntrusivePtr<Texture> Texture::createDeferred(int pixelsWide, int pixelsHigh, const std::string& fullPath)
{
  if (pixelsWide <= 0 || pixelsHigh <= 0)
    return nullptr;
  auto texture = make<Texture>(0, pixelsWide, pixelsHigh, fullPath);
  texture->deferred_ = true;
  return texture;
}

void Texture::materialise() const
{
  deferred_ = false;
  ImageDecoder* decoder = Director::getInstance().getImageDecoder();
  if (!decoder || !Director::getInstance().getRenderDevice())
    return;
  ImageData image;
  if (!decoder->decodeFile(path_, image) || image.empty()) {
    log("TextureCache: %s: cannot decode the picture", path_.c_str());
    return;
  }
  if (image.width != width_ || image.height != height_) {
    // The file changed under us since its size was read: draw nothing rather than stretch a stranger.
    log("TextureCache: %s: the picture is %dx%d, not the %dx%d its header gave", path_.c_str(), image.width,
        image.height, width_, height_);
    return;
  }
  adopt(image, true);
}

TextureHandle Texture::releaseHandle()
{
  if (page_)
    return 0; // a page's texture is not this picture's to hand over
  deferred_ = false;
  return std::exchange(handle_, 0);
}

} // namespace eng
