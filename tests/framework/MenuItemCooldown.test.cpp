// @file Tests of the cooldown button: set-up, charging, restarts, cancel mark, flash frames, attributes.
#include "framework/MenuItemCooldown.h"

#include "WidgetsTestSupport.h"
#include "foundation/Config.h"

namespace {

using widgets_test::WidgetsTest;

// These tests check a button that charges over two seconds and becomes enabled when full. The
// fixture enters a scene by hand and make adds each button to it, so the charge started by run
// progresses when the test advances time. The tests read the result through the progress timer,
// the percentage and the enabled state. The flash test also changes the shared Config and puts the
// old value back.
class CooldownTest : public WidgetsTest {
protected:
  // The base set-up comes first, because the scene is created on top of it. Entering the root by
  // hand makes it a running scene without going through the director.
  void SetUp() override
  {
    WidgetsTest::SetUp();
    root = eng::Scene::create();
    root->onEnter();
  }
  // Reverses SetUp: the scene exits and is released before the base class takes its own set-up
  // down.
  void TearDown() override
  {
    root->onExit();
    root = nullptr;
    WidgetsTest::TearDown();
  }
  eng::IntrusivePtr<MenuItemCooldown> make(const std::string& disabled, const std::string& normal,
                                           const std::string& cancel = "images/cancel.png")
  {
    auto item = MenuItemCooldown::create(
        disabled, normal, 2.0f, [this](eng::Ref*) { ++calls; }, cancel);
    // create may return null, and then the null goes back to the caller, which is why the tests
    // assert on the item before using it.
    if (item)
      root->addChild(item);
    return item;
  }
  eng::IntrusivePtr<eng::Scene> root;
  int calls = 0;
};

TEST_F(CooldownTest, FillsOverTheDurationThenEnables)
{
  auto item = make("images/button_d.png", "images/button.png");
  ASSERT_TRUE(item);
  eng::ProgressTimer* bar = item->getProgressTimer();
  ASSERT_TRUE(bar);
  // The fill hangs on the disabled picture at z order 1, so it is drawn over the dimmed image and
  // goes wherever that image goes.
  EXPECT_EQ(bar->getParent(), item->getDisabledImage());
  EXPECT_EQ(bar->getLocalZOrder(), 1);
  EXPECT_EQ(item->getDisabledImage()->getOpacity(), 128);
  EXPECT_EQ(bar->getSprite()->getOpacity(), 92);
  EXPECT_EQ(bar->getType(), eng::ProgressTimer::Type::Bar);
  EXPECT_EQ(bar->getBarChangeRate(), eng::Vec2(0, 1)) << "fills from the bottom upwards";

  item->run();
  advance(1.0f / 60.0f);
  EXPECT_FALSE(item->isEnabled());
  advance(1.0f);
  // About 1.02 s of the 2 s have passed, which is near 51 percent and inside the tolerance.
  EXPECT_NEAR(item->getPercentage(), 50.0f, 1.0f);
  EXPECT_FALSE(item->isEnabled());
  // The total is now about 2.07 s, so the charge has ended with a small margin.
  advance(1.05f);
  EXPECT_FLOAT_EQ(item->getPercentage(), 100.0f);
  EXPECT_TRUE(item->isEnabled());
}

TEST_F(CooldownTest, RunRestartsFromZeroAndStopEmpties)
{
  auto item = make("images/button_d.png", "images/button.png");
  ASSERT_TRUE(item);
  item->run();
  advance(1.5f);
  // The first charge has 0.5 s left at this point. If it survived the restart, it would enable the
  // item within the 1 s advanced below.
  item->run(); // mid-charge: starts over, one charge only
  advance(1.0f / 60.0f);
  EXPECT_LT(item->getPercentage(), 5.0f);
  advance(1.0f);
  EXPECT_FALSE(item->isEnabled()) << "the first charge must not enable the item early";
  advance(1.1f);
  EXPECT_TRUE(item->isEnabled());
  // A finished charge must leave no action on the timer, otherwise repeated runs would pile up.
  EXPECT_EQ(item->getProgressTimer()->getNumberOfRunningActions(), 0u);

  // stop also empties a button that is already full, and disables it again.
  item->stop();
  EXPECT_FLOAT_EQ(item->getPercentage(), 0.0f);
  EXPECT_FALSE(item->isEnabled());
}

TEST_F(CooldownTest, CancelMark)
{
  auto item = make("images/button_d.png", "images/button.png");
  ASSERT_TRUE(item);
  ASSERT_TRUE(item->getCancelSprite());
  EXPECT_FALSE(item->getCancelSprite()->isVisible());
  EXPECT_EQ(item->getCancelSprite()->getPosition(), eng::Vec2(50, 30));

  item->showCancel(true);
  EXPECT_TRUE(item->getCancelSprite()->isVisible());
  EXPECT_FALSE(item->getNormalImage()->isVisible()) << "not full: the normal picture stays hidden";
  item->setPercentage(100);
  // The mark is already shown, but calling showCancel again makes it look at the new percentage,
  // and at 100 the normal picture appears under the mark.
  item->showCancel(true);
  EXPECT_TRUE(item->getNormalImage()->isVisible());
  item->run();
  EXPECT_FALSE(item->getCancelSprite()->isVisible());
  EXPECT_FALSE(item->isCancelShown());
}

TEST_F(CooldownTest, MissingPicturesAreSurvived)
{
  // No normal picture: no progress display, and run/stop/percentage/cancel do nothing harmful.
  auto noNormal = make("images/button_d.png", "");
  ASSERT_TRUE(noNormal);
  // With no timer to charge, each of the calls below has to cope with a null progress display, and
  // the button stays disabled.
  EXPECT_EQ(noNormal->getProgressTimer(), nullptr);
  noNormal->run();
  noNormal->setPercentage(50);
  noNormal->showCancel(true);
  noNormal->stop();
  EXPECT_FALSE(noNormal->isEnabled());

  // A normal picture that does not resolve: a button with an empty fill, not a missing button.
  auto unresolved = make("images/button_d.png", "images/missing.png");
  ASSERT_TRUE(unresolved);
  ASSERT_TRUE(unresolved->getProgressTimer());
  unresolved->run();
  // The charge still runs its full 2 s and enables the button, even though there is no picture to
  // fill.
  advance(2.1f);
  EXPECT_TRUE(unresolved->isEnabled());

  // No disabled picture: the fill is drawn on the item itself.
  auto noDisabled = make("", "images/button.png", "");
  ASSERT_TRUE(noDisabled);
  ASSERT_TRUE(noDisabled->getProgressTimer());
  EXPECT_EQ(noDisabled->getProgressTimer()->getParent(), noDisabled.get());
  EXPECT_EQ(noDisabled->getCancelSprite(), nullptr);
  noDisabled->showCancel(true);
  noDisabled->run();
  advance(2.1f);
  EXPECT_TRUE(noDisabled->isEnabled());
}

TEST_F(CooldownTest, FlashFramesDependOnTheDesertBuild)
{
  auto item = make("images/button_d.png", "images/button.png");
  ASSERT_TRUE(item);
  EXPECT_TRUE(item->fullAnimationFrames().empty());
  item->setAnimationOnFull("desant");
  // Config::shared() outlives this test, so the old value is kept and written back after the loop.
  const std::string before = Config::shared().get("desertBuild");
  struct Case {
    const char* desertBuild;
    std::size_t frames;
  };
  // The frames are worked out again on each call, so the same item gives 7 and then 17 as the
  // setting changes.
  for (const Case& c : {Case{"yes", 7}, Case{"no", 17}}) {
    Config::shared().set("desertBuild", c.desertBuild, true);
    const auto frames = item->fullAnimationFrames();
    ASSERT_EQ(frames.size(), c.frames) << c.desertBuild;
    // The name given to setAnimationOnFull becomes part of the frame name, followed by a
    // four-digit number that starts at 0001.
    EXPECT_EQ(frames.front(), "buttoln_skills::button_desant_0001.png");
  }
  Config::shared().set("desertBuild", before, true);
  item->onFull(); // the atlas is not loaded: skipped silently
  // A skipped flash must not leave an empty child behind on the normal picture.
  EXPECT_EQ(item->getNormalImage()->getChildrenCount(), 0u);
}

TEST_F(CooldownTest, OwnAttributes)
{
  auto item = make("images/button_d.png", "images/button.png");
  ASSERT_TRUE(item);
  // setProperty returns true for an attribute it knows and false for an unknown one, as the last
  // check shows.
  EXPECT_TRUE(item->setProperty("radialtype", "radial"));
  EXPECT_EQ(item->getProgressTimer()->getType(), eng::ProgressTimer::Type::Radial);
  EXPECT_TRUE(item->setProperty("radialtype", "bar"));
  EXPECT_EQ(item->getProgressTimer()->getType(), eng::ProgressTimer::Type::Bar);
  // Pairs are written with an x between the numbers, so this text becomes the point (0.5, 0.5).
  EXPECT_TRUE(item->setProperty("midpoint", "0.5x0.5"));
  EXPECT_EQ(item->getProgressTimer()->getMidpoint(), eng::Vec2(0.5f, 0.5f));
  EXPECT_TRUE(item->setProperty("barchangerate", "1x0"));
  EXPECT_EQ(item->getProgressTimer()->getBarChangeRate(), eng::Vec2(1, 0));
  EXPECT_FALSE(item->setProperty("unknown", "1"));
}

} // namespace
