// @file The hero screens through the real binary: the squad panel, the hero screen and the battle that
// follows; a lost battle, the hero trial and the stored hero it leaves as it was.
#include "support/GameRuns.h"
#include "support/Process.h"

#include <gtest/gtest.h>

#include <ctime>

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

/// A fresh progress folder in `dir` holding these stored values.
void seed(const fs::path& dir, const std::string& entries)
{
  fs::create_directories(dir / "progress");
  std::ofstream(dir / "progress" / "xmlfile_pugi.xml")
      << "<?xml version=\"1.0\"?>\n<root>\n"
      << "\t<award_was_obtained_for_real_default value=\"1\" />\n"
      // Today's gift is taken: the daily pop-up stays away from the map these scripts play on.
      << "\t<GameOpenLastTime value=\"" << std::time(nullptr) << "\" />\n"
      << entries << "</root>\n";
}

testsupport::ProcessRun play(const fs::path& dir, const std::string& options, const char* script)
{
  return testsupport::runShell("cd '" + dir.string() + "' && '" + gameBinary() +
                               "' --fixed-dt 0.0166667 --seed 7 --null-video --userdata '" +
                               (dir / "progress").string() + "' " + options + " --script '" +
                               (kE2eScripts / script).string() + "' 2>&1");
}

} // namespace

TEST(HeroScreens, TheSquadPanelsHeroScreenBuysALevelAndTheBattleHasTheSquad)
{
  const fs::path dir = testsupport::scratchFolder("bg-heroes", "squad");
  seed(dir, "\t<level_passed value=\"2\" />\n\t<hero_boughthero1 value=\"yes\" />\n"
            "\t<hero_boughthero2 value=\"yes\" />\n\t<scores_1 value=\"1000\" />\n");
  const testsupport::ProcessRun run = play(dir, "", "hero_room_squad.txt");
  EXPECT_EQ(run.status, 0) << run.output;
  const std::string store = readFile(dir / "progress" / "xmlfile_pugi.xml");
  EXPECT_NE(store.find("<hero_exphero2 value=\"100.00\""), std::string::npos) << store;
  EXPECT_NE(store.find("<hero_current value=\"0,1\""), std::string::npos) << store;
  const std::string dump = readFile(dir / "hero_battle.json");
  EXPECT_NE(dump.find("\"name\": \"hero2\""), std::string::npos) << "the bought hero is in the battle";
  fs::remove_all(dir);
}

TEST(HeroScreens, ALostBattleOffersTheTrialAndTheStoredHeroStaysAsItWas)
{
  const fs::path dir = testsupport::scratchFolder("bg-heroes", "trial");
  seed(dir, "\t<hero_exphero2 value=\"40\" />\n\t<scores_3 value=\"20\" />\n");
  const testsupport::ProcessRun run = play(dir, "--battle 2 --call-waves", "hero_trial.txt");
  EXPECT_EQ(run.status, 0) << run.output;
  const std::string dump = readFile(dir / "trial_battle.json");
  EXPECT_NE(dump.find("\"name\": \"hero2\""), std::string::npos) << "the trial hero fights";
  EXPECT_EQ(dump.find("\"name\": \"hero1\""), std::string::npos) << "alone";
  const std::string store = readFile(dir / "progress" / "xmlfile_pugi.xml");
  EXPECT_NE(store.find("<hero_exphero2 value=\"40\""), std::string::npos) << store;
  fs::remove_all(dir);
}
