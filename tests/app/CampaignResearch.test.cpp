// @file The campaign run researches for the battle it is about to play: the towers that battle's own mode
// leaves out of the build menu are not researched, and those it offers are.
#include "app/CampaignRun.h"

#include "battle/mlTowersInfo.h"
#include "engine/core/FileUtils.h"
#include "foundation/Config.h"
#include "foundation/StartUpSteps.h"
#include "foundation/UserData.h"
#include "progress/LevelFile.h"
#include "progress/ScoreCounter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

bool researched(const std::vector<std::string>& done, const std::string& tower)
{
  return std::any_of(done.begin(), done.end(),
                     [&](const std::string& d) { return d.rfind(tower + " ", 0) == 0; });
}

TEST(CampaignResearch, FollowsTheExclusionsOfTheModeToBePlayed)
{
  const auto dir = std::filesystem::temp_directory_path() / ("bg_research_" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  UserData::setDefaultFolder(dir.string());
  auto& files = eng::FileUtils::getInstance();
  files.setResourceRoot(BG_RESOURCES_DIR);
  files.setWritablePath(dir.string());
  startup::configureSearchPaths("rizuzovudu");
  startup::applyConfigDefaults(Config::shared(), "");
  mlTowersInfo::shared().load();

  // The shipped level 13 keeps one tower out of its normal battle and none out of its survival battle.
  const int level = 12;
  const LevelFile file = readLevelFile(level);
  const std::vector<std::string> normalOut = file.params(GameMode::normal).excludeList();
  ASSERT_EQ(1u, normalOut.size());
  ASSERT_TRUE(file.params(GameMode::survival).exclude.empty());
  const std::string tower = normalOut.front();

  for (GameMode mode : {GameMode::normal, GameMode::survival}) {
    SCOPED_TRACE(gameModeToStr(mode));
    UserData::shared().clear();
    ScoreCounter::shared().reset();
    ScoreCounter::shared().setMoney(Counter::gold, 1000000, false);
    const std::vector<std::string> done = CampaignRun::researchFor(level, mode);
    EXPECT_FALSE(done.empty());
    EXPECT_EQ(mode == GameMode::survival, researched(done, tower));
  }
  UserData::shared().clear();
  ScoreCounter::shared().reset();
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
}

} // namespace
