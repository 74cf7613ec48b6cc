// @file The reward screens and the survival list played through the real binary as a player would: each
// pays what it shows once, and the payment is still there after a restart.
#include "support/GameRuns.h"
#include "support/Process.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace {

using testsupport::kE2eScripts;
using testsupport::readFile;

// Exit status of one run with its standard output and error merged, so a failing check can print
// what the game said.
struct GameRun {
  int status;
  std::string output;
};

/// Runs a script in `dir` on the progress folder "progress" inside it.
GameRun play(const fs::path& dir, const char* script)
{
  // Changing into `dir` makes the script's dumps land beside the progress folder. Nothing is
  // cleared between calls, so a second call on the same `dir` acts as a restart on the store the
  // first one left.
  const std::string command = "cd '" + dir.string() + "' && '" + BG_BINARY +
                              "' --fixed-dt 0.0166667 --seed 7 --null-video --userdata '" +
                              (dir / "progress").string() + "' --script '" + (kE2eScripts / script).string() +
                              "' 2>&1";
  const testsupport::ProcessRun run = testsupport::runShell(command);
  return {run.status, run.output};
}

/// A progress store to start from (the starting gold already granted).
void writeProgress(const fs::path& dir, const std::string& entries)
{
  fs::create_directories(dir / "progress");
  // The stream is a temporary that closes at the end of this statement, so the store is complete
  // on disk before a game starts. `entries` goes in verbatim and must be whole XML elements.
  std::ofstream(dir / "progress" / "xmlfile_pugi.xml")
      << "<?xml version=\"1.0\"?>\n<root>\n  <award_was_obtained_for_real_default value=\"1\"/>\n"
      << entries << "</root>\n";
}

} // namespace

TEST(RewardScreens, TheFirstMapVisitOfADayPaysItsGiftOnce)
{
  const fs::path dir = testsupport::scratchFolder("bg-rewards", "daily");
  writeProgress(dir, "  <level_passed value=\"2\"/>\n  <scores_1 value=\"500\"/>\n");
  const GameRun first = play(dir, "daily_first_visit.txt");
  // The second run only means something on the store of a first run that succeeded, hence the hard
  // stop.
  ASSERT_EQ(first.status, 0) << first.output;
  EXPECT_NE(readFile(dir / "progress" / "xmlfile_pugi.xml").find("GameOpenLastTime"), std::string::npos);

  const GameRun second = play(dir, "daily_after_restart.txt");
  EXPECT_EQ(second.status, 0) << second.output;
  EXPECT_EQ(readFile(dir / "again.json").find("dailyreward"), std::string::npos)
      << "no second pop-up that day";
  const std::string wheel = readFile(dir / "wheel.json");
  const auto spin = wheel.find("\"path\": \"dailywheel/menu/spin\"");
  ASSERT_NE(spin, std::string::npos);
  // The search starts at the spin button's path, so hidden nodes earlier in the dump do not count.
  EXPECT_NE(wheel.find("\"visible\": false", spin), std::string::npos) << "the wheel's spin waits 24 hours";
  fs::remove_all(dir);
}

TEST(RewardScreens, ARouletteSpinTakesFiveTicketsAndPaysItsAward)
{
  const fs::path dir = testsupport::scratchFolder("bg-rewards", "roulete");
  writeProgress(dir, "  <scores_6 value=\"12\"/>\n");
  const GameRun run = play(dir, "roulete_spin.txt");
  EXPECT_EQ(run.status, 0) << run.output;
  // 12 tickets less the five for the spin leave 7, so a stored 10 includes 3 won back. That award
  // depends on the fixed seed in `play`; 12 would mean no spin was paid, 7 that no award arrived.
  EXPECT_NE(readFile(dir / "progress" / "xmlfile_pugi.xml").find("<scores_6 value=\"10\""), std::string::npos)
      << "paid and on disk";
  fs::remove_all(dir);
}

TEST(RewardScreens, ASurvivalRunFromTheListStoresItsBestScore)
{
  const fs::path dir = testsupport::scratchFolder("bg-rewards", "survival");
  writeProgress(dir, "  <scores_1 value=\"500\"/>\n");
  const GameRun run = play(dir, "survival_best_score.txt");
  EXPECT_EQ(run.status, 0) << run.output;
  const std::string store = readFile(dir / "progress" / "xmlfile_pugi.xml");
  // The exact score holds only for the fixed seed and time step together with this script; an
  // intended change of the battle's rules can move it.
  EXPECT_NE(store.find("<bestscore_12 value=\"2565\""), std::string::npos);
  // The starting store has no `level_passed`, so finding one here would mean that the survival run
  // wrote it.
  EXPECT_EQ(store.find("level_passed"), std::string::npos) << "survival is no campaign progress";
  fs::remove_all(dir);
}
