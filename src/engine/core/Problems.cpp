#include "engine/core/Problems.h"

#include "engine/core/Log.h"

#include <mutex>
#include <utility>

namespace eng {
namespace {
// Pictures may be decoded on a worker thread, so the chain of collectors is guarded.
std::mutex& collectorMutex()
{
  static std::mutex mutex;
  return mutex;
}
ProblemCollector* g_innermost = nullptr;
thread_local ReadingScope* t_reading = nullptr;
} // namespace

ReadingScope::ReadingScope(std::string file, std::string element)
    : _outer(t_reading), _file(std::move(file)), _element(std::move(element))
{
  // An inner scope without a file of its own finds its outer one's when asked, not by a copy here: the
  // node loader opens a scope for every attribute of every unit and shot it builds.
  t_reading = this;
}

ReadingScope::ReadingScope(LazyElement element) : _outer(t_reading), _lazy(element)
{
  t_reading = this;
}

ReadingScope::ReadingScope(Attribute attribute) : _outer(t_reading), _attribute(attribute.name)
{
  t_reading = this;
}

ReadingScope::~ReadingScope()
{
  t_reading = _outer;
}

std::string ReadingScope::element() const
{
  if (_attribute)
    return (_outer ? _outer->element() : std::string()) + "@" + _attribute;
  if (_lazy.name)
    return _lazy.name(_lazy.what);
  return _element;
}

Problem currentReading()
{
  if (!t_reading)
    return {};
  // Scopes live on their thread's stack, so every outer scope outlives the inner ones.
  const ReadingScope* withFile = t_reading;
  while (withFile && withFile->_file.empty())
    withFile = withFile->_outer;
  return {withFile ? withFile->_file : std::string(), t_reading->element(), {}};
}

void reportInReading(const std::string& message)
{
  const Problem where = currentReading();
  if (where.file.empty()) {
    logLevel(LogLevel::Warning, "%s", message.c_str());
    return;
  }
  reportProblem(where.file, where.element, message);
}

std::string formatProblem(const Problem& problem)
{
  if (problem.element.empty())
    return problem.file + ": " + problem.message;
  return problem.file + ": " + problem.element + ": " + problem.message;
}

void reportProblem(const std::string& file, const std::string& element, const std::string& message)
{
  Problem problem{file, element, message};
  logLevel(LogLevel::Warning, "%s", formatProblem(problem).c_str());
  std::lock_guard lock(collectorMutex());
  if (g_innermost)
    g_innermost->_problems.push_back(std::move(problem));
}

ProblemCollector::ProblemCollector(bool handToOuter) : _handToOuter(handToOuter)
{
  std::lock_guard lock(collectorMutex());
  _outer = g_innermost;
  g_innermost = this;
}

ProblemCollector::~ProblemCollector()
{
  std::lock_guard lock(collectorMutex());
  // Collectors end in the reverse order they began; anything else is a scoping fault of the caller.
  if (g_innermost == this)
    g_innermost = _outer;
  if (_handToOuter && _outer)
    _outer->_problems.insert(_outer->_problems.end(), _problems.begin(), _problems.end());
}

std::vector<Problem> ProblemCollector::problems() const
{
  std::lock_guard lock(collectorMutex());
  return _problems;
}

std::vector<Problem> ProblemCollector::take()
{
  std::lock_guard lock(collectorMutex());
  return std::exchange(_problems, {});
}

} // namespace eng
