// @file Picture sizes from PNG and JPG headers: good, truncated, forged and foreign files.
#include "engine/core/ImageHeader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<unsigned char>;

// Lays out the start of a PNG: 8 signature bytes, a chunk length of 13, the chunk type, then width
// and height, most significant byte first. The width starts at byte 16 and the height at byte 20,
// so a cut to 22 bytes lands inside the height. `chunk` must have at least four characters, as
// four are copied.
Bytes png(std::uint32_t width, std::uint32_t height, const char* chunk = "IHDR")
{
  Bytes b = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13};
  b.insert(b.end(), chunk, chunk + 4);
  for (std::uint32_t v : {width, height})
    for (int shift = 24; shift >= 0; shift -= 8)
      b.push_back(static_cast<unsigned char>(v >> shift));
  // The last four bytes sit where the chunk's checksum goes and are the same for every size, so
  // the good cases pass only while the reader does not verify it.
  b.insert(b.end(), {8, 6, 0, 0, 0, 0x11, 0x22, 0x33, 0x44});
  return b;
}

// An application segment, then (with `fill`) fill bytes before a baseline frame of 37x21.
Bytes jpg(bool fill, unsigned char frameMarker = 0xC0)
{
  // The segment length 6 counts its own two bytes and the four letters, which puts the next marker
  // at byte 10.
  Bytes b = {0xFF, 0xD8, 0xFF, 0xE0, 0, 6, 'J', 'F', 'I', 'F'};
  if (fill)
    b.insert(b.end(), {0xFF, 0xFF});
  // A frame gives the height (0, 21) before the width (0, 37). Without fill the height ends at
  // byte 16, so the case cut to 17 bytes has a height but no width.
  b.insert(b.end(), {0xFF, frameMarker, 0, 11, 8, 0, 21, 0, 37, 1, 1, 0x11, 0});
  b.resize(64, 0);
  return b;
}

Bytes truncated(Bytes b, std::size_t size)
{
  b.resize(size);
  return b;
}

} // namespace

TEST(ImageHeader, SizesAsTheHeaderAnnouncesThemFromFilesAndStreams)
{
  Bytes wrongSignature = png(5, 3);
  wrongSignature[1] = 'Q';
  const std::string text = "this is not a picture, only words that run on for a while";
  struct Case {
    const char* name;
    Bytes bytes;
    bool found;
    long long width, height;
  };
  const Case cases[] = {
      {"png", png(5, 3), true, 5, 3},
      {"png of the largest size a header can hold", png(0xFFFFFFFFu, 0x7FFFFFFFu), true, 0xFFFFFFFFll,
       0x7FFFFFFFll},
      {"png of no pixels (judged by the caller)", png(0, 7), true, 0, 7},
      {"png cut inside its size", truncated(png(5, 3), 22), false, 0, 0},
      {"png cut after its signature", truncated(png(5, 3), 8), false, 0, 0},
      {"png with a wrong signature", wrongSignature, false, 0, 0},
      {"png whose first chunk is not the header", png(5, 3, "IDAT"), false, 0, 0},
      {"jpg", jpg(false), true, 37, 21},
      {"jpg with fill bytes", jpg(true), true, 37, 21},
      {"progressive jpg", jpg(false, 0xC2), true, 37, 21},
      {"jpg whose scan comes before any frame", jpg(false, 0xDA), false, 0, 0},
      {"jpg cut inside its frame", truncated(jpg(false), 17), false, 0, 0},
      {"text", Bytes(text.begin(), text.end()), false, 0, 0},
      {"empty file", Bytes{}, false, 0, 0},
  };

  const fs::path dir =
      fs::temp_directory_path() /
      ("bg_imageheader_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
  fs::create_directories(dir);
  int index = 0;
  for (const Case& c : cases) {
    // The JPG and text cases are named .png too, so the answer has to come from the bytes.
    const std::string path = (dir / ("case" + std::to_string(index++) + ".png")).string();
    // The stream is a temporary that ends with this statement, which closes the file before it is
    // read back.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(c.bytes.data()), static_cast<std::streamsize>(c.bytes.size()));
    // No case expects -1, so a find that left the outputs alone would fail below.
    long long w = -1, h = -1;
    EXPECT_EQ(eng::announcedImageSizeOfFile(path, w, h), c.found) << c.name;
    if (c.found) {
      EXPECT_EQ(w, c.width) << c.name;
      EXPECT_EQ(h, c.height) << c.name;
    }

    // The same bytes behind some leading ones, through a reader: the start offset is honoured.
    Bytes stream = {1, 2, 3};
    stream.insert(stream.end(), c.bytes.begin(), c.bytes.end());
    // Returns a short count at the end and 0 past it, which is how the reader meets a truncated
    // picture.
    const eng::ReadBytesAt readAt = [&stream](long long at, void* into, std::size_t bytes) -> std::size_t {
      if (at < 0 || static_cast<std::size_t>(at) >= stream.size())
        return 0;
      const std::size_t n = std::min(bytes, stream.size() - static_cast<std::size_t>(at));
      std::memcpy(into, stream.data() + at, n);
      return n;
    };
    long long sw = -1, sh = -1;
    EXPECT_EQ(eng::announcedImageSize(readAt, 3, sw, sh), c.found) << c.name << " (stream)";
    if (c.found) {
      EXPECT_EQ(sw, c.width) << c.name << " (stream)";
      EXPECT_EQ(sh, c.height) << c.name << " (stream)";
    }
  }
  long long w = 0, h = 0;
  EXPECT_FALSE(eng::announcedImageSizeOfFile((dir / "missing.png").string(), w, h));
  EXPECT_FALSE(eng::announcedImageSizeOfFile(dir.string(), w, h)) << "a folder is no picture";
  fs::remove_all(dir);
}
