// @file The ice ring of an ice shooter: patches near the roads only, renewed by each hit, gone at the end.
#include "SceneFixture.h"

#include "battle/Unit.h"
#include "scene/ShootsEffects.h"

#include <limits>

// Fires "type:ice" from a tower on a road and follows the ring of patches this makes.
// computePoints gives the places, hit() hangs the new patches in the objects layer, and rings()
// lists them per tower. A ring lasts for the tower's velocityTime, 3 seconds here, counted anew
// from each hit. SetUp needs a running battle first, since the tower's place is read from a route
// of its board.
class ShootsEffectsIceTest : public SceneTest {
protected:
  UnitPtr creep;
  UnitPtr tower;
  void SetUp() override
  {
    SceneTest::SetUp();
    startBattle(0);
    creep = Unit::create("ini/units", "trooper.xml");
    tower = Unit::create("ini/units", "gatling1.xml");
    ASSERT_TRUE(creep && tower);
    GameGS::getInstance()->addObject(creep.get(), 0);
    GameGS::getInstance()->addObject(tower.get(), 0);
    // On a road, so that the ring has places for its patches.
    float far = std::numeric_limits<float>::max();
    const TripleRoute route =
        GameGS::getInstance()->getGameBoard().getRoute(UnitLayer::earth, {512, 384}, far, false);
    ASSERT_FALSE(route.main.empty());
    tower->setPosition(route.main[route.main.size() / 2]);
    tower->setRadius(150);
    tower->getEffect().velocityTime = 3;
  }
  void TearDown() override
  {
    ShootsEffectsClear();
    SceneTest::TearDown();
  }
  std::vector<eng::IntrusivePtr<eng::Node>> hit()
  {
    auto nodes = ShootsEffectsCreate(tower.get(), creep.get(), "type:ice");
    for (const auto& n : nodes)
      GameGS::getInstance()->getObjectsLayer()->addChild(n);
    return nodes;
  }
};

TEST_F(ShootsEffectsIceTest, PatchesLieNearARoadInsideTheRadius)
{
  std::vector<eng::Vec2> points;
  ShootsEffectsIce::computePoints(tower->getPosition(), points, 150, 20);
  ASSERT_FALSE(points.empty());
  const GameBoard& board = GameGS::getInstance()->getGameBoard();
  for (const auto& p : points) {
    // Near an earth or a sea route will do. The limit is the 20 given to computePoints plus half a
    // unit of tolerance.
    EXPECT_TRUE(board.checkPointOnRoute(p, 20.5f, UnitLayer::earth) ||
                board.checkPointOnRoute(p, 20.5f, UnitLayer::sea));
    EXPECT_LT(std::abs(p.x - tower->getPosition().x), 150.f);
    // Half the radius, 75 for 150: the ring is twice as wide as it is high.
    EXPECT_LT(std::abs(p.y - tower->getPosition().y), 75.f)
        << "the ring is squashed to the map's perspective";
  }
  std::vector<eng::Vec2> none;
  ShootsEffectsIce::computePoints(tower->getPosition(), none, 0, 20);
  EXPECT_TRUE(none.empty()) << "no radius, no ring";
}

TEST_F(ShootsEffectsIceTest, AHitRenewsTheRingAndTheLastSecondFadesIt)
{
  const auto ring = hit();
  ASSERT_FALSE(ring.empty());
  ASSERT_EQ(ShootsEffectsIce::rings().count(tower.get()), 1u);
  EXPECT_EQ(ShootsEffectsIce::rings()[tower.get()].size(), ring.size());
  // The hit at 2.5 s moves the end from 3 s to 5.5 s. At 5 s the patches have half a second left
  // and are partly faded; at 6 s they are gone.
  seconds(2.5f);
  EXPECT_TRUE(hit().empty()) << "a standing ring is renewed, not doubled";
  seconds(2.5f);
  for (const auto& n : ring) {
    EXPECT_NE(n->getParent(), nullptr) << "renewed at 2.5 s, the 3 s ring still stands at 5 s";
    EXPECT_LT(n->getOpacity(), 200) << "and fades in its last second";
  }
  seconds(1);
  for (const auto& n : ring)
    EXPECT_EQ(n->getParent(), nullptr);
  // The entry has to go with the last patch, or the next hit would renew a ring that no longer
  // stands.
  EXPECT_EQ(ShootsEffectsIce::rings().count(tower.get()), 0u);
  EXPECT_FALSE(hit().empty()) << "after the last patch a new ring is built";
}

TEST_F(ShootsEffectsIceTest, PatchesOutliveAClearedRegistry)
{
  const auto ring = hit();
  ASSERT_FALSE(ring.empty());
  ShootsEffectsClear();
  EXPECT_TRUE(ShootsEffectsIce::rings().empty());
  // Longer than the ring's 3 seconds, so each patch must have ended without its entry in rings().
  seconds(4);
  for (const auto& n : ring)
    EXPECT_EQ(n->getParent(), nullptr) << "a patch leaves on its own timer after the registry is gone";
}
