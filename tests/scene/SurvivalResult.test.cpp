// @file The survival result line counts the run in the level's best score before the score is stored.
#include "SceneFixture.h"

#include "foundation/UserData.h"
#include "platform/Leaderboard.h"
#include "scene/SurvivalResult.h"

namespace {

TEST_F(SceneTest, SurvivalResultShowsTheRunAndTheBest)
{
  UserData::shared().clear();
  Leaderboard::submitScore(12, 5000);
  const std::string lower = survivalResultText(12, 300);
  EXPECT_NE(lower.find(": 300"), std::string::npos) << lower;
  EXPECT_NE(lower.find(": 5000"), std::string::npos) << lower;
  const std::string higher = survivalResultText(12, 9000);
  EXPECT_EQ(higher.find("5000"), std::string::npos) << "a new best shows at once: " << higher;
  EXPECT_EQ(5000, Leaderboard::getScoreLevel(12)) << "showing stores nothing";
}

} // namespace
