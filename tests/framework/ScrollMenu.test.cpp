// @file Tests of the scroll menu: grid alignment, offset fitting and snapping, touches, clipping, the wheel.
#include "framework/ScrollMenu.h"

#include "WidgetsTestSupport.h"
#include "foundation/NodeHelpers.h"
#include "framework/NodeLookup.h"
#include "framework/ScrollTouchInfo.h"
#include "framework/xmlLoader.h"

#include <cmath>
#include <optional>

namespace {

using widgets_test::WidgetsTest;

// These tests check a menu that lays its items out on a grid, scrolls them by drag or wheel, and
// clips them to a rectangle. The fixture puts a menu into a scene entered by hand, and strip fills
// it with a horizontal row that scrolls along x. The helpers down, move and up share one touch and
// the menu that received it, so they must be called in that order. Item callbacks add their index
// to activated, which shows what a touch triggered. The last test reads a menu from an XML
// description.
class ScrollMenuTest : public WidgetsTest {
protected:
  void SetUp() override
  {
    WidgetsTest::SetUp();
    root = eng::Scene::create();
    root->onEnter();
    menu = ScrollMenu::create();
    root->addChild(menu);
  }
  // The scene exits while the menu is still its child, and both references are dropped before the
  // base class tears down.
  void TearDown() override
  {
    root->onExit();
    menu = nullptr;
    root = nullptr;
    WidgetsTest::TearDown();
  }
  /// A horizontal strip: `count` buttons of 100 x 60 in cells of 100 x 60, clipped to 250 x 60.
  void strip(int count)
  {
    for (int i = 0; i < count; ++i) {
      // The index is captured by value, so each button reports its own number after the loop has
      // ended.
      auto item = menu->push("images/button.png", [this, i](eng::Ref*) { activated.push_back(i); });
      item->setName("item" + std::to_string(i));
    }
    menu->setGrisSize({100, 60});
    menu->setAllowScrollByY(false);
    menu->setScissorRect(eng::Rect(0, 0, 250, 60));
    menu->setScissorEnabled(true);
    menu->setScrollEnabled(true);
    // Aligning comes after the cell size is set, because without a cell size align moves nothing.
    // The column count is still the default, which gives a single row.
    menu->align(menu->getAlignedColums());
  }
  // Drives the menu as the dispatcher would.
  bool down(eng::Vec2 p, ScrollMenu* target = nullptr)
  {
    // The target is remembered so that move and up go to the menu that got the press, as they do
    // for a claimed touch.
    touched = target ? target : menu.get();
    touch = eng::make<eng::Touch>(1, p);
    return touched->onTouchBegan(touch.get(), nullptr);
  }
  void move(eng::Vec2 p)
  {
    touch->moveTo(p);
    touched->onTouchMoved(touch.get(), nullptr);
  }
  void up() { touched->onTouchEnded(touch.get(), nullptr); }

  eng::IntrusivePtr<eng::Scene> root;
  eng::IntrusivePtr<ScrollMenu> menu;
  eng::IntrusivePtr<eng::Touch> touch;
  // This pointer does not own the menu, so the menu has to stay alive until the touch has ended.
  ScrollMenu* touched = nullptr;
  std::vector<int> activated;
};

TEST_F(ScrollMenuTest, AlignsOnTheGridAndTakesTheCoveredSize)
{
  for (int i = 0; i < 7; ++i)
    menu->push("images/button.png", MenuCallback());
  // A negative cell height makes the rows run downwards.
  menu->setGrisSize({100, -80});
  menu->setAlignedStartPosition({10, 20});
  menu->align(3);
  EXPECT_EQ(menu->getAlignedColums(), 3);
  // Item 6 of three columns falls in row 2, column 0. Half a cell, two rows and the start position
  // add up to (60, -180).
  EXPECT_EQ(menu->getItem(6)->getPosition(), eng::Vec2(50 + 10, -40 - 160 + 20)) << "row 2, column 0";
  EXPECT_EQ(menu->getItem(5)->getPosition(), eng::Vec2(250 + 10, -40 - 80 + 20)) << "row 1, column 2";
  // Items are 100 x 60, centred: x spans [10, 310], y [-210, 10]; the tracking starts at 0 on both axes.
  EXPECT_EQ(menu->getContentSize(), eng::Size(310, 220));

  // Columns 0 puts every item in one row; so does the default.
  menu->align(0);
  // In a single row, item 6 is six cells along: 600 + 50 + 10 gives x 660, with y back at -20.
  EXPECT_EQ(menu->getItem(6)->getPosition(), eng::Vec2(650 + 10, -40 + 20));

  // The far edge is where the anchor leaves (1 - anchor) of the size.
  auto corner = eng::make<ScrollMenu>();
  corner->init();
  auto item = corner->push("images/button.png", MenuCallback());
  item->setAnchorPoint({0, 0});
  corner->setGrisSize({100, 60});
  corner->align(1);
  // The item's origin sits at the cell centre (50, 30). With anchor 0 its whole 100 x 60 extends
  // beyond that point, so the far edge is at (150, 90).
  EXPECT_EQ(corner->getContentSize(), eng::Size(150, 90));

  // No cell size: nothing moves.
  auto none = ScrollMenu::create();
  auto keep = none->push("images/button.png", MenuCallback());
  keep->setPosition({7, 7});
  none->align(3);
  EXPECT_EQ(keep->getPosition(), eng::Vec2(7, 7));
}

TEST_F(ScrollMenuTest, SnapsToTheGridWithinTheRange)
{
  strip(5); // content 500 wide, scissor 250: the far end is -250
  struct Case {
    float offset;
    float snapped;
  };
  const Case cases[] = {
      {-130, -100}, {-160, -200}, {-260, -250}, // -300 would leave the range: the far end
      {-250, -250},                             // resting exactly at the far end: not snapped
      {-40, 0},     {30, 0},
  };
  // Offsets run from -250 to 0. Within that, -130 goes to the nearest cell at -100 and -160 to
  // -200, while 30 is first out of range and ends at 0.
  for (const Case& c : cases)
    EXPECT_FLOAT_EQ(menu->fitPositionByGrid({c.offset, 0}).x, c.snapped) << c.offset;

  // Content smaller than the scissor rectangle cannot be dragged along a positive-cell axis.
  auto small = ScrollMenu::create();
  small->push("images/button.png", MenuCallback());
  small->setGrisSize({100, 60});
  small->setScissorRect(eng::Rect(0, 0, 400, 300));
  small->align(1);
  // The content is 100 x 60 inside a 400 x 300 rectangle, so there is nothing to reveal and both
  // directions return to 0.
  EXPECT_EQ(small->fitPosition({-50, -50}), eng::Vec2(0, 0));
  EXPECT_EQ(small->fitPosition({50, 50}), eng::Vec2(0, 0));
}

TEST_F(ScrollMenuTest, LeftwardLayoutsScrollOverTheirOverhang)
{
  for (int i = 0; i < 5; ++i)
    menu->push("images/button.png", MenuCallback());
  menu->setGrisSize({-100, 60});
  menu->setAllowScrollByY(false);
  menu->setScissorRect(eng::Rect(-250, 0, 250, 60));
  // The large column count keeps all the items in one row.
  menu->align(99999);
  EXPECT_EQ(menu->getContentSize().width, 500);
  // The cells run from 0 to -500 and the scissor shows the right half, so 250 points are hidden on
  // the left. The content is therefore dragged to the right, with offsets from 0 to 250.
  EXPECT_FLOAT_EQ(menu->fitPosition({400, 0}).x, 250.0f);
  EXPECT_FLOAT_EQ(menu->fitPosition({-10, 0}).x, 0.0f);
}

TEST_F(ScrollMenuTest, ShortTouchActivatesTheItemUnderTheFinger)
{
  strip(5);
  ASSERT_TRUE(down({50, 30}));
  EXPECT_EQ(menu->getSelectedItem(), menu->getItem(0));
  EXPECT_TRUE(menu->getItem(0)->isSelected());
  move({54, 32}); // 4.5 points: no scroll
  EXPECT_FALSE(menu->isScrolling());
  up();
  EXPECT_EQ(activated, std::vector<int>{0});
  EXPECT_FALSE(menu->getItem(0)->isSelected());

  // Moving off the item releases it; coming back presses it again; releasing elsewhere activates nothing.
  menu->setScrollEnabled(false);
  ASSERT_TRUE(down({150, 30}));
  // y 100 is above the 60-point item. Scrolling is off, so this long move only changes the pressed
  // state and starts no drag.
  move({153, 100});
  EXPECT_FALSE(menu->getItem(1)->isSelected());
  move({152, 31});
  EXPECT_TRUE(menu->getItem(1)->isSelected());
  move({152, 100});
  up();
  EXPECT_EQ(activated, std::vector<int>{0});
  EXPECT_FALSE(menu->getItem(1)->isSelected());

  // With scrolling off, a touch that hits no item is not claimed.
  EXPECT_FALSE(down({150, 200}));
}

TEST_F(ScrollMenuTest, DragScrollsThenSnaps)
{
  strip(5);
  ASSERT_TRUE(down({190, 30}));
  EXPECT_TRUE(menu->getItem(1)->isSelected());
  move({180, 30}); // 10 points: the scroll begins and the item is released
  EXPECT_TRUE(menu->isScrolling());
  EXPECT_FALSE(menu->getItem(1)->isSelected());
  EXPECT_EQ(menu->getTouchedItem(), nullptr);
  // The drag is measured from x 180, where the scroll began, and not from the press at 190. That
  // is why the offset is -120 and the content does not jump when scrolling starts.
  move({60, 30}); // -120
  EXPECT_FLOAT_EQ(menu->getScrollOffset().x, -120.0f);
  EXPECT_FLOAT_EQ(menu->getItem(0)->getPositionX(), 50.0f - 120.0f);
  move({62, 30});
  EXPECT_FALSE(menu->getItem(1)->isSelected()) << "no re-press once a scroll has begun";
  up();
  EXPECT_TRUE(activated.empty());
  EXPECT_FALSE(menu->isScrolling());
  // The offset takes its final value on release: -118 goes to the nearest cell at -100. The items
  // glide there afterwards, which is why their positions are checked only after advancing.
  EXPECT_FLOAT_EQ(menu->getScrollOffset().x, -100.0f);
  advance(0.25f);
  EXPECT_NEAR(menu->getItem(0)->getPositionX(), 50.0f - 100.0f, 1e-3);

  // Dragging past the end stops at the end.
  ASSERT_TRUE(down({200, 30}));
  move({0, 30});
  // The move before this one only begins the scroll at x 0. From there, 400 points to the left
  // would take the offset from -100 to -500, so it is held at -250.
  move({-400, 30});
  EXPECT_FLOAT_EQ(menu->getScrollOffset().x, -250.0f);
  up();
  EXPECT_FLOAT_EQ(menu->getScrollOffset().x, -250.0f);
}

TEST_F(ScrollMenuTest, ATouchDuringTheSnapStopsItAndTheNextDragEndsOnTheGrid)
{
  strip(5);
  ASSERT_TRUE(down({200, 30}));
  // This move begins the scroll at x 190, so the next one brings the offset to -60, and on release
  // the nearest cell is -100.
  move({190, 30});
  move({130, 30}); // -70: the snap runs to -100
  up();
  advance(0.05f);
  ASSERT_TRUE(down({150, 30}));
  // Item 0 rests at x 50 when nothing is scrolled, so the difference is the offset as it is on
  // screen in the middle of the glide.
  const float caught = menu->getItem(0)->getPositionX() - 50.0f;
  EXPECT_GT(caught, -100.0f) << "the snap was still under way";
  // The release had already set the offset to the snap target. The new touch must set it back to
  // the displayed value, or the next drag would start with a jump.
  EXPECT_NEAR(menu->getScrollOffset().x, caught, 1e-3) << "the offset is where the items are";
  // This wait is longer than the 0.25 s in which the snap in the drag test finishes, so a snap
  // still running would show up here.
  advance(0.3f);
  EXPECT_NEAR(menu->getItem(0)->getPositionX() - 50.0f, caught, 1e-3) << "the snap stopped";
  move({140, 30});
  move({100, 30});
  up();
  advance(0.3f);
  const float offset = menu->getScrollOffset().x;
  // Rounding to a multiple of 100 leaves the value unchanged only if it is already on a cell.
  EXPECT_FLOAT_EQ(offset, std::round(offset / 100) * 100) << "back on the grid";
  for (int i = 0; i < 5; ++i)
    EXPECT_NEAR(menu->getItem(i)->getPositionX(), 50.0f + 100.0f * static_cast<float>(i) + offset, 1e-3)
        << "item " << i;
}

TEST_F(ScrollMenuTest, LookupsThroughAPlainNodeReachTheClippedItems)
{
  strip(3);
  menu->setName("menu");
  menu->getItem(2)->setTag(42);
  auto free = eng::Node::create();
  free->setName("free");
  menu->addChildNotScissor(free);
  // Through a const Node pointer the calls use the base interface, so a lookup that exists only in
  // ScrollMenu would not be reached.
  const eng::Node* plain = menu.get();
  EXPECT_EQ(plain->getChildByName("item1"), menu->getItem(1));
  EXPECT_EQ(plain->getChildByName("free"), free.get());
  EXPECT_EQ(plain->getChildByTag(42), menu->getItem(2));
  // The count covers the three clipped items and leaves out the child added with
  // addChildNotScissor, although that child can still be found by name.
  EXPECT_EQ(plain->getChildrenCount(), 3u);
  ASSERT_EQ(plain->getChildren().size(), 3u);
  EXPECT_EQ(plain->getChildren().front().get(), menu->getItem(0));
  EXPECT_EQ(getNodeByPath(root.get(), "menu/item2"), menu->getItem(2));
  // A walk of what is drawn sees each clipped item once, under the container, and the unclipped child.
  const std::vector<eng::Node*> drawn = lookup::children(menu.get());
  EXPECT_EQ(drawn, (std::vector<eng::Node*>{free.get(), menu->getContainer()}));
  EXPECT_EQ(lookup::nodeByPath(root.get(), "menu/item1"), menu->getItem(1));
}

TEST_F(ScrollMenuTest, CancelledTouchReleasesWithoutSnapping)
{
  strip(5);
  ASSERT_TRUE(down({50, 30}));
  menu->onTouchCancelled(touch.get(), nullptr);
  EXPECT_FALSE(menu->getItem(0)->isSelected());
  EXPECT_EQ(menu->getSelectedItem(), nullptr);

  ASSERT_TRUE(down({200, 30}));
  move({190, 30});
  move({120, 30});
  menu->onTouchCancelled(touch.get(), nullptr);
  EXPECT_FALSE(menu->isScrolling());
  // The drag runs from x 190 to 120, giving -70. A normal release would have gone on to -100.
  EXPECT_FLOAT_EQ(menu->getScrollOffset().x, -70.0f) << "ends where it is";
  EXPECT_TRUE(activated.empty());
}

TEST_F(ScrollMenuTest, DisabledItemShowsThePressButDoesNothing)
{
  strip(2);
  auto* item = dynamic_cast<mlMenuItem*>(menu->getItem(0));
  ASSERT_NE(item, nullptr);
  // A disabled item still takes the press and shows it. The checks after the release make sure
  // that neither its callback nor a sound follows.
  item->setEnabled(false);
  ASSERT_TRUE(down({50, 30}));
  EXPECT_TRUE(item->isSelected());
  advance(0.3f);
  // The press shrinks the picture over time, so the scale is read after the animation has had 0.3
  // s to reach 0.8.
  EXPECT_NEAR(item->getNormalImage()->getScaleX(), 0.8f, 1e-4);
  up();
  EXPECT_TRUE(activated.empty());
  EXPECT_TRUE(audio->effects.empty());
}

TEST_F(ScrollMenuTest, ItemsOutsideTheScissorRectCannotBeTouched)
{
  strip(5);
  menu->setScrollEnabled(false);
  // Item 3 (x 300..400) lies beyond the 250-wide clip: hidden, so not tappable.
  EXPECT_EQ(menu->getItemForLocation({350, 30}), nullptr);
  EXPECT_EQ(menu->getItemForLocation({150, 30}), menu->getItem(1));
  // Without the clip, the same point finds item 3, so it was the scissor rectangle that hid it.
  menu->setScissorEnabled(false);
  EXPECT_EQ(menu->getItemForLocation({350, 30}), menu->getItem(3));
  // Invisible items are skipped; the touch is refused while the menu is hidden or touch is off.
  menu->getItem(3)->setVisible(false);
  EXPECT_EQ(menu->getItemForLocation({350, 30}), nullptr);
  menu->setVisible(false);
  EXPECT_FALSE(down({150, 30}));
  menu->setVisible(true);
  menu->setTouchEnabled(false);
  EXPECT_FALSE(down({150, 30}));
}

/// Records the clip in force when it is drawn.
class ClipProbe : public eng::Node {
public:
  void draw(eng::Renderer& renderer, const eng::AffineTransform&, std::uint32_t) override
  {
    seen = renderer.currentClip();
    drawn = true;
  }
  // Stays empty both when the node was never drawn and when it was drawn without a clip. The drawn
  // flag tells the two apart.
  std::optional<eng::Rect> seen;
  bool drawn = false;
};

TEST_F(ScrollMenuTest, ClippedAndUnclippedChildren)
{
  auto clipped = eng::make<ClipProbe>();
  auto free = eng::make<ClipProbe>();
  clipped->setName("clipped");
  free->setName("free");
  menu->addChild(clipped);
  menu->addChildNotScissor(free);
  // addChild passes the node on to the inner container, while addChildNotScissor attaches it to
  // the menu itself.
  EXPECT_EQ(clipped->getParent(), menu->getContainer());
  EXPECT_EQ(free->getParent(), menu.get());
  EXPECT_EQ(menu->getChildrenCount(), 1u);
  EXPECT_EQ(menu->getChildByName("clipped"), clipped.get());
  EXPECT_EQ(menu->getChildByName("free"), free.get());
  EXPECT_TRUE(clipped->isRunning()) << "the container enters with the layer";
  EXPECT_EQ(clipped->getScene(), root.get());

  menu->setPosition({100, 50});
  menu->setScissorRect(eng::Rect(10, 20, 300, 200));
  menu->setScissorEnabled(true);
  auto& renderer = eng::Director::getInstance().getRenderer();
  // No engine step draws here, so the test opens and closes the frame itself around the visit.
  renderer.beginFrame(eng::Director::getInstance().getViewport());
  menu->visit(renderer, eng::AffineTransform::identity(), 0);
  renderer.endFrame();
  ASSERT_TRUE(clipped->drawn);
  ASSERT_TRUE(clipped->seen.has_value());
  // The rectangle's origin (10, 20) moves with the menu at (100, 50) to (110, 70), and its size
  // stays the same.
  EXPECT_EQ(*clipped->seen, eng::Rect(110, 70, 300, 200)) << "the scissor rectangle in world space";
  ASSERT_TRUE(free->drawn);
  EXPECT_FALSE(free->seen.has_value());

  // Cascading opacity reaches the clipped children too.
  menu->setCascadeOpacityEnabled(true);
  menu->setOpacity(128);
  EXPECT_EQ(clipped->getDisplayedOpacity(), 128);
  EXPECT_EQ(free->getDisplayedOpacity(), 128);

  root->removeChild(menu.get());
  // Taking the menu off the scene must also stop the container's children, or they would go on
  // running off stage.
  EXPECT_FALSE(clipped->isRunning());
}

TEST_F(ScrollMenuTest, WheelScrollsByOneCellAndSnaps)
{
  strip(5);
  EXPECT_TRUE(menu->scrollByWheel({100, 30}, 0, -1));
  EXPECT_FLOAT_EQ(menu->getScrollOffset().x, -100.0f);
  // Five more notches would reach -600, so the offset stops at the far end.
  EXPECT_TRUE(menu->scrollByWheel({100, 30}, 0, -5));
  EXPECT_FLOAT_EQ(menu->getScrollOffset().x, -250.0f);
  // Returning false tells the caller that the wheel was not used. The strip is only 60 high, so y
  // 300 misses it.
  EXPECT_FALSE(menu->scrollByWheel({100, 300}, 0, 1)) << "outside the menu";
  menu->setScrollEnabled(false);
  EXPECT_FALSE(menu->scrollByWheel({100, 30}, 0, 1));
}

TEST_F(ScrollMenuTest, WheelOverTheMenuArrivesThroughTheDispatcherAndGoesNoFurther)
{
  strip(5);
  std::vector<std::string> behind;
  auto after = eng::EventListenerMouse::create();
  after->onMouseScroll = [&](eng::EventMouse* e) {
    behind.push_back(std::to_string(static_cast<int>(e->getLocation().y)));
  };
  auto& dispatcher = eng::EventDispatcher::getInstance();
  // This listener stands for whatever lies behind the menu. It hears the wheel only when the menu
  // lets the event through.
  dispatcher.addEventListenerWithFixedPriority(after, 1);
  struct Case {
    const char* what;
    eng::Vec2 at;
    float notches;
    float offset;
    std::vector<std::string> behind;
  };
  // The cases build on each other: the offset carries over, and behind keeps what earlier cases
  // added. The order of the rows therefore matters.
  const Case cases[] = {
      {"over the menu: one cell", {100, 30}, -1, -100, {}},
      {"further than the end: clamped", {200, 50}, -9, -250, {}},
      {"outside the scissor: the wheel goes on", {100, 300}, 1, -250, {"300"}},
      {"back to the start", {10, 10}, 3, 0, {"300"}},
  };
  for (const Case& c : cases) {
    dispatcher.dispatchMouseScroll(c.at, 0, c.notches);
    EXPECT_FLOAT_EQ(menu->getScrollOffset().x, c.offset) << c.what;
    EXPECT_EQ(behind, c.behind) << c.what;
  }
  root->removeChild(menu.get());
  // The fixture still holds the menu, so it is leaving the scene that silences it, not its
  // destruction. The event reaches the listener behind as its second entry.
  dispatcher.dispatchMouseScroll({100, 30}, 0, -1);
  EXPECT_EQ(behind.size(), 2u) << "a menu off the stage hears nothing";
  // The callback writes to a local vector, so it has to leave the shared dispatcher before the
  // test returns.
  dispatcher.removeEventListener(after.get());
}

TEST_F(ScrollMenuTest, WheelListenerLeavesWithTheMenu)
{
  auto& dispatcher = eng::EventDispatcher::getInstance();
  // Counted while the menu is on stage, so the check below expects fewer listeners, not the same
  // number.
  const auto before = dispatcher.listenerCount();
  root->removeChild(menu.get());
  menu = nullptr;
  EXPECT_EQ(dispatcher.listenerCount(), before - 2) << "touches and the wheel";
}

TEST_F(ScrollMenuTest, LookupsOutsideTheListGiveNone)
{
  strip(3);
  EXPECT_EQ(menu->getItem(-1), nullptr);
  EXPECT_EQ(menu->getItem(3), nullptr);
  EXPECT_EQ(menu->getItemByName("item2"), menu->getItem(2));
  EXPECT_EQ(menu->getItemByName("nope"), nullptr);
  // This reference keeps the item alive after the menu drops it, so its parent can still be
  // checked.
  eng::IntrusivePtr<eng::MenuItem> first(menu->getItem(0));
  menu->removeAllItems();
  EXPECT_EQ(menu->getItemsCount(), 0u);
  EXPECT_EQ(first->getParent(), nullptr);
  // push(picture, cb) uses the picture for all three states.
  auto item = menu->push("images/button.png", MenuCallback());
  EXPECT_EQ(item->getImageDisabled(), "images/button.png");
}

TEST(ScrollTouchInfo, RecordsADrag)
{
  auto info = ScrollTouchInfo::create();
  EXPECT_FALSE(info->isDragging());
  EXPECT_EQ(info->touchId, -1);
  auto node = eng::Node::create();
  node->setPosition({30, 40});
  // begin records where the node and the finger were, so later moves can be worked out from that
  // starting point.
  info->begin(node.get(), {5, 6}, 3);
  EXPECT_TRUE(info->isDragging());
  EXPECT_EQ(info->nodePosition, eng::Vec2(30, 40));
  EXPECT_EQ(info->touchLocation, eng::Vec2(5, 6));
  EXPECT_EQ(info->touchId, 3);
  info->end();
  EXPECT_FALSE(info->isDragging());
  // The touch id goes back to -1, the same value as before the first drag.
  EXPECT_EQ(info->touchId, -1);
}

} // namespace

namespace {

TEST_F(ScrollMenuTest, BuiltFromADescription)
{
  auto screen = xmlLoader::load_node("menu.xml");
  ASSERT_TRUE(screen);
  root->addChild(screen);

  auto* title = dynamic_cast<Text*>(screen->getChildByName("title"));
  ASSERT_NE(title, nullptr);
  EXPECT_EQ(title->getString(), "Play");
  // The label keeps the string it was given apart from the text it shows.
  EXPECT_EQ(title->getSourceString(), "play");
  EXPECT_FLOAT_EQ(title->getScaleX(), 2.0f) << "fitted to 100 x 40";

  auto* levels = dynamic_cast<ScrollMenu*>(screen->getChildByName("levels"));
  ASSERT_NE(levels, nullptr);
  ASSERT_EQ(levels->getItemsCount(), 3u);
  EXPECT_TRUE(levels->isScissorEnabled());
  EXPECT_TRUE(levels->isScrollEnabled());
  EXPECT_FALSE(levels->getAllowScrollByX());
  // The rectangle reaches from -200 up to 0, because the rows run downwards from the menu's
  // origin.
  EXPECT_EQ(levels->getScissorRect(), eng::Rect(0, -200, 250, 200));
  // Aligned after the items were read: two columns, rows running downwards.
  EXPECT_EQ(levels->getItem(0)->getPosition(), eng::Vec2(50, -40));
  EXPECT_EQ(levels->getItem(1)->getPosition(), eng::Vec2(150, -40));
  // With two columns, item 2 starts the second row, one cell of 80 below the first: -40 - 80 is
  // -120.
  EXPECT_EQ(levels->getItem(2)->getPosition(), eng::Vec2(50, -120));
  EXPECT_EQ(levels->getItem(2), levels->getItemByName("c"));
  EXPECT_FALSE(levels->getItem(2)->isEnabled());

  auto* first = dynamic_cast<mlMenuItem*>(levels->getItemByName("a"));
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->getSound(), "audio/sound/click.mp3");
  ASSERT_TRUE(first->getLabelNormal()) << "a caption given before the pictures is still built";
  EXPECT_EQ(first->getLabelNormal()->getString(), "Quit the game");

  ASSERT_NE(levels->getChildByName("frame"), nullptr);
  EXPECT_EQ(levels->getChildByName("frame")->getParent(), levels) << "outside the clipping";
  EXPECT_EQ(levels->getItem(0)->getParent(), levels->getContainer());

  // A tap on the first item in world space: the menu sits at (10, 20).
  ASSERT_TRUE(down({60, -20}, levels));
  // Taking away the menu's position turns the tap at (60, -20) into (50, -40), the centre of the
  // first item. Releasing there plays its click sound once.
  up();
  EXPECT_EQ(audio->effects.size(), 1u);
}

} // namespace
