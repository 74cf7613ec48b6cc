// @file The pop-up stack: shadow z order while pop-ups stack and close, closing with and without a
// "disappearance" list, layers that leave while covered, blocked scenes that are left, the waiting overlay.
#include "LoaderFixture.h"

#include "engine/core/EventDispatcher.h"
#include "engine/core/Sprite.h"
#include "framework/LayerExt.h"
#include "framework/SmartScene.h"
#include "framework/xmlLoader.h"

namespace {

// Test layer that counts how often its appearance runs and then hands over to LayerExt, so the
// normal behaviour still takes place.
class CountingLayer : public LayerExt {
public:
  int appearances = 0;
  static eng::IntrusivePtr<CountingLayer> create(const std::string& name)
  {
    auto layer = eng::make<CountingLayer>();
    layer->init();
    layer->setName(name);
    return layer;
  }
  void appearance() override
  {
    ++appearances;
    LayerExt::appearance();
  }
};

// Fixture that puts a SmartScene on stage with "main" as its bottom layer. Tests therefore start
// with a stack of one, and a pop-up they push becomes the second entry.
class SmartSceneTest : public loadertest::Stage {
protected:
  void SetUp() override
  {
    Stage::SetUp();
    main = CountingLayer::create("main");
    scene = SmartScene::create(main);
    runScene(scene);
  }
  // Reads the layer names from bottom to top, so one comparison checks both the membership and the
  // order of the stack.
  std::vector<std::string> stackNames() const
  {
    std::vector<std::string> names;
    for (const auto& layer : scene->getStack())
      names.push_back(layer->getName());
    return names;
  }
  int shadowZ() const { return scene->getShadow()->getLocalZOrder(); }

  eng::IntrusivePtr<CountingLayer> main;
  eng::IntrusivePtr<SmartScene> scene;
};

TEST_F(SmartSceneTest, ShadowSitsJustBelowTheTopPopUp)
{
  EXPECT_EQ(scene->getShadow()->getName(), "shadow");
  EXPECT_EQ(scene->getShadow()->getOpacity(), 0);
  auto a = CountingLayer::create("a");
  auto b = CountingLayer::create("b");

  scene->pushLayer(a, true);
  // Z orders go up in steps of two, which leaves an odd slot under a pop-up for the shadow: "a"
  // gets 2 with the shadow at 1, then "b" gets 4 with the shadow at 3.
  EXPECT_EQ(a->getLocalZOrder(), 2);
  EXPECT_EQ(shadowZ(), 1);
  EXPECT_FALSE(main->isRunning()) << "a covered layer takes no input";
  // The shadow fades in through an action, so its full opacity can be checked only after time has
  // passed.
  advance(0.25f);
  EXPECT_EQ(scene->getShadow()->getOpacity(), SmartScene::getOpacityBackLayer());

  scene->pushLayer(b, true);
  EXPECT_EQ(b->getLocalZOrder(), 4);
  EXPECT_EQ(shadowZ(), 3);
  EXPECT_FALSE(a->isRunning());
  EXPECT_EQ(stackNames(), (std::vector<std::string>{"main", "a", "b"}));

  // No "disappearance" list: "close" removes the layer within the frame's actions.
  auto close = b->get_callback_by_description("close");
  ASSERT_TRUE(close);
  close(b.get());
  // One frame has to pass, since the callback queues the removal as an action and the stack is
  // read right after it.
  advance(1.0f / 60.0f);
  EXPECT_EQ(stackNames(), (std::vector<std::string>{"main", "a"}));
  EXPECT_EQ(shadowZ(), 1);
  EXPECT_TRUE(a->isRunning());
  EXPECT_EQ(a->appearances, 1) << "appearance runs on the first entry only";

  // Asking for "disappearance" by name closes the layer just as "close" did for "b". The quarter
  // second also covers the shadow's fade back to 0.
  a->get_callback_by_description("disappearance")(a.get());
  advance(0.25f);
  EXPECT_EQ(stackNames(), (std::vector<std::string>{"main"}));
  EXPECT_EQ(scene->getShadow()->getOpacity(), 0);
  EXPECT_TRUE(main->isRunning());
  EXPECT_EQ(main->appearances, 1);
}

TEST_F(SmartSceneTest, DisappearanceListRunsBeforeTheLayerGoes)
{
  auto popup = LayerExt::create();
  popup->load("ini/popup.xml");
  scene->pushLayer(popup, true);
  popup->get_callback_by_description("close")(popup.get());
  // The checks bracket the fade: after 0.1 s the pop-up is partly transparent and still stacked,
  // after 0.3 s in total it has left both the stack and its parent.
  advance(0.1f);
  EXPECT_EQ(scene->getStack().size(), 2u) << "still fading out";
  EXPECT_LT(popup->getOpacity(), 255);
  advance(0.2f);
  EXPECT_EQ(scene->getStack().size(), 1u);
  EXPECT_FALSE(popup->getParent());
}

TEST_F(SmartSceneTest, CoveredLayerThatLeavesDoesNotStayOnTheStack)
{
  auto a = CountingLayer::create("a");
  auto b = CountingLayer::create("b");
  scene->pushLayer(a, true);
  scene->pushLayer(b, true);
  // Removing the node directly bypasses the "close" callback, so the scene has to notice the exit
  // by itself. "b" keeps the z order it got as third entry, which is why the shadow is expected at
  // 3 and not at 1.
  a->removeFromParent();
  EXPECT_EQ(stackNames(), (std::vector<std::string>{"main", "b"}));
  EXPECT_EQ(shadowZ(), 3) << "the shadow stays under the top";
  b->removeFromParent();
  EXPECT_EQ(stackNames(), (std::vector<std::string>{"main"}));
  EXPECT_TRUE(main->isRunning()) << "the main layer takes input again";
}

TEST_F(SmartSceneTest, BlockingKeepsTheTopUntilUnblocked)
{
  auto a = CountingLayer::create("a");
  scene->pushLayer(a, true);
  scene->blockTopLayer();
  EXPECT_FALSE(a->isRunning());
  // While blocked, the shadow lies above "a": 3 against the 2 that "a" got when pushed. Unblocking
  // brings it back to 1.
  EXPECT_EQ(shadowZ(), 3);
  EXPECT_EQ(stackNames(), (std::vector<std::string>{"main", "a"})) << "its exit is ignored while blocked";
  scene->unblockTopLayer();
  EXPECT_TRUE(a->isRunning());
  EXPECT_EQ(shadowZ(), 1);
  EXPECT_FALSE(scene->isBlocked());
}

TEST_F(SmartSceneTest, LeavingABlockedSceneEnds)
{
  scene->pushLayer(CountingLayer::create("a"), true);
  scene->pushLayer(CountingLayer::create("b"), true);
  scene->blockTopLayer();
  // replaceScene only requests the change; applyPendingScenes carries it out. The scene then exits
  // with two pop-ups and a block still in place, and has to come down to "main" alone.
  eng::Director::getInstance().replaceScene(eng::Scene::create()); // the smart scene exits
  eng::Director::getInstance().applyPendingScenes();
  EXPECT_EQ(stackNames(), (std::vector<std::string>{"main"}));
  EXPECT_FALSE(scene->isBlocked());
}

TEST_F(SmartSceneTest, WaitingOverlay)
{
  // Before initBlockLayer, and outside a SmartScene, nothing happens.
  main->pushBlockLayer(true, 1);
  EXPECT_EQ(scene->getStack().size(), 1u);
  auto loose = LayerExt::create();
  loose->initBlockLayer("images/spinner.png");
  loose->pushBlockLayer(true, 1);
  // The overlay was created by initBlockLayer, but without a SmartScene around the layer it is not
  // attached anywhere.
  EXPECT_FALSE(loose->getBlockLayer()->getParent());

  main->initBlockLayer("images/spinner.png");
  main->pushBlockLayer(true, 1.0f);
  main->pushBlockLayer(true, 1.0f); // already up: only its timer starts again
  EXPECT_EQ(scene->getStack().size(), 2u);
  advance(0.5f);
  // This third push at 0.5 s restarts the one-second timer, moving its end from 1.0 to 1.5. The
  // overlay is therefore still up at 1.25 s and gone at 1.75 s.
  main->pushBlockLayer(false, 1.0f);
  advance(0.75f);
  EXPECT_EQ(scene->getStack().size(), 2u) << "the restarted timer has not run out";
  advance(0.5f);
  EXPECT_EQ(scene->getStack().size(), 1u);

  // An unknown spinner gives an overlay without a spinner.
  main->initBlockLayer("images/none.png");
  main->pushBlockLayer(true, 5);
  EXPECT_EQ(scene->getStack().size(), 2u);
  // Popped while a pop-up is above it: it leaves the stack all the same.
  scene->pushLayer(CountingLayer::create("over"), true);
  // No time has passed since the push with 5 seconds, so the removal comes from this call and not
  // from the timer.
  main->popBlockLayer();
  EXPECT_EQ(stackNames(), (std::vector<std::string>{"main", "over"}));
}

TEST_F(SmartSceneTest, BackKeyCloses)
{
  auto a = CountingLayer::create("a");
  // Closing on the back key is switched on per layer; the press and the release are both sent
  // below, then one frame runs the closing.
  a->setDisapparanceOnBackButton();
  scene->pushLayer(a, true);
  eng::EventDispatcher::getInstance().dispatchKey(eng::KeyCode::Back, true);
  eng::EventDispatcher::getInstance().dispatchKey(eng::KeyCode::Back, false);
  advance(1.0f / 60.0f);
  EXPECT_EQ(scene->getStack().size(), 1u);
}

TEST_F(SmartSceneTest, OpenUrlOpensOnlyWebAddresses)
{
  std::vector<std::string> opened;
  LayerExt::setUrlOpener([&opened](const std::string& url) { opened.push_back(url); });
  auto layer = LayerExt::create();
  // The callbacks are called with a null sender, so the address comes from the description alone.
  // The file address and the empty one must not reach the opener.
  layer->get_callback_by_description("openurl:https://example.org/a")(nullptr);
  layer->get_callback_by_description("openurl:file:///etc/passwd")(nullptr);
  layer->get_callback_by_description("openurl:")(nullptr);
  EXPECT_FALSE(layer->get_callback_by_description("unknown"));
  EXPECT_EQ(opened, (std::vector<std::string>{"https://example.org/a"}));
  // The opener is static and captures the local vector by reference, so it has to be removed
  // before the vector goes out of scope.
  LayerExt::setUrlOpener(nullptr);
}

} // namespace
