// @file Fuzzes the parameter-collection text form: parse, write and parse again give the same collection.
#include "foundation/ParamCollection.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  const std::string text(reinterpret_cast<const char*>(data), size);
  const ParamCollection collection(text);
  // Values were macro-expanded on the way in; macro delimiters would expand again on the way back.
  if (text.find("##") != std::string::npos)
    return 0;
  const ParamCollection again(collection.string());
  if (!(again == collection))
    std::abort();
  return 0;
}
