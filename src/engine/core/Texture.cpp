// @file Textures and their device handles.
#include "engine/core/Texture.h"

#include "engine/core/Director.h"

namespace eng {

Texture::Texture(TextureHandle handle, int pixelsWide, int pixelsHigh, std::string path)
    : handle_(handle), device_(Director::getInstance().getBackend().render), width_(pixelsWide),
      height_(pixelsHigh), path_(std::move(path))
{
}

Texture::~Texture()
{
  // A texture outliving its device (a backend swapped in tests, or shut down at exit) has nothing to free.
  if (handle_)
    if (auto device = device_.lock())
      device->destroyTexture(handle_);
}

IntrusivePtr<Texture> Texture::createWithImage(const ImageData& image, const std::string& path)
{
  if (image.empty())
    return nullptr;
  TextureHandle handle = 0;
  if (RenderDevice* device = Director::getInstance().getRenderDevice())
    handle = device->createTexture(image);
  return make<Texture>(handle, image.width, image.height, path);
}

TextureHandle Texture::releaseHandle()
{
  return std::exchange(handle_, 0);
}

} // namespace eng
