// @file Tests of Text: translation once, source text, fitting to a size, wrapping and font fallbacks.
#include "framework/Text.h"

#include "WidgetsTestSupport.h"
#include "foundation/Macros.h"
#include "framework/xmlLoader.h"

#include <cmath>

namespace {

using widgets_test::WidgetsTest;

class TextTest : public WidgetsTest {
protected:
  void SetUp() override
  {
    WidgetsTest::SetUp();
    macros::set("goldmacro", "42");
    auto pack = std::make_shared<Language::Pack>();
    pack->texts = {{"play", "Spielen"}};
    Language::shared().addPack("de", pack);
    auto systemOnly = std::make_shared<Language::Pack>();
    systemOnly->onlySystemFont = true;
    systemOnly->systemFont = "Noto Sans";
    Language::shared().addPack("zh", systemOnly);
  }
  void TearDown() override
  {
    macros::erase("goldmacro");
    Language::shared().set("en");
    WidgetsTest::TearDown();
  }
  static Strech fitInto(float w, float h)
  {
    Strech rule;
    rule.mode = Strech::Mode::min;
    rule.size = {w, h};
    return rule;
  }
};

TEST_F(TextTest, TranslatesOnceAndExpandsMacrosOfTheTranslation)
{
  struct Case {
    const char* given;
    const char* shown;
  };
  const Case cases[] = {
      {"play", "Play"},
      {"not a key", "not a key"},
      {"gold", "Gold 42"}, // the translation holds a macro reference
      {"chain", "play"},   // a translation that is itself a key is not translated again
  };
  auto pack = std::make_shared<Language::Pack>();
  pack->texts = {{"play", "Play"}, {"gold", "Gold ##goldmacro##"}, {"chain", "play"}};
  Language::shared().addPack("en", pack);
  Language::shared().set("en");
  for (const Case& c : cases) {
    auto label = Text::create();
    label->setString(c.given);
    EXPECT_EQ(label->getString(), c.shown) << c.given;
    EXPECT_EQ(label->getSourceString(), c.given);
  }
}

TEST_F(TextTest, SourceTextIsKeptForALanguageChange)
{
  auto label = Text::create();
  label->setString("play");
  label->setString("quit"); // the source stays the first text
  EXPECT_EQ(label->getString(), "Quit the game");
  EXPECT_EQ(label->getSourceString(), "play");

  Language::shared().set("de");
  label->onChangeLocalisation();
  EXPECT_EQ(label->getString(), "Spielen");

  auto explicitSource = Text::create();
  explicitSource->setSourceString("quit");
  explicitSource->setString("Quit the game");
  EXPECT_EQ(explicitSource->getSourceString(), "quit");
}

TEST_F(TextTest, StretchRuleRefitsUntilCodeSetsTheScale)
{
  auto label = Text::create();
  label->setString("play"); // "Play": 40 x 20
  strechNode(label.get(), fitInto(100, 40));
  EXPECT_FLOAT_EQ(label->getScaleX(), 2.0f);
  EXPECT_TRUE(label->isRestretchEnabled()) << "the rule's own scaling keeps the label re-fitting";

  label->setString("quit"); // "Quit the game": 130 x 20
  EXPECT_NEAR(label->getScaleX(), 100.0f / 130.0f, 1e-4);
  EXPECT_NEAR(label->getScaleY(), 100.0f / 130.0f, 1e-4);

  label->setScale(1.5f, 1.5f);
  EXPECT_FALSE(label->isRestretchEnabled());
  label->setString("play");
  EXPECT_FLOAT_EQ(label->getScaleX(), 1.5f);

  // A description's "scale" counts as set by code too.
  auto described = Text::create();
  described->setStretch(fitInto(100, 40));
  described->setString("play");
  EXPECT_FLOAT_EQ(described->getScaleX(), 2.0f);
  xmlLoader::setProperty(described.get(), "scale", "0.5x0.5");
  EXPECT_FALSE(described->isRestretchEnabled());
  described->setString("quit");
  EXPECT_FLOAT_EQ(described->getScaleX(), 0.5f);
}

TEST_F(TextTest, WrapWidthFollowsTheExplicitScaleAndSurvivesZero)
{
  auto label = Text::create();
  label->setWidth(200);
  EXPECT_FLOAT_EQ(label->getDimensions().width, 200.0f);
  label->setScale(2, 2);
  EXPECT_FLOAT_EQ(label->getDimensions().width, 100.0f);

  // Appearance actions and a bare-number "scale" start from 0: the box must stay finite.
  label->setScale(0, 0);
  EXPECT_TRUE(std::isfinite(label->getDimensions().width));
  label->setWidth(300);
  EXPECT_TRUE(std::isfinite(label->getDimensions().width));
  label->setScale(3, 3);
  EXPECT_FLOAT_EQ(label->getDimensions().width, 100.0f);
}

TEST_F(TextTest, FontChoices)
{
  auto label = Text::create();
  EXPECT_EQ(label->getSystemFontName(), "Tahoma");
  EXPECT_EQ(label->getFontSize(), 40u);
  label->setFontSize(22);
  EXPECT_FLOAT_EQ(label->eng::Label::getFontSize(), 22.0f);
  label->setSystemFontName("Arial");
  EXPECT_EQ(label->eng::Label::getSystemFontName(), "Arial");

  // A bitmap font that does not load: the set-up falls back to Arial 27.
  auto fallback = Text::create("fonts/missing.fnt", "play", 300);
  ASSERT_TRUE(fallback);
  EXPECT_EQ(fallback->getString(), "Play");
  EXPECT_EQ(fallback->getSystemFontName(), "Arial");
  EXPECT_EQ(fallback->getFontSize(), 27u);

  // A language with no bitmap fonts shows its own system font instead of the bitmap font.
  Language::shared().set("zh");
  auto systemOnly = Text::create();
  EXPECT_TRUE(systemOnly->setBMFontFilePath("fonts/missing.fnt"));
  EXPECT_EQ(systemOnly->getFontType(), eng::Label::FontType::System);
  EXPECT_EQ(systemOnly->getSystemFontName(), "Noto Sans");
}

} // namespace
