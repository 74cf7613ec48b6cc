// @file Shared helpers of the engine tests: a recording render device and a fixture that resets the engine.
#pragma once

#include "engine/core/Backend.h"
#include "engine/core/Director.h"
#include "engine/core/EventDispatcher.h"
#include "engine/core/FileUtils.h"
#include "engine/core/Log.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace enginetest {

/// Records what the renderer sends; textures are numbered from 1.
class RecordingDevice : public eng::RenderDevice {
public:
  // One draw call with the clip and target in force when it was made, so a test can inspect it
  // after the device state has moved on.
  struct Draw {
    eng::TextureHandle texture;
    eng::BlendFunc blend;
    std::vector<eng::Vertex> vertices;
    std::vector<int> indices;
    std::optional<eng::Rect> clip;
    eng::TextureHandle target;
  };
  std::vector<Draw> draws;
  std::vector<eng::TextureHandle> destroyed;
  std::optional<eng::Rect> clip;
  // Starts at 0, a value createTexture and createRenderTarget do not hand out at first, since
  // their numbering begins at 1.
  eng::TextureHandle target = 0;
  eng::Size output{1024, 768};
  int presents = 0;
  eng::TextureHandle next = 1;

  eng::TextureHandle createTexture(const eng::ImageData&) override { return next++; }
  void destroyTexture(eng::TextureHandle t) override { destroyed.push_back(t); }
  // Shares the counter with createTexture, so a render target and a texture do not get the same
  // handle.
  eng::TextureHandle createRenderTarget(int, int) override { return next++; }
  void setRenderTarget(eng::TextureHandle t) override { target = t; }
  void clear(eng::Color4B) override {}
  void setClip(const std::optional<eng::Rect>& c) override { clip = c; }
  void drawTriangles(eng::TextureHandle texture, eng::BlendFunc blend, const eng::Vertex* v, int vc,
                     const int* i, int ic) override
  {
    // The arrays are copied by their counts because the pointers belong to the caller and may not
    // last beyond the call.
    draws.push_back(
        {texture, blend, std::vector<eng::Vertex>(v, v + vc), std::vector<int>(i, i + ic), clip, target});
  }
  void present() override { ++presents; }
  eng::Size outputSize() const override { return output; }
  bool readPixels(eng::ImageData& out) override
  {
    // Reports a single pixel of four bytes, whatever the output size is.
    out.width = out.height = 1;
    out.pixels = {1, 2, 3, 4};
    return true;
  }
};

/// Captures log lines for the duration of a test.
class LogCapture {
public:
  LogCapture()
  {
    // The sink captures this object's address, so the capture must stay where it was made. The
    // previous sink is kept and put back by the destructor; nested captures therefore have to end
    // in reverse order.
    previous_ = eng::setLogSink([this](eng::LogLevel, const std::string& line) { lines.push_back(line); });
  }
  ~LogCapture() { eng::setLogSink(previous_); }
  bool contains(const std::string& part) const
  {
    // The text must lie within one line; a match is not looked for across two.
    for (const auto& l : lines)
      if (l.find(part) != std::string::npos)
        return true;
    return false;
  }
  std::vector<std::string> lines;

private:
  eng::LogSink previous_;
};

/// Every engine test starts from an empty director with a 1024x768 design area and no backend.
class EngineTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    auto& d = eng::Director::getInstance();
    // The reset comes first, so that the sizes set below are what the test starts with.
    d.reset();
    d.setBackend({});
    d.setDesignResolutionSize(1024, 768);
    d.setFrameSize({1024, 768});
    eng::FileUtils::getInstance().reset();
  }
  void TearDown() override
  {
    auto& d = eng::Director::getInstance();
    d.reset();
    d.setBackend({});
    eng::FileUtils::getInstance().reset();
  }
  // Replaces the whole backend with one that has just a render device, so a window set earlier is
  // gone.
  std::shared_ptr<RecordingDevice> useRecordingDevice()
  {
    auto device = std::make_shared<RecordingDevice>();
    eng::Backend b;
    b.render = device;
    eng::Director::getInstance().setBackend(b);
    return device;
  }
  // Calls step directly instead of mainLoop, so exactly n steps run, without the accumulator or
  // the cap per frame.
  static void steps(int n, float dt = eng::Director::kDefaultStep)
  {
    for (int i = 0; i < n; ++i)
      eng::Director::getInstance().step(dt);
  }
};

} // namespace enginetest
