// @file The survival list: a panel per entry with its best score, entering through the list with enough
// gold (and the level's fuel), the shop otherwise, and the best scores kept in the progress store.
#include "../CampaignFixture.h"

#include "campaign/survival/BestScoresLayer.h"
#include "campaign/survival/SurvivalLayer.h"
#include "engine/core/Label.h"
#include "foundation/NodeHelpers.h"
#include "framework/SmartScene.h"
#include "platform/Leaderboard.h"

namespace {

// Tests the survival list, its entry conditions and the score table over the map scene. Scores go
// in through Leaderboard and are read back from the panels and table rows, while entering is
// judged by the battles and screens that the fixture records. The entries are levels 12, 13 and
// 14, shown at places 1, 2 and 3.
class SurvivalTest : public campaigntest::Stage {
protected:
  SurvivalTest()
  {
    resourceRoot = BG_RESOURCES_DIR "/";
    design = {1024, 768};
  }
  void SetUp() override
  {
    Stage::SetUp();
    runScene(MapLayer::scene());
  }
  static void setMoney(int id, int v) { ScoreCounter::shared().setMoney(id, v, true); }
  static SmartScene* scene()
  {
    return dynamic_cast<SmartScene*>(eng::Director::getInstance().getRunningScene());
  }
  // Panels are named by place, counted from 1, so "2" is the entry with index 1. A place that does
  // not exist gives null, but the list itself must already have its "levels" child.
  static LevelColumn* panel(eng::Node* list, const char* place)
  {
    return dynamic_cast<LevelColumn*>(list->getChildByName("levels")->getChildByName(place));
  }
};

TEST_F(SurvivalTest, BestScoresKeepTheBestAndSurviveARestart)
{
  // A level never played reads as 0 and not as an error.
  EXPECT_EQ(0, Leaderboard::getScoreLevel(13));
  EXPECT_TRUE(Leaderboard::submitScore(13, 420));
  // submitScore() returns true only for a new record: 300 after 420 is turned down, and 900 then
  // replaces the 420. A negative level or score is refused as well.
  EXPECT_FALSE(Leaderboard::submitScore(13, 300));
  EXPECT_TRUE(Leaderboard::submitScore(13, 900));
  EXPECT_FALSE(Leaderboard::submitScore(-1, 5));
  EXPECT_FALSE(Leaderboard::submitScore(13, -5));
  // The store is read from disk again, so the record must have been written and not just
  // remembered.
  UserData::shared().open();
  EXPECT_EQ(900, Leaderboard::getScoreLevel(13));
  EXPECT_EQ(0, UserData::shared().level_getScoresByIndex(13)) << "the star record is another key";
}

TEST_F(SurvivalTest, TheListShowsAPanelPerEntryWithItsBestScore)
{
  Leaderboard::submitScore(13, 777);
  ASSERT_TRUE(SurvivalLayer::open(""));
  advance(0.1f);
  auto* list = dynamic_cast<SurvivalLayer*>(scene()->getStack().back().get());
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(3u, list->getLevels().size());
  ASSERT_EQ(3u, list->getChildByName("levels")->getChildrenCount());
  LevelColumn* second = panel(list, "2");
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(13, second->getLevel().number) << "place 2 shows the second entry";
  auto* best = dynamic_cast<eng::Label*>(getNodeByPath(second, "score/value"));
  ASSERT_NE(best, nullptr);
  EXPECT_EQ("777", best->getString());
  EXPECT_EQ(150, list->getPrice(13));
  // A level that is not on the list gives -1, which cannot be mistaken for a price.
  EXPECT_EQ(-1, list->getPrice(99));
}

TEST_F(SurvivalTest, EnteringNeedsThePriceAndTheLevelsFuel)
{
  // Enough for place 1 but not for the 400 of place 3, so the same balance serves both the refused
  // and the accepted entry.
  setMoney(Counter::gold, 100);
  setMoney(Counter::fuel, 10);
  auto list = SurvivalLayer::create();
  ASSERT_NE(list, nullptr);
  scene()->pushLayer(list, true);
  advance(0.1f);
  ASSERT_NE(panel(list.get(), "3"), nullptr);
  panel(list.get(), "3")->get_callback_by_description("play")(nullptr);
  EXPECT_TRUE(battles.empty()) << "400 gold needed";
  ASSERT_FALSE(opened.empty());
  EXPECT_EQ("shop", opened.back().first);
  EXPECT_EQ(nullptr, list->getParent()) << "the list closes whatever follows";
  EXPECT_EQ(100, ScoreCounter::shared().getMoney(Counter::gold)) << "the list charges nothing";

  // Playing closes the list even when the entry is refused, so each attempt needs a new one.
  auto again = SurvivalLayer::create();
  scene()->pushLayer(again, true);
  advance(0.1f);
  // The gold is unchanged and covers place 1, as the third attempt shows, so this refusal comes
  // from the fuel alone.
  setMoney(Counter::fuel, 0);
  panel(again.get(), "1")->get_callback_by_description("play")(nullptr);
  EXPECT_TRUE(battles.empty()) << "the level's own fuel is checked too";

  setMoney(Counter::fuel, 10);
  auto third = SurvivalLayer::create();
  scene()->pushLayer(third, true);
  advance(0.1f);
  panel(third.get(), "1")->get_callback_by_description("play")(nullptr);
  advance(0.5f);
  ASSERT_EQ(1u, battles.size());
  EXPECT_EQ(12, battles[0].first);
  EXPECT_EQ(GameMode::survival, battles[0].second);
}

} // namespace

namespace {

// Checks the rows first as plain data and then on the screen. Levels 12 to 14 always come first; a
// level outside them, such as 3, is added as a fourth, selected row, and -1 asks for no extra
// level.
TEST_F(SurvivalTest, TheScoreTableListsTheSurvivalLevelsAndTheAskedOne)
{
  Leaderboard::submitScore(14, 1200);
  Leaderboard::submitScore(3, 880);
  const auto rows = BestScoresLayer::rowsFor(3);
  ASSERT_EQ(4u, rows.size()) << "three survival maps, then the campaign level asked for";
  EXPECT_EQ(12, rows[0].level);
  EXPECT_EQ(1200, rows[2].score);
  EXPECT_FALSE(rows[2].selected);
  EXPECT_EQ(3, rows[3].level);
  EXPECT_EQ(880, rows[3].score);
  EXPECT_TRUE(rows[3].selected);
  EXPECT_EQ(3u, BestScoresLayer::rowsFor(-1).size());

  // From a survival panel's score button.
  ScreenOpeners::shared().set("leaderboard", &BestScoresLayer::open);
  auto list = SurvivalLayer::create();
  scene()->pushLayer(list, true);
  advance(0.1f);
  // Place 3 is level 14, which already has a row in the table. The screen must therefore select
  // the third row and not add a fourth.
  panel(list.get(), "3")->get_callback_by_description("show_scores")(nullptr);
  advance(0.1f);
  auto* table = dynamic_cast<BestScoresLayer*>(scene()->getStack().back().get());
  // Unset before the first ASSERT, because a failure there would leave the test early and keep the
  // opener registered for later tests.
  ScreenOpeners::shared().set("leaderboard", nullptr);
  ASSERT_NE(table, nullptr);
  ASSERT_EQ(3u, table->getRows().size());
  EXPECT_TRUE(table->getRows()[2].selected);
  auto* score = dynamic_cast<eng::Label*>(getNodeByPath(table, "rows/row3/score"));
  ASSERT_NE(score, nullptr);
  EXPECT_EQ("1200", score->getString());
}

} // namespace
