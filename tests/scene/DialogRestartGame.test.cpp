// @file The close-the-application notice after the full-screen switch.
#include "SceneFixture.h"

#include "scene/DialogRestartGame.h"

class DialogRestartGameTest : public SceneTest {};

TEST_F(DialogRestartGameTest, NoClosesTheNoticeAndYesEndsTheApplicationOnce)
{
  GameGS* screen = startBattle(0);
  auto* scene = dynamic_cast<SmartScene*>(screen->getParent());
  auto notice = DialogRestartGame::createAndRun();
  ASSERT_NE(notice, nullptr);
  ASSERT_EQ(scene->getStack().size(), 2u);
  EXPECT_NE(notice->getButtons()->getChildByName("yes"), nullptr);
  // Both answers come before a step, so the notice itself must drop the second. Had the "yes" got
  // through, isEnded below would be true.
  notice->answer(false);
  notice->answer(true); // the first answer counts
  steps(2);
  EXPECT_EQ(scene->getStack().size(), 1u);
  EXPECT_FALSE(eng::Director::getInstance().isEnded());

  auto closing = DialogRestartGame::createAndRun();
  ASSERT_NE(closing, nullptr);
  // Ending comes last, as the Director is shared by the whole process; it takes effect at once,
  // without a step.
  closing->answer(true);
  EXPECT_TRUE(eng::Director::getInstance().isEnded());
}
