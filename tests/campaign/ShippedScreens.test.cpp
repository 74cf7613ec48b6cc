// @file The shipped title, map and launch windows load without a complaint about their own files, and
// the map's flags and paths come from the shipped locations. BG_CAMPAIGN_SHOTS=dir saves screenshots.
#include "CampaignFixture.h"

#include "campaign/CampaignScenes.h"
#include "campaign/LaunchLevelLayer.h"
#include "campaign/MainGS.h"
#include "campaign/SplashScene.h"
#include "engine/core/Menu.h"
#include "framework/ScrollMenu.h"
#include "framework/SmartScene.h"

#include <cstdlib>

namespace {

// Runs the shipped title, map, launch windows, splash and first battle, and checks that they open
// under the expected names. Each step triggers a screen, advances time, looks the result up and
// offers it to shot(). The log gathers during the run, so complaints() is compared at the end of a
// test, when the screens it covers have been loaded.
class ShippedScreensTest : public campaigntest::Stage {
protected:
  ShippedScreensTest()
  {
    // Set in the constructor because gtest runs it before SetUp(), so the fixture has both values
    // when it starts.
    resourceRoot = BG_RESOURCES_DIR "/";
    design = {1024, 768};
  }

  /// Log lines about the campaign's own descriptions and pictures.
  std::vector<std::string> complaints() const
  {
    std::vector<std::string> out;
    // A line is kept once even when it names several parts, since the inner loop stops at the
    // first match. The match is a plain substring, so "ini/map" also covers longer paths that
    // begin that way.
    for (const auto& line : log)
      for (const char* part :
           {"ini/map", "ini/maings", "images/map", "images/maings", "loadprogress", "splash"})
        if (line.find(part) != std::string::npos) {
          out.push_back(line);
          break;
        }
    return out;
  }

  // Without the environment variable it returns before drawing, so an ordinary run neither renders
  // here nor writes files. The scene is drawn first so that the picture shows its current state.
  void shot(const std::string& name)
  {
    const char* dir = std::getenv("BG_CAMPAIGN_SHOTS");
    if (!dir)
      return;
    eng::Director::getInstance().drawScene();
    eng::sdl::saveScreenshot(campaigntest::backend().services(), std::string(dir) + "/" + name + ".png");
  }
};

TEST_F(ShippedScreensTest, TitleMapAndWindowsLoadCleanly)
{
  Config::shared().set("launchversion", "1");
  runScene(MainGS::scene());
  advance(1.5f);
  ASSERT_NE(MainGS::getInstance(), nullptr);
  EXPECT_TRUE(MainGS::getInstance()->isLoadedResources());
  ASSERT_NE(MainGS::getInstance()->getMainMenu(), nullptr);
  shot("title");

  // Progress and stars are stored before pushGame(), so the map is built from them.
  setProgress(5);
  UserData::shared().write("levelstars_0", 3);
  UserData::shared().write("levelstars_1", 4);
  UserData::shared().level_setScoresByIndex(0, 3);
  UserData::shared().level_setScoresByIndex(1, 2);
  MainGS::getInstance()->pushGame(nullptr);
  advance(0.1f);
  ASSERT_EQ(runningName(), "MapScene");
  auto* scene = dynamic_cast<SmartScene*>(eng::Director::getInstance().getRunningScene());
  auto* map = dynamic_cast<MapLayer*>(scene->getMainLayer());
  ASSERT_NE(map, nullptr);
  EXPECT_EQ(map->getLocations().size(), 12u);
  EXPECT_EQ(map->getSurvivalLocations().size(), 3u);
  // Progress 5 opens the flags of levels 0 to 5, which makes 6 of the 12 locations; the 3 survival
  // flags are added to them.
  EXPECT_EQ(map->getLocationsMenu()->getItemsCount(), 6u + 3u);
  EXPECT_FALSE(map->getPathDots().empty());
  EXPECT_TRUE(map->isFogEnabled());
  advance(5.0f);
  shot("map");

  map->cb_showChoose(1);
  advance(0.5f);
  EXPECT_NE(scene->getChildByName("choose"), nullptr);
  shot("choose");
  // The next window uses the same name, so this one has to go or the later lookup could find it
  // instead. The null check lets the test go on after a failed expectation.
  if (auto* choose = scene->getChildByName("choose"))
    choose->removeFromParent();

  Config::shared().set("launchversion", "2");
  map->cb_showChoose(2);
  advance(0.5f);
  // Both launch versions are named "choose", so only the cast shows that version 2 was built.
  EXPECT_NE(dynamic_cast<LaunchLevelLayer2*>(scene->getChildByName("choose")), nullptr);
  shot("choose2");
  if (auto* choose = scene->getChildByName("choose"))
    choose->removeFromParent();

  // Index 13 lies beyond the 12 entries of getLocations(), and here the locked window opens in
  // place of "choose".
  map->cb_showChoose(13);
  advance(0.5f);
  EXPECT_NE(scene->getChildByName("level_locked"), nullptr);
  shot("survival_locked");
  if (auto* locked = scene->getChildByName("level_locked"))
    locked->removeFromParent();

  ScoreCounter::shared().setMoney(Counter::stars, 5, false);
  map->cb_gamelock(4);
  advance(0.5f);
  EXPECT_NE(scene->getChildByName("unlock"), nullptr);
  shot("unlock");

  // Comparing with an empty vector, rather than asking empty(), makes a failure print the
  // offending lines.
  EXPECT_EQ(complaints(), std::vector<std::string>{});
}

TEST_F(ShippedScreensTest, TheFirstLevelBuildsTheRealBattleScreen)
{
  // With an empty factory the loading scene ends in "gameScene", the real screen, and not in the
  // "battle" that SceneFlowTest sees.
  LoadLevelScene::setBattleFactory({});
  ScoreCounter::shared().setMoney(Counter::fuel, 10, false);
  runScene(MapLayer::scene());
  advance(0.05f);
  auto* scene = dynamic_cast<SmartScene*>(eng::Director::getInstance().getRunningScene());
  auto* map = dynamic_cast<MapLayer*>(scene->getMainLayer());
  ASSERT_NE(map, nullptr);
  map->setSelectedLevel(0);
  map->cb_game(GameMode::normal);
  advance(3.0f);
  EXPECT_EQ(runningName(), "gameScene");
  // Map, loading scene and battle: the loading scene stays below the battle.
  EXPECT_EQ(eng::Director::getInstance().getSceneCount(), 3u);
  shot("battle");
}

TEST_F(ShippedScreensTest, SplashGivesWayToTheTitleAfterItsDelay)
{
  runScene(createFirstScene());
  auto* splash = dynamic_cast<SplashScene*>(eng::Director::getInstance().getRunningScene());
  ASSERT_NE(splash, nullptr);
  // The delay comes from the shipped description; a zero would make the next advance negative.
  ASSERT_GT(splash->getDelay(), 0.0f);
  // Brackets the delay from both sides: with 2.0 s the splash must still run at 1.9 s and be gone
  // by 2.1 s.
  advance(splash->getDelay() - 0.1f);
  EXPECT_NE(dynamic_cast<SplashScene*>(eng::Director::getInstance().getRunningScene()), nullptr);
  shot("splash");
  advance(0.2f);
  EXPECT_EQ(runningName(), "TitleScene");
  EXPECT_EQ(complaints(), std::vector<std::string>{});
}

} // namespace
