// @file Sprites.
#include "engine/core/Sprite.h"

#include "engine/core/Director.h"
#include "engine/core/FileUtils.h"
#include "engine/core/Log.h"
#include "engine/core/Renderer.h"
#include "engine/core/TextureCache.h"

#include <utility>

namespace eng {

// Turns a region of a texture, set directly or through a sprite frame, into one textured quad for
// the renderer. The setters reduce their input to a texture, a rect, a rotation flag and the
// trimmed rect's offset, and set the content size to the untrimmed picture. getQuad derives
// corners and texture coordinates from those fields on each call, and draw transforms and submits
// them. Setting a texture or frame first wakes an animation that was left asleep on this sprite.
// The factories build an empty sprite and then go through the same setters.
Sprite::Sprite()
{
  setAnchorPoint({0.5f, 0.5f});
}

IntrusivePtr<Sprite> Sprite::create()
{
  return make<Sprite>();
}

IntrusivePtr<Sprite> Sprite::create(const std::string& fileName)
{
  auto s = make<Sprite>();
  if (fileName.empty())
    return s;
  // A file that exists but yields no texture falls through to the frame lookup, so a frame of that
  // name can still be shown.
  if (FileUtils::getInstance().isFileExist(fileName)) {
    if (auto t = TextureCache::getInstance().addImage(fileName)) {
      s->setTexture(t);
      return s;
    }
  }
  if (SpriteFrame* f = SpriteFrameCache::getInstance().getSpriteFrameByName(fileName)) {
    s->setSpriteFrame(IntrusivePtr<SpriteFrame>(f));
    return s;
  }
  if (!FileUtils::getInstance().isFileExist(fileName))
    log("Sprite: %s: expected a picture file or an atlas frame; showing nothing", fileName.c_str());
  return s;
}

IntrusivePtr<Sprite> Sprite::createWithTexture(const IntrusivePtr<Texture>& texture)
{
  auto s = make<Sprite>();
  s->setTexture(texture);
  return s;
}

IntrusivePtr<Sprite> Sprite::createWithTexture(const IntrusivePtr<Texture>& texture, const Rect& rect,
                                               bool rotated)
{
  auto s = make<Sprite>();
  s->setTexture(texture);
  // Must follow setTexture, which resets the rect to the whole texture. Passing the rect's own
  // size as untrimmed gives a zero offset.
  s->setTextureRect(rect, rotated, rect.size);
  return s;
}

IntrusivePtr<Sprite> Sprite::createWithSpriteFrame(const IntrusivePtr<SpriteFrame>& frame)
{
  auto s = make<Sprite>();
  s->setSpriteFrame(frame);
  return s;
}

IntrusivePtr<Sprite> Sprite::createWithSpriteFrameName(const std::string& frameName)
{
  // An unknown name gives null here, while create(fileName) returns an empty sprite, so callers
  // have to test the result.
  SpriteFrame* f = SpriteFrameCache::getInstance().getSpriteFrameByName(frameName);
  if (!f) {
    log("Sprite: frame %s: not in any loaded atlas", frameName.c_str());
    return nullptr;
  }
  return createWithSpriteFrame(IntrusivePtr<SpriteFrame>(f));
}

// Clears the flag as well, so further changes skip the action manager until setFrameSleeps(true)
// is called again.
void Sprite::wakeFrameSleeper()
{
  frameSleeps_ = false;
  Director::getInstance().getActionManager().wakeFramesOf(this);
}

// A null texture is allowed: rect and content size become zero and nothing is drawn. The frame is
// dropped, so getSpriteFrame describes the texture rect from then on.
void Sprite::setTexture(const IntrusivePtr<Texture>& texture)
{
  if (frameSleeps_)
    wakeFrameSleeper();
  texture_ = texture;
  frame_.reset();
  // Only the default blend is swapped; a blend chosen through setBlendFunc stays, unless it equals
  // that default.
  if (texture && texture->hasPremultipliedAlpha() && blend_ == BlendFunc::alphaNonPremultiplied())
    blend_ = BlendFunc::alphaPremultiplied();
  const Size s = texture ? texture->getContentSize() : Size{};
  setTextureRect(Rect(0, 0, s.width, s.height), false, s);
}

void Sprite::setTexture(const std::string& fileName)
{
  auto t = TextureCache::getInstance().addImage(fileName);
  if (t)
    setTexture(t);
}

// Centres the rect in the untrimmed size: a 20x10 rect in a 30x20 picture gets offset (5,5). With
// no positive untrimmed dimension the rect's own size is the content.
void Sprite::setTextureRect(const Rect& rect, bool rotated, const Size& untrimmedSize)
{
  rect_ = rect;
  rotated_ = rotated;
  const Size content = untrimmedSize.width > 0 || untrimmedSize.height > 0 ? untrimmedSize : rect.size;
  offsetPosition_ = {(content.width - rect.size.width) / 2, (content.height - rect.size.height) / 2};
  setContentSize(content);
}

// A null frame is ignored and the current picture stays, unlike a null texture, which clears it.
void Sprite::setSpriteFrame(const IntrusivePtr<SpriteFrame>& frame)
{
  if (!frame)
    return;
  if (frameSleeps_)
    wakeFrameSleeper();
  frame_ = frame;
  texture_ = frame->getTexturePtr();
  if (texture_ && texture_->hasPremultipliedAlpha() && blend_ == BlendFunc::alphaNonPremultiplied())
    blend_ = BlendFunc::alphaPremultiplied();
  rect_ = frame->getRect();
  rotated_ = frame->isRotated();
  // For an original of 100x80, a rect of 60x40 and a frame offset of (5,-10), the corner lands at
  // (20+5, 20-10) = (25,10).
  const Size& orig = frame->getOriginalSize();
  // The trimmed rect sits at the centre of the original picture, moved by the frame's offset.
  offsetPosition_ = {(orig.width - rect_.size.width) / 2 + frame->getOffset().x,
                     (orig.height - rect_.size.height) / 2 + frame->getOffset().y};
  setContentSize(orig);
}

void Sprite::setSpriteFrame(const std::string& frameName)
{
  if (SpriteFrame* f = SpriteFrameCache::getInstance().getSpriteFrameByName(frameName))
    setSpriteFrame(IntrusivePtr<SpriteFrame>(f));
  else
    log("Sprite: frame %s: not in any loaded atlas", frameName.c_str());
}

IntrusivePtr<SpriteFrame> Sprite::getSpriteFrame() const
{
  if (frame_)
    return frame_;
  // A zero offset fits because setTextureRect centres the rect in the content.
  return make<SpriteFrame>(texture_, rect_, rotated_, Vec2{}, getContentSize());
}

bool Sprite::getQuad(Vec2 positions[4], Vec2 texCoords[4]) const
{
  if (rect_.size.width <= 0 || rect_.size.height <= 0)
    return false;
  const Size content = getContentSize();
  float x0 = offsetPosition_.x, y0 = offsetPosition_.y;
  const float w = rect_.size.width, h = rect_.size.height;
  // Mirrors the trimmed rect within the whole content, so uneven margins change sides: content
  // 100, x0 25, w 60 gives 100-25-60 = 15.
  if (flippedX_)
    x0 = content.width - x0 - w;
  if (flippedY_)
    y0 = content.height - y0 - h;
  positions[0] = {x0, y0};
  positions[1] = {x0 + w, y0};
  positions[2] = {x0, y0 + h};
  positions[3] = {x0 + w, y0 + h};

  // Texel positions on the device texture: a picture on a shared page sits at its place there.
  const bool known = texture_ && texture_->getPixelsWide() > 0 && texture_->getPixelsHigh() > 0;
  // With no known texture size, texels are divided by the rect's own size, so an unrotated rect at
  // the origin still spans 0 to 1.
  const auto u = [&](float texel) { return known ? texture_->deviceU(texel) : texel / w; };
  const auto v = [&](float texel) { return known ? texture_->deviceV(texel) : texel / h; };
  // Positions run upwards while texture rows run downwards, so the lower corners take b, the
  // larger texel row.
  if (!rotated_) {
    const float l = u(rect_.origin.x), r = u(rect_.origin.x + w);
    const float t = v(rect_.origin.y), b = v(rect_.origin.y + h);
    texCoords[0] = {l, b};
    texCoords[1] = {r, b};
    texCoords[2] = {l, t};
    texCoords[3] = {r, t};
  } else {
    // Packers store such frames turned 90 degrees clockwise: the picture's left edge is the region's top.
    const float l = u(rect_.origin.x), r = u(rect_.origin.x + h);
    // The region is h wide and w high: a rotated 60x40 rect at (10,20) covers texels x 10 to 50
    // and y 20 to 80, with the picture's bottom-left corner at (10,20).
    const float t = v(rect_.origin.y), b = v(rect_.origin.y + w);
    texCoords[0] = {l, t};
    texCoords[1] = {l, b};
    texCoords[2] = {r, t};
    texCoords[3] = {r, b};
  }
  // Moving the corners above only shifted the margins; swapping the coordinates is what mirrors
  // the picture itself.
  if (flippedX_) {
    std::swap(texCoords[0], texCoords[1]);
    std::swap(texCoords[2], texCoords[3]);
  }
  // A texture stored upside down needs one swap of its own, so a flipped sprite on such a texture
  // needs none.
  if (flippedY_ != (texture_ && texture_->isFlippedY())) {
    std::swap(texCoords[0], texCoords[2]);
    std::swap(texCoords[1], texCoords[3]);
  }
  return true;
}

void Sprite::draw(Renderer& renderer, const AffineTransform& transform, std::uint32_t flags)
{
  (void)flags;
  // Handle 0 means "plain colour" to the device: a picture that never reached it must not become a white box.
  if (!texture_ || !texture_->getHandle())
    return;
  Vec2 p[4], uv[4];
  if (!getQuad(p, uv))
    return;
  for (auto& q : p)
    q = transform.apply(q);
  const Color3B& c = getDisplayedColor();
  renderer.addQuad(texture_->getHandle(), blend_, p, uv, {c.r, c.g, c.b, getDisplayedOpacity()},
                   getGlobalZOrder());
}

} // namespace eng
