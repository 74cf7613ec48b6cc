// @file LayerBlur: a frozen, progressively softened picture of the screen while a pop-up covers it.
#include "framework/LayerBlur.h"

#include "engine/core/RenderTargetNode.h"
#include "engine/core/Renderer.h"
#include "engine/core/Sprite.h"
#include "foundation/DesignResolution.h"

#include <vector>

// Replaces a covered screen's drawing with a captured picture that gets softer from frame to
// frame. visitWithBlur() drives it: the first blurred frame captures and uploads, later ones run
// blurPass() on the same image and upload again, and after that the finished picture is just
// drawn. When the blur ends, the counter returns to zero, so the next one starts with a new
// capture.
LayerBlur::LayerBlur() = default;
LayerBlur::~LayerBlur() = default;

void LayerBlur::blurPass(eng::ImageData& image)
{
  const int w = image.width, h = image.height;
  if (w <= 0 || h <= 0 || image.pixels.size() < static_cast<std::size_t>(w) * h * 4)
    return;
  // Separable 3-tap box filter: horizontal into a copy, then vertical back.
  std::vector<std::uint8_t> tmp(image.pixels.size());
  auto at = [w](int x, int y, int c) { return (static_cast<std::size_t>(y) * w + x) * 4 + c; };
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      for (int c = 0; c < 4; ++c) {
        // At an edge the pixel itself stands in for the missing neighbour.
        const int l = x > 0 ? x - 1 : x, r = x + 1 < w ? x + 1 : x;
        // Adding 1 before dividing by 3 rounds to the nearest value: 10, 10 and 12 give 33 / 3 =
        // 11 instead of 10.
        tmp[at(x, y, c)] = static_cast<std::uint8_t>(
            (image.pixels[at(l, y, c)] + image.pixels[at(x, y, c)] + image.pixels[at(r, y, c)] + 1) / 3);
      }
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      for (int c = 0; c < 4; ++c) {
        const int u = y > 0 ? y - 1 : y, d = y + 1 < h ? y + 1 : y;
        image.pixels[at(x, y, c)] =
            static_cast<std::uint8_t>((tmp[at(x, u, c)] + tmp[at(x, y, c)] + tmp[at(x, d, c)] + 1) / 3);
      }
}

bool LayerBlur::capture()
{
  eng::Node* node = blurNode();
  if (!node)
    return false;
  const eng::Size design = getDesignSize();
  if (!_target)
    _target = eng::RenderTargetNode::create(design);
  if (!_target)
    return false;
  // Capturing draws the node, whose visit leads back into visitWithBlur(); the flag sends that
  // inner call to the normal drawing instead of into another capture.
  _capturing = true;
  const bool ok = _target->capture(node, {0, 0, 0, 0}) && _target->readPixels(_image);
  _capturing = false;
  return ok && !_image.empty();
}

void LayerBlur::upload()
{
  auto texture = eng::Texture::createWithImage(_image);
  if (!texture)
    return;
  if (!_sprite)
    _sprite = eng::Sprite::createWithTexture(texture);
  else
    _sprite->setTexture(texture);
  if (!_sprite)
    return;
  const eng::Size design = getDesignSize();
  _sprite->setAnchorPoint({0.5f, 0.5f});
  _sprite->setPosition(design.width / 2, design.height / 2);
  // The picture's pixel size may differ from the design size: 512 pixels across a design width of
  // 1024 give a scale of 2.
  if (_image.width > 0 && _image.height > 0)
    _sprite->setScale(design.width / static_cast<float>(_image.width),
                      design.height / static_cast<float>(_image.height));
}

void LayerBlur::visitWithBlur(eng::Renderer& renderer, const eng::AffineTransform& parentTransform,
                              std::uint32_t flags)
{
  if (_capturing || !_useBlur || !isBlurActive()) {
    if (!_capturing) {
      _frame = 0;
      _captured = false;
    }
    visitContent(renderer, parentTransform, flags);
    return;
  }
  if (_frame == 0) {
    _captured = capture();
    if (_captured)
      upload();
  } else if (_frame < kBlurFrames && _captured) {
    // Runs for _frame 1 to 9, so the passes add up to nine; from 10 on the image stays as it is.
    blurPass(_image);
    upload();
  }
  // The sprite is placed in design coordinates, so the screen's own parent transform must not be
  // applied to it.
  if (_captured && _sprite)
    _sprite->visit(renderer, eng::AffineTransform::identity(), flags | eng::kVisitTransformDirty);
  else
    visitContent(renderer, parentTransform, flags); // no render device: nothing was captured
  // Counts on even after a failed capture, so capturing is not tried again until the blur has been
  // inactive once.
  if (_frame < kBlurFrames)
    ++_frame;
}
