// @file The shipped loading screen: its picture stays up while the battle loads and again while the map
// comes back (no black frames), and it shows one tip, a hero's with the hero's figures filled in.
// BG_CAMPAIGN_SHOTS=dir saves the loading screen.
#include "CampaignFixture.h"

#include "battle/mlUnitInfo.h"
#include "engine/core/Backend.h"
#include "engine/core/Label.h"
#include "foundation/NodeHelpers.h"

#include <cmath>
#include <cstdlib>

namespace {

class LoadingScreenTest : public campaigntest::Stage {
protected:
  LoadingScreenTest()
  {
    resourceRoot = BG_RESOURCES_DIR "/";
    design = {1024, 768};
  }

  /// The mean brightness (0..255) of the frame the screen draws now.
  static double frameBrightness()
  {
    auto& director = eng::Director::getInstance();
    director.drawScene();
    eng::ImageData frame;
    if (!campaigntest::backend().services().render->readPixels(frame) || frame.pixels.empty())
      return -1;
    double sum = 0;
    for (std::size_t i = 0; i + 3 < frame.pixels.size(); i += 4)
      sum += (frame.pixels[i] + frame.pixels[i + 1] + frame.pixels[i + 2]) / 3.0;
    return sum / static_cast<double>(frame.pixels.size() / 4);
  }

  static std::vector<eng::Node*> visibleTips(eng::Node* scene)
  {
    std::vector<eng::Node*> out;
    if (eng::Node* content = scene->getChildByName("content"))
      for (const auto& tip : content->getChildren())
        if (tip->isVisible())
          out.push_back(tip.get());
    return out;
  }
};

TEST_F(LoadingScreenTest, ThePictureShowsWhileLoadingAndWhileTheMapComesBack)
{
  auto loading = LoadLevelScene::create(0, GameMode::normal);
  ASSERT_TRUE(loading);
  runScene(loading);
  EXPECT_GT(frameBrightness(), 20) << "the loading screen is not a black frame";
  if (const char* dir = std::getenv("BG_CAMPAIGN_SHOTS"))
    eng::sdl::saveScreenshot(campaigntest::backend().services(), std::string(dir) + "/loading.png");
  for (int i = 0; i < 600 && !loading->isBattlePushed(); ++i)
    advance(1.0f / 60);
  ASSERT_TRUE(loading->isBattlePushed());
  eng::Director::getInstance().popScene();
  advance(0.2f);
  ASSERT_EQ(runningName(), "LoadLevelScene");
  EXPECT_EQ(loading->getChildByTag(LoadLevelScene::kLoaderTag), nullptr);
  EXPECT_GT(frameBrightness(), 20) << "the way back to the map shows the loading picture, not black";
}

TEST_F(LoadingScreenTest, OneTipAtATimeAndAHerosFiguresAreFilledIn)
{
  bool sawHero = false;
  for (unsigned seed = 1; seed <= 24; ++seed) {
    // The tip is chosen apart from the game's random numbers: showing it takes none of them.
    std::srand(seed);
    const int next = std::rand();
    std::srand(seed);
    auto loading = LoadLevelScene::create(0, GameMode::normal);
    ASSERT_TRUE(loading);
    const auto tips = visibleTips(loading.get());
    ASSERT_EQ(tips.size(), 1u) << "seed " << seed;
    EXPECT_EQ(std::rand(), next) << "the game's random sequence is untouched";
    eng::Node* tip = tips.front();
    if (tip->getName().rfind("hero", 0) != 0)
      continue;
    sawHero = true;
    const mlUnitInfo::Info& info = mlUnitInfo::shared().info("hero/" + tip->getName());
    auto* attack = dynamic_cast<eng::Label*>(getNodeByPath(tip, "stats/atk/value"));
    auto* health = dynamic_cast<eng::Label*>(getNodeByPath(tip, "stats/hlt/value"));
    ASSERT_NE(attack, nullptr);
    ASSERT_NE(health, nullptr);
    EXPECT_EQ(attack->getString(), std::to_string(static_cast<int>(std::lround(info.damage))));
    EXPECT_EQ(health->getString(), std::to_string(static_cast<int>(std::lround(info.health))));
    EXPECT_GT(info.health, 0) << tip->getName();
  }
  EXPECT_TRUE(sawHero) << "the shipped tips include the heroes";
}

} // namespace
