// @file A fixture for tests that draw a node tree headless and read the frame back.
#pragma once

#include "engine/core/Director.h"
#include "engine/sdl/SdlBackend.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace sdltest {

class HeadlessFrameTest : public ::testing::Test {
protected:
  /// A headless backend of w x h pixels, the director on it with the same design size.
  void start(int w, int h, eng::Color4B clear, const char* title)
  {
    std::string error;
    backend_ = eng::sdl::createBackend(eng::sdl::BackendKind::Headless, w, h, title, error);
    ASSERT_TRUE(backend_) << error;
    auto& d = eng::Director::getInstance();
    d.setBackend(backend_->services());
    d.setDesignResolutionSize(static_cast<float>(w), static_cast<float>(h));
    d.setClearColor(clear);
  }
  void TearDown() override
  {
    eng::Director::getInstance().reset();
    eng::Director::getInstance().setBackend(eng::Backend{});
    if (backend_)
      backend_->shutdown();
  }
  /// Runs `scene` (replacing the one before) and draws one frame of it.
  eng::ImageData draw(const eng::IntrusivePtr<eng::Scene>& scene)
  {
    auto& d = eng::Director::getInstance();
    if (d.getRunningScene())
      d.replaceScene(scene);
    else
      d.runWithScene(scene);
    d.applyPendingScenes();
    d.drawScene();
    eng::ImageData frame;
    EXPECT_TRUE(backend_->services().render->readPixels(frame));
    return frame;
  }
  std::unique_ptr<eng::sdl::SdlBackend> backend_;
};

} // namespace sdltest
