// @file The launch windows: the stars a level shows are the ones earned, and the hard star only after a hard
// win.
#include "CampaignFixture.h"

#include "campaign/LaunchLevelLayer.h"
#include "foundation/NodeHelpers.h"

namespace {

// Creates the launch window of level 0 from stored star values and counts the lit and unlit stars
// in its normal and hard rows. The two store keys are written before create, because the rows are
// already filled when it returns.
class LaunchLevelLayerTest : public campaigntest::Stage {
protected:
  LaunchLevelLayerTest()
  {
    resourceRoot = BG_RESOURCES_DIR "/";
    design = {1024, 768};
  }

  static int count(eng::Node* stars, const std::string& name)
  {
    int n = 0;
    for (const auto& child : stars->getChildren())
      n += child->getName() == name ? 1 : 0;
    return n;
  }
};

TEST_F(LaunchLevelLayerTest, TheWindowLightsOnlyTheStarsEarned)
{
  struct Case {
    int stars;
    int record;
    int normalOn;
    int hardOn;
  };
  const int hardMax = LevelParams::shared().getMaxStars(0, true);
  // The record counts hard stars on top of the three normal ones: a record of 3 lights no hard
  // star, 3 + hardMax lights hardMax of them.
  const Case cases[] = {{0, 0, 0, 0}, {2, 2, 2, 0}, {3, 3, 3, 0}, {3, 3 + hardMax, 3, hardMax}};
  for (const Case& c : cases) {
    SCOPED_TRACE("stars " + std::to_string(c.stars) + ", record " + std::to_string(c.record));
    UserData::shared().write("level_0scores_", c.stars);
    UserData::shared().write("levelstars_0", c.record);
    auto window = LaunchLevelLayer::create(0, {});
    ASSERT_NE(window, nullptr);
    eng::Node* normal = getNodeByPath(window.get(), "normal/stars");
    eng::Node* hard = getNodeByPath(window.get(), "hard/stars");
    ASSERT_NE(normal, nullptr);
    ASSERT_NE(hard, nullptr);
    EXPECT_EQ(count(normal, "star_on"), c.normalOn);
    // The normal row has three places, so two lit stars must leave exactly one unlit.
    EXPECT_EQ(count(normal, "star_off"), 3 - c.normalOn);
    EXPECT_EQ(count(hard, "star_on"), c.hardOn);
    EXPECT_EQ(strToBool(launchMacros(0).at("starhard_visible")), c.hardOn > 0)
        << "a three-star normal win is no hard win";
  }
}

} // namespace
