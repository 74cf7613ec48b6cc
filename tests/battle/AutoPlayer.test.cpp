// @file Tests of the automatic player's rules on whole battles.
#include "GameBoardFixture.h"

#include "battle/AutoPlayer.h"
#include "battle/TowerPlace.h"

namespace {
// Drives a player and the board together in simulated time, so a battle of many minutes runs
// without waiting.
class AutoPlayerTest : public BoardTest {
protected:
  // Plays the battle with a play step every 1.5 s of battle time, as the screen's timer does.
  void playWith(AutoPlayer& player, float seconds)
  {
    const float dt = 1.0f / 60;
    // Starts at a full interval, so the first play step comes before the first board update.
    float sinceStep = 1.5f;
    // The time limit ends the loop even if the battle does not; the caller then checks
    // isGameFinished.
    for (float t = 0; t < seconds && !board->isGameFinished(); t += dt) {
      sinceStep += dt;
      if (sinceStep >= 1.5f) {
        sinceStep = 0;
        player.playStep(*board, {});
      }
      board->update(dt);
    }
  }
};

TEST_F(AutoPlayerTest, BuildsOnFreePlacesThenUpgradesAndWins)
{
  UserData::shared().tower_upgradeLevel("gun", 2);
  board->loadLevel(2, GameMode::normal);
  board->startGame();
  const auto player = eng::make<AutoPlayer>();
  player->init(false, true, 1, false, -1, false);
  playWith(*player, 900);
  ASSERT_TRUE(board->isGameFinished());
  EXPECT_GT(board->getFinishParams().livesLeft, 0);
  EXPECT_EQ(20, board->getFinishParams().wavesFinished);
  EXPECT_EQ("gun", player->getLastTower()) << "one tower kind: it is built again and again";
  int towers = 0, upgraded = 0;
  for (const UnitPtr& u : board->getUnits())
    if (u->getType() == UnitType::tower) {
      ++towers;
      upgraded += u->getLevel() == 2 ? 1 : 0;
    }
  EXPECT_EQ(6, towers) << "every place taken";
  EXPECT_GT(upgraded, 0) << "with no free place left the gears go into upgrades";
  // Ends the round for the player: the list of built towers is emptied and the level index, given
  // as -1 to init, becomes 1.
  player->victoryCheck();
  EXPECT_EQ(1, player->getLevelIndex());
  EXPECT_TRUE(player->getBuiltTowers().empty());
}

TEST_F(AutoPlayerTest, BoostsGearsAndLivesBeforeTheFirstWaveAndPressesTheWaveButton)
{
  board->loadLevel(0, GameMode::normal);
  view.callWaves = false;
  board->startGame();
  const auto player = eng::make<AutoPlayer>();
  player->init(true, false, 3, true, 4, false);
  EXPECT_EQ(4, player->getLevelIndex());
  int presses = 0;
  AutoPlayer::WaveButton button;
  button.present = true;
  button.delay = 10;
  // Counts in a local by reference, so the button must not be used after this test returns.
  button.press = [&] { ++presses; };
  player->playStep(*board, button);
  // The level starts with 300 gears: 300 + 150 = 450, less 100 for the tower, leaves 350.
  EXPECT_EQ(300 + 150 - 100, money(Counter::gears)) << "half again, then one tower bought";
  EXPECT_EQ(99999, money(Counter::lives));
  // The button's delay of 10 does not hold the first press back.
  EXPECT_EQ(1, presses) << "before the first wave the button is pressed at once";
}

TEST_F(AutoPlayerTest, NoAffordableTowerBuildsNothing)
{
  board->loadLevel(0, GameMode::hard);
  board->startGame();
  // Set after the level has started, so that it replaces the level's own starting sum.
  ScoreCounter::shared().setMoney(Counter::gears, 10, false);
  const auto player = eng::make<AutoPlayer>();
  player->init(false, true, 1, false, -1, false);
  // Calls the building step directly, so no boost or wave button can change the gears.
  player->buildStep(*board);
  EXPECT_TRUE(player->getBuiltTowers().empty());
  EXPECT_EQ(10, money(Counter::gears));
}
} // namespace
