// @file A battle played through the real binary by script, in German with the keyboard: the wave preview,
// tower figures and range, the research lock's notice, the pause window's texts.
#include "support/Process.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace fs = std::filesystem;

// The game runs inside the scratch folder, so files the script names by relative path land there;
// the script's own path must therefore not depend on the working directory. `--battle 0` skips the
// title and the map.
TEST(FeelScripts, AGermanBattleByKeyboardShowsWhatThePlayerNeeds)
{
  const fs::path dir = testsupport::scratchFolder("bg-feel", "de");
  const std::string script = std::string(BG_SOURCE_DIR) + "/tests/e2e/scripts/feel_battle_de.txt";
  const auto run = testsupport::runShell(
      "cd '" + dir.string() + "' && SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy '" + BG_BINARY +
      "' --fixed-dt 0.0166667 --seed 7 --userdata '" + (dir / "progress").string() +
      "' --null-video --lang de --battle 0 --script '" + script + "' 2>&1");
  // The exit status is the whole verdict: a failed expectation in the script, or a run that ends
  // before its last line, gives a status other than 0, and the output names the script line.
  EXPECT_EQ(run.status, 0) << run.output;
  fs::remove_all(dir);
}

// No `--battle` here: the game opens on the title, and the script has to find its own way into the
// battle on a progress folder that starts out empty.
TEST(FeelScripts, TheFirstBattlesBuildingHintLetsGoOfAPlayerWhoTapsElsewhere)
{
  const fs::path dir = testsupport::scratchFolder("bg-feel", "hint");
  const std::string script = std::string(BG_SOURCE_DIR) + "/tests/e2e/scripts/feel_hint_letgo.txt";
  const auto run =
      testsupport::runShell("cd '" + dir.string() + "' && SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy '" +
                            BG_BINARY + "' --fixed-dt 0.0166667 --seed 7 --userdata '" +
                            (dir / "progress").string() + "' --null-video --script '" + script + "' 2>&1");
  EXPECT_EQ(run.status, 0) << run.output;
  fs::remove_all(dir);
}

TEST(FeelScripts, TheBackKeyClosesTheTitlesSettingsWindowAndNotTheGame)
{
  const fs::path dir = testsupport::scratchFolder("bg-feel", "back");
  const std::string script = std::string(BG_SOURCE_DIR) + "/tests/e2e/scripts/feel_settings_back.txt";
  const auto run =
      testsupport::runShell("cd '" + dir.string() + "' && SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy '" +
                            BG_BINARY + "' --fixed-dt 0.0166667 --seed 7 --userdata '" +
                            (dir / "progress").string() + "' --null-video --script '" + script + "' 2>&1");
  EXPECT_EQ(run.status, 0) << run.output;
  // The script's dump proves that the game was still running after the back key. It must be looked
  // up before the folder is removed.
  EXPECT_TRUE(fs::exists(dir / "settings_back.json")) << "the game ended before the script did:\n"
                                                      << run.output;
  fs::remove_all(dir);
}
