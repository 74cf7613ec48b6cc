// @file The battle screen's reset: the hint list is read again from the resources set after it, and the
// range circle (whose picture belongs to the render device that made it) goes.
#include "SceneFixture.h"

#include "scene/SceneData.h"
#include "scene/TowerMenus.h"
#include "scene/tutorial/TutorialManager.h"

#include <vector>

class SceneDataTest : public SceneTest {};

// The hints of another test's overlay stayed loaded: a campaign screen then opened one of them.
TEST_F(SceneDataTest, TheHintListIsReadAgainFromTheResourcesSetAfterTheReset)
{
  auto& files = eng::FileUtils::getInstance();
  const std::vector<std::string> shipped = files.getOverlayFolders();
  const std::vector<std::pair<bool, bool>> runs = {{true, true}, {false, false}, {true, true}};
  for (const auto& [overlay, fixtureHints] : runs) {
    SCOPED_TRACE(overlay ? "with the fixture's hints" : "shipped hints");
    std::vector<std::string> folders = shipped;
    if (overlay)
      folders.insert(folders.begin(), std::string(BG_FIXTURES_DIR) + "/scene/tutorial");
    files.setOverlayFolders(folders);
    resetSceneData();
    const auto& hints = TutorialManager::shared().getTutorials();
    EXPECT_EQ(hints.count("chain1") == 1, fixtureHints);
    EXPECT_EQ(hints.count("battle_welcome") == 1, !fixtureHints);
  }
  files.setOverlayFolders(shipped);
}

// The circle kept a texture of the first battle's render device; a battle drawn on another device
// (a headless frame after null-backend battles) showed no circle.
TEST_F(SceneDataTest, TheRangeCircleGoesWithTheReset)
{
  GameGS* screen = startBattle(0);
  TowerMenuBase::showRange(screen, {200, 200}, 80);
  ASSERT_TRUE(TowerMenuBase::rangeIsShown());
  eng::IntrusivePtr<eng::Node> circle = TowerMenuBase::rangeCircle();
  resetSceneData();
  EXPECT_EQ(TowerMenuBase::rangeCircle(), nullptr);
  EXPECT_EQ(circle->getParent(), nullptr) << "taken off the battle as well";
}
