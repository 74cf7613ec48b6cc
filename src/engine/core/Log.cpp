// @file The console log.
#include "engine/core/Log.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <utility>
#include <vector>

namespace eng {
namespace {

// Formats printf-style messages and hands each to a replaceable sink or, when none is set, to
// stderr. Both variadic functions forward to logv, which filters by level, formats, then delivers
// under the mutex that also covers replacing the sink. The mutex isn't recursive, so a sink must
// not log or set a sink itself.
struct LogState {
  std::mutex mutex;
  LogSink sink;
  LogLevel threshold = [] {
    const char* env = std::getenv("BRASSGUARD_LOG");
    return env && std::strcmp(env, "debug") == 0 ? LogLevel::Debug : LogLevel::Info;
  }();
};

// Leaked on purpose: lines may be written from static destructors of other objects.
LogState& state()
{
  static LogState* s = new LogState();
  return *s;
}

const char* prefix(LogLevel level)
{
  switch (level) {
  case LogLevel::Debug: return "debug: ";
  case LogLevel::Info: return "";
  case LogLevel::Warning: return "warning: ";
  case LogLevel::Error: return "error: ";
  }
  return "";
}

} // namespace

void logv(LogLevel level, const char* format, va_list args)
{
  auto& s = state();
  if (level < s.threshold)
    return;
  va_list copy;
  // Measuring consumes a va_list, so it works on a copy and leaves args for the real write.
  va_copy(copy, args);
  const int n = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  // For "%d" with 42, n is 2 and the write gets size 3 for the terminator. A negative n, a
  // formatting error, gives an empty line.
  std::string text(n > 0 ? static_cast<size_t>(n) : 0, '\0');
  if (n > 0)
    std::vsnprintf(text.data(), text.size() + 1, format, args);
  std::lock_guard lock(s.mutex);
  if (s.sink)
    s.sink(level, text);
  else
    std::fprintf(stderr, "%s%s\n", prefix(level), text.c_str());
}

void log(const char* format, ...)
{
  va_list args;
  va_start(args, format);
  logv(LogLevel::Info, format, args);
  va_end(args);
}

void logLevel(LogLevel level, const char* format, ...)
{
  va_list args;
  va_start(args, format);
  logv(level, format, args);
  va_end(args);
}

LogSink setLogSink(LogSink sink)
{
  auto& s = state();
  std::lock_guard lock(s.mutex);
  return std::exchange(s.sink, std::move(sink));
}

void setLogThreshold(LogLevel level)
{
  state().threshold = level;
}

} // namespace eng
