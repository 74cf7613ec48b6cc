// @file ImageManager.
#include "foundation/ImageManager.h"

#include "engine/core/FileUtils.h"
#include "engine/core/Plist.h"
#include "engine/core/TextureCache.h"
#include "foundation/LogOnce.h"

namespace {

// Loads atlases and serves their frames, and whole pictures, by name. load_plist enters each frame
// in frames_ twice, under its bare name and as plist::name, and lists it in atlases_ so that
// unload_plist can find both entries again. Loading, unloading and clearing raise
// frameTableVersion_ when they change the tables.
std::string withPngExtension(const std::string& plist)
{
  const auto dot = plist.rfind('.');
  const auto slash = plist.rfind('/');
  // A dot before the last slash belongs to a folder: "a.b/units" becomes "a.b/units.png", not
  // "a.png".
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
    return plist + ".png";
  return plist.substr(0, dot) + ".png";
}

} // namespace

bool ImageManager::load_plist(const std::string& plist, const std::string& texture)
{
  // A repeated call ends here, so a different texture argument has no effect while the atlas is
  // loaded.
  if (isPlistLoaded(plist))
    return true;
  auto& files = eng::FileUtils::getInstance();
  eng::PlistValue root;
  if (!eng::readPlistFile(plist, root))
    return false;
  eng::AtlasInfo info;
  if (!eng::parseAtlas(root, info, plist))
    return false;

  std::string textureFile = texture;
  // A picture named by the caller is used as given. Otherwise the name inside the plist is tried,
  // relative to the plist's own place, and then the plist path with a .png ending.
  if (textureFile.empty()) {
    if (!info.textureFileName.empty())
      textureFile = files.fullPathFromRelativeFile(info.textureFileName, files.fullPathForFilename(plist));
    if (textureFile.empty() || !files.isFileExist(textureFile))
      textureFile = withPngExtension(plist);
  }
  auto tex = eng::TextureCache::getInstance().addImage(textureFile);
  if (!tex) {
    report_once(plist, "", "atlas picture \"" + textureFile + "\" cannot be loaded");
    return false;
  }

  // The tables are touched only from here on, so a failed load leaves them as they were.
  Atlas atlas;
  atlas.texture = tex;
  for (const auto& f : info.frames) {
    auto frame = eng::SpriteFrame::create(tex, f.rect, f.rotated, f.offset, f.originalSize);
    // The bare name goes to the atlas loaded last; the earlier atlas's frame can still be reached
    // through its plist::name entry.
    frames_[f.name] = frame;
    frames_[plist + "::" + f.name] = frame;
    atlas.frames.emplace_back(f.name, frame);
    for (const auto& alias : f.aliases) {
      frames_[alias] = frame;
      frames_[plist + "::" + alias] = frame;
      atlas.frames.emplace_back(alias, frame);
    }
  }
  atlases_[plist] = std::move(atlas);
  ++frameTableVersion_;
  return true;
}

void ImageManager::unload_plist(const std::string& plist)
{
  const auto it = atlases_.find(plist);
  if (it == atlases_.end())
    return;
  for (const auto& [name, frame] : it->second.frames) {
    frames_.erase(plist + "::" + name);
    // The bare name keeps the frame (and its texture) alive unless another atlas replaced it.
    const auto bare = frames_.find(name);
    // Comparing the frames protects a later atlas: if A and then B define "hero", unloading A
    // leaves B's bare entry in place.
    if (bare != frames_.end() && bare->second == frame)
      frames_.erase(bare);
  }
  atlases_.erase(it);
  ++frameTableVersion_;
}

void ImageManager::unloadReservedPlists()
{
  const auto reserved = std::move(reserved_);
  reserved_.clear();
  for (const auto& plist : reserved)
    unload_plist(plist);
  // This comes last because a texture counts as unused only after the atlases and frames holding
  // it are gone.
  eng::TextureCache::getInstance().removeUnusedTextures();
}

eng::SpriteFrame* ImageManager::spriteFrame(const std::string& name) const
{
  const auto it = frames_.find(name);
  // The table keeps ownership. A caller that needs the frame after its entries are replaced or
  // removed must hold its own reference.
  return it == frames_.end() ? nullptr : it->second.get();
}

eng::IntrusivePtr<eng::Sprite> ImageManager::sprite(const std::string& name) const
{
  if (auto* frame = spriteFrame(name))
    return eng::Sprite::createWithSpriteFrame(eng::IntrusivePtr<eng::SpriteFrame>(frame));
  if (name.empty() || !eng::FileUtils::getInstance().isFileExist(name))
    return nullptr;
  auto tex = texture(name);
  return tex ? eng::Sprite::createWithTexture(tex) : nullptr;
}

eng::IntrusivePtr<eng::Texture> ImageManager::texture(const std::string& name) const
{
  if (name.empty())
    return nullptr;
  return eng::TextureCache::getInstance().addImage(name);
}

eng::IntrusivePtr<eng::Texture> ImageManager::textureForPLIST(const std::string& plist) const
{
  const auto it = atlases_.find(plist);
  return it == atlases_.end() ? nullptr : it->second.texture;
}

void ImageManager::clear()
{
  frames_.clear();
  atlases_.clear();
  reserved_.clear();
  ++frameTableVersion_;
}
