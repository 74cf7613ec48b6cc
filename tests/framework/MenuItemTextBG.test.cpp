// @file Tests of the text button on a box: the box follows the label, colours come from the arguments.
#include "framework/MenuItemTextBG.h"

#include "WidgetsTestSupport.h"

namespace {

using widgets_test::WidgetsTest;

// Builds one text button and checks that its box takes the colour from the arguments and its size
// from the label, both at creation and after the text changes.
TEST_F(WidgetsTest, TextButtonBoxFollowsTheLabel)
{
  int calls = 0;
  auto item = MenuItemTextBG::create("abc", eng::Color4F{1, 0, 0, 0.5f}, eng::Color3B{0, 0, 255},
                                     [&](eng::Ref*) { ++calls; });
  ASSERT_TRUE(item);
  ASSERT_TRUE(item->getBG());
  EXPECT_EQ(item->getText()->getString(), "abc");
  EXPECT_EQ(item->getText()->getColor(), (eng::Color3B{0, 0, 255}));
  EXPECT_EQ(item->getBG()->getColor(), (eng::Color3B{255, 0, 0}));
  // An alpha of 0.5 is 127.5 on the 0 to 255 scale, and the expected 127 shows that it is cut off,
  // not rounded up.
  EXPECT_EQ(item->getBG()->getOpacity(), 127);
  // A negative z order puts the box behind the label.
  EXPECT_EQ(item->getBG()->getLocalZOrder(), -1);
  // The scale is compared with the label's size itself, with no border added at this stage.
  EXPECT_FLOAT_EQ(item->getBG()->getScaleX(), item->getText()->getContentSize().width);
  EXPECT_FLOAT_EQ(item->getBG()->getScaleY(), item->getText()->getContentSize().height);

  item->setText("longer text");
  EXPECT_FLOAT_EQ(item->getBG()->getScaleX(), item->getText()->getContentSize().width);
  EXPECT_EQ(item->getContentSize(), item->getText()->getContentSize()) << "the touch area follows the text";
  item->setBorders(4, 2);
  EXPECT_FLOAT_EQ(item->getBorderX(), 4);
  item->activate();
  EXPECT_EQ(calls, 1);
}

} // namespace
