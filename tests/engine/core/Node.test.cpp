// @file Nodes: transforms and conversions, bounding boxes, colour cascade, tree changes from callbacks.
#include "EngineTestSupport.h"

#include "engine/core/Actions.h"
#include "engine/core/Sprite.h"

using namespace eng;

namespace {
class NodeTest : public enginetest::EngineTest {};

void expectNear(Vec2 a, Vec2 b)
{
  EXPECT_NEAR(a.x, b.x, 1e-3);
  EXPECT_NEAR(a.y, b.y, 1e-3);
}
} // namespace

TEST_F(NodeTest, TransformsPlaceTheAnchorAtThePositionAndRotateClockwise)
{
  auto parent = Node::create();
  parent->setPosition(100, 50);
  auto child = Node::create();
  child->setContentSize({40, 20});
  child->setAnchorPoint({0.5f, 0.5f});
  child->setPosition(10, 10);
  parent->addChild(child);
  // Content point (20, 10) is half of 40x20 and lies at 10 + 100 and 10 + 50. The corner is half a
  // size back: 110 - 20 and 60 - 10.
  expectNear(child->convertToWorldSpace({20, 10}), {110, 60}); // the anchor
  expectNear(child->convertToWorldSpace({0, 0}), {90, 50});
  child->setRotation(90); // clockwise: the content's right edge points down
  // The AR calls measure from the anchor. Y grows upwards, so 10 to the right turned clockwise by
  // 90 becomes 10 down: 60 - 10 = 50.
  expectNear(child->convertToWorldSpaceAR({10, 0}), {110, 50});
  child->setScale(2, 3);
  child->setRotation(0);
  // Scaling works out from the anchor: the corner is 20 * 2 = 40 to the left of (110, 60) and 10 *
  // 3 = 30 below it.
  expectNear(child->convertToWorldSpace({0, 0}), {70, 30});
  expectNear(child->convertToNodeSpace({70, 30}), {0, 0});
  expectNear(child->convertToNodeSpaceAR({110, 60}), {0, 0});
  // The box is in the parent's space, so its left edge is 10 - 40 = -30, without the parent's 100.
  const Rect box = child->getBoundingBox();
  EXPECT_NEAR(box.getMinX(), -30, 1e-3);
  EXPECT_NEAR(box.size.width, 80, 1e-3);
  EXPECT_NEAR(box.size.height, 60, 1e-3);
  child->setScale(0);
  expectNear(child->convertToNodeSpace({1, 1}), {0, 0}); // a zero scale cannot be inverted: no NaN
}

TEST_F(NodeTest, LayersIgnoreTheAnchorAndSpritesDefaultToTheCentre)
{
  auto layer = Layer::create();
  EXPECT_EQ(layer->getContentSize(), Size(1024, 768));
  layer->setPosition(5, 5);
  expectNear(layer->convertToWorldSpace({0, 0}), {5, 5});
  EXPECT_EQ(Sprite::create()->getAnchorPoint(), Vec2(0.5f, 0.5f));
  EXPECT_EQ(Node::create()->getAnchorPoint(), Vec2(0, 0));
}

TEST_F(NodeTest, ColourAndOpacityCascadeOnlyWhenAsked)
{
  auto parent = Node::create();
  auto child = Node::create();
  parent->addChild(child);
  parent->setOpacity(128);
  parent->setColor({255, 0, 0});
  EXPECT_EQ(child->getDisplayedOpacity(), 255);
  parent->setCascadeOpacityEnabled(true);
  parent->setCascadeColorEnabled(true);
  // Switching the cascade on reaches a child already attached, with no further set on the parent.
  EXPECT_EQ(child->getDisplayedOpacity(), 128);
  child->setOpacity(128);
  // 128 * 128 / 255 is 64.25, shown as 64.
  EXPECT_EQ(child->getDisplayedOpacity(), 64);
  EXPECT_EQ(child->getDisplayedColor(), (Color3B{255, 0, 0}));
  EXPECT_EQ(child->getOpacity(), 128) << "its own value is kept";
  auto late = Node::create();
  parent->addChild(late);
  EXPECT_EQ(late->getDisplayedOpacity(), 128);
}

TEST_F(NodeTest, LookupsLifeCycleAndSafeRemovalFromCallbacks)
{
  auto scene = Scene::create();
  Director::getInstance().runWithScene(scene);
  Director::getInstance().applyPendingScenes();
  auto a = Node::create();
  scene->addChild(a, 3, "a");
  auto b = Node::create();
  a->addChild(b, 0, 42);
  EXPECT_EQ(scene->getChildByName("a"), a.get());
  EXPECT_EQ(a->getChildByTag(42), b.get());
  EXPECT_EQ(b->getScene(), scene.get());
  EXPECT_TRUE(b->isRunning());
  enginetest::LogCapture log;
  // The scene already holds a, so this add would close a loop; it is refused and a keeps b as its
  // one child.
  a->addChild(scene); // a cycle
  EXPECT_EQ(a->getChildrenCount(), 1u);
  b->addChild(b);
  EXPECT_EQ(b->getChildrenCount(), 0u);

  // A callback that removes its own node, its parent and everything around it.
  b->runAction(CallFunc::create([&] {
    // After this and the reset, neither the tree nor the test holds a, and the test drops b before
    // the step, so the running action must survive losing its node's owners. The lambda takes a by
    // reference and has to run while the test's variables live.
    a->removeFromParent();
    a.reset();
  }));
  Node* rawB = b.get();
  b.reset();
  steps(1);
  EXPECT_EQ(scene->getChildrenCount(), 0u);
  (void)rawB;
  EXPECT_FALSE(a);
}

TEST_F(NodeTest, SettingTheShownColourAgainStillRepairsAStaleNode)
{
  // Setting what a node shows skips the cascade; a node whose shown colour is stale (taken out of a
  // tinted parent) is still brought back to what its new place asks for.
  auto parent = Node::create();
  parent->setCascadeColorEnabled(true);
  parent->setCascadeOpacityEnabled(true);
  parent->setColor({255, 0, 0});
  parent->setOpacity(128);
  auto child = Node::create();
  auto grandchild = Node::create();
  child->setCascadeColorEnabled(true);
  child->setCascadeOpacityEnabled(true);
  child->addChild(grandchild);
  parent->addChild(child);
  EXPECT_EQ(grandchild->getDisplayedColor(), (Color3B{255, 0, 0}));
  // The child's own colour is white already while it shows the parent's red; setting white again
  // must not wipe the tint.
  child->setColor(Color3B::white()); // unchanged
  EXPECT_EQ(grandchild->getDisplayedColor(), (Color3B{255, 0, 0}));
  child->removeFromParent();
  EXPECT_EQ(child->getDisplayedColor(), (Color3B{255, 0, 0})) << "removal leaves the shown colour";
  // Its own colour is still white, so comparing own values alone would return early and leave the
  // red in place. The shown value has to count too, and the repair must pass on to the grandchild.
  child->setColor(Color3B::white());
  child->setOpacity(255);
  EXPECT_EQ(child->getDisplayedColor(), Color3B::white());
  EXPECT_EQ(grandchild->getDisplayedColor(), Color3B::white());
  EXPECT_EQ(grandchild->getDisplayedOpacity(), 255);
}
