// @file A region of a texture (possibly trimmed and rotated in its atlas) and the process-wide frame store.
#pragma once

#include "engine/core/Texture.h"
#include "engine/core/Types.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace eng {

class PlistValue;

class SpriteFrame : public Ref {
public:
  SpriteFrame() = default;
  /// `rect`: the frame's region in texture pixels as it shows unrotated (width/height of the picture,
  /// not of the rotated region in the atlas). `offset`: centre of the trimmed rect minus the centre of the
  /// original picture, y up. `originalSize`: the untrimmed size.
  SpriteFrame(const IntrusivePtr<Texture>& texture, const Rect& rect, bool rotated, const Vec2& offset,
              const Size& originalSize);
  static IntrusivePtr<SpriteFrame> create(const IntrusivePtr<Texture>& texture, const Rect& rect);
  static IntrusivePtr<SpriteFrame> create(const IntrusivePtr<Texture>& texture, const Rect& rect,
                                          bool rotated, const Vec2& offset, const Size& originalSize);

  Texture* getTexture() const { return texture_.get(); }
  const IntrusivePtr<Texture>& getTexturePtr() const { return texture_; }
  void setTexture(const IntrusivePtr<Texture>& texture) { texture_ = texture; }
  const Rect& getRect() const { return rect_; }
  void setRect(const Rect& rect) { rect_ = rect; }
  bool isRotated() const { return rotated_; }
  const Vec2& getOffset() const { return offset_; }
  const Size& getOriginalSize() const { return originalSize_; }
  IntrusivePtr<SpriteFrame> clone() const;

private:
  IntrusivePtr<Texture> texture_;
  Rect rect_;
  bool rotated_ = false;
  Vec2 offset_;
  Size originalSize_;
};

/// One frame of an atlas as read from its property list (no texture yet).
struct AtlasFrameInfo {
  std::string name;
  Rect rect;
  bool rotated = false;
  Vec2 offset;
  Size originalSize;
  /// Further names of the same frame (format 3's "aliases").
  std::vector<std::string> aliases;
};

/// What an atlas property list says.
struct AtlasInfo {
  int format = 0;
  std::string textureFileName; // metadata realTextureFileName or textureFileName; may be empty
  std::vector<AtlasFrameInfo> frames;
};

/// Parses an atlas property list (formats 0-3). Problems are logged with `source` and skipped.
bool parseAtlas(const PlistValue& root, AtlasInfo& out, const std::string& source);

/// Process-wide (leaked) store of frames by name.
class SpriteFrameCache {
public:
  static SpriteFrameCache& getInstance();

  /// Reads an atlas property list; the texture is the metadata's file next to the list, or the list's
  /// name with ".png". Returns false (logged) when the list or texture cannot be read.
  bool addSpriteFramesWithFile(const std::string& plistFile);
  bool addSpriteFramesWithFile(const std::string& plistFile, const std::string& textureFile);
  bool addSpriteFramesWithFile(const std::string& plistFile, const IntrusivePtr<Texture>& texture);
  /// Whether the list was loaded already.
  bool isPlistLoaded(const std::string& plistFile) const;
  void addSpriteFrame(const IntrusivePtr<SpriteFrame>& frame, const std::string& name);
  /// Null when unknown (not logged: callers probe names).
  SpriteFrame* getSpriteFrameByName(const std::string& name) const;
  bool hasSpriteFrame(const std::string& name) const { return getSpriteFrameByName(name) != nullptr; }
  void removeSpriteFrameByName(const std::string& name);
  void removeSpriteFramesFromFile(const std::string& plistFile);
  void removeSpriteFrames();
  /// Names of the frames a list added, in its order.
  std::vector<std::string> frameNamesOfFile(const std::string& plistFile) const;

private:
  SpriteFrameCache() = default;
  /// Picks the texture of a parsed atlas (given its list's full path); false refuses the atlas.
  using TextureChooser =
      std::function<bool(const std::string& full, const AtlasInfo& info, IntrusivePtr<Texture>& out)>;
  /// The lookup, parse and store every overload shares; the texture is the only difference.
  bool addFrames(const std::string& plistFile, const TextureChooser& chooseTexture);
  std::map<std::string, IntrusivePtr<SpriteFrame>> frames_;
  std::map<std::string, std::vector<std::string>> filesToNames_; // key: full path of the list
};

} // namespace eng
