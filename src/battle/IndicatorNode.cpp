// @file IndicatorNode: the health bar over a unit.
#include "battle/IndicatorNode.h"

#include "engine/core/FileUtils.h"
#include "engine/core/TextureCache.h"
#include "foundation/Config.h"
#include "foundation/ImageManager.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {
constexpr const char* kBarImage = "images/square.png";

/// The bar picture as ImageManager::sprite gives it. Every unit, each bullet included, makes two bars, and
/// finding the picture by name asked the file system twice a bar: the texture is looked up by the full path
/// found the last time, for as long as the folders it was found through stay the same.
eng::IntrusivePtr<eng::Sprite> barPicture()
{
  struct Found {
    std::string root;
    std::vector<std::string> overlays, searchPaths;
    std::string fullPath;
  };
  static Found found;
  const auto& files = eng::FileUtils::getInstance();
  ImageManager& images = ImageManager::shared();
  const bool same = !found.fullPath.empty() && found.root == files.getResourceRoot() &&
                    found.overlays == files.getOverlayFolders() &&
                    found.searchPaths == files.getSearchPaths();
  if (same && !images.spriteFrame(kBarImage))
    if (eng::IntrusivePtr<eng::Texture> texture =
            eng::TextureCache::getInstance().getTextureForKey(found.fullPath))
      return eng::Sprite::createWithTexture(texture);
  eng::IntrusivePtr<eng::Sprite> s = images.sprite(kBarImage);
  found = Found{};
  if (s && s->getTexture() && !images.spriteFrame(kBarImage))
    found = Found{files.getResourceRoot(), files.getOverlayFolders(), files.getSearchPaths(),
                  files.fullPathForFilename(kBarImage)};
  return s;
}

eng::IntrusivePtr<eng::Sprite> bar(eng::Color3B colour)
{
  eng::IntrusivePtr<eng::Sprite> s = barPicture();
  if (!s)
    s = eng::Sprite::create();
  s->setAnchorPoint({0, 0});
  // The picture is one white pixel; a missing one still gives a bar of the right size.
  const eng::Size size = s->getContentSize();
  const float w = size.width > 0 ? size.width : 1, h = size.height > 0 ? size.height : 1;
  if (size.width <= 0 || size.height <= 0)
    s->setContentSize({1, 1});
  s->setScale(IndicatorNode::IndicatorWidth / w, IndicatorNode::IndicatorHeight / h);
  s->setColor(colour);
  return s;
}
} // namespace

eng::IntrusivePtr<IndicatorNode> IndicatorNode::create()
{
  auto node = eng::make<IndicatorNode>();
  if (!node->init())
    return nullptr;
  return node;
}

bool IndicatorNode::init()
{
  setName("health_indicator");
  _background = bar({220, 0, 0});
  _background->setName("background");
  addChild(_background, -1);
  _foreground = bar({0, 192, 0});
  _foreground->setName("foreground");
  addChild(_foreground, 1);
  return true;
}

void IndicatorNode::setProgress(float p)
{
  _progress = std::isfinite(p) ? std::clamp(p, 0.f, 1.f) : 0.f;
  const float w = _foreground->getContentSize().width;
  _foreground->setScaleX(_progress * IndicatorWidth / (w > 0 ? w : 1));
  if (_debug)
    _debug->setString(std::to_string(static_cast<int>(_progress * _maxValue)) + "/" +
                      std::to_string(static_cast<int>(_maxValue)));
}

void IndicatorNode::displayHP(float maxValue)
{
  _maxValue = maxValue;
  if (!Config::shared().get<bool>("testMode", false))
    return;
  if (!_debug) {
    _debug = eng::Label::createWithSystemFont("", "Arial", 12);
    _debug->setPosition({20, 10});
    addChild(_debug, 2);
  }
  setProgress(_progress);
}
