// @file Texts that must fit a frame: descriptions' "fit", shrinking only, and the re-fit after a new text.
#include "framework/LabelFit.h"

#include "WidgetsTestSupport.h"
#include "framework/Text.h"
#include "framework/xmlLoader.h"

#include <pugixml.hpp>

namespace {

using widgets_test::WidgetsTest;

eng::IntrusivePtr<eng::Node> fromDescription(const std::string& xml)
{
  pugi::xml_document doc;
  EXPECT_TRUE(doc.load_string(xml.c_str()));
  return xmlLoader::load_node(doc.first_child());
}

class LabelFitTest : public WidgetsTest {};

TEST(LabelFit, ScaleShrinksToTheTighterSideAndNeverGrowsPastTheDesign)
{
  struct Case {
    eng::Size content, frame;
    float design, expected;
  };
  const Case cases[] = {
      {{100, 20}, {200, 40}, 1, 1},        // fits: the design scale stays
      {{200, 20}, {100, 40}, 1, 0.5f},     // too wide
      {{100, 40}, {100, 10}, 1, 0.25f},    // too high
      {{400, 20}, {100, 0}, 0.8f, 0.25f},  // width only
      {{0, 0}, {100, 20}, 0.7f, 0.7f},     // nothing to fit yet
      {{50, 10}, {100, 20}, -0.5f, 0.5f},  // a mirrored design counts by its size
  };
  for (const Case& c : cases)
    EXPECT_FLOAT_EQ(fitScale(c.content, c.frame, c.design), c.expected)
        << c.content.width << "x" << c.content.height << " in " << c.frame.width << "x" << c.frame.height;
}

TEST_F(LabelFitTest, DescriptionLabelShrinksToItsFrameAndComesBackForAShorterText)
{
  // The fake font makes a text 10 units wide per character and 20 high.
  auto node = fromDescription(R"(<node type="label" text="quit" scale="0.5x0.5" fit="50x30"/>)");
  auto* text = dynamic_cast<Text*>(node.get());
  ASSERT_NE(text, nullptr);
  ASSERT_EQ(text->getString(), "Quit the game");
  EXPECT_NEAR(text->getContentSize().width * text->getScaleX(), 50, 0.01f);
  EXPECT_FLOAT_EQ(text->getScaleX(), text->getScaleY()) << "shrinks evenly";

  text->setString("play");
  EXPECT_FLOAT_EQ(text->getScaleX(), 0.5f) << "a short text goes back to the designed size, not above";

  text->setString("a very long caption indeed");
  EXPECT_LE(text->getContentSize().width * text->getScaleX(), 50.01f);
}

TEST_F(LabelFitTest, AWidthAloneAndUnreadableFramesAreHandled)
{
  auto wide = fromDescription(R"(<node type="label" text="Quit the game" fit="65"/>)");
  ASSERT_TRUE(wide);
  EXPECT_NEAR(wide->getScaleX(), 0.5f, 1e-4);
  auto broken = fromDescription(R"(<node type="label" text="Quit the game" fit="wide"/>)");
  ASSERT_TRUE(broken);
  EXPECT_FLOAT_EQ(broken->getScaleX(), 1.f) << "an unreadable frame leaves the label as it is";
  EXPECT_EQ(strToFitFrame("-3x20").width, 0.f);
  EXPECT_EQ(strToFitFrame("120x40").height, 40.f);
}

TEST_F(LabelFitTest, PlainLabelsFitByCode)
{
  auto label = eng::Label::createWithSystemFont("Flammenwerfer", "Arial", 20);
  fitToWidth(label.get(), 65);
  EXPECT_NEAR(label->getContentSize().width * label->getScaleX(), 65, 0.01f);
  label->setString("Gun");
  fitToWidth(label.get(), 65);
  EXPECT_FLOAT_EQ(label->getScaleX(), 1.f);
}

} // namespace
