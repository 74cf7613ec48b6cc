// @file Process-wide start and stop of SDL and its companion libraries.
#include "engine/sdl/SdlLibraries.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_mixer.h>

#include <mutex>

namespace eng::sdl {
namespace {

struct LibraryState {
  std::mutex mutex;
  bool imageReady = false;
  int liveBackends = 0;
};

LibraryState& state()
{
  static LibraryState* s = new LibraryState(); // leaked: backends may shut down from static destructors
  return *s;
}

} // namespace

void initImageLibrary()
{
  auto& s = state();
  std::lock_guard lock(s.mutex);
  if (!s.imageReady) {
    IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG);
    s.imageReady = true;
  }
}

bool acquireSdl(std::uint32_t subsystems)
{
  auto& s = state();
  std::lock_guard lock(s.mutex);
  if (subsystems != 0 && SDL_InitSubSystem(subsystems) != 0)
    return false;
  ++s.liveBackends;
  return true;
}

bool startSubsystem(std::uint32_t subsystems)
{
  std::lock_guard lock(state().mutex);
  return SDL_InitSubSystem(subsystems) == 0;
}

void stopSubsystem(std::uint32_t subsystems)
{
  std::lock_guard lock(state().mutex);
  SDL_QuitSubSystem(subsystems);
}

void releaseSdl(std::uint32_t subsystems)
{
  auto& s = state();
  std::lock_guard lock(s.mutex);
  if (subsystems != 0)
    SDL_QuitSubSystem(subsystems);
  if (s.liveBackends > 0 && --s.liveBackends == 0) {
    Mix_Quit();
    if (s.imageReady)
      IMG_Quit();
    s.imageReady = false;
    SDL_Quit();
  }
}

} // namespace eng::sdl

#if defined(__SANITIZE_THREAD__)
#define BG_THREAD_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define BG_THREAD_SANITIZER 1
#endif
#endif

#ifdef BG_THREAD_SANITIZER
// SDL2 is not built with ThreadSanitizer, so its spinlocks are invisible to it. Pictures decoded on worker
// threads share SDL's reference-counted pixel-format cache: a format made on one worker and freed on another
// after SDL's own locking is reported as a race inside SDL. Reports whose stacks run through SDL are
// therefore left out; races in our code between our own frames are still reported.
extern "C" const char* __tsan_default_suppressions()
{
  return "race:libSDL2-2.0.so\n";
}
#endif
