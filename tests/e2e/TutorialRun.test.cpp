// @file A new player's first battle through the real binary and scripted taps: the hints followed in order
// to a victory and none on the next run of the level; a bonus item used from the box stays used after a
// restart of the level and of the game.
#include "support/GameRuns.h"
#include "support/Process.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace {

using testsupport::gameBinary;
using testsupport::kE2eScripts;
using testsupport::readFile;

testsupport::ProcessRun play(const fs::path& dir, const std::string& options)
{
  return testsupport::runShell("cd '" + dir.string() + "' && '" + gameBinary() +
                               "' --fixed-dt 0.0166667 --seed 7 --null-video --userdata '" +
                               (dir / "progress").string() + "' " + options + " 2>&1");
}

std::string script(const char* name)
{
  return "--script '" + (kE2eScripts / name).string() + "'";
}

/// The stored text value of a key in the progress file, or "" when absent.
std::string stored(const fs::path& dir, const std::string& key)
{
  const std::string s = readFile(dir / "progress" / "xmlfile_pugi.xml");
  std::smatch m;
  return std::regex_search(s, m, std::regex("<" + key + " value=\"([^\"]*)\"")) ? m[1].str() : std::string();
}

} // namespace

TEST(TutorialRun, ANewPlayersFirstBattleFollowsItsHintsToAVictoryAndTheNextRunShowsNone)
{
  const fs::path dir = testsupport::scratchFolder("bg-tutorial", "first");
  const auto first = play(dir, script("tutorial_first_battle.txt"));
  ASSERT_EQ(first.status, 0) << first.output;
  for (const char* hint : {"battle_welcome", "battle_build", "battle_choose", "battle_wave", "battle_upgrade",
                           "battle_squad", "battle_airstrike"})
    EXPECT_EQ(stored(dir, std::string("tutorial") + hint), "2") << hint << ": shown and closed once";
  EXPECT_EQ(stored(dir, "showunitinfo_runner"), "yes") << "the first creep kind brought its icon";

  const auto second = play(dir, "--battle 0 " + script("tutorial_second_run.txt"));
  ASSERT_EQ(second.status, 0) << second.output;
  const std::string dump = readFile(dir / "second_run.json");
  ASSERT_FALSE(dump.empty());
  EXPECT_EQ(dump.find("\"type\": \"Tutorial\""), std::string::npos) << "no hint on the second run";
  fs::remove_all(dir);
}

TEST(TutorialRun, ABonusItemUsedFromTheBoxStaysUsedAfterARestart)
{
  const fs::path dir = testsupport::scratchFolder("bg-tutorial", "box");
  const auto used = play(dir, "--battle 0 " + script("box_item_used.txt"));
  ASSERT_EQ(used.status, 0) << used.output;
  const auto again = play(dir, "--battle 0 " + script("box_item_after_restart.txt"));
  ASSERT_EQ(again.status, 0) << again.output;
  EXPECT_EQ(stored(dir, "bonusitem1"), "1");
  fs::remove_all(dir);
}
