// @file Scripted play through the real binary: hand-written walks through the real screens, a recorded game
// replayed to the same report, the same dump with and without drawing, and the refusals.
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

using testsupport::gameBinary;
using testsupport::kE2eScripts;
using testsupport::readFile;

constexpr const char* kDeterministic = "--fixed-dt 0.0166667 --seed 7";

struct GameRun {
  int status;
  std::string output;
};

/// Runs the game in `dir` (a fresh progress folder inside it) with the given options; stderr is kept.
GameRun play(const fs::path& dir, const std::string& options)
{
  const std::string command = "cd '" + dir.string() + "' && '" + gameBinary() + "' " + kDeterministic +
                              " --userdata '" + (dir / "progress").string() + "' " + options + " 2>&1";
  const testsupport::ProcessRun run = testsupport::runShell(command);
  return {run.status, run.output};
}

std::string script(const char* name)
{
  return (kE2eScripts / name).string();
}

} // namespace

TEST(ScriptedPlay, WalksFromTheTitleToABattleAndBackToTheMap)
{
  const fs::path dir = testsupport::scratchFolder("bg-script", "walk");
  const GameRun run = play(dir, "--null-video --script '" + script("walk_pause_quit.txt") + "'");
  EXPECT_EQ(run.status, 0) << run.output;
  const std::string dump = readFile(dir / "walk.json");
  EXPECT_NE(dump.find("\"name\": \"MapScene\""), std::string::npos) << "the dump is of the map";
  EXPECT_NE(dump.find("\"callback\": \"laboratory\""), std::string::npos);
  fs::remove_all(dir);
}

TEST(ScriptedPlay, WinsTheFirstLevelAndTheMapShowsItsStars)
{
  const fs::path dir = testsupport::scratchFolder("bg-script", "win");
  const GameRun run = play(dir, "--null-video --script '" + script("win_level1.txt") + "'");
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_NE(readFile(dir / "progress" / "xmlfile_pugi.xml").find("levelstars_0"), std::string::npos);
  fs::remove_all(dir);
}

TEST(ScriptedPlay, ARecordedGameReplaysToTheSameReport)
{
  const fs::path dir = testsupport::scratchFolder("bg-script", "record");
  const std::string battle = "--null-video --battle 0 --max-seconds 90 ";
  fs::create_directories(dir / "first");
  const GameRun recorded = play(dir / "first", battle + "--script '" + script("battle_build.txt") +
                                                   "' --record ../game.txt --report ../recorded.json");
  ASSERT_EQ(recorded.status, 0) << recorded.output;
  const std::string game = readFile(dir / "game.txt");
  EXPECT_NE(game.find("tap 328.38"), std::string::npos) << "taps are written as coordinates:\n" << game;
  EXPECT_EQ(game.find("tap item"), std::string::npos);
  for (const char* replay : {"second", "third"}) {
    fs::create_directories(dir / replay);
    const GameRun again = play(dir / replay, battle + "--script ../game.txt --report ../" + replay + ".json");
    ASSERT_EQ(again.status, 0) << again.output;
    EXPECT_EQ(readFile(dir / (std::string(replay) + ".json")), readFile(dir / "recorded.json")) << replay;
  }
  EXPECT_NE(readFile(dir / "recorded.json").find("\"spentOnTowers\": 230"), std::string::npos)
      << "the scripted towers were built:\n"
      << readFile(dir / "recorded.json");
  fs::remove_all(dir);
}

TEST(ScriptedPlay, TheSameScriptGivesTheSameDumpWithAndWithoutDrawing)
{
  const fs::path dir = testsupport::scratchFolder("bg-script", "dump");
  const std::string launch = "at 6 tap item pushGame\nat 8 tap node //flag0\nat 9 dump launch.json\n";
  std::ofstream(dir / "launch.txt") << launch;
  for (const char* mode : {"null", "headless"}) {
    fs::create_directories(dir / mode);
    const GameRun run =
        play(dir / mode, std::string(mode == std::string("null") ? "--null-video" : "--headless") +
                             " --window 683x384 --script ../launch.txt --dump-scene end.json");
    ASSERT_EQ(run.status, 0) << run.output;
  }
  const std::string dump = readFile(dir / "null" / "launch.json");
  EXPECT_NE(dump.find("\"callback\": \"pushgame_normalmode\""), std::string::npos);
  EXPECT_EQ(dump, readFile(dir / "headless" / "launch.json"));
  EXPECT_EQ(readFile(dir / "null" / "end.json"), readFile(dir / "headless" / "end.json"))
      << "--dump-scene at the end";
  fs::remove_all(dir);
}

// Texts are only measured when nothing is drawn, and pictures only sized: the battle screen must still be
// laid out to the pixel as when everything is rasterised.
TEST(ScriptedPlay, ASurvivalBattleIsLaidOutTheSameWithAndWithoutDrawing)
{
  const fs::path dir = testsupport::scratchFolder("bg-script", "survival");
  for (const char* mode : {"null", "headless"}) {
    fs::create_directories(dir / mode);
    const GameRun run =
        play(dir / mode, std::string(mode == std::string("null") ? "--null-video" : "--headless") +
                             " --battle 12 --mode survival --autoplay --call-waves --script '" +
                             script("survival_hud_dump.txt") + "'");
    ASSERT_EQ(run.status, 0) << run.output;
  }
  const std::string dump = readFile(dir / "null" / "survival.json");
  EXPECT_NE(dump.find("GameGS"), std::string::npos) << "the dump is of the battle";
  EXPECT_EQ(dump, readFile(dir / "headless" / "survival.json"));
  fs::remove_all(dir);
}

TEST(ScriptedPlay, StopsOnWhatDoesNotMatchAndRefusesMalformedScripts)
{
  const fs::path dir = testsupport::scratchFolder("bg-script", "refuse");
  const struct {
    const char* script;
    int status;
    const char* message;
  } cases[] = {
      {"at 6 tap item shopp\n", 1,
       "s.txt:1: at 6 tap item shopp: no visible enabled menu item has the callback \"shopp\""},
      {"at 6 tap item pushGame\nat 8 tap text \"Nowhere\"\n", 1, "s.txt:2:"},
      {"at 6 tap node //nothing/here\n", 1, "no visible node at \"//nothing/here\""},
      {"at 6 expect scene MapScene\n", 1, "expected scene MapScene, the running scene is TitleScene"},
      {"at 6 expect store levelstars_0 3\n", 1, "it is \"\""},
      {"at 6 quit\nat 7 tap item\n", 2, "s.txt:2: \"tap item\" takes one name"},
  };
  for (const auto& c : cases) {
    std::ofstream(dir / "s.txt") << c.script;
    const GameRun run = play(dir, "--null-video --script s.txt");
    EXPECT_EQ(run.status, c.status) << c.script << run.output;
    EXPECT_NE(run.output.find(c.message), std::string::npos) << c.script << run.output;
  }
  // A run limit that ends the game before the script's last line is a failure, not a pass.
  std::ofstream(dir / "s.txt") << "at 6 expect scene TitleScene\nat 60 tap item pushGame\n";
  const GameRun cut = play(dir, "--null-video --max-seconds 10 --script s.txt");
  EXPECT_EQ(cut.status, 1) << cut.output;
  EXPECT_NE(cut.output.find("s.txt:2: at 60 tap item pushGame: the run ended before this line ran"),
            std::string::npos)
      << cut.output;
  // What could be tapped is named, so that the author sees the right name at once.
  std::ofstream(dir / "s.txt") << "at 6 tap item shopp\n";
  EXPECT_NE(play(dir, "--null-video --script s.txt").output.find("pushGame"), std::string::npos);
  fs::remove_all(dir);
}

// A store that parses but is nested far past its flat shape would cost its depth squared to save; the
// game refuses it, plays with the backup, and the quit writes a small store and keeps the refused one.
TEST(ScriptedPlay, ANestedStoreIsSetAsideAndTheBackupPlays)
{
  const fs::path dir = testsupport::scratchFolder("bg-script", "nested");
  fs::create_directories(dir / "progress");
  std::string nested = "<root>";
  for (int i = 0; i < 50000; ++i)
    nested += "<a>";
  for (int i = 0; i < 50000; ++i)
    nested += "</a>";
  nested += "</root>";
  std::ofstream(dir / "progress" / "xmlfile_pugi.xml") << nested;
  std::ofstream(dir / "progress" / "xmlfile_pugi.xml.bak")
      << "<root><level_passed value=\"2\"/><marker value=\"from_backup\"/></root>";
  const GameRun run = play(dir, "--null-video --script '" + script("store_from_backup.txt") + "'");
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_NE(run.output.find("using the backup"), std::string::npos) << run.output;
  EXPECT_LT(fs::file_size(dir / "progress" / "xmlfile_pugi.xml"), 64u * 1024);
  EXPECT_NE(readFile(dir / "progress" / "xmlfile_pugi.xml").find("from_backup"), std::string::npos);
  EXPECT_EQ(readFile(dir / "progress" / "xmlfile_pugi.xml.bad"), nested) << "the refused store is kept whole";
  fs::remove_all(dir);
}

// Progress that cannot be saved is told in a window and fails the run; the same run with a writable
// folder succeeds.
TEST(ScriptedPlay, AnUnsavableStoreIsShownAndFailsTheRun)
{
  const fs::path dir = testsupport::scratchFolder("bg-script", "unsavable");
  fs::create_directories(dir / "progress" / "xmlfile_pugi.xml" / "in-the-way");
  const GameRun run = play(dir, "--null-video --script '" + script("title_quit.txt") + "'");
  EXPECT_EQ(run.status, 1) << run.output;
  EXPECT_NE(run.output.find("message box: Progress not saved"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("brassguard: the progress could not be saved to"), std::string::npos)
      << run.output;
  fs::remove_all(dir / "progress");
  const GameRun fine = play(dir, "--null-video --script '" + script("title_quit.txt") + "'");
  EXPECT_EQ(fine.status, 0) << fine.output;
  fs::remove_all(dir);
}
