// @file The table of bad inputs (tests/fixtures/bad_inputs/cases.tsv): each case an overlay over the
// shipped resources, checked in a process of its own, must print its line against the file at fault.
#include "app/ContentCheck.h"
#include "app/check/ScratchFolder.h"
#include "battle/TowerPlace.h"
#include "engine/core/Problems.h"
#include "framework/AudioEngine.h"
#include "progress/LevelFile.h"
#include "scene/HudCommon.h"
#include "scene/ShootsEffects.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct Case {
  std::string folder;
  std::string line;      ///< printed exactly so
  std::string notBlamed; ///< no printed line may start with it (empty: no such rule)
  int lineNumber = 0;
};

std::vector<Case> readCases(const std::string& path)
{
  std::vector<Case> cases;
  std::ifstream in(path);
  int number = 0;
  for (std::string text; std::getline(in, text);) {
    ++number;
    if (text.empty() || text[0] == '#')
      continue;
    std::vector<std::string> fields;
    for (std::size_t at = 0;;) {
      const auto tab = text.find('\t', at);
      fields.push_back(text.substr(at, tab == std::string::npos ? std::string::npos : tab - at));
      if (tab == std::string::npos)
        break;
      at = tab + 1;
    }
    Case c;
    c.folder = fields[0];
    c.line = fields.size() > 1 ? fields[1] : std::string();
    c.notBlamed = fields.size() > 2 ? fields[2] : std::string();
    c.lineNumber = number;
    cases.push_back(c);
  }
  return cases;
}

/// Runs checkContent on the shipped resources with each overlay, four children at a time (the check
/// sets up process-wide state, and each case must be checked as it would be alone). The printed lines
/// of each overlay, keyed by folder.
std::map<std::string, std::vector<std::string>> checkEach(const std::vector<std::string>& overlays,
                                                          const std::string& root = BG_RESOURCES_DIR)
{
  std::map<std::string, std::vector<std::string>> out;
  char scratch[] = "/tmp/brassguard-bad-inputs-XXXXXX";
  if (!::mkdtemp(scratch))
    return out;
  const auto outFile = [&](std::size_t i) { return fs::path(scratch) / (std::to_string(i) + ".txt"); };
  constexpr std::size_t kParallel = 4;
  std::vector<pid_t> running;
  const auto waitOne = [&] {
    int status = 0;
    const pid_t done = ::wait(&status);
    running.erase(std::remove(running.begin(), running.end(), done), running.end());
  };
  for (std::size_t i = 0; i < overlays.size(); ++i) {
    while (running.size() >= kParallel)
      waitOne();
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child == 0) {
      std::FILE* f = std::fopen(outFile(i).c_str(), "w");
      const int status = f ? runContentCheck(root, {overlays[i]}, f) : 3;
      if (f)
        std::fclose(f);
      // _exit runs no exit hooks: the check's scratch folder goes here.
      check::ScratchFolder::forProcess().remove();
      ::_exit(status);
    }
    if (child > 0)
      running.push_back(child);
  }
  while (!running.empty())
    waitOne();
  for (std::size_t i = 0; i < overlays.size(); ++i) {
    std::ifstream in(outFile(i));
    auto& lines = out[overlays[i]];
    for (std::string line; std::getline(in, line);)
      lines.push_back(line);
  }
  std::error_code ec;
  fs::remove_all(scratch, ec);
  return out;
}

std::string joined(const std::vector<std::string>& lines)
{
  std::string text;
  for (const auto& l : lines)
    text += "  " + l + "\n";
  return text;
}

} // namespace

TEST(BadInputs, EachCaseIsReportedAgainstTheFileAtFault)
{
  const std::string root = std::string(BG_FIXTURES_DIR) + "/bad_inputs";
  const std::vector<Case> cases = readCases(root + "/cases.tsv");
  ASSERT_FALSE(cases.empty()) << "no cases in " << root << "/cases.tsv";

  std::set<std::string> folders;
  for (const Case& c : cases) {
    ASSERT_FALSE(c.line.empty()) << "cases.tsv:" << c.lineNumber << ": expected a line to print";
    ASSERT_TRUE(fs::is_directory(root + "/" + c.folder)) << "cases.tsv:" << c.lineNumber << ": " << c.folder;
    folders.insert(root + "/" + c.folder);
  }
  // Every folder is a case: a fixture without its line would test nothing.
  for (const auto& entry : fs::directory_iterator(root)) {
    if (entry.is_directory()) {
      EXPECT_TRUE(folders.count(entry.path().string()))
          << entry.path().filename() << " has no line in cases.tsv";
    }
  }

  // Beside the cases, the shipped tree with an empty overlay: it must print nothing, so that every line a
  // case prints comes from its overlay.
  char empty[] = "/tmp/brassguard-no-overlay-XXXXXX";
  ASSERT_NE(::mkdtemp(empty), nullptr);
  std::vector<std::string> overlays(folders.begin(), folders.end());
  overlays.push_back(empty);
  const auto printed = checkEach(overlays);
  std::error_code ec;
  fs::remove_all(empty, ec);
  EXPECT_TRUE(printed.at(empty).empty()) << "the shipped tree alone printed:\n" << joined(printed.at(empty));
  for (const Case& c : cases) {
    const auto& lines = printed.at(root + "/" + c.folder);
    EXPECT_NE(std::find(lines.begin(), lines.end(), c.line), lines.end())
        << c.folder << " (cases.tsv:" << c.lineNumber << "): expected the line\n  " << c.line
        << "\nprinted:\n"
        << joined(lines);
    if (c.notBlamed.empty())
      continue;
    for (const auto& line : lines) {
      EXPECT_NE(line.rfind(c.notBlamed, 0), 0u)
          << c.folder << ": " << c.notBlamed << " is not at fault, but the check says\n  " << line;
    }
  }
}

// A level's format is the level reader's: every fault of the file is printed once, in the reader's words
// and against its element, and the check adds only what needs another file. The check used to print a
// bad route or decoration again in words of its own, and once more for each mode it played.
TEST(BadInputs, ALevelsFormatFaultsArePrintedOnceInTheReadersWords)
{
  const std::string root = std::string(BG_FIXTURES_DIR) + "/bad_inputs";
  const std::string map = "ini/maps/map0.xml";
  struct LevelCase {
    std::string folder;
    std::vector<std::string> crossFile; ///< lines of rules that look into other files
  };
  const std::vector<LevelCase> cases = {
      {"level_decoration_inf",
       {map + ": level/decorations/lamp[1]: decoration \"ini/maps/animations/lamp.xml\": file not found"}},
      {"level_place_inf", {}},
      {"level_point_huge", {}},
      {"level_wave_delay_nan", {}},
      {"level_wave_score_negative", {}},
      {"level_survival_two_waves", {}},
      {"level_exclude_unknown_tower",
       {map + ": level/normal: exclude: \"nosuchtower\": expected a tower of ini/towers.xml or \"hero\""}},
  };
  std::vector<std::string> overlays;
  for (const LevelCase& c : cases)
    overlays.push_back(root + "/" + c.folder);
  const auto printed = checkEach(overlays);
  for (const LevelCase& c : cases) {
    std::ifstream in(root + "/" + c.folder + "/" + map);
    std::stringstream text;
    text << in.rdbuf();
    std::vector<std::string> expected = c.crossFile;
    {
      eng::ProblemCollector own;
      for (const eng::Problem& p : readLevelText(map, text.str()).problems)
        expected.push_back(eng::formatProblem(p));
    }
    ASSERT_GT(expected.size(), c.crossFile.size()) << c.folder << ": the reader finds nothing wrong";
    std::vector<std::string> levelLines;
    for (const auto& line : printed.at(root + "/" + c.folder))
      if (line.rfind(map + ": ", 0) == 0)
        levelLines.push_back(line);
    std::sort(expected.begin(), expected.end());
    std::sort(levelLines.begin(), levelLines.end());
    EXPECT_EQ(levelLines, expected) << c.folder << " printed:\n" << joined(printed.at(root + "/" + c.folder));
  }
}

// Too big for a fixture file: a description nested 100,000 deep, written for the test. Every walk of it
// (the loaders, the check's own rules) would exhaust the stack.
TEST(BadInputs, ADescriptionNestedAHundredThousandDeepIsReportedNotWalked)
{
  char folder[] = "/tmp/brassguard-deep-XXXXXX";
  ASSERT_NE(::mkdtemp(folder), nullptr);
  fs::create_directories(fs::path(folder) / "ini/dialogs");
  {
    std::ofstream out(fs::path(folder) / "ini/dialogs/deep.xml");
    constexpr int kDepth = 100000;
    for (int i = 0; i < kDepth; ++i)
      out << "<node>";
    for (int i = 0; i < kDepth; ++i)
      out << "</node>";
  }
  const auto printed = checkEach({folder});
  std::error_code ec;
  fs::remove_all(folder, ec);
  const auto& lines = printed.at(folder);
  const std::string expected =
      "ini/dialogs/deep.xml: /: elements nested 100000 deep: expected at most 256; the file is not read";
  EXPECT_NE(std::find(lines.begin(), lines.end(), expected), lines.end()) << "printed:\n" << joined(lines);
}

// The check looks up what the code names from the lists the code itself draws from: in a resource
// folder with nothing in it but an empty sound list, every entry of those lists is missing.
TEST(BadInputs, ThePicturesAndFramesTheCodeNamesAreLookedUpFromTheCodesOwnLists)
{
  char root[] = "/tmp/brassguard-empty-XXXXXX";
  ASSERT_NE(::mkdtemp(root), nullptr);
  fs::create_directories(fs::path(root) / "ini");
  std::ofstream(fs::path(root) / "ini/sounds.xml") << "<sounds/>\n";
  char overlay[] = "/tmp/brassguard-empty-overlay-XXXXXX";
  ASSERT_NE(::mkdtemp(overlay), nullptr);
  const auto printed = checkEach({overlay}, root);
  std::error_code ec;
  fs::remove_all(root, ec);
  fs::remove_all(overlay, ec);
  const auto& lines = printed.at(overlay);
  const auto has = [&](const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
  };
  std::vector<std::string> expected;
  // No configuration: the battle's folder is the default one, and no hero is counted.
  for (const std::string& name : hud::pictures::all(0))
    expected.push_back("images/gamescene/" + name +
                       ": /: file not found (the battle screen shows it by name)");
  for (const std::string& name : TowerPlace::pictureNames())
    expected.push_back("images/gamescene/" + name +
                       ": /: file not found (the battle screen shows it by name)");
  for (const EffectFrameSeries& series : shotEffects::frameSeries())
    for (const std::string& frame : series.names())
      expected.push_back(frame + ": /: expected a frame of a loaded atlas (the shot effects show it)");
  for (const std::string& file : shotEffects::pictureFiles())
    expected.push_back(file + ": /: file not found (the shot effects show it)");
  for (const std::string& path : soundEffectPaths())
    expected.push_back(path + ": /: file not found (the code plays it by name)");
  for (const std::string& line : expected)
    EXPECT_TRUE(has(line)) << "expected the line\n  " << line << "\nprinted:\n" << joined(lines);
}

// Folders named relative to the working directory: the check used to resolve them again after changing
// the search paths and reported hundreds of files of the shipped tree as unreadable.
TEST(BadInputs, RelativeFoldersAreTakenFromTheWorkingDirectory)
{
  char folder[] = "/tmp/brassguard-relative-XXXXXX";
  ASSERT_NE(::mkdtemp(folder), nullptr);
  const std::string out = std::string(folder) + "/out.txt";
  std::fflush(nullptr);
  const pid_t child = ::fork();
  if (child == 0) {
    int status = 3;
    if (::chdir(BG_SOURCE_DIR) == 0)
      if (std::FILE* f = std::fopen(out.c_str(), "w")) {
        status = runContentCheck("resources", {"tests/fixtures/bad_inputs/macro_self"}, f);
        std::fclose(f);
      }
    check::ScratchFolder::forProcess().remove();
    ::_exit(status);
  }
  ASSERT_GT(child, 0);
  int status = 0;
  ::waitpid(child, &status, 0);
  std::vector<std::string> lines;
  std::ifstream in(out);
  for (std::string line; std::getline(in, line);)
    lines.push_back(line);
  std::error_code ec;
  fs::remove_all(folder, ec);
  EXPECT_EQ(lines,
            (std::vector<std::string>{"ini/config.xml: config/loop: \"a ##loop## b\": the key refers to "
                                      "itself; \"##loop##\" reads as \"loop\""}));
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1);
}
