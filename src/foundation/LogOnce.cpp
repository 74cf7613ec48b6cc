// @file log_once and fileLog.
#include "foundation/LogOnce.h"

#include "engine/core/Log.h"
#include "engine/core/Problems.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <set>

namespace {

// Lets a message through only when its exact text is new to one process-wide, mutex-guarded set.
// The log_once and report_once functions share that set, so a text recorded by one also silences
// the same text from another. fileLog stands apart and does not filter repeats.
struct SeenTexts {
  std::mutex mutex;
  std::set<std::string> texts;
};

SeenTexts& seen()
{
  static SeenTexts* s = new SeenTexts();
  return *s;
}

} // namespace

void log_once(const char* format, ...)
{
  char buffer[16381];
  va_list args;
  va_start(args, format);
  std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  {
    auto& s = seen();
    std::lock_guard lock(s.mutex);
    // Texts that differ only beyond the buffer's length are cut to the same string and count as
    // one.
    if (!s.texts.insert(buffer).second)
      return;
  }
  // The lock is released by now, so slow output does not hold up other threads.
  eng::log("%s", buffer);
}

namespace {
bool firstTime(const std::string& text)
{
  auto& s = seen();
  std::lock_guard lock(s.mutex);
  return s.texts.insert(text).second;
}
} // namespace

void report_once(const std::string& file, const std::string& element, const std::string& message)
{
  if (firstTime(eng::formatProblem({file, element, message})))
    eng::reportProblem(file, element, message);
}

void report_once_in_reading(const std::string& message)
{
  const eng::Problem where = eng::currentReading();
  if (where.file.empty()) {
    if (firstTime(message))
      eng::log("%s", message.c_str());
    return;
  }
  report_once(where.file, where.element, message);
}

void log_once_clear()
{
  auto& s = seen();
  std::lock_guard lock(s.mutex);
  s.texts.clear();
}

void fileLog(const std::string& text)
{
  FILE* f = std::fopen("log.txt", "a+");
  if (!f)
    f = std::fopen("log.txt", "w+");
  if (!f)
    return;
  std::fwrite(text.data(), 1, text.size(), f);
  std::fclose(f);
}
