// @file The reset of the game data: the catalogues a first use loads are read again, from the resources
// set after the reset, as in a fresh process; the battle's own state is forgotten.
#include "battle/GameData.h"

#include "battle/Targeting.h"
#include "battle/WaveGenerator.h"
#include "battle/mlTowersInfo.h"
#include "engine/core/FileUtils.h"
#include "progress/LevelParams.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct ResourceSet {
  const char* root;
  int levels;
  bool towers;
};

} // namespace

// The content check gave other answers when it ran after another check or test in one process: the
// catalogues made by the first use kept that run's resources.
TEST(GameData, CataloguesAreReadAgainFromTheResourcesSetAfterTheReset)
{
  const std::vector<ResourceSet> sets = {
      {BG_FIXTURES_DIR "/progress", 2, false},
      {BG_FIXTURES_DIR "/battle/levels", 3, true},
      {BG_FIXTURES_DIR "/progress", 2, false},
  };
  auto& files = eng::FileUtils::getInstance();
  for (const ResourceSet& set : sets) {
    SCOPED_TRACE(set.root);
    files.setResourceRoot(set.root);
    files.setSearchPaths({""});
    resetGameData();
    EXPECT_EQ(LevelParams::shared().getLevelsCount(), set.levels);
    std::vector<std::string> towers;
    mlTowersInfo::shared().fetch(towers);
    EXPECT_EQ(!towers.empty(), set.towers);
  }
  files.reset();
  resetGameData();
}

TEST(GameData, TheWavesAndTheTargetingMetricsOfTheLastBattleAreForgotten)
{
  TargetingMetrics custom;
  custom.isometric = 3;
  TargetingMetrics::setCurrent(custom);
  resetGameData();
  EXPECT_NE(TargetingMetrics::current().isometric, 3) << "read from the configuration again";
  EXPECT_EQ(WaveGenerator::shared().getWavesCount(), 0);
}
