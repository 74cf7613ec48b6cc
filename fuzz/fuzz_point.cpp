// @file Fuzzes the point, size and rectangle readers: every text reads as some value.
#include "foundation/Convert.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  const std::string text(reinterpret_cast<const char*>(data), size);
  (void)strToPoint(text);
  (void)strToSize(text);
  (void)strToRect(text);
  (void)strToColor3B(text);
  (void)strToColor4B(text);
  return 0;
}
