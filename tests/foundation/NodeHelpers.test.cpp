// @file Nodes by path and tags, hit tests, route actions and stretching a node.
#include "foundation/NodeHelpers.h"
#include "foundation/Strech.h"

#include "TestSupport.h"
#include "engine/core/Actions.h"

#include <gtest/gtest.h>

namespace {

// Checks the node helpers on a small scene: lookups by name path and by tag path, hit tests, the
// duration of route actions, and how a stretch rule reaches a node. The lookups and hit tests run
// on a Tree, where the scene holds the menu and the menu holds the other two nodes. Each test
// builds its own nodes, so hiding the menu in one does not reach another.
struct Tree {
  eng::IntrusivePtr<eng::Scene> scene = eng::Scene::create();
  eng::IntrusivePtr<eng::Node> menu = eng::Node::create();
  eng::IntrusivePtr<eng::Node> button = eng::Node::create();
  eng::IntrusivePtr<eng::Node> unnamed = eng::Node::create();
  Tree()
  {
    menu->setName("menu");
    button->setName("button");
    scene->addChild(menu, 0, 1);
    // Added before the button, so a lookup that took the first child instead of matching the name
    // or tag would fail.
    menu->addChild(unnamed, 0, 5);
    menu->addChild(button, 0, 2);
  }
};

} // namespace

TEST(NodeHelpers, PathsWalkNamesParentsAndTheScene)
{
  Tree t;
  struct Case {
    eng::Node* root;
    const char* path;
    eng::Node* expected;
  };
  // A path with a leading slash starts at the scene, even from the button. A missing piece ends
  // the walk with null although a later piece exists, and so does ".." above the scene.
  const Case cases[] = {
      {t.scene.get(), "menu/button", t.button.get()},
      {t.scene.get(), "menu//button", t.button.get()}, // an empty middle piece stays put
      {t.scene.get(), "menu/./button", t.button.get()},
      {t.button.get(), "..", t.menu.get()},
      {t.button.get(), "../..", t.scene.get()},
      {t.button.get(), "/menu", t.menu.get()},
      {t.button.get(), "", t.button.get()},
      {t.scene.get(), "menu/none", nullptr},
      {t.scene.get(), "menu/none/button", nullptr},
      {t.scene.get(), "../menu", nullptr},
  };
  for (const auto& c : cases)
    EXPECT_EQ(getNodeByPath(c.root, c.path), c.expected) << c.path;
  EXPECT_EQ(getNodeByPath(nullptr, "menu"), nullptr);

  EXPECT_EQ(getNodeByTagsPath(t.scene.get(), {1, 2}), t.button.get());
  EXPECT_EQ(getNodeByTagsPath(t.scene.get(), {1, 9}), nullptr);
  EXPECT_EQ(getNodeByTagsPath(t.scene.get(), {}), t.scene.get());
}

TEST(NodeHelpers, PointsInsideVisibleNodesOnly)
{
  Tree t;
  // The button covers 100 to 110 on both axes: 105 hits, 120 lies beyond.
  t.button->setContentSize({10, 10});
  t.button->setPosition(100, 100);
  EXPECT_TRUE(checkPointInNode(t.button.get(), {105, 105}));
  EXPECT_FALSE(checkPointInNode(t.button.get(), {100, 105})) << "the edge is outside";
  EXPECT_FALSE(checkPointInNode(t.button.get(), {120, 105}));
  t.menu->setVisible(false);
  EXPECT_FALSE(checkPointInNode(t.button.get(), {105, 105})) << "an invisible ancestor hides it";
  EXPECT_FALSE(checkPointInNode(nullptr, {0, 0}));
}

TEST(NodeHelpers, RouteActionsLastDistanceOverSpeed)
{
  // The legs are 50 and 40 long, so 90 units at speed 10 last 9.
  auto route = createRouteAction({{0, 0}, {30, 40}, {30, 0}}, 10);
  ASSERT_TRUE(route);
  EXPECT_FLOAT_EQ(route->getDuration(), 9);
  auto node = eng::Node::create();
  node->runAction(route);
  EXPECT_FLOAT_EQ(createRouteAction({{0, 0}}, 10)->getDuration(), 0);
  test::LogCapture log;
  auto stopped = createRouteAction({{0, 0}, {10, 0}}, 0);
  ASSERT_TRUE(stopped);
  EXPECT_FLOAT_EQ(stopped->getDuration(), 0) << "no speed, no movement";
}

namespace {

struct RuleAware : eng::Node, StrechTarget {
  Strech rule;
  eng::Vec2 scale;
  void applyStrech(const Strech& r, float sx, float sy) override
  {
    rule = r;
    scale = {sx, sy};
  }
};

} // namespace

TEST(NodeHelpers, StrechNodeSetsScalesOrHandsTheRuleOver)
{
  Strech rule;
  // Mode x changes the width only: 200 / 100 gives 2.
  rule.mode = Strech::Mode::x;
  rule.size = {200, 100};
  auto node = eng::Node::create();
  node->setContentSize({100, 50});
  node->setScaleY(0.5f);
  strechNode(node.get(), rule);
  EXPECT_FLOAT_EQ(node->getScaleX(), 2);
  EXPECT_FLOAT_EQ(node->getScaleY(), 0.5f);

  auto aware = eng::make<RuleAware>();
  aware->setContentSize({100, 50});
  // Both ratios, 200 / 100 and 100 / 50, are 2.
  rule.mode = Strech::Mode::min;
  strechNode(aware.get(), rule);
  EXPECT_EQ(aware->rule, rule);
  EXPECT_EQ(aware->scale, eng::Vec2(2, 2));
  EXPECT_FLOAT_EQ(aware->getScaleX(), 1) << "the target sets its scale itself";

  // A null node is accepted and ignored.
  strechNode(nullptr, rule);
}
