// @file A battle left before its last wave (lost, or quit) leaves nothing of its waves to the next level.
#include "GameBoardFixture.h"

#include "battle/WaveGenerator.h"

#include <gtest/gtest.h>

namespace {

TEST_F(BoardTest, TheNextLevelStartsOnItsOwnFirstWaveAfterALostBattle)
{
  board->loadLevel(0, GameMode::normal);
  const std::size_t waves = WaveGenerator::shared().getWaves().size();
  ASSERT_GT(waves, 1u);
  board->startGame();
  play(3); // the first wave is under way, the rest still waiting
  // The player leaves (a defeat, the pause window's quit): the screen and its board go, nothing clears.
  board = std::make_unique<GameBoard>();
  board->setView(&view);
  board->loadLevel(0, GameMode::normal);
  EXPECT_EQ(WaveGenerator::shared().getWaves().size(), waves) << "only the new level's waves";
  ASSERT_FALSE(WaveGenerator::shared().getWaves().empty());
  EXPECT_EQ(WaveGenerator::shared().getWaves().front().index, 0);
}

} // namespace
