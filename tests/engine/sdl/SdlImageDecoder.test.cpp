// @file Tests of picture decoding and PNG writing: round trips, bad input, worker threads.
#include "engine/sdl/SdlImageDecoder.h"

#include "SdlTestSupport.h"

#include <SDL.h>
#include <SDL_image.h>

#include <fstream>
#include <thread>

using namespace sdltest;

namespace {

/// A 5x3 picture whose every pixel differs, with partly transparent ones (straight alpha must survive).
eng::ImageData pattern()
{
  // Colours step by 40 across and 80 down, so pixel (1,1) is (40,80,200,205). The largest values,
  // 160, 160 and 255, all fit a byte. Column 4 has alpha 0 but keeps red 160, which a
  // premultiplying step would turn into 0.
  eng::ImageData image = solidImage(5, 3, {0, 0, 0, 0});
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 5; ++x)
      setPixel(image, x, y,
               {static_cast<std::uint8_t>(40 * x), static_cast<std::uint8_t>(80 * y), 200,
                static_cast<std::uint8_t>(x == 4 ? 0 : 255 - 50 * y)});
  return image;
}

// Stream buffer iterators take the bytes as they are, with no whitespace skipped. A file that
// can't be opened gives an empty vector.
std::vector<char> readAll(const std::string& path)
{
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

} // namespace

TEST(SdlImageDecoder, PngRoundTripKeepsStraightAlphaFromFileAndMemory)
{
  ScratchDir dir;
  eng::sdl::SdlImageDecoder decoder;
  const eng::ImageData original = pattern();
  ASSERT_TRUE(decoder.writePng(dir.file("p.png"), original));

  eng::ImageData fromFile, fromMemory;
  ASSERT_TRUE(decoder.decodeFile(dir.file("p.png"), fromFile));
  const auto bytes = readAll(dir.file("p.png"));
  ASSERT_TRUE(decoder.decodeMemory(bytes.data(), bytes.size(), fromMemory));
  // Both ways of decoding must give the same picture. The size is asserted first, because pixel()
  // indexes the buffer without a bounds check.
  for (const auto* decoded : {&fromFile, &fromMemory}) {
    ASSERT_EQ(decoded->width, 5);
    ASSERT_EQ(decoded->height, 3);
    // A transparent pixel keeps its colour: nothing premultiplied it on the way.
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 5; ++x)
        EXPECT_EQ(str(pixel(*decoded, x, y)), str(pixel(original, x, y))) << x << "," << y;
  }
}

TEST(SdlImageDecoder, JpgDecodesToOpaqueRgba)
{
  ScratchDir dir;
  // This SDL format has no alpha channel, so the 255 expected below has to be supplied by
  // decoding.
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 16, 8, 32, SDL_PIXELFORMAT_RGB888);
  ASSERT_NE(s, nullptr);
  SDL_FillRect(s, nullptr, SDL_MapRGB(s->format, 200, 40, 90));
  ASSERT_EQ(IMG_SaveJPG(s, dir.file("p.jpg").c_str(), 95), 0) << IMG_GetError();
  SDL_FreeSurface(s);

  eng::sdl::SdlImageDecoder decoder;
  eng::ImageData image;
  ASSERT_TRUE(decoder.decodeFile(dir.file("p.jpg"), image));
  EXPECT_EQ(image.width, 16);
  EXPECT_EQ(image.height, 8);
  // JPEG is lossy, so each channel may be off by up to 6. The picture is one flat colour, which
  // keeps the error small.
  EXPECT_TRUE(near(pixel(image, 7, 3), {200, 40, 90, 255}, 6)) << str(pixel(image, 7, 3));
}

TEST(SdlImageDecoder, BadInputFailsWithAnEmptyPictureAndALogLine)
{
  ScratchDir dir;
  eng::sdl::SdlImageDecoder decoder;
  ASSERT_TRUE(decoder.writePng(dir.file("good.png"), pattern()));
  auto good = readAll(dir.file("good.png"));
  // Half a PNG still starts with a valid signature, so this case is recognised as a picture and
  // has to fail later than the plain text does.
  const std::vector<char> truncated(good.begin(),
                                    good.begin() + static_cast<std::ptrdiff_t>(good.size() / 2));
  const std::string garbage = "this is not a picture at all";
  {
    // The temporary stream closes at the end of the statement, so the text is on disk before
    // anything decodes it.
    std::ofstream(dir.file("text.png")) << garbage;
  }

  // Wrapping each call in a function lets file and memory decoding share one loop. `logged` is the
  // text a log line must contain: the file's name, or <memory> for bytes that have no path.
  struct Case {
    const char* what;
    std::function<bool(eng::ImageData&)> decode;
    const char* logged;
  };
  const Case cases[] = {
      {"missing file", [&](eng::ImageData& o) { return decoder.decodeFile(dir.file("nope.png"), o); },
       "nope.png"},
      {"text file", [&](eng::ImageData& o) { return decoder.decodeFile(dir.file("text.png"), o); },
       "text.png"},
      {"truncated bytes",
       [&](eng::ImageData& o) { return decoder.decodeMemory(truncated.data(), truncated.size(), o); },
       "<memory>"},
      {"no bytes", [&](eng::ImageData& o) { return decoder.decodeMemory(nullptr, 0, o); }, "<memory>"},
  };
  for (const auto& c : cases) {
    // A new capture for each case, so that a line logged by an earlier one can't satisfy the
    // count.
    LogCapture log;
    eng::ImageData out = solidImage(2, 2, {1, 2, 3, 4}); // stale content must not survive
    EXPECT_FALSE(c.decode(out)) << c.what;
    EXPECT_TRUE(out.empty()) << c.what;
    EXPECT_TRUE(out.pixels.empty()) << c.what;
    EXPECT_GE(log.count(c.logged), 1) << c.what;
  }
}

TEST(SdlImageDecoder, WritePngRefusesPixelsThatDoNotMatchTheSize)
{
  ScratchDir dir;
  LogCapture log;
  eng::sdl::SdlImageDecoder decoder;
  // A 4x4 picture needs 4 * 4 * 4 = 64 bytes; the resize leaves 10 while width and height still
  // say 4.
  eng::ImageData shortBuffer = solidImage(4, 4, {1, 2, 3, 255});
  shortBuffer.pixels.resize(10);
  EXPECT_FALSE(decoder.writePng(dir.file("a.png"), shortBuffer));
  EXPECT_FALSE(decoder.writePng(dir.file("b.png"), eng::ImageData{}));
  // The picture is fine here and only the folder is missing: writing doesn't create folders.
  EXPECT_FALSE(decoder.writePng(dir.file("missing/folder/c.png"), pattern()));
  // The pixel count is checked before the file is opened, so a refused picture leaves no empty
  // file behind.
  EXPECT_FALSE(std::filesystem::exists(dir.file("a.png")));
  EXPECT_EQ(log.lines().size(), 3u);
}

TEST(SdlImageDecoder, DecodesOnSeveralThreadsAtOnce)
{
  ScratchDir dir;
  eng::sdl::SdlImageDecoder decoder;
  ASSERT_TRUE(decoder.writePng(dir.file("p.png"), pattern()));
  // Workers only count their successes, and the one check runs on the test's thread after the
  // joins. The counter is atomic because all four add to it.
  std::atomic<int> good{0};
  std::vector<std::thread> workers;
  for (int t = 0; t < 4; ++t)
    workers.emplace_back([&] {
      for (int i = 0; i < 20; ++i) {
        eng::ImageData image;
        // The order matters: the pixel is read only once decoding succeeded and the width is
        // right. Green at (1,1) is 80 * 1 = 80 in pattern().
        if (decoder.decodeFile(dir.file("p.png"), image) && image.width == 5 && pixel(image, 1, 1).g == 80)
          ++good;
      }
    });
  // The workers hold references to locals of this test, so they must end before the count is read
  // and the scope is left. Destroying a thread that is still joinable would end the program.
  for (auto& w : workers)
    w.join();
  // 4 threads times 20 decodes each.
  EXPECT_EQ(good.load(), 80);
}

// Runs that never draw read only the size; it must be the size decoding gives, for every format we ship.
TEST(SdlImageDecoder, ReadSizeMatchesTheDecodedSizeWithoutDecoding)
{
  ScratchDir dir;
  eng::sdl::SdlImageDecoder decoder;
  ASSERT_TRUE(decoder.writePng(dir.file("p.png"), pattern()));
  // Neither 37 nor 21 is a multiple of 8, so a reader that gave the size rounded up to whole JPEG
  // blocks, 40x24, would be caught.
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 37, 21, 32, SDL_PIXELFORMAT_RGB888);
  ASSERT_NE(s, nullptr);
  SDL_FillRect(s, nullptr, SDL_MapRGB(s->format, 10, 20, 30));
  ASSERT_EQ(IMG_SaveJPG(s, dir.file("p.jpg").c_str(), 90), 0) << IMG_GetError();
  SDL_FreeSurface(s);
  {
    std::ofstream(dir.file("text.png")) << "this is not a picture at all";
  }
  const std::string shipped = std::string(BG_RESOURCES_DIR) + "/images/maps/map11.jpg";
  // One picture written by the decoder, one by SDL_image and one from the game's resources. Each
  // is decoded first, and that size is the reference for readSize.
  for (const std::string& path : {dir.file("p.png"), dir.file("p.jpg"), shipped}) {
    eng::ImageData image;
    ASSERT_TRUE(decoder.decodeFile(path, image)) << path;
    int w = 0, h = 0;
    ASSERT_TRUE(decoder.readSize(path, w, h)) << path;
    EXPECT_EQ(w, image.width) << path;
    EXPECT_EQ(h, image.height) << path;
  }
  // Capturing starts after the good pictures, so the line counted below comes from the refused
  // reads.
  LogCapture log;
  int w = 0, h = 0;
  EXPECT_FALSE(decoder.readSize(dir.file("text.png"), w, h));
  EXPECT_FALSE(decoder.readSize(dir.file("missing.png"), w, h));
  EXPECT_GE(log.count("text.png"), 1) << "a picture that is none is reported as when decoding";
}

// The header is read without SDL; what it cannot vouch for goes to the decoder, which says what is wrong.
TEST(SdlImageDecoder, ReadSizeOfABrokenOrForgedPngIsRefusedWithALine)
{
  ScratchDir dir;
  eng::sdl::SdlImageDecoder decoder;
  ASSERT_TRUE(decoder.writePng(dir.file("good.png"), pattern()));
  auto bytes = readAll(dir.file("good.png"));
  const auto write = [&](const std::string& name, const std::vector<char>& content) {
    std::ofstream(dir.file(name), std::ios::binary)
        .write(content.data(), static_cast<std::streamsize>(content.size()));
  };
  // The signature takes 8 bytes and the length and type of the first chunk 8 more, so 20 bytes end
  // right after the width, with the height cut off.
  write("cut.png", std::vector<char>(bytes.begin(), bytes.begin() + 20));
  auto huge = bytes;
  // Bytes 16 to 19 hold the width, high byte first. All ones doesn't fit a signed int, so a
  // careless conversion would give a negative width.
  for (int i = 16; i < 20; ++i)
    huge[static_cast<std::size_t>(i)] = static_cast<char>(0xFF); // 4294967295 wide
  write("huge.png", huge);
  // The same four bytes as zero: a width of 0 beside an intact height of 3.
  auto sizeless = bytes;
  for (int i = 16; i < 20; ++i)
    sizeless[static_cast<std::size_t>(i)] = 0;
  write("sizeless.png", sizeless);

  int w = 0, h = 0;
  // The untouched file must read well first; only then do the refusals below come from the edited
  // bytes.
  ASSERT_TRUE(decoder.readSize(dir.file("good.png"), w, h));
  EXPECT_EQ(w, 5);
  EXPECT_EQ(h, 3);
  for (const char* name : {"cut.png", "huge.png", "sizeless.png"}) {
    LogCapture log;
    // -1 can't be a real size, so a 0 written by a failed read would show as well.
    w = h = -1;
    EXPECT_FALSE(decoder.readSize(dir.file(name), w, h)) << name;
    EXPECT_EQ(w, -1) << name << ": no size is given for a picture that is refused";
    EXPECT_GE(log.count(name), 1) << name << ": refused with a line that names it";
  }
}

// Pictures beyond the renderer's side or the byte bound are refused with a line, before decoding
// when the header tells the size: a small forged file must not cost gigabytes.
TEST(SdlImageDecoder, PicturesBeyondTheLimitsAreRefusedBeforeDecoding)
{
  ScratchDir dir;
  eng::sdl::SdlImageDecoder decoder;
  // Checked before the first setLimits call, which replaces the default.
  EXPECT_EQ(decoder.maxSide(), eng::sdl::SdlImageDecoder::kDefaultMaxSide);
  // Decoded to four bytes a pixel this takes 100 * 10 * 4 = 4000 bytes, the figure the byte limits
  // below are set around.
  ASSERT_TRUE(decoder.writePng(dir.file("wide.png"), solidImage(100, 10, {1, 2, 3, 255})));
  const auto wide = readAll(dir.file("wide.png"));

  // A PNG header announcing 16000x16000, and a JPEG whose first frame segment announces 16000x12000
  // after an application segment.
  std::vector<unsigned char> png = {0x89, 'P', 'N',  'G',  '\r', '\n', 0x1A, '\n', 0,    0,
                                    0,    13,  'I',  'H',  'D',  'R',  0,    0,    0x3E, 0x80,
                                    0,    0,   0x3E, 0x80, 8,    6,    0,    0,    0};
  // Only zeros follow the header, so there is no picture to decode and the size in the message can
  // only come from the header.
  png.resize(4096, 0);
  // The application segment's length, 6, counts its own two bytes, so the frame marker follows at
  // offset 4 + 6 = 10. A JPEG frame gives the height first: 0x2EE0 is 12000 and 0x3E80 is 16000,
  // reported as 16000x12000.
  std::vector<unsigned char> jpg = {0xFF, 0xD8, 0xFF, 0xE0, 0,    6,    'J',  'F', 'I', 'F',  0xFF, 0xC0,
                                    0,    11,   8,    0x2E, 0xE0, 0x3E, 0x80, 1,   1,   0x11, 0};
  jpg.resize(4096, 0);

  struct Case {
    const char* name;
    int side;
    std::size_t bytes;
    const void* data;
    std::size_t size;
    const char* logged;
  };
  // The first three break the side limit. The last passes it, 100 against 8192, and fails only on
  // its 4000 bytes.
  const Case cases[] = {
      {"forged png", 8192, 64u << 20, png.data(), png.size(),
       "16000x16000 pixels, more than the 8192 a side"},
      {"forged jpg", 8192, 64u << 20, jpg.data(), jpg.size(),
       "16000x12000 pixels, more than the 8192 a side"},
      {"wider than the renderer", 64, 64u << 20, wide.data(), wide.size(),
       "100x10 pixels, more than the 64 a side"},
      {"more bytes than the bound", 8192, 1000, wide.data(), wide.size(),
       "need 4000 bytes, more than the 1000"},
  };
  for (const auto& c : cases) {
    // Limits stay on the decoder until they are set again, so each case sets both.
    decoder.setLimits(c.side, c.bytes);
    LogCapture log;
    eng::ImageData out;
    EXPECT_FALSE(decoder.decodeMemory(c.data, c.size, out)) << c.name;
    EXPECT_TRUE(out.empty()) << c.name;
    EXPECT_EQ(log.count(c.logged), 1) << c.name;
  }
  // The picture now breaks both limits, and the line names the side.
  decoder.setLimits(64, 1000);
  LogCapture log;
  eng::ImageData out;
  EXPECT_FALSE(decoder.decodeFile(dir.file("wide.png"), out));
  EXPECT_EQ(log.count("wide.png: 100x10 pixels, more than the 64 a side the renderer takes; not drawn"), 1);
  // Both limits are inclusive: a side of exactly 100 and exactly 4000 bytes still pass.
  decoder.setLimits(100, 4000);
  EXPECT_TRUE(decoder.decodeFile(dir.file("wide.png"), out)) << "a picture at the limits is drawn";
  EXPECT_EQ(out.width, 100);
}
