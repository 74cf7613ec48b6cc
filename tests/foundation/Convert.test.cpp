// @file The text readers and writers behind strTo / toStr, and stretch rules.
#include "foundation/Convert.h"
#include "foundation/DesignResolution.h"
#include "foundation/LogOnce.h"

#include "TestSupport.h"

#include <pugixml.hpp>

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <vector>

namespace {

// Pins down how description text becomes numbers, points, sizes, colours, blend modes and stretch
// rules, and how such values are written back. Prefixes such as frame: and right: are computed
// from the global design size, so the fixture sets it to 1024 x 768 and puts the earlier size back
// afterwards; tests that do not depend on it are plain TESTs. Further tests turn stretch rules
// into scales, a frame size into a design size, and numbers out of range into defaults with one
// log line each.
class DesignSized : public ::testing::Test {
protected:
  void SetUp() override
  {
    saved_ = getDesignSize();
    setDesignSize({1024, 768});
  }
  void TearDown() override { setDesignSize(saved_); }
  eng::Size saved_;
};

} // namespace

TEST(Convert, BooleansAndNumbers)
{
  for (const char* t : {"yes", "Yes", "true", "True"})
    EXPECT_TRUE(strTo<bool>(t)) << t;
  for (const char* t : {"1", "", "no", "YES", "TRUE"})
    EXPECT_FALSE(strTo<bool>(t)) << t;
  EXPECT_EQ(toStr(true), "yes");
  EXPECT_EQ(toStr(false), "no");

  struct IntCase {
    const char* text;
    int value;
  };
  // The reader takes the leading number and ignores the rest: " 12abc" skips the space and stops
  // at the a, "3.9" stops at the point, and text without a leading number gives 0. Values beyond
  // 32 bits are clamped to the nearer end, not wrapped.
  const std::vector<IntCase> ints = {
      {"", 0},
      {"42", 42},
      {"-7", -7},
      {" 12abc", 12},
      {"abc", 0},
      {"3.9", 3},
      {"99999999999", INT_MAX},
      {"-99999999999", INT_MIN},
      {"+5", 5},
  };
  for (const auto& c : ints)
    EXPECT_EQ(strTo<int>(c.text), c.value) << c.text;
  EXPECT_EQ(strTo<unsigned>("-1"), 4294967295u) << "unsigned goes through the 32-bit signed reading";

  EXPECT_FLOAT_EQ(strTo<float>(""), 0.f);
  EXPECT_FLOAT_EQ(strTo<float>("2.5xyz"), 2.5f);
  EXPECT_FLOAT_EQ(strTo<float>("-0.25"), -0.25f);
  // Two decimals are written, so a value does not survive writing and reading exactly: 1/3 comes
  // back as 0.33. floatToStr2 keeps six.
  EXPECT_EQ(toStr(2.5f), "2.50");
  EXPECT_EQ(toStr(1.0 / 3.0), "0.33");
  EXPECT_EQ(floatToStr2(1.5f), "1.500000");
  EXPECT_EQ(toStr(-12), "-12");
  // 4294967297 is 2^32 + 1, so its low 32 bits are 1.
  EXPECT_EQ(toStr(4294967297ul), "1") << "unsigned long is truncated to 32 bits";
  EXPECT_EQ(toStr(std::string("text")), "text");
}

TEST_F(DesignSized, PointsWithDesignRelativePrefixes)
{
  struct Case {
    const char* text;
    eng::Vec2 expected;
  };
  // With 1024 x 768, frame: multiplies (0.5 x 1024 = 512, 0.25 x 768 = 192), right: adds 1024 to
  // x, top: adds 768 to y, and the half forms add 512 or 384 on the centred axis. Text without the
  // separating x gives 0, 0. Nested prefixes work from the inside out: top:right:frame:0.5x0.5 is
  // 512, 384 after frame, 1536, 384 after right and 1536, 1152 after top.
  const std::vector<Case> cases = {
      {"100x50", {100, 50}},
      {"100", {0, 0}},
      {"", {0, 0}},
      {"-3.5x-2", {-3.5f, -2}},
      {"frame:0.5x0.25", {512, 192}},
      {"right:-10x20", {1014, 20}},
      {"top:10x-20", {10, 748}},
      {"righttop:-1x-1", {1023, 767}},
      {"halfbottom:10x5", {522, 5}},
      {"halftop:0x-8", {512, 760}},
      {"lefthalf:4x0", {4, 384}},
      {"righthalf:-4x2", {1020, 386}},
      {"right:top:-1x-2", {1023, 766}}, // prefixes nest
      {"top:right:frame:0.5x0.5", {1536, 1152}}, // the innermost applies first
      {"frame:frame:1x1", {1024 * 1024, 768 * 768}},
      {"righttop:righthalf:0x0", {2048, 1152}},
      {"5xright:1", {5, 0}},            // only at the very start
  };
  for (const auto& c : cases) {
    const eng::Vec2 p = strTo<eng::Vec2>(c.text);
    EXPECT_FLOAT_EQ(p.x, c.expected.x) << c.text;
    EXPECT_FLOAT_EQ(p.y, c.expected.y) << c.text;
  }
  EXPECT_EQ(toStr(eng::Vec2(1.5f, -2)), "1.50x-2.00");
  EXPECT_EQ(strTo<eng::Size>("frame:1x1"), eng::Size(1024, 768));
  EXPECT_EQ(strTo<eng::Rect>("10x20,30x40"), eng::Rect(10, 20, 30, 40));
  // Without a comma there is no size part, and both its sides read 0.
  EXPECT_EQ(strTo<eng::Rect>("10x20"), eng::Rect(10, 20, 0, 0));
  EXPECT_EQ(toStr(eng::Rect(1, 2, 3, 4)), "1.00x2.00,3.00x4.00");
}

// Each prefix once copied the rest of the text and read it again: a description with a long run of
// prefixes took memory and time quadratic in its length (the point fuzzer found 65 KB taking 780 MB).
// 40,000 prefixes would need about 5 GB that way; read in one pass they are immediate.
TEST_F(DesignSized, LongPrefixChainsReadInOnePass)
{
  const int n = 40000;
  std::string right, frames;
  for (int i = 0; i < n; ++i) {
    right += "right:";
    frames += "frame:";
  }
  // Each prefix adds 1024, so x ends at 1024 x 40,000 = 40,960,000. Floats hold each multiple of
  // 1024 up to there exactly, so the long sum loses nothing.
  const eng::Vec2 p = strTo<eng::Vec2>(right + "0x4");
  EXPECT_FLOAT_EQ(p.x, 1024.f * n);
  EXPECT_FLOAT_EQ(p.y, 4);
  // frame: multiplies, so a point other than zero would overflow a float after a few dozen
  // prefixes at most; zero stays zero through all of them.
  EXPECT_EQ(strTo<eng::Vec2>(frames + "0x0"), eng::Vec2(0, 0));
  EXPECT_EQ(strTo<eng::Size>(right + "0x1"), eng::Size(1024.f * n, 1));
}

TEST(Convert, ColoursAndBlendModes)
{
  EXPECT_EQ(strTo<eng::Color3B>(""), eng::Color3B::white());
  EXPECT_EQ(strTo<eng::Color3B>("ff8000"), (eng::Color3B{255, 128, 0}));
  EXPECT_EQ(strTo<eng::Color3B>("FF"), (eng::Color3B{255, 0, 0})) << "missing components read 0";
  // The pairs are "#F", "F0" and "00". The first stops at # and gives 0, so red is lost, green
  // becomes F0 = 240 and blue 0: a leading # shifts the colour instead of being skipped.
  EXPECT_EQ(strTo<eng::Color3B>("#FF0000"), (eng::Color3B{0, 0xF0, 0})) << "non-hex ends a pair";
  EXPECT_EQ(strTo<eng::Color4B>(""), (eng::Color4B{255, 255, 255, 255}));
  EXPECT_EQ(strTo<eng::Color4B>("FF000080"), (eng::Color4B{255, 0, 0, 128}));
  EXPECT_EQ(strTo<eng::Color4B>("00FF00"), (eng::Color4B{0, 255, 0, 255})) << "RRGGBB stays opaque";

  for (const char* word : {"additive", "disable", "alphapremultiplied", "alphanonpremultiplied"})
    EXPECT_EQ(toStr(strTo<eng::BlendFunc>(word)), word);
  EXPECT_EQ(strTo<eng::BlendFunc>("bogus"), eng::BlendFunc::disable());
  // This pair of factors has no word, so nothing can be written for it.
  EXPECT_EQ(toStr(eng::BlendFunc{eng::BlendFactor::DstColor, eng::BlendFactor::Zero}), "");
}

TEST_F(DesignSized, StretchRules)
{
  EXPECT_EQ(strTo<Strech::Mode>("xy"), Strech::Mode::xy);
  EXPECT_EQ(strTo<Strech::Mode>(""), Strech::Mode::none);
  EXPECT_EQ(strTo<Strech::Mode>("MAX"), Strech::Mode::none);

  // The size may hold a colon of its own: frame:1x1 is the size and max the mode. The shorthand
  // max:2 in the brackets sets both upper bounds, while a bound that is not given stays -1, which
  // switches it off.
  Strech r = strTo<Strech>("frame:1x1:max[max:2]");
  EXPECT_EQ(r.size, eng::Size(1024, 768));
  EXPECT_EQ(r.mode, Strech::Mode::max);
  EXPECT_FLOAT_EQ(r.maxX, 2);
  EXPECT_FLOAT_EQ(r.maxY, 2);
  EXPECT_FLOAT_EQ(r.minX, -1);

  r = strTo<Strech>("frame:1x1:x");
  EXPECT_EQ(r.mode, Strech::Mode::x);
  EXPECT_EQ(r.size, eng::Size(1024, 768));
  EXPECT_FLOAT_EQ(r.maxX, -1);
  EXPECT_FLOAT_EQ(r.maxY, -1);

  // Shorthands win over single keys whatever their order in the text.
  r = strTo<Strech>("10x10:min[max:3,maxx:1,maxu:2,minx:0.5,min:0.1]");
  EXPECT_FLOAT_EQ(r.maxX, 3);
  EXPECT_FLOAT_EQ(r.maxY, 3);
  EXPECT_FLOAT_EQ(r.minX, 0.1f);
  EXPECT_FLOAT_EQ(r.minY, 0.1f);

  // maxu is the key for the upper y bound, the partner of maxx.
  r = strTo<Strech>("10x10:y[maxu:2");
  EXPECT_EQ(r.mode, Strech::Mode::y);
  EXPECT_FLOAT_EQ(r.maxY, 2) << "a missing ']' lets the parameters run to the end";

  r = strTo<Strech>("a]b:xy[maxx:4");
  EXPECT_FLOAT_EQ(r.maxX, 4) << "a ']' before the last '[' is not its end";

  r = strTo<Strech>("[min:1]");
  EXPECT_EQ(r.mode, Strech::Mode::none);
  EXPECT_EQ(r.size, eng::Size(0, 0));
  EXPECT_FLOAT_EQ(r.minX, 1);
}

TEST(Convert, StretchScales)
{
  // The modes min and max use one ratio for both axes, here 1 or 2. Bounds come after that and
  // work per axis, so they can make the scales uneven: 2, 2 under upper bounds 1.5 and 1.2 gives
  // 1.5, 1.2. Lower bounds come last and win: ratio 1 is cut to 0.5 by maxX, then raised to 0.8 by
  // minX. An axis the mode leaves out keeps its current scale, and a negative scale keeps its
  // sign.
  struct Case {
    const char* name;
    Strech::Mode mode;
    float maxX, maxY, minX, minY;
    eng::Vec2 current;
    eng::Vec2 expected;
  };
  // Target 200 x 100 for content 100 x 100: rx = 2, ry = 1.
  const std::vector<Case> cases = {
      {"min", Strech::Mode::min, -1, -1, -1, -1, {1, 1}, {1, 1}},
      {"max", Strech::Mode::max, -1, -1, -1, -1, {1, 1}, {2, 2}},
      {"x keeps y", Strech::Mode::x, -1, -1, -1, -1, {0.5f, 0.7f}, {2, 0.7f}},
      {"y keeps x", Strech::Mode::y, -1, -1, -1, -1, {0.5f, 0.7f}, {0.5f, 1}},
      {"xy", Strech::Mode::xy, -1, -1, -1, -1, {1, 1}, {2, 1}},
      {"none", Strech::Mode::none, -1, -1, -1, -1, {0.3f, 0.4f}, {0.3f, 0.4f}},
      {"upper bounds", Strech::Mode::max, 1.5f, 1.2f, -1, -1, {1, 1}, {1.5f, 1.2f}},
      {"lower after upper", Strech::Mode::min, 0.5f, -1, 0.8f, 3, {1, 1}, {0.8f, 3}},
      {"mirrored stays mirrored", Strech::Mode::xy, -1, -1, -1, -1, {-1, 1}, {-2, 1}},
  };
  for (const auto& c : cases) {
    Strech rule;
    rule.mode = c.mode;
    rule.size = {200, 100};
    rule.maxX = c.maxX;
    rule.maxY = c.maxY;
    rule.minX = c.minX;
    rule.minY = c.minY;
    const eng::Vec2 s = computeStrechScale(rule, {100, 100}, c.current);
    EXPECT_FLOAT_EQ(s.x, c.expected.x) << c.name;
    EXPECT_FLOAT_EQ(s.y, c.expected.y) << c.name;
  }
  Strech rule;
  rule.mode = Strech::Mode::max;
  rule.size = {200, 0};
  EXPECT_EQ(computeStrechScale(rule, {100, 100}, {1, 1}), eng::Vec2(1, 1))
      << "a zero target leaves the scales";
  rule.size = {200, 100};
  // The x ratio would be 200 / 0 here; the current scales come back instead of an infinity.
  EXPECT_EQ(computeStrechScale(rule, {0, 100}, {1, 1}), eng::Vec2(1, 1))
      << "a zero content leaves the scales";
}

TEST(DesignResolution, FromFrameSize)
{
  struct Case {
    eng::Size frame;
    bool byHeight;
    eng::Size expected;
  };
  // In the cases that are not by height, the width is held between 1024 and 1136 and the height
  // follows the frame's ratio: 2048 x 1536 gives 1136 and 1136 x 1536 / 2048 = 852, while 800 x
  // 600 grows to 1024 x 768. By height, the height is 768 and the width follows. A frame with a
  // zero side has no usable ratio and gives 1024 x 768.
  const std::vector<Case> cases = {
      {{2048, 1536}, false, {1136, 852}}, {{1024, 768}, false, {1024, 768}},
      {{1100, 825}, false, {1100, 825}},  {{800, 600}, false, {1024, 768}},
      {{1536, 768}, true, {1536, 768}},   {{1366, 768}, true, {1366, 768}},
      {{0, 768}, false, {1024, 768}},     {{1366, 0}, true, {1024, 768}},
  };
  for (const auto& c : cases) {
    const eng::Size d = computeDesignResolution(c.frame, c.byHeight);
    EXPECT_FLOAT_EQ(d.width, c.expected.width) << c.frame.width << "x" << c.frame.height;
    EXPECT_FLOAT_EQ(d.height, c.expected.height) << c.frame.width << "x" << c.frame.height;
  }
}

// Numbers no description means (nan, infinities, beyond +-1e9) read as the default, logged once each,
// so that no later float or int conversion sees them.
TEST(Convert, NumbersOutsideTheReadableRangeGiveTheDefault)
{
  log_once_clear();
  test::LogCapture log;
  for (const char* t :
       {"nan", "-nan", "inf", "-inf", "infinity", "1e308", "-1e308", "1e300", "1.5e9", "1e39"}) {
    EXPECT_EQ(strToFloat(t), 0.f) << t;
    EXPECT_EQ(strToFloat(t, 7.f), 7.f) << t;
    // The text was read twice with different defaults, yet one message is expected: the second
    // reading still returns its own default, silently.
    EXPECT_EQ(log.count(std::string("number \"") + t + "\": expected a finite number"), 1) << t << ": once";
  }
  EXPECT_EQ(strToFloat("1e9"), 1e9f) << "the end of the range is still read";
  EXPECT_EQ(strToFloat("-250.5", 7.f), -250.5f);
  // Each coordinate falls back on its own, so the good 5 is kept beside the bad x.
  EXPECT_EQ(strToPoint("nanx5"), eng::Vec2(0, 5));
  EXPECT_EQ(strToPoint("1e308x-1e308"), eng::Vec2(0, 0));

  // One above INT_MAX: the whole-number reader clamps and logs, where the float reader would give
  // up the value for its default.
  EXPECT_EQ(strToInt("2147483648"), INT_MAX);
  EXPECT_EQ(log.count("number \"2147483648\": expected a whole number within the 32-bit range"), 1);

  pugi::xml_document doc;
  doc.load_string("<w x=\"inf\" y=\"12.5\" z=\"\"/>");
  const pugi::xml_node w = doc.child("w");
  EXPECT_EQ(attrFloat(w.attribute("x"), 3.f), 3.f);
  EXPECT_EQ(attrFloat(w.attribute("y"), 3.f), 12.5f);
  // An empty attribute counts like an absent one and gives the caller's 3, whereas strTo<float>
  // reads empty text as 0.
  EXPECT_EQ(attrFloat(w.attribute("z"), 3.f), 3.f);
  EXPECT_EQ(attrFloat(w.attribute("missing"), 3.f), 3.f);
}
