// @file Fuzzes the property-list and atlas readers: any text reads, and what it reads writes out and
// reads back as the same values and the same frames.
#include "engine/core/Log.h"
#include "engine/core/Plist.h"
#include "engine/core/SpriteFrame.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

bool sameFrames(const eng::AtlasInfo& a, const eng::AtlasInfo& b)
{
  if (a.format != b.format || a.textureFileName != b.textureFileName || a.frames.size() != b.frames.size())
    return false;
  for (std::size_t i = 0; i < a.frames.size(); ++i) {
    const auto &x = a.frames[i], &y = b.frames[i];
    if (x.name != y.name || !(x.rect == y.rect) || x.rotated != y.rotated || !(x.offset == y.offset) ||
        !(x.originalSize == y.originalSize))
      return false;
  }
  return true;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
  eng::setLogSink([](eng::LogLevel, const std::string&) {});
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  const std::string text(reinterpret_cast<const char*>(data), size);
  eng::PlistValue first;
  if (!eng::parsePlist(text, first))
    return 0;
  const std::string written = eng::writePlist(first);
  eng::PlistValue second;
  if (!eng::parsePlist(written, second))
    std::abort(); // what the writer makes must read back
  if (eng::writePlist(second) != written)
    std::abort(); // and read back as the same values
  eng::AtlasInfo a, b;
  const bool okA = eng::parseAtlas(first, a, "fuzz.plist");
  const bool okB = eng::parseAtlas(second, b, "fuzz.plist");
  if (okA != okB || !sameFrames(a, b))
    std::abort();
  return 0;
}
