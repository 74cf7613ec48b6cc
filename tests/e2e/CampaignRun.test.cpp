// @file The campaign run through the real binary on a two-level campaign: the levels in order with research
// between them, and a level that cannot be won retried with the next seed, then the run stops there.
#include "support/GameRuns.h"
#include "support/Process.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using testsupport::gameBinary;
using testsupport::readFile;

// Each subfolder here is a complete overlay; the tests hand them to the game through `--overlay`.
const fs::path kFixtures = fs::path(BG_FIXTURES_DIR) / "app" / "campaign";

// Collects a field's values in the order they stand in the report, so entry i belongs to the i-th
// battle that has the field. Values stay raw text: a string would keep its quotes. `field` goes
// into the pattern unescaped, so pass plain names only.
std::vector<std::string> all(const std::string& text, const std::string& field)
{
  std::vector<std::string> values;
  // The bracketed form is tried first, since the second form stops at a comma and would cut a list
  // after its first element. An empty list comes back as "[]".
  const std::regex pattern("\"" + field + "\": (\\[[^\\]]*\\]|[^,\\n]+)");
  for (auto it = std::sregex_iterator(text.begin(), text.end(), pattern); it != std::sregex_iterator(); ++it)
    values.push_back((*it)[1]);
  return values;
}

// `overlays` is pasted into the shell command as it is, so callers quote the paths themselves. The
// store and the report both land under `dir`, where the tests read them afterwards.
testsupport::ProcessRun campaign(const fs::path& dir, const std::string& overlays)
{
  return testsupport::runShell("'" + gameBinary() +
                               "' --null-video --campaign --autoplay --seed 7 --fixed-dt 0.0166667" +
                               " --userdata '" + (dir / "progress").string() + "' " + overlays +
                               " --report '" + (dir / "c.json").string() + "' 2>&1");
}

} // namespace

TEST(CampaignRun, PlaysTheLevelsInOrderAndResearchesBetweenThem)
{
  const fs::path dir = testsupport::scratchFolder("bg-campaign", "short");
  const auto run = campaign(dir, "--overlay '" + (kFixtures / "short").string() + "'");
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_NE(run.output.find("campaign: 2 levels (normal) played in 2 battles"), std::string::npos)
      << run.output;
  const std::string report = readFile(dir / "c.json");
  // A campaign report is an array with one object per battle, not a single object.
  ASSERT_EQ(report.front(), '[') << report;
  EXPECT_EQ(all(report, "level"), (std::vector<std::string>{"0", "1"}));
  EXPECT_EQ(all(report, "victory"), (std::vector<std::string>{"true", "true"}));
  // The first battle's reward paid for research before the second.
  const auto research = all(report, "research");
  // Stops here on a wrong count, because the next line indexes the second entry.
  ASSERT_EQ(research.size(), 2u);
  EXPECT_NE(research[1], "[]") << report;
  const std::string store = readFile(dir / "progress" / "xmlfile_pugi.xml");
  EXPECT_NE(store.find("levelstars_1"), std::string::npos) << "both levels count as campaign progress";
  fs::remove_all(dir);
}

TEST(CampaignRun, ALostLevelIsRetriedWithTheNextSeedThenTheRunStops)
{
  const fs::path dir = testsupport::scratchFolder("bg-campaign", "doomed");
  // Level 1 of this overlay starts with no gears and one life.
  const auto run = campaign(dir, "--overlay '" + (kFixtures / "doomed").string() + "' --overlay '" +
                                     (kFixtures / "short").string() + "'");
  // Giving up on a level is still a normal end of the run, with exit status 0.
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_NE(run.output.find("campaign: level 1 (normal) lost 4 times; the run stops there"),
            std::string::npos)
      << run.output;
  const std::string report = readFile(dir / "c.json");
  EXPECT_EQ(all(report, "level"), (std::vector<std::string>{"0", "1", "1", "1", "1"}));
  // Level 1 starts from the given seed again, whatever was played before it, and each retry adds
  // one: 7, then 8, 9 and 10 for the four losses.
  EXPECT_EQ(all(report, "seed"), (std::vector<std::string>{"7", "7", "8", "9", "10"}));
  for (const std::string& lives : all(report, "livesLeft"))
    EXPECT_GE(std::stoi(lives), 0) << "a lost battle reports no lives, never fewer";
  fs::remove_all(dir);
}
