// @file The campaign's screens through the real binary: buying in the shop and researching in the laboratory
// carry into the battle, a player short of gold lands in the shop, and the settings switches are stored.
#include "progress/ScoreByTime.h"
#include "support/GameRuns.h"
#include "support/Process.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace {

using testsupport::gameBinary;
using testsupport::kE2eScripts;

/// Plays a script on a fresh progress folder (or one holding `store`); a failed expectation is exit 1 with
/// the script's line.
testsupport::ProcessRun playScript(const std::string& name, const std::string& store = std::string())
{
  const fs::path dir = testsupport::scratchFolder("bg-campaign", name);
  if (!store.empty()) {
    fs::create_directories(dir / "progress");
    std::ofstream(dir / "progress" / "xmlfile_pugi.xml") << store;
  }
  const testsupport::ProcessRun run = testsupport::runShell(
      "cd '" + dir.string() + "' && SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy '" + gameBinary() +
      "' --fixed-dt 0.0166667 --seed 7 --null-video --userdata '" + (dir / "progress").string() +
      "' --script '" + (kE2eScripts / (name + ".txt")).string() + "' 2>&1");
  fs::remove_all(dir);
  return run;
}

TEST(CampaignScreens, ABonusItemBoughtInTheShopReachesTheBattle)
{
  const auto run = playScript("shop_item_battle");
  EXPECT_EQ(run.status, 0) << run.output;
}

TEST(CampaignScreens, TheResearchedLevelIsOfferedInTheBattle)
{
  const auto run = playScript("lab_research_battle");
  EXPECT_EQ(run.status, 0) << run.output;
}

TEST(CampaignScreens, ShortOfGoldTheLaboratoryAndTheShopLeadToTheGoldOffers)
{
  const auto run = playScript("short_of_gold");
  EXPECT_EQ(run.status, 0) << run.output;
}

TEST(CampaignScreens, ShortOfFuelTheMapAndThePauseWindowLeadToTheFuelOffers)
{
  // One fuel, and the refill clock just started: the first level takes it, nothing refills meanwhile.
  const std::string store = "<?xml version=\"1.0\"?>\n<root><scores_3 value=\"1\"/><scores_4 value=\"600\"/>"
                            "<score_timer value=\"" +
                            ScoreByTime::makeStamp(std::time(nullptr)) + "\"/></root>\n";
  const auto run = playScript("short_of_fuel", store);
  EXPECT_EQ(run.status, 0) << run.output;
}

TEST(CampaignScreens, SettingsFromTheTitleAndTheMapAreStored)
{
  const auto run = playScript("settings");
  EXPECT_EQ(run.status, 0) << run.output;
}

} // namespace
