/*
 * Checks where a reported problem goes: to the log sink, which LogLines swaps for a list, and to
 * the innermost living collector. A collector made with `true` hands its problems on to the one
 * around it, while a plain one keeps them, so the nesting of scopes decides what each test finds.
 */
#include "engine/core/Problems.h"
#include "engine/core/Log.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct LogLines {
  LogLines()
  {
    _previous = eng::setLogSink([this](eng::LogLevel, const std::string& line) { lines.push_back(line); });
  }
  // The sink holds a pointer to this object, so the previous one must be back before `lines` is
  // gone.
  ~LogLines() { eng::setLogSink(_previous); }
  std::vector<std::string> lines;
  eng::LogSink _previous;
};

TEST(Problems, AReportIsLoggedAndCollectedByTheInnermostCollector)
{
  LogLines log;
  eng::ProblemCollector outer;
  eng::reportProblem("ini/a.xml", "", "outer one");
  {
    eng::ProblemCollector inner;
    eng::reportProblem("ini/units/creep1.xml", "unit/health", "not a number");
    ASSERT_EQ(inner.problems().size(), 1u);
    EXPECT_EQ(inner.problems()[0].element, "unit/health");
  }
  {
    eng::ProblemCollector passing(true);
    eng::reportProblem("ini/b.xml", "x", "handed on");
  }
  const auto problems = outer.problems();
  // The inner report is absent here, yet the log below has all three.
  ASSERT_EQ(problems.size(), 2u);
  EXPECT_EQ(eng::formatProblem(problems[0]), "ini/a.xml: outer one");
  EXPECT_EQ(eng::formatProblem(problems[1]), "ini/b.xml: x: handed on");
  ASSERT_EQ(log.lines.size(), 3u);
  EXPECT_NE(log.lines[1].find("ini/units/creep1.xml: unit/health: not a number"), std::string::npos);
}

TEST(Problems, NoCollectorStillLogsAndTakeEmpties)
{
  LogLines log;
  eng::reportProblem("f", "", "m");
  EXPECT_EQ(log.lines.size(), 1u);
  eng::ProblemCollector collector;
  eng::reportProblem("f", "", "m");
  // take moves the problems out, leaving the collector empty.
  EXPECT_EQ(collector.take().size(), 1u);
  EXPECT_TRUE(collector.problems().empty());
}

} // namespace
