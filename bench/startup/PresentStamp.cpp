// @file Preloaded into a measured program: on its first SDL_RenderPresent it writes the milliseconds since
// the launch time that the measuring script put in BG_LAUNCH_NS (CLOCK_REALTIME nanoseconds) to the file
// named by BG_PRESENT_STAMP, and forwards every call to SDL.
#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>

struct SDL_Renderer;

extern "C" void SDL_RenderPresent(SDL_Renderer* renderer)
{
  using Present = void (*)(SDL_Renderer*);
  static Present next = reinterpret_cast<Present>(dlsym(RTLD_NEXT, "SDL_RenderPresent"));
  static bool stamped = false;
  if (next)
    next(renderer);
  if (stamped)
    return;
  stamped = true;
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  const char* launch = std::getenv("BG_LAUNCH_NS");
  const char* path = std::getenv("BG_PRESENT_STAMP");
  if (!launch || !path)
    return;
  const long long start = std::strtoll(launch, nullptr, 10);
  const long long at = static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
  if (FILE* f = std::fopen(path, "w")) {
    std::fprintf(f, "%.3f\n", static_cast<double>(at - start) / 1e6);
    std::fclose(f);
  }
}
