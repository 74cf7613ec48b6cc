// @file Fuzzes the action-text reader: any text gives an action or none, never a crash or a hang.
#include "engine/core/Action.h"
#include "engine/core/Log.h"
#include "foundation/LogOnce.h"
#include "framework/ActionTextReader.h"
#include "framework/xmlLoader.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
  eng::setLogSink([](eng::LogLevel, const std::string&) {});
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  const std::string text(reinterpret_cast<const char*>(data), size);
  auto action = xmlLoader::load_action(text);
  if (action)
    (void)action->clone();
  (void)actiontext::parseFrames(text, [](const std::string& name) { return name.size() % 2 == 0; });
  // log_once remembers every message it has shown; a message per input would otherwise grow without end
  // and end the run as out of memory.
  log_once_clear();
  return 0;
}
