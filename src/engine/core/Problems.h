// @file Faults in data files, reported once by the reader that meets them. The log always gets the line
// ("file: element path: message"); a collector installed by the content check (or a test) also gets the
// fault as data, so that nothing has to parse log text back.
#pragma once

#include <string>
#include <vector>

namespace eng {

struct Problem {
  std::string file;    ///< the data file, as it was asked for ("ini/units/creep1.xml")
  std::string element; ///< element path inside it ("level/normal/waves/wave[2]"), empty for the whole file
  std::string message;
};

/// "file: element: message", or "file: message" without an element path.
std::string formatProblem(const Problem& problem);

/// Logs the problem as a warning and hands it to the innermost collector, if any. Safe from any thread.
void reportProblem(const std::string& file, const std::string& element, const std::string& message);

/// The data file, and the element inside it, that a reader on this thread is working through. Helpers
/// deep below a reader (the number conversions) know a value is wrong but not where it came from: they
/// report against the innermost scope. Scopes nest; an inner one with an empty file keeps the outer
/// one's file and only names the element.
class ReadingScope {
public:
  /// Names an element only when a problem is reported: `name(what)` gives its path.
  struct LazyElement {
    std::string (*name)(const void* what) = nullptr;
    const void* what = nullptr;
  };
  explicit ReadingScope(std::string file, std::string element = {});
  /// A scope (within the file of the outer one) whose element path is made only when a problem is reported;
  /// the node loader opens one for every element of every unit and shot it builds.
  explicit ReadingScope(LazyElement element);
  /// The attribute `attribute` of the outer scope's element: reported as "element@attribute". The name
  /// must outlive the scope.
  static ReadingScope attributeOfOuter(const char* attribute) { return ReadingScope(Attribute{attribute}); }
  ~ReadingScope();
  ReadingScope(const ReadingScope&) = delete;
  ReadingScope& operator=(const ReadingScope&) = delete;

private:
  struct Attribute {
    const char* name;
  };
  explicit ReadingScope(Attribute attribute);
  std::string element() const;

  ReadingScope* _outer = nullptr;
  std::string _file;
  std::string _element;
  LazyElement _lazy;
  const char* _attribute = nullptr;
  friend Problem currentReading();
};

/// The innermost reading scope's file and element on this thread (both empty outside any scope).
Problem currentReading();

/// Reports against the file and element being read; outside any reading scope the message is only
/// logged, as before readers named their files.
void reportInReading(const std::string& message);

/// Gathers every problem reported while it lives, on any thread. Collectors nest: the innermost one gets
/// the problems; one made with `handToOuter` passes what it gathered to the outer one when it ends.
class ProblemCollector {
public:
  explicit ProblemCollector(bool handToOuter = false);
  ~ProblemCollector();
  ProblemCollector(const ProblemCollector&) = delete;
  ProblemCollector& operator=(const ProblemCollector&) = delete;

  std::vector<Problem> problems() const;
  /// Takes the problems gathered so far, leaving the collector empty.
  std::vector<Problem> take();

private:
  friend void reportProblem(const std::string&, const std::string&, const std::string&);
  ProblemCollector* _outer = nullptr;
  bool _handToOuter = false;
  std::vector<Problem> _problems;
};

} // namespace eng
