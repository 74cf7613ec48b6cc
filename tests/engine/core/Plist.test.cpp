// @file Property lists, atlas lists (formats 2 and 3, trimmed and rotated frames) and how sprites show them.
#include "EngineTestSupport.h"

#include "engine/core/Plist.h"
#include "engine/core/Sprite.h"
#include "engine/core/SpriteFrame.h"

#include <cstdlib>
#include <cstring>

using namespace eng;

namespace {

class PlistTest : public enginetest::EngineTest {
protected:
  void SetUp() override
  {
    // The base set-up goes first, so that the root set here is the one in force when a test
    // starts; the relative names below are looked up under it.
    EngineTest::SetUp();
    FileUtils::getInstance().setResourceRoot(BG_FIXTURES_DIR "/engine");
  }
};

} // namespace

TEST_F(PlistTest, ReadsEveryValueKind)
{
  PlistValue v;
  ASSERT_TRUE(readPlistFile("values.plist", v));
  ASSERT_TRUE(v.isDict());
  EXPECT_EQ(v["title"].asString(), "Brass & Steam <3> \xE2\x98\xBA");
  // The type is checked beside the value, as the same number might also come out of a value of
  // another kind.
  EXPECT_EQ(v["count"].type(), PlistValue::Type::Integer);
  EXPECT_EQ(v["count"].asInt(), -42);
  EXPECT_DOUBLE_EQ(v["ratio"].asDouble(), 0.25);
  EXPECT_TRUE(v["on"].asBool());
  EXPECT_FALSE(v["off"].asBool());
  EXPECT_EQ(v["off"].type(), PlistValue::Type::Boolean);
  EXPECT_EQ(v["when"].asString(), "2024-05-01T10:00:00Z");
  EXPECT_EQ(v["empty"].asString(), "");
  ASSERT_EQ(v["list"].size(), 3u);
  EXPECT_EQ(v["list"].asArray()[1].asString(), "two");
  EXPECT_DOUBLE_EQ(v["list"].asArray()[2]["three"].asDouble(), 3.5);
  EXPECT_TRUE(v["absent"].isNull());
  // A missing key gives a null value that can itself be looked into, so a chain of lookups ends in
  // 0 with no check on the way.
  EXPECT_EQ(v["absent"]["deeper"].asInt(), 0);

  PlistValue again;
  // Writes the list out and reads it back, which ties writePlist to what parsePlist accepts. 3.5
  // is exact in binary, so plain equality holds.
  ASSERT_TRUE(parsePlist(writePlist(v), again));
  EXPECT_EQ(again["title"].asString(), v["title"].asString());
  EXPECT_EQ(again["list"].asArray()[2]["three"].asDouble(), 3.5);
}

TEST_F(PlistTest, MalformedInputIsReportedWithWhereAndWhat)
{
  struct Case {
    const char* xml;
    const char* expected;
  };
  const Case cases[] = {
      {"<plist><dict><key>a</key><string>x</dict></plist>", "expected </string>"},
      {"<plist><dict><key>n</key><integer>12a</integer></dict></plist>", "plist/dict/n: expected an integer"},
      // The place of a bad value through arrays and nested dictionaries, and the line it is on.
      {"<plist><dict><key>list</key><array><string>a</string>\n<dict><key>n</key><real>x</real></dict>"
       "</array></dict></plist>",
       "line 2: plist/dict/list[1]/n: expected a number"},
      {"<plist><dict><key>lonely</key></dict></plist>", "key \"lonely\": expected a value"},
      {"<plist><dict><string>x</string></dict></plist>", "expected <key>"},
      {"<plist><dict><key>k</key><blob/></dict></plist>", "found <blob>"},
      {"", "expected an element"},
      // A stray '/' inside a tag used to hang the reader.
      {"<plist><a/b/></plist>", "unexpected '/' in <a>"},
      {"<plist><dict><key>k</key><fal/e/></dict></plist>", "unexpected '/' in <fal>"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.xml);
    PlistValue v;
    std::string error;
    EXPECT_FALSE(parsePlist(c.xml, v, &error));
    EXPECT_NE(error.find(c.expected), std::string::npos) << error;
    // rfind from position 0 can match only at the very start, so each message must open with its
    // line, even for empty input.
    EXPECT_EQ(error.rfind("line ", 0), 0u) << error;
  }
  enginetest::LogCapture log;
  PlistValue v;
  EXPECT_FALSE(readPlistFile("no_such.plist", v));
  EXPECT_TRUE(log.contains("no_such.plist: plist: file not found"));
}

// A key written twice keeps the place it was first seen in and the value written last, however long the
// dictionary (atlases hold hundreds of frames).
TEST_F(PlistTest, ARepeatedKeyKeepsItsFirstPlaceAndTheLastValue)
{
  // 16 and 17 are neighbours and 300 is far above them, so a lookup that works differently by size
  // must still give one result. No count may be under 3, as k2 is read at the end.
  for (const int keys : {3, 16, 17, 300}) {
    SCOPED_TRACE(keys);
    std::string xml = "<plist><dict>";
    for (int i = 0; i < keys; ++i)
      xml += "<key>k" + std::to_string(i) + "</key><integer>" + std::to_string(i) + "</integer>";
    // The repeats come in reverse order, k1 before k0, and k1 changes from an integer to a string:
    // neither may move an entry or keep the old kind.
    xml += "<key>k1</key><string>again</string><key>k0</key><integer>-1</integer></dict></plist>";
    PlistValue v;
    ASSERT_TRUE(parsePlist(xml, v));
    const auto& entries = v.asDict();
    // A repeat replaces a value and adds no entry, so the size stays at `keys`.
    ASSERT_EQ(entries.size(), static_cast<std::size_t>(keys));
    EXPECT_EQ(entries[0].first, "k0");
    EXPECT_EQ(entries[0].second.asInt(), -1);
    EXPECT_EQ(entries[1].first, "k1");
    EXPECT_EQ(entries[1].second.asString(), "again");
    EXPECT_EQ(entries.back().first, "k" + std::to_string(keys - 1));
    EXPECT_EQ(v["k2"].asInt(), 2);
  }
}

TEST_F(PlistTest, AtlasFormatsTwoAndThreeGiveFramesWithTrimAndRotation)
{
  struct Expect {
    const char* file;
    const char* frame;
    // Sizes are those of the upright picture: rotated.png is 40x8 here although it fills an 8x40
    // region of the texture.
    Rect rect;
    bool rotated;
    Vec2 offset;
    Size original;
  };
  const Expect cases[] = {
      {"atlas_format2.plist", "plain.png", {0, 0, 32, 16}, false, {0, 0}, {32, 16}},
      {"atlas_format2.plist", "trimmed.png", {32, 0, 20, 10}, false, {3, -2}, {32, 24}},
      {"atlas_format2.plist", "rotated.png", {0, 16, 40, 8}, true, {0, 0}, {40, 8}},
      {"atlas_format3.plist", "hero_01.png", {2, 4, 10, 30}, true, {-1, 4}, {16, 40}},
  };
  enginetest::LogCapture log;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.frame);
    PlistValue root;
    ASSERT_TRUE(readPlistFile(c.file, root));
    AtlasInfo info;
    // parseAtlas still returns true with a malformed frame in a list; that frame is logged by
    // name, which the capture opened before the loop shows at the end.
    ASSERT_TRUE(parseAtlas(root, info, c.file));
    const AtlasFrameInfo* f = nullptr;
    for (const auto& fr : info.frames)
      if (fr.name == c.frame)
        f = &fr;
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->rect, c.rect);
    EXPECT_EQ(f->rotated, c.rotated);
    EXPECT_EQ(f->offset, c.offset);
    EXPECT_EQ(f->originalSize, c.original);
  }
  EXPECT_TRUE(log.contains("plist/frames/broken.png/textureRect: expected {{x,y},{w,h}}"))
      << "bad frames are named";
}

// A frame's numbers are read as strtof reads them, whatever their spelling: whole numbers are read on a
// shorter way, and everything else (signs, fractions, exponents, long numbers, a negative zero) on strtof's.
TEST_F(PlistTest, FrameNumbersReadAsTheCLibraryReadsThem)
{
  // 16777217 is 2^24 + 1, which no float holds: strtof gives 16777216, and a shorter way must
  // round alike. -16777219 lies halfway between two floats and becomes -16777220. 0x10 is
  // hexadecimal, so 16.
  const char* spellings[] = {"171",       "0",         "-3",         "+5",        "007",  "-0",
                             "5.5",       "-0.25",     "1e1",        "2E-1",      "0x10", "16777217",
                             "123456789", "999999999", "1234567890", "-16777219", ".5",   "-.5"};
  for (const char* a : spellings)
    for (const char* b : {"0", "1.5", "-2"}) {
      // Frames of no size are refused, so the size keeps fixed figures.
      const std::string rect = std::string("{{") + a + "," + b + "},{" + "32,16.5}}";
      SCOPED_TRACE(rect);
      PlistValue root;
      ASSERT_TRUE(
          parsePlist("<plist><dict><key>frames</key><dict><key>f.png</key><dict><key>frame</key><string>" +
                         rect + "</string></dict></dict></dict></plist>",
                     root));
      AtlasInfo info;
      // With no metadata in the list, the format has to be taken from the `frame` key.
      ASSERT_TRUE(parseAtlas(root, info, "numbers.plist"));
      ASSERT_EQ(info.frames.size(), 1u);
      const Rect& r = info.frames[0].rect;
      const float x = std::strtof(a, nullptr), y = std::strtof(b, nullptr);
      // Bit for bit, so that -0 and 0 are told apart.
      EXPECT_EQ(std::memcmp(&r.origin.x, &x, sizeof x), 0) << r.origin.x << " " << x;
      EXPECT_EQ(std::memcmp(&r.origin.y, &y, sizeof y), 0);
      EXPECT_EQ(r.size, Size(32, 16.5f));
    }
}

TEST_F(PlistTest, AtlasWithoutMetadataTakesTheFormatItsFramesShowAndKeepsAliases)
{
  PlistValue root;
  ASSERT_TRUE(readPlistFile("atlas_nometa.plist", root));
  AtlasInfo info;
  enginetest::LogCapture log;
  ASSERT_TRUE(parseAtlas(root, info, "atlas_nometa.plist"));
  EXPECT_EQ(info.format, 3);
  ASSERT_EQ(info.frames.size(), 1u);
  EXPECT_EQ(info.frames[0].rect, Rect(4, 6, 12, 14)) << "not 0x0 as format 0 would read it";
  EXPECT_EQ(info.frames[0].originalSize, Size(20, 24));
  EXPECT_EQ(info.frames[0].aliases, (std::vector<std::string>{"gear_02.png", "gear_03.png"}));

  auto& cache = SpriteFrameCache::getInstance();
  // Empties the cache, so that frames left by earlier loads cannot answer the lookups below.
  cache.removeSpriteFrames();
  ASSERT_TRUE(cache.addSpriteFramesWithFile("atlas_nometa.plist"));
  // The cache hands out a plain pointer; it is compared before the atlas is removed and not used
  // afterwards.
  SpriteFrame* frame = cache.getSpriteFrameByName("gear_01.png");
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(cache.getSpriteFrameByName("gear_03.png"), frame) << "an alias names the same frame";
  cache.removeSpriteFramesFromFile("atlas_nometa.plist");
  EXPECT_EQ(cache.getSpriteFrameByName("gear_02.png"), nullptr) << "aliases leave with their atlas";

  PlistValue unknown;
  // A frame with nothing but a `size` shows no format, and there is no metadata to fall back on,
  // so the whole list is refused.
  ASSERT_TRUE(parsePlist("<plist><dict><key>frames</key><dict><key>a.png</key><dict><key>size</key>"
                         "<string>1</string></dict></dict></dict></plist>",
                         unknown));
  EXPECT_FALSE(parseAtlas(unknown, info, "odd.plist"));
  EXPECT_TRUE(log.contains("odd.plist: plist/metadata/format: expected a format"));
}

TEST_F(PlistTest, BinaryAndJsonListsAreRefusedAsUnsupportedFormats)
{
  enginetest::LogCapture log;
  PlistValue v;
  // The refusal names the kind of file found, so an unsupported format can be told from broken XML
  // in the log.
  EXPECT_FALSE(readPlistFile("atlas_binary.plist", v));
  EXPECT_TRUE(log.contains("atlas_binary.plist: plist: unsupported format (binary)"));
  EXPECT_FALSE(readPlistFile("atlas_json.plist", v));
  EXPECT_TRUE(log.contains("atlas_json.plist: plist: unsupported format (JSON)"));
}

TEST_F(PlistTest, SpritesPlaceTrimmedFramesAndTurnRotatedOnesBack)
{
  // Handing in a 64x64 texture fixes the divisor: the texture coordinates below are pixel
  // positions over 64.
  auto texture = make<Texture>(0, 64, 64, "atlas");
  ASSERT_TRUE(SpriteFrameCache::getInstance().addSpriteFramesWithFile("atlas_format2.plist", texture));
  EXPECT_EQ(SpriteFrameCache::getInstance().frameNamesOfFile("atlas_format2.plist").size(), 3u);

  auto trimmed = Sprite::createWithSpriteFrameName("trimmed.png");
  ASSERT_TRUE(trimmed);
  EXPECT_EQ(trimmed->getContentSize(), Size(32, 24)) << "content is the untrimmed size";
  // Corners run bottom-left, bottom-right, top-left, top-right. Texture rows count from the top,
  // so a region at y 0 with height 10 has its bottom at 10 / 64.
  Vec2 p[4], uv[4];
  ASSERT_TRUE(trimmed->getQuad(p, uv));
  // Centred in 32x24 (6, 7), moved by the offset (3, -2).
  EXPECT_EQ(p[0], Vec2(9, 5));
  // The far corner is the near one plus the trimmed 20x10: 9 + 20 and 5 + 10.
  EXPECT_EQ(p[3], Vec2(29, 15));
  EXPECT_EQ(uv[0], Vec2(32.0f / 64, 10.0f / 64)) << "bottom-left of the picture";
  EXPECT_EQ(uv[3], Vec2(52.0f / 64, 0));

  auto rotated = Sprite::createWithSpriteFrameName("rotated.png");
  ASSERT_TRUE(rotated->getQuad(p, uv));
  // The quad keeps the upright 40x8; the turn is carried by the texture coordinates.
  EXPECT_EQ(p[3], Vec2(40, 8));
  // Stored turned clockwise in an 8x40 region at (0,16): the picture's bottom-left is the region's top-left.
  EXPECT_EQ(uv[0], Vec2(0, 16.0f / 64));
  // Going right along the picture goes down the texture, 16 + 40 = 56, and going up the picture
  // goes across by 8.
  EXPECT_EQ(uv[1], Vec2(0, 56.0f / 64));
  EXPECT_EQ(uv[2], Vec2(8.0f / 64, 16.0f / 64));
  EXPECT_EQ(uv[3], Vec2(8.0f / 64, 56.0f / 64));

  rotated->setFlippedX(true);
  Vec2 fp[4], fuv[4];
  ASSERT_TRUE(rotated->getQuad(fp, fuv));
  // A horizontal flip swaps left and right corners of the picture, 0 with 1 and 2 with 3. On this
  // turned frame they differ in the texture's y, so mirroring the texture's x would be wrong.
  EXPECT_EQ(fuv[0], uv[1]);
  EXPECT_EQ(fuv[3], uv[2]);

  enginetest::LogCapture log;
  EXPECT_FALSE(Sprite::createWithSpriteFrameName("nope.png"));
  EXPECT_TRUE(log.contains("nope.png"));
  // Asking by frame name gives null for an unknown name, while create falls back to an empty
  // sprite.
  auto fallback = Sprite::create("nope.png");
  ASSERT_TRUE(fallback) << "a missing picture gives an empty sprite, not a crash";
  EXPECT_EQ(fallback->getContentSize(), Size(0, 0));
}

// Numbers no atlas or language pack means are reported and read as 0, so that no reader converts
// nan, an infinity or 1e308 to a float or an int.
TEST_F(PlistTest, NumbersOutsideTheReadableRangeAreReportedAndReadAsZero)
{
  const struct {
    const char* value;
    const char* expected;
  } cases[] = {
      {"<real>1e308</real>",
       "plist/dict/n: number \"1e308\": expected a finite number within +-1e9; read as 0"},
      {"<real>nan</real>", "expected a finite number"},
      {"<real>-inf</real>", "expected a finite number"},
      {"<integer>99999999999999999999</integer>", "expected an integer within +-1e9"},
      {"<integer>4000000000</integer>", "expected an integer within +-1e9"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    PlistValue v;
    std::string error;
    // The result is false although v is filled: a number out of range marks the list as faulty but
    // does not stop the reading, so a caller can report it and still use the rest.
    EXPECT_FALSE(parsePlist(std::string("<plist><dict><key>n</key>") + c.value +
                                "<key>after</key><integer>3</integer></dict></plist>",
                            v, &error));
    EXPECT_NE(error.find(c.expected), std::string::npos) << error;
    EXPECT_EQ(v["n"].asDouble(), 0);
    EXPECT_EQ(v["n"].asInt(), 0);
    EXPECT_EQ(v["after"].asInt(), 3) << "the rest of the list is still read";
  }
  // Values made from text here never pass through parsePlist, so the conversions need a range
  // check of their own.
  for (const char* text : {"1e308", "nan", "inf", "99999999999999999999"})
    EXPECT_EQ(PlistValue::string(text).asDouble(), 0) << text;
  // 4000000000 is past the 2147483647 that a 32-bit int holds, and the longer ones overflow 64
  // bits as well, so the range has to be checked before narrowing.
  for (const char* text : {"4000000000", "99999999999999999999", "-99999999999999999999"})
    EXPECT_EQ(PlistValue::string(text).asInt(), 0) << text;
  EXPECT_EQ(PlistValue::real(1e300).asInt(), 0) << "a value made in code is guarded too";
  EXPECT_EQ(PlistValue::string("12.5").asDouble(), 12.5);
}
