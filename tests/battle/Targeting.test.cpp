// @file Targeting tests: the checks, the kept-target rule, and the grid assignment against the literal one.
#include "battle/Targeting.h"

#include "UnitsTestSupport.h"

#include <cstdlib>

namespace {

UnitPtr bare(UnitType type, eng::Vec2 at, float radius = 0, unsigned maxTargets = 1)
{
  UnitPtr u = eng::make<Unit>();
  u->setType(type);
  u->setRadius(radius);
  u->setMaxTargets(maxTargets);
  u->placeAt(at);
  return u;
}

TEST(Targeting, EllipticRangeSquashesVertically)
{
  TargetingMetrics m;
  m.isometric = 2;
  UnitPtr above = bare(UnitType::creep, {500, 460});
  UnitPtr beside = bare(UnitType::creep, {590, 400});
  EXPECT_FALSE(checkTargetByRadius(above.get(), {500, 400}, 100, m)) << "60 above counts 120";
  EXPECT_TRUE(checkTargetByRadius(beside.get(), {500, 400}, 100, m));
}

TEST(Targeting, TypeAndLayerRules)
{
  UnitPtr tower = bare(UnitType::tower, {500, 400});
  UnitPtr creep = bare(UnitType::creep, {500, 400});
  UnitPtr hero = bare(UnitType::hero, {500, 400});
  EXPECT_TRUE(checkTargetByUnitType(creep.get(), tower.get()));
  EXPECT_FALSE(checkTargetByUnitType(hero.get(), tower.get()));
  EXPECT_TRUE(checkTargetByUnitType(hero.get(), creep.get()));
  EXPECT_FALSE(checkTargetByUnitType(tower.get(), creep.get()));

  creep->setUnitLayer(UnitLayer::sky);
  EXPECT_TRUE(checkTargetByUnitLayer(creep.get(), tower.get())) << "an empty list allows every layer";
  tower->setAllowTargets({UnitLayer::earth});
  EXPECT_FALSE(checkTargetByUnitLayer(creep.get(), tower.get()));
  tower->setAllowTargets({UnitLayer::earth, UnitLayer::any});
  EXPECT_TRUE(checkTargetByUnitLayer(creep.get(), tower.get()));
}

TEST(Targeting, SectorIsMeasuredRoundTheCircle)
{
  struct Case {
    int facing;
    eng::Vec2 target;
    bool expected;
  };
  // Target angles: (1, -0.087) is 5 degrees, (1, 0.087) is 355 degrees.
  const Case cases[] = {
      {350, {100, -8.75f}, true}, {0, {100, 8.75f}, true}, {90, {100, 0}, false}, {180, {-100, 0}, true}};
  for (const Case& c : cases) {
    UnitPtr a = bare(UnitType::tower, {0, 0});
    a->setDamageBySector(true);
    a->setDamageBySectorAngle(20);
    a->setFacingAngle(c.facing);
    UnitPtr t = bare(UnitType::creep, c.target);
    EXPECT_EQ(checkTargetBySector(t.get(), a.get()), c.expected) << c.facing;
  }
}

TEST(Targeting, KeepsAValidOldTargetBeforeNearerNewOnes)
{
  TargetingMetrics m;
  UnitPtr tower = bare(UnitType::tower, {500, 400}, 200, 2);
  UnitPtr far = bare(UnitType::creep, {650, 400});
  std::vector<UnitPtr> units{tower, far};
  refreshTargetsForTowers(units, m);
  ASSERT_EQ(tower->getTargets().size(), 1u);
  UnitPtr near = bare(UnitType::creep, {510, 400});
  UnitPtr nearer = bare(UnitType::creep, {505, 400});
  units = {tower, near, nearer, far};
  refreshTargetsForTowers(units, m);
  ASSERT_EQ(tower->getTargets().size(), 2u);
  EXPECT_EQ(tower->getTargets()[0], far) << "the old target stays first";
  EXPECT_EQ(tower->getTargets()[1], near) << "new ones come in board order, not by distance";
  // Out of the map area (30 inside "levelMapSize") a creep cannot be targeted.
  far->placeAt({10, 400});
  refreshTargetsForTowers(units, m);
  EXPECT_EQ(tower->getTargets()[0], near);
  tower->clear();
}

// The grid must give the same targets in the same order as walking the whole list.
TEST(Targeting, GridAssignmentMatchesTheLiteralWalkOnRandomBoards)
{
  for (unsigned seed = 1; seed <= 12; ++seed) {
    auto makeBoard = [seed] {
      std::srand(seed);
      std::vector<UnitPtr> units;
      auto rnd = [](float lo, float hi) {
        return lo + (hi - lo) * static_cast<float>(std::rand()) / static_cast<float>(RAND_MAX);
      };
      const int creeps = 150 + static_cast<int>(seed) * 10;
      for (int i = 0; i < creeps + 30; ++i) {
        const bool isCreep = i % 7 != 0 || i >= creeps;
        UnitType type = isCreep ? UnitType::creep : (i % 2 ? UnitType::tower : UnitType::hero);
        if (i % 11 == 0)
          type = UnitType::desant;
        UnitPtr u = bare(type, {rnd(0, 1024), rnd(0, 768)}, rnd(0, 220), 1 + static_cast<unsigned>(i % 3));
        if (i % 13 == 0)
          u->setCurrentHealth(0);
        if (i % 5 == 0)
          u->setUnitLayer(UnitLayer::sky);
        if (i % 4 == 0)
          u->setAllowTargets({UnitLayer::earth});
        units.push_back(u);
      }
      return units;
    };
    TargetingMetrics m;
    m.isometric = seed % 2 ? 1.f : 1.7f;
    std::vector<UnitPtr> a = makeBoard(), b = makeBoard();
    for (int frame = 0; frame < 3; ++frame) {
      refreshTargetsLiteral(a, m);
      refreshTargetsForTowers(b, m);
      for (std::size_t i = 0; i < a.size(); ++i) {
        const auto& ta = a[i]->getTargets();
        const auto& tb = b[i]->getTargets();
        ASSERT_EQ(ta.size(), tb.size()) << "seed " << seed << " unit " << i;
        for (std::size_t j = 0; j < ta.size(); ++j) {
          auto index = [](const std::vector<UnitPtr>& list, const UnitPtr& u) {
            return std::find(list.begin(), list.end(), u) - list.begin();
          };
          EXPECT_EQ(index(a, ta[j]), index(b, tb[j])) << "seed " << seed << " unit " << i;
        }
      }
      // Move everyone a little so that kept targets and new ones mix.
      if (frame == 2) {
        // Soldiers and creeps hold each other: cut the links so the units go away.
        for (auto* list : {&a, &b})
          for (const UnitPtr& u : *list)
            u->clear();
        break;
      }
      for (std::size_t i = 0; i < a.size(); ++i) {
        const eng::Vec2 step{static_cast<float>(i % 9) - 4, static_cast<float>(i % 5) - 2};
        a[i]->placeAt(a[i]->getPosition() + step * 10);
        b[i]->placeAt(b[i]->getPosition() + step * 10);
      }
    }
  }
}

} // namespace
