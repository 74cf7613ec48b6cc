// @file Helpers of the SDL backend tests: captured log lines, scratch folders, pictures and pixels.
#pragma once

#include "engine/core/Backend.h"
#include "engine/core/Log.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

namespace sdltest {

// An absolute system path: the font must be installed on the machine that runs the text tests.
inline const char* kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

/// Collects log lines while it lives.
class LogCapture {
public:
  // The sink holds this object's address, so it must be replaced before the object dies. Nested
  // captures have to end in reverse order, as scopes do, or an outdated sink would be put back.
  LogCapture()
  {
    previous_ = eng::setLogSink([this](eng::LogLevel, const std::string& line) {
      // Lines may arrive from worker threads.
      std::lock_guard lock(mutex_);
      lines_.push_back(line);
    });
  }
  ~LogCapture() { eng::setLogSink(previous_); }
  std::vector<std::string> lines() const
  {
    // Returns a copy made under the lock, so callers can go through it without holding the mutex.
    std::lock_guard lock(mutex_);
    return lines_;
  }
  // Counts lines, not occurrences: a line with the text twice counts once.
  int count(const std::string& part) const
  {
    int n = 0;
    for (const auto& l : lines())
      n += l.find(part) != std::string::npos;
    return n;
  }

private:
  mutable std::mutex mutex_;
  std::vector<std::string> lines_;
  eng::LogSink previous_;
};

/// A fresh folder under the system's temporary one, removed at the end.
class ScratchDir {
public:
  // Test name and process id keep parallel runs apart. Two of these in one test would share a
  // folder, and the second would empty it.
  ScratchDir()
  {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    path_ = std::filesystem::temp_directory_path() /
            ("bg_sdl_" + std::string(info ? info->name() : "x") + "_" + std::to_string(::getpid()));
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
  }
  ~ScratchDir()
  {
    // The error_code overload reports a failed removal without throwing from the destructor.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  std::string file(const std::string& name) const { return (path_ / name).string(); }
  const std::filesystem::path& path() const { return path_; }

private:
  std::filesystem::path path_;
};

inline eng::ImageData solidImage(int w, int h, eng::Color4B c)
{
  eng::ImageData image;
  image.width = w;
  image.height = h;
  // The cast makes the product a size_t, and rows are packed with no padding.
  image.pixels.resize(static_cast<std::size_t>(w) * h * 4);
  for (std::size_t i = 0; i < image.pixels.size(); i += 4) {
    image.pixels[i] = c.r;
    image.pixels[i + 1] = c.g;
    image.pixels[i + 2] = c.b;
    image.pixels[i + 3] = c.a;
  }
  return image;
}

// Four bytes a pixel, row by row: (1,1) in a picture 5 wide starts at byte (5 + 1) * 4 = 24.
// Coordinates are not checked.
inline eng::Color4B pixel(const eng::ImageData& image, int x, int y)
{
  const std::size_t i = (static_cast<std::size_t>(y) * image.width + x) * 4;
  return {image.pixels[i], image.pixels[i + 1], image.pixels[i + 2], image.pixels[i + 3]};
}

inline void setPixel(eng::ImageData& image, int x, int y, eng::Color4B c)
{
  const std::size_t i = (static_cast<std::size_t>(y) * image.width + x) * 4;
  image.pixels[i] = c.r;
  image.pixels[i + 1] = c.g;
  image.pixels[i + 2] = c.b;
  image.pixels[i + 3] = c.a;
}

inline bool near(eng::Color4B a, eng::Color4B b, int tolerance = 2, bool withAlpha = true)
{
  return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
         std::abs(a.b - b.b) <= tolerance && (!withAlpha || std::abs(a.a - b.a) <= tolerance);
}

// Comparing colours as text makes a failed EXPECT_EQ print both readably.
inline std::string str(eng::Color4B c)
{
  return "(" + std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b) + "," +
         std::to_string(c.a) + ")";
}

/// An axis-aligned rectangle of two triangles in output pixels, uv over the whole texture.
inline std::vector<eng::Vertex> rectVertices(float x, float y, float w, float h, eng::Color4B c)
{
  return {{x, y, c, 0, 0}, {x + w, y, c, 1, 0}, {x, y + h, c, 0, 1}, {x + w, y + h, c, 1, 1}};
}
// Matches the corner order of rectVertices: the triangles share the diagonal from top right to
// bottom left.
inline const int kRectIndices[6] = {0, 1, 2, 2, 1, 3};

} // namespace sdltest
