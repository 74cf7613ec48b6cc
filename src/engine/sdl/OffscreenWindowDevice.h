// @file Window devices of runs without a window: headless (a frame size, SDL's quit request, logged message
// boxes) and null (only a clock).
#pragma once

#include "engine/core/Backend.h"

#include <chrono>

namespace eng::sdl {

/// Keeps time and a frame size; reports no input at all. The null backend's window.
class NullWindowDevice : public WindowDevice {
public:
  NullWindowDevice(int width, int height) : size_(static_cast<float>(width), static_cast<float>(height)) {}

  bool pollEvent(InputEvent&) override { return false; }
  Size windowSize() const override { return size_; }
  void setTitle(const std::string&) override {}
  void setFullscreen(bool on) override { fullscreen_ = on; }
  bool isFullscreen() const override { return fullscreen_; }
  /// Logged: nobody could close it.
  void showMessageBox(const std::string& title, const std::string& message) override;
  double now() const override;
  void sleep(double seconds) override;

private:
  Size size_;
  bool fullscreen_ = false;
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

/// The headless backend's window: as the null one, but it passes on SDL's quit request (Ctrl+C).
class HeadlessWindowDevice : public NullWindowDevice {
public:
  using NullWindowDevice::NullWindowDevice;
  bool pollEvent(InputEvent& out) override;
};

} // namespace eng::sdl
