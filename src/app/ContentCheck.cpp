// @file The content checker's entry: the rules live in app/check/, one file per area, on the game's readers.
#include "app/ContentCheck.h"

#include "app/check/Checker.h"

std::string formatContentProblem(const ContentProblem& problem)
{
  return problem.file + ": " + (problem.element.empty() ? "/" : problem.element) + ": " + problem.message;
}

std::vector<ContentProblem> checkContent(const std::string& resourceRoot,
                                         const std::vector<std::string>& overlays)
{
  return check::Checker(resourceRoot, overlays).run();
}

int runContentCheck(const std::string& resourceRoot, const std::vector<std::string>& overlays, std::FILE* out)
{
  const auto problems = checkContent(resourceRoot, overlays);
  for (const auto& p : problems)
    std::fprintf(out, "%s\n", formatContentProblem(p).c_str());
  std::fflush(out);
  return problems.empty() ? 0 : 1;
}
