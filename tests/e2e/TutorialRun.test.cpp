// @file A new player's first battle through the real binary: the first hint is counted as shown in the
// progress file, the starting stock of bonus items is there for the box, and the first creep kind is
// marked as introduced; a second run of the level does not show the hint again once it was closed.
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

std::string binary()
{
  const char* other = std::getenv("BG_E2E_BINARY");
  return other && *other ? other : BG_BINARY;
}

testsupport::ProcessRun run(const fs::path& userdata, const std::string& args)
{
  return testsupport::runShell("SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy '" + binary() + "' --userdata '" +
                               userdata.string() + "' " + args + " 2>&1");
}

/// The stored text value of a key, or "" when absent.
std::string stored(const fs::path& userdata, const std::string& key)
{
  std::ifstream in(userdata / "xmlfile_pugi.xml", std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  std::smatch m;
  const std::string s = text.str();
  return std::regex_search(s, m, std::regex("<" + key + " value=\"([^\"]*)\"")) ? m[1].str() : std::string();
}

} // namespace

TEST(TutorialRun, AFreshProfileMeetsTheFirstHintTheBoxStockAndTheFirstNewEnemy)
{
  const fs::path dir = testsupport::scratchFolder("brassguard-e2e", "tutorial");
  const fs::path userdata = dir / "userdata";
  const auto first =
      run(userdata, "--null-video --battle 0 --autoplay --fixed-dt 0.0166667 --seed 7 --max-seconds 30");
  ASSERT_EQ(first.status, 0) << first.output;
  EXPECT_EQ(stored(userdata, "tutorialbattle_welcome"), "1") << "the welcome hint opened and stays open";
  EXPECT_EQ(stored(userdata, "bonusitem1"), "2") << "the box's starting stock";
  EXPECT_EQ(stored(userdata, "showunitinfo_runner"), "yes") << "the first creep kind brought its icon";

  // The player closes the hint (as the manager counts it) and plays the level again: no hint.
  {
    std::ifstream in(userdata / "xmlfile_pugi.xml", std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    std::string s = std::regex_replace(text.str(), std::regex("<tutorialbattle_welcome value=\"1\""),
                                       "<tutorialbattle_welcome value=\"2\"");
    s = std::regex_replace(s, std::regex("<usetutorial value=\"[^\"]*\""), "<usetutorial value=\"no\"");
    std::ofstream(userdata / "xmlfile_pugi.xml", std::ios::binary) << s;
  }
  const auto second =
      run(userdata, "--null-video --battle 0 --autoplay --fixed-dt 0.0166667 --seed 7 --max-seconds 10");
  ASSERT_EQ(second.status, 0) << second.output;
  EXPECT_EQ(stored(userdata, "tutorialbattle_welcome"), "2");
  EXPECT_EQ(stored(userdata, "tutorialbattle_build"), "");
  fs::remove_all(dir);
}
