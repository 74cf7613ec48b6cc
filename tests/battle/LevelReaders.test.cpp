// @file The readers of a level file agree: what the launch window shows (the level table) is what the battle
// starts with, in every mode, and the headless screen keeps what the level gives it.
#include "GameBoardFixture.h"

#include "battle/HeadlessBattleView.h"
#include "foundation/Geometry.h"
#include "progress/LevelFile.h"

namespace {

TEST_F(BoardTest, TheBoardAndTheLevelTableReadTheSameLevel)
{
  // Level 2 has no hard block and no hard waves, level 1 no parameters at all: the root stands in for both.
  auto& table = LevelParams::shared();
  ASSERT_EQ(3, table.getLevelsCount());
  for (int index = 0; index < table.getLevelsCount(); ++index)
    for (GameMode mode : {GameMode::normal, GameMode::hard}) {
      SCOPED_TRACE("level " + std::to_string(index) + " " + gameModeToStr(mode));
      const bool hard = mode == GameMode::hard;
      board->clear();
      board->loadLevel(index, mode);
      EXPECT_EQ(table.getStartGear(index, hard), money(Counter::gears));
      EXPECT_EQ(table.getLives(index, hard), money(Counter::lives));
      EXPECT_EQ(table.getWaveCount(index, hard), static_cast<int>(WaveGenerator::shared().getWaves().size()));
      if (!hard) {
        std::set<std::string> excluded;
        for (const std::string& name : split(table.getExclude(index, false), ','))
          if (!name.empty())
            excluded.insert(name);
        EXPECT_EQ(excluded, board->getExcludedTowers());
      }
    }
}

TEST_F(BoardTest, TheHeadlessScreenKeepsWhatTheLevelGivesIt)
{
  const LevelFile level = readLevelText(
      "ini/maps/map0.xml",
      "<level><normal healths='3' star1='1' star2='2' star3='3' exclude='gun,laser' wave_cooldown='9'/>"
      "<routes><route name='0'><main><p x='0' y='0'/><p x='100' y='0'/></main></route></routes>"
      "<towerplaces><p x='10' y='10' active='yes'/><p x='10' y='10'/><p x='50' y='50'/></towerplaces>"
      "<waves><wave defaultname='creep_a'><c/></wave></waves>"
      "<decorations><base_point x='30' y='40' action='x'/><tree x='1' y='2'/></decorations></level>");
  HeadlessBattleView screen;
  screen.setCallWaves(true);
  GameBoard::setDesignScale(2);
  board->setView(&screen);
  board->loadLevel(0, GameMode::normal, level);
  EXPECT_FLOAT_EQ(9, screen.getWaveCooldown());
  EXPECT_EQ((std::vector<std::string>{"gun", "laser"}), screen.getExcludedTowers());
  ASSERT_EQ(2u, screen.getTowerPlaces().size()) << "a second place on the same spot is the first one";
  EXPECT_EQ(eng::Vec2(20, 20), screen.getTowerPlaces()[0]->getPosition()) << "places are scaled";
  const auto bases = screen.getDecorations("base_point");
  ASSERT_EQ(1u, bases.size());
  EXPECT_EQ(eng::Vec2(30, 40), bases[0]->getPosition()) << "decorations are not";
  EXPECT_EQ("x", bases[0]->getActionText());
  // The wave is called at once and its creep walks: the battle plays without a screen.
  board->startGame();
  play(5);
  EXPECT_EQ(1, screen.getIconsCreated());
  EXPECT_TRUE(board->isGameStarted());
  board->clear();
  board->setView(&view);
}

} // namespace
