// @file Text bitmap fonts (.fnt): info, common, page, char and kerning lines.
#pragma once

#include "engine/core/Types.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace eng {

struct BitmapFontChar {
  std::uint32_t id = 0;
  Rect rect; // in the page picture's pixels, y down from the top
  int xOffset = 0;
  int yOffset = 0; // from the top of the line down to the glyph's top
  int xAdvance = 0;
  int page = 0;
};

struct BitmapFontConfig {
  std::string face;
  int size = 0;
  int lineHeight = 0;
  int base = 0;
  int scaleW = 0, scaleH = 0;
  std::vector<std::string> pages; // full paths (resolved next to the .fnt file)
  std::map<std::uint32_t, BitmapFontChar> chars;
  std::map<std::pair<std::uint32_t, std::uint32_t>, int> kerning;

  const BitmapFontChar* find(std::uint32_t id) const
  {
    auto it = chars.find(id);
    return it == chars.end() ? nullptr : &it->second;
  }
  int kerningAmount(std::uint32_t first, std::uint32_t second) const
  {
    auto it = kerning.find({first, second});
    return it == kerning.end() ? 0 : it->second;
  }

  /// Parses .fnt text; `directory` (with a trailing slash or empty) prefixes page file names.
  /// Bad lines are logged with `source` and skipped. False when no char or no common line was found.
  static bool parse(const std::string& text, const std::string& directory, const std::string& source,
                    BitmapFontConfig& out);
  /// Loads through FileUtils with a process-wide cache; null (logged) when missing or unreadable.
  /// Only the text layout is read: a binary or XML .fnt is refused as an unsupported format. A font
  /// that fails is remembered, so that its fault is logged once.
  static std::shared_ptr<const BitmapFontConfig> load(const std::string& fntFile);
  /// Forgets every loaded font, so that the next load reads the file again (fonts in use stay alive).
  static void purgeCache();
};

/// Decodes UTF-8 into code points (invalid bytes become U+FFFD).
std::vector<std::uint32_t> utf8ToCodePoints(const std::string& text);

} // namespace eng
