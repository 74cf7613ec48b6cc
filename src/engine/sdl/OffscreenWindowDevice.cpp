// @file Window devices of runs without a window.
#include "engine/sdl/OffscreenWindowDevice.h"

#include "engine/core/Log.h"

#include <SDL.h>

#include <algorithm>
#include <thread>

namespace eng::sdl {

// Serves runs without a window with a steady clock, a bounded sleep and logged message boxes; the
// headless variant also reports SDL's quit request.
void NullWindowDevice::showMessageBox(const std::string& title, const std::string& message)
{
  log("message box: %s: %s", title.c_str(), message.c_str());
}

double NullWindowDevice::now() const
{
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
}

void NullWindowDevice::sleep(double seconds)
{
  // One call sleeps at most 60 seconds, so sleep(3600) returns after a minute; zero, negative and
  // NaN values return at once.
  if (seconds > 0)
    std::this_thread::sleep_for(std::chrono::duration<double>(std::min(seconds, 60.0)));
}

bool HeadlessWindowDevice::pollEvent(InputEvent& out)
{
  if (SDL_WasInit(SDL_INIT_EVENTS) == 0)
    return false;
  SDL_Event event;
  // Other events are taken off the queue and dropped, so it does not fill up.
  while (SDL_PollEvent(&event)) {
    if (event.type == SDL_QUIT || event.type == SDL_APP_TERMINATING) {
      out = InputEvent{};
      out.kind = InputEvent::Kind::Quit;
      return true;
    }
  }
  return false;
}

} // namespace eng::sdl
