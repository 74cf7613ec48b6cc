// @file The desktop window and its event pump: mouse and fingers as touches, back key, full screen,
// background and foreground, SDL's message box.
#pragma once

#include "engine/core/Backend.h"

#include <chrono>
#include <deque>
#include <memory>

struct SDL_Window;

namespace eng::sdl {

class InputTranslator;

class SdlWindowDevice : public WindowDevice {
public:
  /// Takes ownership of `window`.
  explicit SdlWindowDevice(SDL_Window* window);
  ~SdlWindowDevice() override;
  SdlWindowDevice(const SdlWindowDevice&) = delete;
  SdlWindowDevice& operator=(const SdlWindowDevice&) = delete;

  bool pollEvent(InputEvent& out) override;
  /// In output pixels (high-DPI aware), the unit touches come in.
  Size windowSize() const override;
  void setTitle(const std::string& title) override;
  void setFullscreen(bool on) override;
  bool isFullscreen() const override;
  /// Blocks until the player closes it; also logged.
  void showMessageBox(const std::string& title, const std::string& message) override;
  double now() const override;
  void sleep(double seconds) override;
  bool waitEvent(double seconds) override;

  /// Destroys the window; the renderer must be gone already. Later calls do nothing.
  void close();
  SDL_Window* sdlWindow() const { return window_; }

private:
  void refreshScale();

  SDL_Window* window_ = nullptr;
  std::unique_ptr<InputTranslator> input_;
  std::deque<InputEvent> pending_;
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

} // namespace eng::sdl
