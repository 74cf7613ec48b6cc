// @file The desktop window and its event pump.
#include "engine/sdl/SdlWindowDevice.h"

#include "engine/core/Log.h"
#include "engine/sdl/InputTranslator.h"

#include <SDL.h>

#include <algorithm>
#include <thread>

namespace eng::sdl {

// Owns one SDL window and turns SDL's event queue into the engine's input events. pollEvent hands
// out pending_ first and asks SDL only when that is empty, because one SDL event may translate to
// none or to several; waitEvent merely looks and leaves what it finds for pollEvent. The
// translator needs the pixel scale, so it is set here and again at each size change. close() nulls
// window_, which the methods that touch the window test first.
SdlWindowDevice::SdlWindowDevice(SDL_Window* window)
    : window_(window), input_(std::make_unique<InputTranslator>())
{
  refreshScale();
}

SdlWindowDevice::~SdlWindowDevice()
{
  close();
}

void SdlWindowDevice::close()
{
  if (window_)
    SDL_DestroyWindow(window_);
  window_ = nullptr;
}

void SdlWindowDevice::refreshScale()
{
  if (!window_)
    return;
  int w = 0, h = 0, pw = 0, ph = 0;
  SDL_GetWindowSize(window_, &w, &h);
#if SDL_VERSION_ATLEAST(2, 26, 0)
  SDL_GetWindowSizeInPixels(window_, &pw, &ph);
#else
  pw = w, ph = h;
#endif
  // A side of zero falls back to 1 instead of dividing by zero.
  input_->setScale(w > 0 ? static_cast<float>(pw) / static_cast<float>(w) : 1.0f,
                   h > 0 ? static_cast<float>(ph) / static_cast<float>(h) : 1.0f);
  input_->setOutputSize(pw, ph);
}

bool SdlWindowDevice::pollEvent(InputEvent& out)
{
  std::vector<InputEvent> translated;
  SDL_Event event;
  // Events that translate to nothing are passed over; the first that yields something ends the
  // loop, and later ones stay in SDL's queue.
  while (pending_.empty() && window_ && SDL_PollEvent(&event)) {
    if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
      refreshScale(); // moving to a screen of another density changes it too
    translated.clear();
    input_->translate(event, translated);
    pending_.insert(pending_.end(), translated.begin(), translated.end());
  }
  if (pending_.empty())
    return false;
  out = std::move(pending_.front());
  pending_.pop_front();
  return true;
}

Size SdlWindowDevice::windowSize() const
{
  int w = 0, h = 0;
  if (window_) {
#if SDL_VERSION_ATLEAST(2, 26, 0)
    SDL_GetWindowSizeInPixels(window_, &w, &h);
#else
    SDL_GetWindowSize(window_, &w, &h);
#endif
  }
  return {static_cast<float>(w), static_cast<float>(h)};
}

void SdlWindowDevice::setTitle(const std::string& title)
{
  if (window_)
    SDL_SetWindowTitle(window_, title.c_str());
}

void SdlWindowDevice::setFullscreen(bool on)
{
  if (window_ && SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0)
    logLevel(LogLevel::Warning, "window: cannot %s full screen: %s", on ? "enter" : "leave", SDL_GetError());
}

bool SdlWindowDevice::isFullscreen() const
{
  // SDL's desktop full screen flag contains this bit, so the mode set above is recognised.
  return window_ && (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0;
}

void SdlWindowDevice::showMessageBox(const std::string& title, const std::string& message)
{
  log("message box: %s: %s", title.c_str(), message.c_str());
  if (SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, title.c_str(), message.c_str(), window_) != 0)
    logLevel(LogLevel::Warning, "message box: cannot show it: %s", SDL_GetError());
}

double SdlWindowDevice::now() const
{
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
}

void SdlWindowDevice::sleep(double seconds)
{
  if (seconds > 0)
    std::this_thread::sleep_for(std::chrono::duration<double>(std::min(seconds, 60.0)));
}

} // namespace eng::sdl

namespace eng::sdl {

bool SdlWindowDevice::waitEvent(double seconds)
{
  if (!pending_.empty())
    return true;
  // Short naps between looks rather than SDL's own wait: some video drivers (the dummy one among them)
  // make that a busy loop, and a hundred looks a second cost nothing while a touch still answers at once.
  constexpr double kNap = 0.01;
  // A negative wait becomes zero, which still gives one look at the queue before returning false.
  const double until = now() + std::min(std::max(seconds, 0.0), 60.0);
  for (;;) {
    SDL_PumpEvents();
    if (SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT) == SDL_TRUE)
      return true;
    const double left = until - now();
    if (left <= 0)
      return false;
    std::this_thread::sleep_for(std::chrono::duration<double>(std::min(left, kNap)));
  }
}

} // namespace eng::sdl
