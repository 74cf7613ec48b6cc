// @file Text bitmap fonts and the labels built from them; TrueType size estimates without a rasterizer.
#include "EngineTestSupport.h"

#include "engine/core/BitmapFont.h"
#include "engine/core/Label.h"

using namespace eng;

namespace {

// Loads small fonts from the fixture folder and checks the parsed numbers, the log messages and
// the label sizes that follow from them. Loaded fonts, and failures too, stay in a cache shared
// between tests, so a test that counts log lines has to purge it first. The TrueType test later
// moves the resource root to the real resources, while SetUp sets the fixture folder again for
// every test.
class BitmapFontTest : public enginetest::EngineTest {
protected:
  void SetUp() override
  {
    EngineTest::SetUp();
    FileUtils::getInstance().setResourceRoot(BG_FIXTURES_DIR "/engine");
  }
};

} // namespace

TEST_F(BitmapFontTest, ReadsCommonPagesCharsAndKerning)
{
  auto font = BitmapFontConfig::load("font.fnt");
  ASSERT_TRUE(font);
  EXPECT_EQ(font->face, "Brass");
  EXPECT_EQ(font->size, 20);
  EXPECT_EQ(font->lineHeight, 24);
  EXPECT_EQ(font->base, 19);
  ASSERT_EQ(font->pages.size(), 1u);
  // The page's file name comes back as a full path under the resource root.
  EXPECT_EQ(font->pages[0], std::string(BG_FIXTURES_DIR "/engine/font.png"));
  ASSERT_EQ(font->chars.size(), 5u);
  const BitmapFontChar* b = font->find('B');
  ASSERT_TRUE(b);
  EXPECT_EQ(b->rect, Rect(14, 1, 10, 16));
  EXPECT_EQ(b->xOffset, 1);
  EXPECT_EQ(b->yOffset, 3);
  EXPECT_EQ(b->xAdvance, 11);
  // 1046 is U+0416, the glyph that the label test below writes as the UTF-8 bytes D0 96.
  EXPECT_TRUE(font->find(1046)) << "non-ASCII ids";
  EXPECT_EQ(font->kerningAmount('A', 'V'), -2);
  // Kerning depends on the order of the pair, and a pair without an entry gives 0.
  EXPECT_EQ(font->kerningAmount('V', 'A'), 0);
  // Compares pointers, so a second load must return the same object and not an equal copy.
  EXPECT_EQ(BitmapFontConfig::load("font.fnt"), font) << "cached";

  BitmapFontConfig bad;
  enginetest::LogCapture log;
  // Parsing goes on after the faulty page line, so the missing common line is reported in the same
  // run.
  EXPECT_FALSE(BitmapFontConfig::parse("info face=\"x\"\npage id=0\n", "", "bad.fnt", bad));
  EXPECT_TRUE(log.contains("bad.fnt: line 2: page: expected id (0-255) and file"));
  EXPECT_TRUE(log.contains("bad.fnt: common: expected"));
}

TEST_F(BitmapFontTest, OtherLayoutsAreUnsupportedAndAFailedFontIsReadOnce)
{
  // An earlier test may have left entries in the cache, and a remembered failure would log nothing
  // here.
  BitmapFontConfig::purgeCache();
  enginetest::LogCapture log;
  EXPECT_FALSE(BitmapFontConfig::load("binary.fnt"));
  EXPECT_TRUE(log.contains("binary.fnt: bitmap font: unsupported format (binary)"));
  EXPECT_FALSE(BitmapFontConfig::load("xml.fnt"));
  EXPECT_TRUE(log.contains("xml.fnt: bitmap font: unsupported format (XML)"));
  EXPECT_FALSE(BitmapFontConfig::load("broken.fnt"));
  EXPECT_FALSE(BitmapFontConfig::load("missing.fnt"));
  const std::size_t once = log.lines.size();
  for (int i = 0; i < 3; ++i)
    for (const char* name : {"binary.fnt", "xml.fnt", "broken.fnt", "missing.fnt"})
      EXPECT_FALSE(BitmapFontConfig::load(name)) << name;
  EXPECT_EQ(log.lines.size(), once) << "each failed font is read and logged once";
  BitmapFontConfig::purgeCache();
  EXPECT_FALSE(BitmapFontConfig::load("broken.fnt"));
  EXPECT_GT(log.lines.size(), once) << "a purge forgets the failure";
}

TEST_F(BitmapFontTest, LabelSizesAreExactAndFollowKerningLinesAndWrapping)
{
  // A wrap of 0 means no wrapping. The height is 24 per line, and an empty text keeps the height
  // of one line although it counts as 0 lines.
  struct Case {
    const char* text;
    float wrap;
    Size expected;
    std::size_t lines;
  };
  const Case cases[] = {
      {"AB", 0, {23, 24}, 1},        // 12 + (1 + 10): B's right edge
      {"AV", 0, {22, 24}, 1},        // V pulled 2 px left by kerning
      {"A\nBB", 0, {22, 48}, 2},     // second line: 11 + 1 + 10
      {"AB AB AB", 30, {23, 72}, 3}, // wrapped at the spaces
      {"\xD0\x96", 0, {14, 24}, 1},  // UTF-8 glyph
      {"", 0, {0, 24}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    auto label = Label::createWithBMFont("font.fnt", c.text, TextAlign::Left, static_cast<int>(c.wrap));
    EXPECT_EQ(label->getFontType(), Label::FontType::BMFont);
    EXPECT_EQ(label->getContentSize(), c.expected);
    EXPECT_EQ(label->getStringNumLines(), c.lines);
  }
  auto label = Label::createWithBMFont("font.fnt", "A");
  label->setString("AAAA");
  // Four advances of 12 pixels each.
  EXPECT_EQ(label->getContentSize().width, 48) << "content follows the text";
}

TEST_F(BitmapFontTest, TrueTypeWithoutRasterizerEstimatesAndMissingFontsFallBack)
{
  enginetest::LogCapture log;
  auto label = Label::createWithTTF("abcd", "fonts/nowhere.ttf", 20);
  EXPECT_TRUE(log.contains("fonts/nowhere.ttf: file not found"));
  const Size s = label->getContentSize();
  // Only loose bounds, since the width is an estimate: four characters at size 20 must stay below
  // 4 * 20 = 80.
  EXPECT_GT(s.width, 20);
  EXPECT_LT(s.width, 80);
  EXPECT_GT(s.height, 19);
  label->setDimensions(200, 0);
  // A width set by hand replaces the estimated one.
  EXPECT_EQ(label->getContentSize().width, 200);
  EXPECT_EQ(label->getTextTexture(), nullptr);

  // The fallback font is in the real resources, not in the fixture folder.
  FileUtils::getInstance().setResourceRoot(BG_RESOURCES_DIR);
  Label::setSystemFontMapping("Brassy", "fonts/DejaVuSans.ttf");
  const std::string mapped = Label::resolveSystemFont("Brassy");
  const std::string unknown = Label::resolveSystemFont("Helvetica Neue");
  EXPECT_NE(unknown.find("DejaVuSans.ttf"), std::string::npos) << "unknown names fall back to DejaVu Sans";
  // The mapping names the same file as the fallback, so both must resolve to one path.
  EXPECT_EQ(mapped, unknown);
}

// Huge advances or kerning in a font file would overflow the label layout's sums.
TEST_F(BitmapFontTest, NumbersBeyondAnyGlyphAreReportedAndGiveTheDefault)
{
  enginetest::LogCapture log;
  BitmapFontConfig font;
  // An out-of-range number does not fail the parse: it is logged, the default takes its place and
  // the rest of the font is still read.
  ASSERT_TRUE(BitmapFontConfig::parse("common lineHeight=2147483648 base=8\n"
                                      "char id=65 x=0 y=0 width=2 height=2 xadvance=2147483647 page=0\n"
                                      "char id=66 x=0 y=0 width=2 height=2 xadvance=-99999999 page=0\n"
                                      "kerning first=65 second=66 amount=2147483647\n",
                                      "", "huge.fnt", font));
  EXPECT_EQ(font.chars.at(65).xAdvance, 0);
  // The limit holds in both directions: -99999999 lies below -1048576.
  EXPECT_EQ(font.chars.at(66).xAdvance, 0);
  EXPECT_EQ(font.kerningAmount(65, 66), 0);
  // This default is 1 and not 0, unlike the advances and the kerning.
  EXPECT_EQ(font.lineHeight, 1) << "the lineHeight default applies";
  EXPECT_TRUE(
      log.contains("huge.fnt: line 2: xadvance: expected a number within +-1048576, found 2147483647"));
  EXPECT_TRUE(log.contains("huge.fnt: line 4: amount:"));
}
