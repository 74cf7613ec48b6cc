// @file ImageManager: the sprite frames of the game's atlases by name, and atlas unloading.
#pragma once

#include "engine/core/Sprite.h"
#include "engine/core/SpriteFrame.h"
#include "engine/core/Texture.h"
#include "foundation/Singlton.h"

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

/// Every frame of an atlas is kept under its own name and under "atlas::name", so descriptions can
/// name a picture without knowing its atlas, or name the atlas when frame names repeat.
class ImageManager : public Singlton<ImageManager> {
public:
  /// Loads the atlas unless it is loaded already. `texture` names its picture; empty takes the
  /// atlas's own metadata, else the atlas name with ".png". False (logged) when it cannot be read.
  bool load_plist(const std::string& plist, const std::string& texture = std::string());
  /// Drops the atlas's frames (qualified names, and bare names that still show this atlas's frame)
  /// and its texture record.
  void unload_plist(const std::string& plist);
  void addUnloadPlist(const std::string& plist) { reserved_.insert(plist); }
  /// Unloads every reserved atlas, then lets the engine drop textures nobody uses any more.
  void unloadReservedPlists();
  /// Forgets every atlas and frame (a new resource set, a test).
  void clear();

  bool isPlistLoaded(const std::string& plist) const { return atlases_.count(plist) != 0; }
  eng::SpriteFrame* spriteFrame(const std::string& name) const;
  /// Changes whenever a name may have come to give another frame or none (an atlas loaded or unloaded,
  /// everything forgotten): a cache of frames found by name need not look its names up again while it
  /// stays the same.
  std::uint64_t frameTableVersion() const { return frameTableVersion_; }
  /// A sprite of the frame of that name, else of the picture file of that name; null when neither.
  eng::IntrusivePtr<eng::Sprite> sprite(const std::string& name) const;
  /// The engine's cached texture of a picture file (loaded on first use); null when missing.
  eng::IntrusivePtr<eng::Texture> texture(const std::string& name) const;
  eng::IntrusivePtr<eng::Texture> textureForPLIST(const std::string& plist) const;

private:
  struct Atlas {
    eng::IntrusivePtr<eng::Texture> texture;
    std::vector<std::pair<std::string, eng::IntrusivePtr<eng::SpriteFrame>>> frames;
  };
  std::map<std::string, eng::IntrusivePtr<eng::SpriteFrame>> frames_;
  std::map<std::string, Atlas> atlases_;
  std::set<std::string> reserved_;
  std::uint64_t frameTableVersion_ = 0;
};
