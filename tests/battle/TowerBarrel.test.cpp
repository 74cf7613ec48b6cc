// @file The mortar's tube turns toward its target: the shipped towers at every level, the short way round,
// at its own pace, holding its aim without a target.
#include "battle/TowerBarrel.h"
#include "battle/Unit.h"
#include "battle/UnitRegistration.h"
#include "engine/core/FileUtils.h"
#include "framework/Factory.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class TowerBarrelTest : public ::testing::Test {
protected:
  std::string root;
  std::vector<std::string> paths;
  void SetUp() override
  {
    auto& files = eng::FileUtils::getInstance();
    root = files.getResourceRoot();
    paths = files.getSearchPaths();
    files.setResourceRoot(BG_RESOURCES_DIR);
    files.setSearchPaths({""});
    registerUnitClasses(Factory::shared());
  }
  void TearDown() override
  {
    auto& files = eng::FileUtils::getInstance();
    files.setResourceRoot(root);
    files.setSearchPaths(paths);
  }
  static UnitPtr at(eng::Vec2 p)
  {
    auto u = eng::make<Unit>();
    u->setPosition(p);
    return u;
  }
  /// Frames of 1/60 s of the tube alone (the battle's own frames do not move it).
  static void turn(TowerBarrel* barrel, float seconds)
  {
    for (int i = 0; i < static_cast<int>(seconds * 60 + 0.5f); ++i)
      barrel->update(1.f / 60);
  }
};

TEST_F(TowerBarrelTest, AimPointsTheWayTheMoverAndTheNodesTurn)
{
  const struct {
    eng::Vec2 to;
    float rotation;
  } cases[] = {{{10, 0}, 0}, {{0, -10}, 90}, {{-10, 0}, 180}, {{0, 10}, 270}, {{10, 10}, 315}};
  for (const auto& c : cases)
    EXPECT_NEAR(TowerBarrel::aimAt({0, 0}, c.to), c.rotation, 1e-3) << c.to.x << "x" << c.to.y;
}

TEST_F(TowerBarrelTest, TheMortarsTubeFollowsItsTargetAtEveryLevel)
{
  for (int level = 1; level <= 5; ++level) {
    SCOPED_TRACE("mortar level " + std::to_string(level));
    UnitPtr mortar = Unit::create("ini/units", "mortar" + std::to_string(level) + ".xml");
    ASSERT_TRUE(mortar);
    auto* barrel = dynamic_cast<TowerBarrel*>(mortar->getChildByName("barrel"));
    ASSERT_NE(barrel, nullptr) << "the tube is a part of its own that turns";
    ASSERT_NE(mortar->getChildByName("skin"), nullptr);
    EXPECT_FLOAT_EQ(barrel->getRotation(), 150) << "its aim before the first target";
    mortar->placeAt({500, 300});

    UnitPtr creep = at({500, 100}); // straight toward the viewer: 90
    mortar->capture_targets({creep});
    turn(barrel, 0.1f);
    EXPECT_NEAR(barrel->getRotation(), 150 - TowerBarrel::kTurnSpeed * 0.1f, 0.01) << "at its own pace";
    turn(barrel, 1);
    EXPECT_NEAR(barrel->getRotation(), 90, 0.01) << "on the target, and no further";

    creep->setPosition({300, 300}); // it walks on: to the left, 180
    turn(barrel, 0.5f);
    EXPECT_NEAR(barrel->getRotation(), 180, 0.01);

    // A new target up and to the right (315): from 180 the short way is on through 270, not back over 0.
    mortar->capture_targets({at({700, 500})});
    turn(barrel, 0.1f);
    EXPECT_NEAR(barrel->getRotation(), 180 + TowerBarrel::kTurnSpeed * 0.1f, 0.01);
    turn(barrel, 1);
    EXPECT_NEAR(barrel->getRotation(), 315, 0.01);
    // Over 0 the short way: from 315 to 30 is 75 degrees on.
    mortar->capture_targets({at({500 + 200 * 0.866f, 300 - 200 * 0.5f})});
    turn(barrel, 1);
    EXPECT_NEAR(barrel->getRotation(), 30, 0.05);

    mortar->capture_targets({});
    turn(barrel, 1);
    EXPECT_NEAR(barrel->getRotation(), 30, 0.05) << "no target: it holds its aim";
  }
}

TEST_F(TowerBarrelTest, APartWithoutATowerOrATargetStaysPut)
{
  auto loose = TowerBarrel::create();
  loose->setRotation(42);
  loose->update(1);
  EXPECT_FLOAT_EQ(loose->getRotation(), 42);
  UnitPtr tower = at({100, 100});
  tower->addChild(loose);
  tower->capture_targets({at({100, 100})}); // standing on the tower itself: no direction to take
  loose->update(1);
  EXPECT_FLOAT_EQ(loose->getRotation(), 42);
  loose->update(0);
  EXPECT_FLOAT_EQ(loose->getRotation(), 42);
}

} // namespace
