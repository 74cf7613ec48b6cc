// @file Tests of TrueType text: colours of fill, outline, shadow and glow, alignment in a box, line breaking,
// the font cache and bad input.
#include "engine/sdl/SdlTextRasterizer.h"

#include "SdlTestSupport.h"

#include <SDL_ttf.h>

#include <fstream>

using namespace sdltest;

namespace {

struct Ink {
  int minX = 1 << 30, minY = 1 << 30, maxX = -1, maxY = -1;
  bool any() const { return maxX >= 0; }
  float midX() const { return (minX + maxX) / 2.0f; }
  float midY() const { return (minY + maxY) / 2.0f; }
};

/// Bounds of the pixels whose alpha is at least `threshold`.
Ink inkOf(const eng::ImageData& image, int threshold = 128)
{
  Ink ink;
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x)
      if (pixel(image, x, y).a >= threshold) {
        ink.minX = std::min(ink.minX, x), ink.maxX = std::max(ink.maxX, x);
        ink.minY = std::min(ink.minY, y), ink.maxY = std::max(ink.maxY, y);
      }
  return ink;
}

eng::TextStyle style(float size = 40)
{
  eng::TextStyle s;
  s.fontPath = kFont;
  s.size = size;
  s.color = {255, 0, 0, 255};
  return s;
}

class SdlTextRasterizerTest : public ::testing::Test {
protected:
  eng::ImageData render(const eng::TextStyle& s, const std::string& text)
  {
    eng::ImageData out;
    EXPECT_TRUE(text_.render(s, text, out)) << text;
    return out;
  }
  eng::sdl::SdlTextRasterizer text_;
};

} // namespace

TEST_F(SdlTextRasterizerTest, FillIsTheTextColourInStraightAlpha)
{
  const eng::ImageData plain = render(style(), "H");
  ASSERT_FALSE(plain.empty());
  const Ink ink = inkOf(plain, 255);
  ASSERT_TRUE(ink.any());
  EXPECT_EQ(str(pixel(plain, ink.minX, static_cast<int>(ink.midY()))), str({255, 0, 0, 255}));
  // Anti-aliased edges keep the full colour and carry their coverage in alpha only.
  for (std::size_t i = 0; i < plain.pixels.size(); i += 4)
    if (plain.pixels[i + 3] > 0) {
      ASSERT_EQ(plain.pixels[i], 255) << "pixel " << i / 4;
    }
}

TEST_F(SdlTextRasterizerTest, EffectsLayerGlowShadowOutlineThenFill)
{
  const eng::ImageData plain = render(style(), "H");

  eng::TextStyle outlined = style();
  outlined.outline = 3;
  outlined.outlineColor = {0, 0, 255, 255};
  const eng::ImageData o = render(outlined, "H");
  EXPECT_EQ(o.width, plain.width + 6);
  EXPECT_EQ(o.height, plain.height + 6);
  {
    // Scanning the middle row from the left: outline colour first, then the fill it lies under.
    const int y = static_cast<int>(inkOf(o).midY());
    int x = 0;
    while (x < o.width && pixel(o, x, y).a < 255)
      ++x;
    ASSERT_LT(x, o.width);
    EXPECT_EQ(str(pixel(o, x, y)), str({0, 0, 255, 255}));
    while (x < o.width && pixel(o, x, y).r < 250)
      ++x;
    ASSERT_LT(x, o.width);
    EXPECT_TRUE(near(pixel(o, x + 1, y), {255, 0, 0, 255}, 8)) << str(pixel(o, x + 1, y));
  }

  eng::TextStyle shadowed = style();
  shadowed.shadow = true;
  shadowed.shadowOffset = {5, -5}; // y up: right and down in the picture
  shadowed.shadowColor = {0, 255, 0, 255};
  const eng::ImageData s = render(shadowed, "H");
  EXPECT_EQ(s.width, plain.width + 5);
  EXPECT_EQ(s.height, plain.height + 5);
  {
    const Ink ink = inkOf(s, 255);
    // The bottom-right corner of the ink is shadow; the top-left is fill.
    EXPECT_EQ(str(pixel(s, ink.maxX, ink.maxY)), str({0, 255, 0, 255}));
    EXPECT_EQ(str(pixel(s, ink.minX, ink.minY)), str({255, 0, 0, 255}));
  }

  eng::TextStyle glowing = style();
  glowing.glow = 6;
  glowing.glowColor = {255, 255, 255, 255};
  const eng::ImageData g = render(glowing, "H");
  EXPECT_EQ(g.width, plain.width + 12);
  {
    // Left of the stem the halo fades: white, partly transparent, weaker further out.
    const int y = static_cast<int>(inkOf(g).midY());
    const int stem = inkOf(g, 255).minX;
    int faded = 0;
    for (int x = stem - 1; x >= 0 && pixel(g, x, y).a > 0; --x) {
      const auto p = pixel(g, x, y);
      if (p.r == 255 && p.g == 255 && p.a < 255)
        ++faded;
      if (x < stem - 1) {
        EXPECT_LE(p.a, pixel(g, x + 1, y).a) << x;
      }
    }
    EXPECT_GE(faded, 2);
  }
}

TEST_F(SdlTextRasterizerTest, AlignsInsideAFixedBox)
{
  struct Case {
    eng::TextAlign h;
    eng::TextVAlign v;
    float minX, maxX, minY, maxY; // where the ink's centre must fall in a 200x100 box
  };
  using H = eng::TextAlign;
  using V = eng::TextVAlign;
  const Case cases[] = {
      {H::Left, V::Top, 0, 30, 0, 40},          {H::Center, V::Center, 85, 115, 35, 65},
      {H::Right, V::Bottom, 170, 200, 60, 100}, {H::Left, V::Bottom, 0, 30, 60, 100},
      {H::Right, V::Top, 170, 200, 0, 40},
  };
  for (const auto& c : cases) {
    eng::TextStyle s = style(24);
    s.dimensions = {200, 100};
    s.align = c.h;
    s.valign = c.v;
    const eng::ImageData image = render(s, "ii");
    ASSERT_EQ(image.width, 200);
    ASSERT_EQ(image.height, 100);
    const Ink ink = inkOf(image);
    ASSERT_TRUE(ink.any());
    EXPECT_TRUE(ink.midX() >= c.minX && ink.midX() <= c.maxX)
        << int(c.h) << "," << int(c.v) << ": " << ink.midX();
    EXPECT_TRUE(ink.midY() >= c.minY && ink.midY() <= c.maxY)
        << int(c.h) << "," << int(c.v) << ": " << ink.midY();
  }
}

TEST_F(SdlTextRasterizerTest, BreaksLinesAtNewlinesWordsAndInsideLongWords)
{
  const auto one = text_.breakLines(kFont, 20, "alpha beta gamma", 0);
  ASSERT_EQ(one.size(), 1u);
  eng::ImageData probe;
  ASSERT_TRUE(text_.render(style(20), "alpha beta", probe));
  const int width = probe.width;

  EXPECT_EQ(text_.breakLines(kFont, 20, "alpha beta gamma", width),
            (std::vector<std::string>{"alpha beta", "gamma"}));
  EXPECT_EQ(text_.breakLines(kFont, 20, "one\r\ntwo\n\nthree", 0),
            (std::vector<std::string>{"one", "two", "", "three"}));

  const std::string word = "abcdefghijklmnopqrstuvwxyz";
  const auto pieces = text_.breakLines(kFont, 20, word, width / 3);
  ASSERT_GE(pieces.size(), 2u);
  std::string joined;
  for (const auto& p : pieces) {
    joined += p;
    eng::ImageData piece;
    ASSERT_TRUE(text_.render(style(20), p, piece));
    EXPECT_LE(piece.width, width / 3) << p;
  }
  EXPECT_EQ(joined, word);
  // Even a line narrower than one letter takes a letter a line and ends.
  EXPECT_EQ(text_.breakLines(kFont, 20, "abc", 1), (std::vector<std::string>{"a", "b", "c"}));
  // Several characters of two bytes are never split inside one.
  for (const auto& p : text_.breakLines(kFont, 20, "ééééééééé", width / 4))
    EXPECT_EQ(p.size() % 2, 0u) << p;
}

TEST_F(SdlTextRasterizerTest, WrappedLinesStackAndAlign)
{
  eng::TextStyle s = style(20);
  const eng::ImageData single = render(s, "alpha");
  s.wrapWidth = single.width + 4;
  s.align = eng::TextAlign::Right;
  const eng::ImageData image = render(s, "alpha be");
  EXPECT_EQ(image.width, single.width);
  EXPECT_GT(image.height, single.height * 3 / 2); // two lines
  // Right alignment: the short second line ends where the first does.
  const int split = single.height;
  int topRight = -1, bottomRight = -1;
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x)
      if (pixel(image, x, y).a > 128) {
        int& right = y < split ? topRight : bottomRight;
        right = std::max(right, x);
      }
  EXPECT_NEAR(topRight, bottomRight, 3);
}

TEST_F(SdlTextRasterizerTest, EmptyTextAndOversizedBoxes)
{
  eng::ImageData out = solidImage(1, 1, {1, 1, 1, 1});
  EXPECT_TRUE(text_.render(style(), "", out));
  EXPECT_TRUE(out.empty());

  eng::TextStyle boxed = style();
  boxed.dimensions = {30, 20};
  EXPECT_TRUE(text_.render(boxed, "", out));
  ASSERT_EQ(out.width, 30);
  EXPECT_EQ(inkOf(out, 1).any(), false);

  LogCapture log;
  eng::TextStyle huge = style(12);
  huge.dimensions = {1e9f, 10};
  EXPECT_TRUE(text_.render(huge, "x", out));
  EXPECT_EQ(out.width, eng::sdl::SdlTextRasterizer::kMaxSide);
  EXPECT_EQ(log.count("cut"), 1);
}

TEST_F(SdlTextRasterizerTest, CachesFontsByPathSizeAndOutlineAndLogsAMissingFontOnce)
{
  render(style(20), "a");
  render(style(20), "b");
  EXPECT_EQ(text_.cachedFontCount(), 1u);
  eng::TextStyle outlined = style(20);
  outlined.outline = 2;
  render(outlined, "c"); // the outline needs a second face besides the fill's
  render(style(21), "d");
  EXPECT_EQ(text_.cachedFontCount(), 3u);

  LogCapture log;
  eng::TextStyle missing = style();
  missing.fontPath = "/no/such/font.ttf";
  eng::ImageData out;
  EXPECT_FALSE(text_.render(missing, "x", out));
  EXPECT_FALSE(text_.render(missing, "y", out));
  EXPECT_TRUE(out.empty());
  EXPECT_EQ(log.count("/no/such/font.ttf"), 1);

  text_.close();
  EXPECT_EQ(text_.cachedFontCount(), 0u);
  EXPECT_FALSE(text_.render(style(), "x", out));
}

// Layout asks for the size far more often than drawing asks for the picture: both must agree exactly.
TEST_F(SdlTextRasterizerTest, MeasuringGivesTheSizeOfTheRenderedPicture)
{
  struct Case {
    const char* what;
    std::string text;
    std::function<void(eng::TextStyle&)> set;
  };
  const Case cases[] = {
      {"plain", "Gears 1250", [](eng::TextStyle&) {}},
      {"outline and shadow", "Wave 3/20",
       [](eng::TextStyle& s) {
         s.outline = 3;
         s.shadow = true;
         s.shadowOffset = {4, -3};
       }},
      {"glow", "Victory!", [](eng::TextStyle& s) { s.glow = 5; }},
      {"wrapped", "a long line of words that must wrap somewhere",
       [](eng::TextStyle& s) { s.wrapWidth = 150; }},
      {"fixed box", "boxed",
       [](eng::TextStyle& s) {
         s.dimensions = {300, 90};
       }},
      {"two lines", "first\nsecond line", [](eng::TextStyle& s) { s.align = eng::TextAlign::Right; }},
      {"empty", "", [](eng::TextStyle&) {}},
      {"empty in a box", "",
       [](eng::TextStyle& s) {
         s.dimensions = {40, 20};
       }},
      {"oversized box", "x",
       [](eng::TextStyle& s) {
         s.dimensions = {9000, 30};
       }},
  };
  for (const Case& c : cases) {
    eng::TextStyle s = style(28);
    c.set(s);
    eng::ImageData picture;
    ASSERT_TRUE(text_.render(s, c.text, picture)) << c.what;
    eng::Size size{-1, -1};
    ASSERT_TRUE(text_.measure(s, c.text, size)) << c.what;
    EXPECT_EQ(size.width, static_cast<float>(picture.width)) << c.what;
    EXPECT_EQ(size.height, static_cast<float>(picture.height)) << c.what;
  }
  eng::TextStyle missing = style();
  missing.fontPath = "/no/such/font.ttf";
  eng::Size size;
  EXPECT_FALSE(text_.measure(missing, "x", size));
}

// Fonts are read from a copy of the file in memory: every size and line height must be the one SDL2_ttf
// gives for the font opened from its file, in the game's two fonts and at the sizes its texts use.
TEST_F(SdlTextRasterizerTest, FontsReadFromMemoryMeasureAsFromTheirFile)
{
  const std::string bold = std::string(BG_RESOURCES_DIR) + "/fonts/DejaVuSans-Bold.ttf";
  const std::string regular = std::string(BG_RESOURCES_DIR) + "/fonts/DejaVuSans.ttf";
  const std::string texts[] = {"Gears 1250",  "AV To Wa", "Zurücksetzen",
                               "Größe: 3/20", "x",        "Welle 12 von 20 – weiter!"};
  ASSERT_EQ(TTF_Init(), 0);
  for (const std::string& path : {bold, regular, std::string(kFont)})
    for (const int points : {14, 20, 28, 41}) {
      TTF_Font* file = TTF_OpenFont(path.c_str(), points);
      ASSERT_NE(file, nullptr) << path;
      for (const std::string& text : texts) {
        SCOPED_TRACE(path + " " + std::to_string(points) + " " + text);
        int w = 0, h = 0;
        ASSERT_EQ(TTF_SizeUTF8(file, text.c_str(), &w, &h), 0);
        eng::TextStyle s = style(static_cast<float>(points));
        s.fontPath = path;
        eng::Size size;
        ASSERT_TRUE(text_.measure(s, text, size));
        EXPECT_EQ(size.width, static_cast<float>(w));
        EXPECT_EQ(size.height, static_cast<float>(TTF_FontHeight(file)));
        s.wrapWidth = w / 2; // line breaks come from the same widths, lines stack by the file's line skip
        ASSERT_TRUE(text_.measure(s, text + "\n" + text, size));
        const std::size_t lines =
            text_.breakLines(path, static_cast<float>(points), text + "\n" + text, w / 2).size();
        EXPECT_EQ(size.height, static_cast<float>(static_cast<int>(lines - 1) * TTF_FontLineSkip(file) +
                                                  TTF_FontHeight(file)));
      }
      TTF_CloseFont(file);
    }
  TTF_Quit();
}

// A file that is there but is no font is named once and gives no text, as a missing one does.
TEST_F(SdlTextRasterizerTest, AFileThatIsNoFontIsNamedOnceAndGivesNoText)
{
  const std::filesystem::path bad = std::filesystem::temp_directory_path() / "brassguard-not-a-font.ttf";
  std::ofstream(bad) << "not a font at all\n";
  LogCapture log;
  eng::TextStyle s = style();
  s.fontPath = bad.string();
  eng::Size size{-1, -1};
  eng::ImageData out;
  EXPECT_FALSE(text_.measure(s, "x", size));
  EXPECT_FALSE(text_.render(s, "y", out));
  EXPECT_TRUE(out.empty());
  EXPECT_EQ(log.count(bad.string() + ": expected a TrueType font"), 1);
  // The fonts that do open still work beside it, and the rasteriser closes cleanly.
  EXPECT_TRUE(text_.measure(style(), "x", size));
  text_.close();
  std::filesystem::remove(bad);
}
