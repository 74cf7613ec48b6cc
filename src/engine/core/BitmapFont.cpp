// @file Text bitmap fonts (.fnt).
#include "engine/core/BitmapFont.h"

#include "engine/core/FileUtils.h"
#include "engine/core/Log.h"
#include "engine/core/Problems.h"

#include <cerrno>
#include <cstdlib>
#include <mutex>
#include <sstream>

namespace eng {
namespace {

// Splits `key=value key="quoted value"` pairs of one line after its tag.
std::map<std::string, std::string> fields(const std::string& line, std::size_t from)
{
  std::map<std::string, std::string> out;
  std::size_t i = from;
  const std::size_t n = line.size();
  while (i < n) {
    // A carriage return counts as a blank here, so the end of a CRLF line yields no extra key.
    while (i < n && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r'))
      ++i;
    const std::size_t ks = i;
    while (i < n && line[i] != '=' && line[i] != ' ' && line[i] != '\t')
      ++i;
    const std::string key = line.substr(ks, i - ks);
    // A word without "=" is kept with an empty value, which num() treats like a missing key. An
    // empty key comes from trailing blanks and is dropped.
    if (i >= n || line[i] != '=') {
      if (!key.empty())
        out[key] = "";
      continue;
    }
    ++i;
    std::string value;
    if (i < n && line[i] == '"') {
      ++i;
      const std::size_t vs = i;
      // Quoted values may hold blanks: face="Open Sans" size=32 gives "Open Sans" and "32". There
      // are no escapes, and without a closing quote the value runs to the end of the line.
      while (i < n && line[i] != '"')
        ++i;
      value = line.substr(vs, i - vs);
      if (i < n)
        ++i;
    } else {
      const std::size_t vs = i;
      while (i < n && line[i] != ' ' && line[i] != '\t' && line[i] != '\r')
        ++i;
      value = line.substr(vs, i - vs);
    }
    out[key] = value;
  }
  return out;
}

// Far beyond any glyph or page, and small enough that advances, offsets and kerning summed over a
// line of text stay inside int.
constexpr long kMaxFontNumber = 1 << 20;

int num(const std::string& source, int lineNo, const std::map<std::string, std::string>& f, const char* key,
        int fallback = 0)
{
  auto it = f.find(key);
  // A missing or empty value takes the fallback silently; only a number out of range is reported.
  if (it == f.end() || it->second.empty())
    return fallback;
  // strtol sets errno only on failure, so an ERANGE left by an earlier call would otherwise reject
  // a good number.
  errno = 0;
  const long v = std::strtol(it->second.c_str(), nullptr, 10);
  // The limits themselves pass: 1048576 is kept, 1048577 gives the fallback. ERANGE catches
  // numbers too long even for long.
  if (errno == ERANGE || v > kMaxFontNumber || v < -kMaxFontNumber) {
    reportProblem(source, "line " + std::to_string(lineNo),
                  std::string(key) + ": expected a number within +-" + std::to_string(kMaxFontNumber) +
                      ", found " + it->second + "; " + std::to_string(fallback) + " is used");
    return fallback;
  }
  return static_cast<int>(v);
}

} // namespace

bool BitmapFontConfig::parse(const std::string& text, const std::string& directory, const std::string& source,
                             BitmapFontConfig& out)
{
  // Starting from defaults keeps values of an earlier parse out of the result. On a false return,
  // out still holds whatever was read.
  out = BitmapFontConfig();
  std::istringstream in(text);
  std::string line;
  int lineNo = 0;
  bool haveCommon = false;
  while (std::getline(in, line)) {
    ++lineNo;
    const std::size_t sp = line.find_first_of(" \t");
    const std::string tag = line.substr(0, sp);
    // A line with nothing after its tag starts at its own end, so fields() returns an empty map.
    const std::size_t rest = sp == std::string::npos ? line.size() : sp;
    if (tag == "info") {
      auto f = fields(line, rest);
      out.face = f["face"];
      // The sign is dropped, so size=-32 is stored as 32. The range check in num() keeps std::abs
      // away from INT_MIN, which it cannot negate.
      out.size = std::abs(num(source, lineNo, f, "size"));
    } else if (tag == "common") {
      auto f = fields(line, rest);
      out.lineHeight = num(source, lineNo, f, "lineHeight");
      out.base = num(source, lineNo, f, "base");
      out.scaleW = num(source, lineNo, f, "scaleW");
      out.scaleH = num(source, lineNo, f, "scaleH");
      haveCommon = true;
      // Only reported here. The replacement is chosen after the loop, because the info line with
      // the size may still follow.
      if (out.lineHeight <= 0)
        reportProblem(source, "line " + std::to_string(lineNo),
                      "common/lineHeight: expected a positive number");
    } else if (tag == "page") {
      auto f = fields(line, rest);
      // The fallback of -1 makes a missing id fail the range check below instead of passing as
      // page 0.
      const int id = num(source, lineNo, f, "id", -1);
      const std::string file = f["file"];
      if (id < 0 || id > 255 || file.empty()) {
        reportProblem(source, "line " + std::to_string(lineNo), "page: expected id (0-255) and file");
        continue;
      }
      // Pages may come in any order: id 2 first grows the list to three, with 0 and 1 empty until
      // their lines arrive. The limit of 255 bounds this growth.
      if (out.pages.size() <= static_cast<std::size_t>(id))
        out.pages.resize(static_cast<std::size_t>(id) + 1);
      out.pages[static_cast<std::size_t>(id)] = FileUtils::isAbsolutePath(file) ? file : directory + file;
    } else if (tag == "char") {
      auto f = fields(line, rest);
      if (!f.count("id")) {
        reportProblem(source, "line " + std::to_string(lineNo), "char: expected an id");
        continue;
      }
      BitmapFontChar c;
      // Read without num(), whose limit of 1048576 lies below the highest Unicode code point,
      // 1114111.
      c.id = static_cast<std::uint32_t>(std::strtoul(f["id"].c_str(), nullptr, 10));
      c.rect = {static_cast<float>(num(source, lineNo, f, "x")),
                static_cast<float>(num(source, lineNo, f, "y")),
                static_cast<float>(num(source, lineNo, f, "width")),
                static_cast<float>(num(source, lineNo, f, "height"))};
      c.xOffset = num(source, lineNo, f, "xoffset");
      c.yOffset = num(source, lineNo, f, "yoffset");
      c.xAdvance = num(source, lineNo, f, "xadvance");
      c.page = num(source, lineNo, f, "page");
      // A later char line with the same id replaces the earlier one.
      out.chars[c.id] = c;
    } else if (tag == "kerning") {
      auto f = fields(line, rest);
      const auto first = static_cast<std::uint32_t>(std::strtoul(f["first"].c_str(), nullptr, 10));
      const auto second = static_cast<std::uint32_t>(std::strtoul(f["second"].c_str(), nullptr, 10));
      // The pair is ordered, so the amount for A then V says nothing about V then A.
      out.kerning[{first, second}] = num(source, lineNo, f, "amount");
    }
  }
  if (!haveCommon)
    reportProblem(source, "common", "expected a common line with lineHeight");
  if (out.chars.empty())
    reportProblem(source, "char", "expected at least one char line");
  // Line height ends up positive in every case: a bad value with size 32 becomes 32, and without a
  // size it becomes 1.
  if (out.lineHeight <= 0)
    out.lineHeight = out.size > 0 ? out.size : 1;
  return haveCommon && !out.chars.empty();
}

namespace {

struct FontCache {
  std::mutex mutex;
  // A font that failed is kept as null: it is read, and its fault logged, once.
  std::map<std::string, std::shared_ptr<const BitmapFontConfig>> fonts;
};

FontCache& fontCache()
{
  // Never deleted, so the cache can still be used while other statics are being destroyed. The
  // language makes this first initialisation thread-safe.
  static auto* cache = new FontCache();
  return *cache;
}

/// The name of a .fnt layout other than the text one, or null for text.
const char* otherFontFormat(const std::string& text)
{
  // Searching backwards from position 0 can only match at the start, so this is a prefix test that
  // does not scan the text.
  if (text.rfind("BMF", 0) == 0)
    return "binary";
  std::size_t i = 0;
  // Skips a UTF-8 byte order mark, which would otherwise hide the "<" of an XML file.
  if (text.rfind("\xEF\xBB\xBF", 0) == 0)
    i = 3;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\r' || text[i] == '\n'))
    ++i;
  if (i < text.size() && text[i] == '<')
    return "XML";
  return nullptr;
}

} // namespace

std::shared_ptr<const BitmapFontConfig> BitmapFontConfig::load(const std::string& fntFile)
{
  auto& fu = FileUtils::getInstance();
  const std::string full = fu.fullPathForFilename(fntFile);
  FontCache& cache = fontCache();
  // Held through reading and parsing, so two threads asking for one font read it once. The mutex
  // is not recursive: nothing called below may come back to load() or purgeCache().
  std::lock_guard lock(cache.mutex);
  if (full.empty()) {
    // Keyed by the name asked for: no full path can clash with it (full paths are absolute or rooted).
    if (cache.fonts.emplace("?" + fntFile, nullptr).second)
      reportProblem(fntFile, "bitmap font", "file not found");
    return nullptr;
  }
  auto it = cache.fonts.find(full);
  // The hit may be null, the remembered result of a failed load.
  if (it != cache.fonts.end())
    return it->second;
  const auto slash = full.rfind('/');
  // The slash stays on, as parse() joins directory and page name directly: "fonts/a.fnt" gives
  // "fonts/".
  const std::string dir = slash == std::string::npos ? std::string() : full.substr(0, slash + 1);
  const std::string text = fu.getStringFromFile(full);
  std::shared_ptr<BitmapFontConfig> config;
  if (const char* other = otherFontFormat(text)) {
    reportProblem(fntFile, "bitmap font",
                  std::string("unsupported format (") + other + "); expected the text format of .fnt");
  } else {
    config = std::make_shared<BitmapFontConfig>();
    // A half-filled config is thrown away, so callers get a complete font or null.
    if (!parse(text, dir, fntFile, *config))
      config.reset();
  }
  // Pages are searched like the font itself, overlays first.
  if (config)
    for (auto& page : config->pages)
      if (!page.empty() && page.compare(0, dir.size(), dir) == 0) {
        // Cutting off the directory restores the name as the font wrote it, for the search beside
        // the font. If nothing is found, the path built by parse() stays.
        const std::string found = fu.fullPathBeside(page.substr(dir.size()), fntFile, full);
        if (!found.empty())
          page = found;
      }
  cache.fonts[full] = config;
  return config;
}

void BitmapFontConfig::purgeCache()
{
  FontCache& cache = fontCache();
  std::lock_guard lock(cache.mutex);
  // Remembered failures go too, so a font that is still broken is reported again.
  cache.fonts.clear();
}

std::vector<std::uint32_t> utf8ToCodePoints(const std::string& text)
{
  std::vector<std::uint32_t> out;
  // Unsigned bytes matter: where char is signed, bytes from 0x80 up would be negative and pass the
  // ASCII test below.
  const auto* s = reinterpret_cast<const unsigned char*>(text.data());
  const std::size_t n = text.size();
  for (std::size_t i = 0; i < n;) {
    const unsigned char c = s[i];
    int len = 0;
    std::uint32_t cp = 0;
    if (c < 0x80) {
      cp = c;
      len = 1;
    } else if ((c & 0xE0) == 0xC0) {
      cp = c & 0x1F;
      len = 2;
    } else if ((c & 0xF0) == 0xE0) {
      cp = c & 0x0F;
      len = 3;
    } else if ((c & 0xF8) == 0xF0) {
      cp = c & 0x07;
      len = 4;
    } else {
      // A stray continuation byte or an impossible lead byte costs one replacement and one byte.
      out.push_back(0xFFFD);
      ++i;
      continue;
    }
    // A sequence cut off by the end of the text gives one replacement for the whole tail, and
    // decoding stops.
    if (i + static_cast<std::size_t>(len) > n) {
      out.push_back(0xFFFD);
      break;
    }
    bool ok = true;
    for (int k = 1; k < len; ++k) {
      const unsigned char cc = s[i + static_cast<std::size_t>(k)];
      if ((cc & 0xC0) != 0x80) {
        ok = false;
        break;
      }
      // Each continuation byte adds six bits: E2 82 AC goes from 2 to 130 to 8364, which is
      // U+20AC.
      cp = (cp << 6) | (cc & 0x3F);
    }
    if (!ok) {
      out.push_back(0xFFFD);
      // Only the lead byte is skipped, so the byte that broke the sequence is decoded on its own:
      // C3 41 gives U+FFFD, then "A".
      ++i;
      continue;
    }
    out.push_back(cp);
    i += static_cast<std::size_t>(len);
  }
  return out;
}

} // namespace eng
