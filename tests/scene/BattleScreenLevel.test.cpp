// @file The battle screen takes its part of the level (decorations, wave countdown) from the level reader.
#include "SceneFixture.h"

#include "battle/Decoration.h"
#include "progress/LevelFile.h"

#include <algorithm>

namespace {

TEST_F(SceneTest, TheScreenPlacesTheLevelsDecorationsAndItsModesCountdown)
{
  // The shipped level 5 has eight decorations; its survival block names a countdown the screen never reads.
  const int index = 4;
  const LevelFile level = readLevelFile(index);
  ASSERT_EQ(8u, level.decorations.size());
  const struct {
    GameMode mode;
    float cooldown;
  } cases[] = {{GameMode::normal, 30}, {GameMode::hard, 25}, {GameMode::survival, 25}};
  for (const auto& c : cases) {
    SCOPED_TRACE(gameModeToStr(c.mode));
    TearDown();
    SetUp();
    GameGS* screen = startBattle(index, c.mode);
    EXPECT_FLOAT_EQ(c.cooldown, screen->getWaveCooldown());
    EXPECT_FLOAT_EQ(level.waveCooldown(c.mode), screen->getWaveCooldown());
    for (const LevelFile::Decoration& d : level.decorations) {
      const auto shown = screen->getDecorations(d.name);
      ASSERT_FALSE(shown.empty()) << d.name;
      const bool placed = std::any_of(shown.begin(), shown.end(), [&](const auto& node) {
        return node->getPosition() == d.position && node->getActionText() == d.action;
      });
      EXPECT_TRUE(placed) << d.name << " at " << d.position.x << "," << d.position.y;
    }
  }
}

} // namespace
