// @file The content checker on the shipped resources (must be clean) and on a broken fixture.
#include "app/ContentCheck.h"
#include "app/check/ScratchFolder.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Runs the content check on fixture and shipped folders and compares exit statuses and printed
// lines. There are two routes: runBinary starts the real program for one root with its overlays,
// while runInChild forks once and calls runContentCheck for several roots in a row, so that state
// left by one run can show in the next. Both fill a CheckRun, whose status stays -1 unless the
// process exited normally. anyLine then looks for single findings, and difference explains two
// runs that should have matched.
struct CheckRun {
  int status = -1;
  std::vector<std::string> lines;
  std::string text() const
  {
    std::string out;
    for (const auto& l : lines)
      out += l + "\n";
    return out;
  }
};

/// Runs "brassguard --check-content" on the folders: a process of its own, because the check sets up
/// process-wide state (search paths, configuration, language, the log_once memory).
CheckRun runBinary(const std::string& root, const std::vector<std::string>& overlays = {})
{
  // The single quotes let the shell take paths with spaces; a path must not contain a single quote
  // itself.
  std::string command = std::string("'") + BG_BINARY + "' --check-content --resources '" + root + "'";
  for (const auto& overlay : overlays)
    command += " --overlay '" + overlay + "'";
  command += " 2>&1";
  CheckRun run;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe)
    return run;
  std::array<char, 8192> buffer{};
  std::string line;
  // fgets hands over at most 8191 characters at a time, so a longer line comes in pieces. They
  // gather in line, which is stored without its newline once that arrives.
  while (std::fgets(buffer.data(), buffer.size(), pipe)) {
    line += buffer.data();
    if (!line.empty() && line.back() == '\n') {
      line.pop_back();
      run.lines.push_back(line);
      line.clear();
    }
  }
  // Output that ends without a newline still counts as a last line.
  if (!line.empty())
    run.lines.push_back(line);
  const int status = pclose(pipe);
  // A process killed by a signal has no exit code, so it gets -1, which no test expects.
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

/// The same checks one after the other in one child of this process, through the function the binary
/// calls; one result per root.
std::vector<CheckRun> runInChild(const std::vector<std::string>& roots)
{
  // Sized before anything can fail, so an early return still gives one entry per root, each with
  // status -1 and no lines.
  std::vector<CheckRun> runs(roots.size());
  // mkdtemp writes the final name over the X's, so this has to be a writable array and not a
  // pointer to a literal.
  char folder[] = "/tmp/brassguard-check-test-XXXXXX";
  if (!::mkdtemp(folder))
    return runs;
  const auto outFile = [&](std::size_t i) { return fs::path(folder) / (std::to_string(i) + ".txt"); };
  // The child inherits a copy of each unflushed buffer; flushing first keeps earlier text from
  // being printed by both processes.
  std::fflush(nullptr);
  const pid_t child = ::fork();
  if (child == 0) {
    int statuses = 0;
    for (std::size_t i = 0; i < roots.size(); ++i) {
      std::FILE* f = std::fopen(outFile(i).c_str(), "w");
      // 3 marks an output file that could not be opened; it is also the largest value the packing
      // below can carry.
      const int status = f ? runContentCheck(roots[i], {}, f) : 3;
      if (f)
        std::fclose(f);
      // Packs the statuses into one exit code as base-4 digits, the first root highest: 1, 0, 1
      // gives (1 * 4 + 0) * 4 + 1 = 17. Each status must lie in 0 to 3, and as an exit code keeps
      // 8 bits, at most four roots fit.
      statuses = statuses * 4 + status;
    }
    // _exit runs no exit hooks: the check's scratch folder goes here.
    check::ScratchFolder::forProcess().remove();
    ::_exit(statuses);
  }
  if (child < 0)
    return runs;
  int status = 0;
  ::waitpid(child, &status, 0);
  int statuses = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  // Unpacks from the last root back, since its status is the lowest digit: 17 % 4 = 1 for the
  // third run, 17 / 4 = 4, then 4 % 4 = 0 for the second, and 4 / 4 = 1 is left for the first.
  // After an abnormal end each run gets -1.
  for (std::size_t i = roots.size(); i-- > 0;) {
    runs[i].status = statuses < 0 ? -1 : statuses % 4;
    statuses = statuses < 0 ? -1 : statuses / 4;
    std::ifstream in(outFile(i));
    // getline drops the newline just as runBinary does, so the lines of both routes can be
    // compared directly.
    for (std::string line; std::getline(in, line);)
      runs[i].lines.push_back(line);
  }
  std::error_code ec;
  fs::remove_all(folder, ec);
  return runs;
}

/// The lines only one of the two runs printed, each marked with the run that has it.
std::string difference(const CheckRun& a, const CheckRun& b)
{
  std::string out;
  for (const auto& l : a.lines)
    if (std::find(b.lines.begin(), b.lines.end(), l) == b.lines.end())
      out += "< " + l + "\n";
  for (const auto& l : b.lines)
    if (std::find(a.lines.begin(), a.lines.end(), l) == a.lines.end())
      out += "> " + l + "\n";
  return out.empty() ? "(same lines, other order)\n" : out;
}

// The line must begin with the file name and ": ", so a longer path that merely contains the name
// does not count. The fragment may stand anywhere, but in that same line.
bool anyLine(const CheckRun& run, const std::string& file, const std::string& fragment)
{
  for (const auto& line : run.lines)
    if (line.rfind(file + ": ", 0) == 0 && line.find(fragment) != std::string::npos)
      return true;
  return false;
}

} // namespace

TEST(ContentCheck, ShippedResourcesAreClean)
{
  const CheckRun run = runBinary(BG_RESOURCES_DIR);
  EXPECT_EQ(run.status, 0) << run.lines.size() << " problems in resources/:\n" << run.text();
  EXPECT_TRUE(run.lines.empty()) << run.text();
}

TEST(ContentCheck, BrokenFixtureNamesEachProblem)
{
  const CheckRun run = runBinary(std::string(BG_FIXTURES_DIR) + "/content/broken");
  ASSERT_EQ(run.status, 1) << run.text();

  struct Expected {
    const char* file;
    const char* fragment;
  };
  // Each pair has to turn up in at least one line. Further findings do not fail the loop, so the
  // fixture can grow without touching this list.
  const Expected expected[] = {
      {"ini/broken.xml", "expected XML"},
      {"images/creeps/malformed.plist", "expected XML"},
      {"ini/config.xml", "isometricValue: expected a value"},
      {"ini/sounds.xml", "sound \"audio/sound/nosuch.mp3\": file not found"},
      {"lang/de.plist", "only_en: expected the key"},
      {"ini/dialogs/bad.xml", "type=[nosuchtype]"},
      {"ini/dialogs/bad.xml", "picture \"images/missing.png\""},
      {"ini/dialogs/bad.xml", "language key \"caption_missing\" is in no pack"},
      {"ini/units/walker.xml", "frame \"walker_0001.png\" is in none of the atlases of the resource groups"},
      {"ini/gamescene/loading.xml", "atlas \"images/creeps/other.plist\": file not found"},
      {"ini/towers.xml", "tower level 2: \"ini/units/cannon2.xml\": file not found"},
      {"ini/towers.xml", "language key \"cannon_name\""},
      {"ini/maps/map0.xml", "creep \"ghost\": expected the unit"},
      {"ini/maps/map0.xml", "creep \"flyer\": expected a route of layer sky"},
      {"ini/maps/map0.xml", "level/hard: expected healths >= 1"},
      {"ini/maps/map0.xml", "background \"images/maps/map1.jpg\": file not found"},
      {"ini/skills.xml", "file not found"},
      {"ini/dialogs/bad.xml", "not dispathed node by name[plain]"},
      {"ini/dialogs/bad.xml", "Animate: frame \"nosuch_0001.png\""},
      {"fonts/font.fnt", "picture \"font_missing.png\": file not found"},
      {"ini/maps/map0.xml", "decoration \"ini/maps/animations/chimney.xml\": file not found"},
      {"ini/maps/animations/flagpole.xml",
       "attribute \"image\" of node: the node it is applied to does not take it"},
      {"ini/units/badstate.xml", "unknown state 'flying'"},
      {"ini/units/badstate.xml", "transitions/stop: expected die=\"death\""},
      {"ini/units/badstate.xml", "transitions/death: expected no notarget transition"},
      {"ini/units/badstate.xml", "mover/params/thresold: expected a value of at least 1"},
      {"ini/units/badstate.xml", "\"##sound_nosuchalias##\": expected an alias of ini/sounds.xml"},
      {"ini/units/cycle_a.xml", "template: expected no cycle"},
  };
  for (const auto& e : expected)
    EXPECT_TRUE(anyLine(run, e.file, e.fragment)) << e.file << ": " << e.fragment << "\nin:\n" << run.text();

  // Every line reads "file: element path: message".
  for (const auto& line : run.lines) {
    // In "ini/a.xml: x: y" the first separator is at 9, so the search for the second starts at 11.
    // The assertion after it matters, because npos + 2 would wrap round to 1.
    const auto first = line.find(": ");
    ASSERT_NE(first, std::string::npos) << line;
    EXPECT_NE(line.find(": ", first + 2), std::string::npos) << line;
  }
  // Sound data that is right, macros the code sets while loading and blocks the screen's class reads
  // are not faults; a tower level without its file is the catalogue's fault, named once, not the level
  // below it.
  const Expected absent[] = {
      {"ini/units/flyer.xml", ""},          {"ini/units/cannon1.xml", "cannon2"},
      {"ini/units/cannon1.xml", "level 2"}, {"ini/dialogs/bad.xml", "runtime_picture"},
      {"ini/maings/mainlayer.xml", ""},
  };
  for (const auto& e : absent)
    EXPECT_FALSE(anyLine(run, e.file, e.fragment)) << e.file << ": " << e.fragment << "\nin:\n" << run.text();
}

TEST(ContentCheck, OverlaysAreSearchedFirstAndCheckedToo)
{
  const std::string fixtures = std::string(BG_FIXTURES_DIR) + "/content/";
  const CheckRun run = runBinary(fixtures + "broken", {fixtures + "overlay"});
  ASSERT_EQ(run.status, 1) << run.text();
  // The run without the overlay reports this very finding, so its absence shows that the overlay's
  // pack was read.
  EXPECT_FALSE(anyLine(run, "lang/de.plist", "only_en")) << "the overlay's pack has the key\n" << run.text();
  EXPECT_TRUE(anyLine(run, "ini/overlay_broken.xml", "expected XML")) << run.text();
  EXPECT_TRUE(anyLine(run, "ini/broken.xml", "expected XML")) << "the root is still checked\n" << run.text();
}

TEST(ContentCheck, InProcessCallGivesTheBinarysResult)
{
  // The function keeps its answer when the process has run other things first (here: this test binary).
  const std::string broken = std::string(BG_FIXTURES_DIR) + "/content/broken";
  const std::vector<CheckRun> child = runInChild({broken});
  const CheckRun binary = runBinary(broken);
  ASSERT_EQ(child.size(), 1u);
  EXPECT_EQ(child[0].status, binary.status);
  // Vectors compare in order, so the same findings printed in another sequence also fail.
  EXPECT_EQ(child[0].lines, binary.lines) << difference(child[0], binary);
}

TEST(ContentCheck, RunsAfterEachOtherInOneProcessGiveTheAnswersOfRunsAlone)
{
  const std::string broken = std::string(BG_FIXTURES_DIR) + "/content/broken";
  const CheckRun brokenAlone = runBinary(broken);
  // The shipped tree alone is clean (its own test): nothing the broken run left may show in it.
  const CheckRun shippedAlone{0, {}};
  // The broken tree stands on both sides of the shipped one. The second run would show faults
  // carried over, and the third would lack lines if the process remembered having printed them.
  const std::vector<CheckRun> runs = runInChild({broken, BG_RESOURCES_DIR, broken});
  ASSERT_EQ(runs.size(), 3u);
  for (std::size_t i = 0; i < runs.size(); ++i) {
    // Runs 0 and 2 are the broken tree, run 1 the shipped one.
    const CheckRun& alone = i % 2 == 0 ? brokenAlone : shippedAlone;
    EXPECT_EQ(runs[i].status, alone.status) << "run " << i;
    EXPECT_EQ(runs[i].lines, alone.lines) << "run " << i << ":\n" << difference(runs[i], alone);
  }
}

TEST(ContentCheck, ATextThatCannotFitItsFrameInSomeLanguageIsReported)
{
  const std::string overlay = std::string(BG_FIXTURES_DIR) + "/content/textfit";
  // The shipped tree alone exits with 0, so a status of 1 here comes from what the overlay adds.
  const CheckRun run = runBinary(BG_RESOURCES_DIR, {overlay});
  EXPECT_EQ(run.status, 1) << run.text();
  const std::string file = "ini/textfit.xml";
  // Findings are made per language: "Aufgeben" is reported for German while "Quit" is not for
  // English, and "Continue" and "Weiter" are both reported.
  EXPECT_TRUE(anyLine(run, file, "\"Aufgeben\" in \"de\"")) << run.text();
  EXPECT_FALSE(anyLine(run, file, "\"Quit\" in \"en\"")) << run.text();
  EXPECT_TRUE(anyLine(run, file, "\"Continue\" in \"en\"")) << run.text();
  EXPECT_TRUE(anyLine(run, file, "\"Weiter\" in \"de\"")) << run.text();
  EXPECT_FALSE(anyLine(run, file, "label \"resume\"")) << run.text();
}
