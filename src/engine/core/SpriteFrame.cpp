// @file Sprite frames, atlas property lists and the frame store.
#include "engine/core/SpriteFrame.h"

#include "engine/core/Director.h"
#include "engine/core/FileUtils.h"
#include "engine/core/Log.h"
#include "engine/core/Plist.h"
#include "engine/core/Problems.h"
#include "engine/core/TextureCache.h"

#include <cstdint>
#include <cstdlib>

namespace eng {

// Reads atlas property lists into named sprite frames and keeps them in one process-wide store.
// parseAtlas turns the four list formats into the same plain frame records, using small text
// readers for numbers, points, sizes and rects. The store's addFrames resolves the path, parses
// the list, lets a callback choose the texture and only then creates the frames. Two maps must
// stay in step: frames by name, and the names each list added, keyed by the list's full path. The
// second map also marks a list as loaded, which makes loading it again a no-op.
SpriteFrame::SpriteFrame(const IntrusivePtr<Texture>& texture, const Rect& rect, bool rotated,
                         const Vec2& offset, const Size& originalSize)
    : texture_(texture), rect_(rect), rotated_(rotated), offset_(offset), originalSize_(originalSize)
{
  // One missing dimension replaces both, so a size of 30x0 becomes the rect's size and not a mix
  // of the two.
  if (originalSize_.width <= 0 || originalSize_.height <= 0)
    originalSize_ = rect.size;
}

IntrusivePtr<SpriteFrame> SpriteFrame::create(const IntrusivePtr<Texture>& texture, const Rect& rect)
{
  return make<SpriteFrame>(texture, rect, false, Vec2{}, rect.size);
}

IntrusivePtr<SpriteFrame> SpriteFrame::create(const IntrusivePtr<Texture>& texture, const Rect& rect,
                                              bool rotated, const Vec2& offset, const Size& originalSize)
{
  return make<SpriteFrame>(texture, rect, rotated, offset, originalSize);
}

IntrusivePtr<SpriteFrame> SpriteFrame::clone() const
{
  // The copy has its own rect and texture pointer, but both frames share the texture object.
  return make<SpriteFrame>(texture_, rect_, rotated_, offset_, originalSize_);
}

// --- atlas lists --------------------------------------------------------------------------------------

namespace {

// "{{x,y},{w,h}}", "{x,y}": every number in order; false unless exactly `count` were found.
// A plain whole number ("171", "-3"), read as strtof would read it, or null when the text there is anything
// else (a fraction, an exponent, a hexadecimal, a sign strtof reads its own way). Atlases are mostly such
// numbers, and strtof's general conversion was most of reading a frame.
const char* wholeNumber(const char* p, float& value)
{
  const bool negative = *p == '-';
  const char* digits = negative ? p + 1 : p;
  std::int64_t n = 0;
  const char* q = digits;
  // Stops after nine digits, far within the 64-bit range. A tenth digit is then seen in next and
  // sends the text to strtof.
  while (*q >= '0' && *q <= '9' && q - digits < 9)
    n = n * 10 + (*q++ - '0');
  const char next = *q;
  // "171" ends at a comma or brace and is taken, while "12.5" stops at the dot and is refused.
  // "-0" is refused too, because an integer would lose the sign of zero.
  if (q == digits || (next >= '0' && next <= '9') || next == '.' || next == 'e' || next == 'E' ||
      next == 'x' || next == 'X' || (negative && n == 0))
    return nullptr;
  // Exact below 2^24; above, the conversion rounds to nearest like strtof's correctly rounded reading.
  value = static_cast<float>(negative ? -n : n);
  return q;
}

// Collects numbers and skips everything between them, so braces and commas are not checked:
// "{{1,2},{3,4}}" gives four. On false, out may be partly filled.
bool numbers(const std::string& text, int count, float* out)
{
  int found = 0;
  const char* p = text.c_str();
  // Looks for one number more than wanted, so a surplus is noticed: "1,2,3" read with count 2 ends
  // at found 3 and fails.
  while (*p && found < count + 1) {
    if ((*p >= '0' && *p <= '9') || *p == '-' || *p == '+' || *p == '.') {
      float v = 0;
      if (const char* end = wholeNumber(p, v)) {
        // The surplus number is counted but not stored, since out has room for count values only.
        if (found < count)
          out[found] = v;
        ++found;
        p = end;
        continue;
      }
      char* end = nullptr;
      v = std::strtof(p, &end);
      // A lone sign or dot is no number and strtof does not advance; stepping over it keeps the
      // loop from standing still.
      if (end == p) {
        ++p;
        continue;
      }
      if (found < count)
        out[found] = v;
      ++found;
      p = end;
    } else {
      ++p;
    }
  }
  return found == count;
}

bool readRect(const PlistValue& v, Rect& out)
{
  // Reads into a local array first, so a failed read leaves out untouched. readPoint does the
  // same, and parseAtlas relies on it to keep the default offset.
  float n[4];
  if (!numbers(v.asString(), 4, n))
    return false;
  out = {n[0], n[1], n[2], n[3]};
  return true;
}

bool readPoint(const PlistValue& v, Vec2& out)
{
  float n[2];
  if (!numbers(v.asString(), 2, n))
    return false;
  out = {n[0], n[1]};
  return true;
}

bool readSize(const PlistValue& v, Size& out)
{
  Vec2 p;
  if (!readPoint(v, p))
    return false;
  out = {p.x, p.y};
  return true;
}

} // namespace

// Returns false when the list as a whole is unusable: no frames dict, or a format that is unknown
// or cannot be told. A single bad frame is reported and left out, and the rest still load.
bool parseAtlas(const PlistValue& root, AtlasInfo& out, const std::string& source)
{
  out = AtlasInfo();
  const PlistValue* frames = root.find("frames");
  if (!frames || !frames->isDict()) {
    reportProblem(source, "plist/frames", "expected a dict of frames");
    return false;
  }
  const PlistValue* meta = root.find("metadata");
  if (meta && meta->isDict() && meta->has("format")) {
    out.format = static_cast<int>((*meta)["format"].asInt());
  } else {
    // Without a stated format the keys of the frames tell it; read as format 0 they would all be 0x0.
    out.format = -1;
    // Judges by the first entry that is a dict and assumes the others match. A frame with "frame"
    // and "rotated" keys means format 2; with "frame" alone, format 1.
    for (const auto& [name, d] : frames->asDict()) {
      if (!d.isDict())
        continue;
      if (d.has("textureRect"))
        out.format = 3;
      else if (d.has("frame"))
        out.format = d.has("rotated") ? 2 : 1;
      else if (d.has("width") || d.has("x"))
        out.format = 0;
      break;
    }
    if (out.format < 0) {
      if (!frames->asDict().empty()) {
        reportProblem(source, "plist/metadata/format",
                      "expected a format (0 to 3); the frames name none of the known keys");
        return false;
      }
      // An empty frames dict has no keys to judge by and counts as a valid atlas without frames.
      out.format = 0;
    }
  }
  if (meta && meta->isDict()) {
    // textureFileName names the picture we ship; realTextureFileName is the packer's original name.
    out.textureFileName = (*meta)["textureFileName"].asString();
    if (out.textureFileName.empty())
      out.textureFileName = (*meta)["realTextureFileName"].asString();
  }
  for (const auto& [name, d] : frames->asDict()) {
    const std::string where = "plist/frames/" + name;
    if (!d.isDict()) {
      reportProblem(source, where, "expected a dict");
      continue;
    }
    AtlasFrameInfo f;
    f.name = name;
    bool ok = true;
    switch (out.format) {
    case 0:
      f.rect = {static_cast<float>(d["x"].asDouble()), static_cast<float>(d["y"].asDouble()),
                static_cast<float>(d["width"].asDouble()), static_cast<float>(d["height"].asDouble())};
      f.offset = {static_cast<float>(d["offsetX"].asDouble()), static_cast<float>(d["offsetY"].asDouble())};
      // The sign is dropped, so an originalWidth of -64 is read as 64.
      f.originalSize = {static_cast<float>(std::abs(d["originalWidth"].asDouble())),
                        static_cast<float>(std::abs(d["originalHeight"].asDouble()))};
      break;
    // Both formats share their keys; only format 2 reads the rotation.
    case 1:
    case 2:
      ok = readRect(d["frame"], f.rect);
      if (!ok)
        reportProblem(source, where + "/frame", "expected {{x,y},{w,h}}");
      // Offset and source size are optional. A malformed one is reported and the default used,
      // whereas a bad rect drops the whole frame.
      if (d.has("offset") && !readPoint(d["offset"], f.offset))
        reportProblem(source, where + "/offset", "expected {x,y}; using {0,0}");
      if (out.format == 2)
        f.rotated = d["rotated"].asBool();
      if (d.has("sourceSize") && !readSize(d["sourceSize"], f.originalSize))
        reportProblem(source, where + "/sourceSize", "expected {w,h}; using the frame size");
      break;
    case 3:
      ok = readRect(d["textureRect"], f.rect);
      if (!ok)
        reportProblem(source, where + "/textureRect", "expected {{x,y},{w,h}}");
      if (d.has("spriteOffset") && !readPoint(d["spriteOffset"], f.offset))
        reportProblem(source, where + "/spriteOffset", "expected {x,y}; using {0,0}");
      f.rotated = d["textureRotated"].asBool();
      if (d.has("spriteSourceSize") && !readSize(d["spriteSourceSize"], f.originalSize))
        reportProblem(source, where + "/spriteSourceSize", "expected {w,h}; using the frame size");
      // Empty aliases and the frame's own name are skipped, so the store does not list one name
      // twice for the same frame.
      if (const PlistValue* aliases = d.find("aliases")) {
        if (!aliases->isArray())
          reportProblem(source, where + "/aliases", "expected an array of names");
        else
          for (const PlistValue& alias : aliases->asArray())
            if (!alias.asString().empty() && alias.asString() != name)
              f.aliases.push_back(alias.asString());
      }
      break;
    default:
      reportProblem(source, "plist/metadata/format", "expected 0 to 3, found " + std::to_string(out.format));
      return false;
    }
    // Zero sizes pass and only negative ones are dropped here. A sprite showing a zero-sized frame
    // draws nothing.
    if (!ok || f.rect.size.width < 0 || f.rect.size.height < 0)
      continue;
    // Covers absent and malformed source sizes alike: the frame then counts as untrimmed.
    if (f.originalSize.width <= 0 || f.originalSize.height <= 0)
      f.originalSize = f.rect.size;
    out.frames.push_back(std::move(f));
  }
  return true;
}

// --- the store ----------------------------------------------------------------------------------------

SpriteFrameCache& SpriteFrameCache::getInstance()
{
  static SpriteFrameCache* instance = new SpriteFrameCache(); // leaked: frames hold device textures
  return *instance;
}

bool SpriteFrameCache::addSpriteFramesWithFile(const std::string& plistFile)
{
  // The empty texture name tells the other overload to work out the picture by itself.
  return addSpriteFramesWithFile(plistFile, std::string());
}

bool SpriteFrameCache::addSpriteFramesWithFile(const std::string& plistFile, const std::string& textureFile)
{
  return addFrames(plistFile, [&](const std::string& full, const AtlasInfo& info,
                                  IntrusivePtr<Texture>& texture) {
    auto& fu = FileUtils::getInstance();
    // Tries in order: the caller's file, the metadata's file beside the list, that name through
    // the normal file lookup, and last the list's own name with ".png".
    std::string texturePath = textureFile;
    if (texturePath.empty() && !info.textureFileName.empty()) {
      texturePath = fu.fullPathBeside(info.textureFileName, plistFile, full);
      if (texturePath.empty())
        texturePath = fu.isFileExist(info.textureFileName) ? info.textureFileName : std::string();
    }
    if (texturePath.empty()) {
      const auto stem = [](const std::string& path) {
        const auto dot = path.rfind('.');
        const auto slash = path.rfind('/');
        // A dot before the last slash belongs to a directory, so "ui.v2/hero" keeps its full text
        // and becomes "ui.v2/hero.png".
        return dot == std::string::npos || (slash != std::string::npos && dot < slash) ? path
                                                                                       : path.substr(0, dot);
      };
      texturePath = fu.fullPathForFilename(stem(plistFile) + ".png");
      // When the lookup finds nothing, the path beside the list is used unchecked, so a failed
      // load reports a concrete path.
      if (texturePath.empty())
        texturePath = stem(full) + ".png";
    }
    // Without a decoder (null backend) frames still carry their sizes; with one, a missing picture is an
    // error.
    if (!Director::getInstance().getImageDecoder())
      return true;
    texture = TextureCache::getInstance().addImage(texturePath);
    if (!texture) {
      reportProblem(plistFile, "", "atlas texture " + texturePath + ": cannot be loaded");
      return false;
    }
    return true;
  });
}

// Uses the given texture and ignores the picture named in the metadata.
bool SpriteFrameCache::addSpriteFramesWithFile(const std::string& plistFile,
                                               const IntrusivePtr<Texture>& texture)
{
  return addFrames(plistFile, [&](const std::string&, const AtlasInfo&, IntrusivePtr<Texture>& out) {
    out = texture;
    return true;
  });
}

bool SpriteFrameCache::addFrames(const std::string& plistFile, const TextureChooser& chooseTexture)
{
  // Keying by the resolved path lets different spellings of one file count as the same list.
  const std::string full = FileUtils::getInstance().fullPathForFilename(plistFile);
  if (full.empty()) {
    reportProblem(plistFile, "atlas", "file not found");
    return false;
  }
  // Succeeds before the chooser runs, so asking again with another texture leaves the loaded
  // frames on their first one. Remove the list's frames first to change it.
  if (filesToNames_.count(full))
    return true;
  // Faults are the file's as it was asked for, the name the data uses.
  PlistValue root;
  if (!readPlistFile(plistFile, root))
    return false;
  AtlasInfo info;
  if (!parseAtlas(root, info, plistFile))
    return false;
  IntrusivePtr<Texture> texture;
  // Has to come before the entry in filesToNames_ is made: a refused atlas then leaves no trace
  // and can be tried again.
  if (!chooseTexture(full, info, texture))
    return false;
  auto& names = filesToNames_[full];
  for (const auto& f : info.frames) {
    auto frame = make<SpriteFrame>(texture, f.rect, f.rotated, f.offset, f.originalSize);
    // A name already in the store is replaced. Sprites showing the earlier frame hold their own
    // reference and keep it.
    frames_[f.name] = frame;
    names.push_back(f.name);
    for (const auto& alias : f.aliases) {
      // Aliases point to the same frame object, so a change made through one name shows under the
      // others.
      frames_[alias] = frame;
      names.push_back(alias);
    }
  }
  return true;
}

bool SpriteFrameCache::isPlistLoaded(const std::string& plistFile) const
{
  const std::string full = FileUtils::getInstance().fullPathForFilename(plistFile);
  // An unresolved path counts as not loaded, even if the list was read earlier.
  return !full.empty() && filesToNames_.count(full);
}

// Replaces any frame of that name and ignores null. The name is not tied to a list, so it does not
// appear in frameNamesOfFile through this call.
void SpriteFrameCache::addSpriteFrame(const IntrusivePtr<SpriteFrame>& frame, const std::string& name)
{
  if (frame)
    frames_[name] = frame;
}

// The pointer is borrowed: it stays valid only while the store or someone else holds the frame.
// Callers that keep it wrap it in an IntrusivePtr, as Sprite does.
SpriteFrame* SpriteFrameCache::getSpriteFrameByName(const std::string& name) const
{
  auto it = frames_.find(name);
  return it == frames_.end() ? nullptr : it->second.get();
}

void SpriteFrameCache::removeSpriteFrameByName(const std::string& name)
{
  // The list that brought the frame still counts as loaded, so adding that list again does not
  // restore it.
  frames_.erase(name);
}

void SpriteFrameCache::removeSpriteFramesFromFile(const std::string& plistFile)
{
  std::string full = FileUtils::getInstance().fullPathForFilename(plistFile);
  // The keys are full paths, so this fallback finds a list that no longer resolves only when the
  // caller passes its full path.
  if (full.empty())
    full = plistFile;
  auto it = filesToNames_.find(full);
  if (it == filesToNames_.end())
    return;
  // Names already removed one by one are simply not found. Sprites still showing a frame keep it
  // alive.
  for (const auto& n : it->second)
    frames_.erase(n);
  // Dropping the entry is what allows the list to be read again. It comes last because the loop
  // walks the names stored in it.
  filesToNames_.erase(it);
}

void SpriteFrameCache::removeSpriteFrames()
{
  // Both maps go together: with filesToNames_ left filled, addFrames would report lists as loaded
  // while their frames were gone.
  frames_.clear();
  filesToNames_.clear();
}

std::vector<std::string> SpriteFrameCache::frameNamesOfFile(const std::string& plistFile) const
{
  std::string full = FileUtils::getInstance().fullPathForFilename(plistFile);
  auto it = filesToNames_.find(full.empty() ? plistFile : full);
  // Returns a copy, empty for a list that is not loaded. Each frame's aliases directly follow its
  // name, and names removed singly are still included.
  return it == filesToNames_.end() ? std::vector<std::string>() : it->second;
}

} // namespace eng
