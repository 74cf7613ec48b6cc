// @file SDL2_image, SDL2_ttf and SDL2_mixer opened on first use; the functions of theirs the game calls.
#include "engine/sdl/CompanionLibraries.h"

#include "engine/core/Log.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_mixer.h>
#include <SDL_ttf.h>

#include <dlfcn.h>

#include <atomic>
#include <mutex>

namespace eng::sdl {
namespace {

// Exports C functions under the names the three SDL companion libraries use and passes each call
// on to the real function found with dlsym. A forwarder's first call goes through resolve, which
// has openCompanion load the library and then looks the symbol up; the result stays in a
// function-local static, so later calls go straight through the pointer. One Opened record per
// library, shared by all threads, holds the once flag, the handle and the loader's message. A
// library that could not be opened is not tried again, and its forwarders answer with the fixed
// value given in the list at the end.
struct Opened {
  std::once_flag once;
  // Atomic because companionLoaded reads it without passing the once flag, possibly while another
  // thread is storing it.
  std::atomic<void*> handle{nullptr};
  // A plain pointer is enough: it is written inside the call_once callback and read there or after
  // call_once has returned, which orders the accesses between threads.
  const char* error = nullptr; // the loader's reason, kept for every later caller's SDL_GetError
};

Opened& opened(Companion library)
{
  // One slot per Companion value, indexed by the enumerator: Image 0, Text 1, Mixer 2. A new
  // enumerator needs a larger array, or the index runs past its end.
  static Opened* all = new Opened[3]; // leaked: calls may come from static destructors
  return all[static_cast<int>(library)];
}

const char* libraryName(Companion library)
{
  switch (library) {
  case Companion::Image: return "SDL2_image";
  case Companion::Text: return "SDL2_ttf";
  case Companion::Mixer: return "SDL2_mixer";
  }
  return "?";
}

// The real function behind one of ours; null when the library or the symbol is missing (SDL error set).
template <class Fn> Fn* resolve(Companion library, const char* name)
{
  // openCompanion has set the SDL error by now, so the forwarder's caller finds the reason in
  // SDL_GetError.
  if (!openCompanion(library))
    return nullptr;
  // Searching from the library's own handle finds its function and not the forwarder of the same
  // name defined below, which a process-wide lookup could return.
  void* symbol = dlsym(opened(library).handle.load(), name);
  if (!symbol) {
    logLevel(LogLevel::Error, "%s: %s is missing from %s", libraryName(library), name,
             companionFile(library));
    return nullptr;
  }
  // Fn is the forwarder's own signature, which the compiler has checked against the declaration in
  // the included library header; dlsym itself knows nothing of types.
  return reinterpret_cast<Fn*>(symbol);
}

} // namespace

// These are the versioned runtime names, which are there without the development packages. They
// also go into the log and the SDL error, so a report names the file that was sought.
const char* companionFile(Companion library)
{
  switch (library) {
  case Companion::Image: return "libSDL2_image-2.0.so.0";
  case Companion::Text: return "libSDL2_ttf-2.0.so.0";
  case Companion::Mixer: return "libSDL2_mixer-2.0.so.0";
  }
  return "?";
}

bool companionLoaded(Companion library)
{
  // False before the first attempt and also after a failed one, since a failure leaves the handle
  // null.
  return opened(library).handle.load() != nullptr;
}

// Threads that arrive during the first attempt block in call_once until it has finished, then read
// its outcome. The SDL error is set on each failing call and not just the first, because SDL keeps
// errors per thread and later SDL calls may overwrite them.
bool openCompanion(Companion library)
{
  Opened& o = opened(library);
  std::call_once(o.once, [&] {
    // Never closed: the process keeps what it opened, as it did when the libraries came in at exec.
    void* handle = dlopen(companionFile(library), RTLD_LAZY | RTLD_LOCAL);
    if (!handle) {
      const char* why = dlerror();
      // The text from dlerror belongs to the loader and may be overwritten by a later dl call, so
      // a copy is kept for the life of the process.
      o.error = why ? SDL_strdup(why) : "unknown reason";
      logLevel(LogLevel::Error, "%s: cannot open %s: %s", libraryName(library), companionFile(library),
               o.error);
      // Returning normally counts as done for call_once, so a failed open is final for this
      // process.
      return;
    }
    o.handle.store(handle);
  });
  // The callback ran for one caller only, so the others learn the outcome from the handle.
  if (companionLoaded(library))
    return true;
  // The error is still null if SDL_strdup had no memory, hence a fallback text here too.
  SDL_SetError("cannot open %s: %s", companionFile(library), o.error ? o.error : "unknown reason");
  return false;
}

} // namespace eng::sdl

using eng::sdl::Companion;

// Each forwarder looks its real function up once (thread-safe: pictures are decoded on workers) and
// answers what the library answers on failure when it cannot be opened.
#define BG_FORWARD(library, Ret, name, params, args, failed)                                                 \
  extern "C" Ret name params                                                                                 \
  {                                                                                                          \
    static Ret(*const real) params = eng::sdl::resolve<Ret params>(Companion::library, #name);               \
    if (!real)                                                                                               \
      return failed;                                                                                         \
    return real args;                                                                                        \
  }

// Shutting a library down that was never opened has nothing to do, and must not open it.
#define BG_FORWARD_QUIT(library, name)                                                                       \
  extern "C" void name(void)                                                                                 \
  {                                                                                                          \
    if (!eng::sdl::companionLoaded(Companion::library))                                                      \
      return;                                                                                                \
    static void (*const real)(void) = eng::sdl::resolve<void(void)>(Companion::library, #name);              \
    if (real)                                                                                                \
      real();                                                                                                \
  }

#define BG_NOTHING

// The last argument is the answer when the real function is missing, for example 0 flags from
// IMG_Init or -1 from TTF_Init; BG_NOTHING leaves a plain return for void functions. Loaders given
// a non-zero freesrc also close the stream, because the caller has handed it over:
// IMG_Load_RW(src, 1) closes src and returns null, while with freesrc 0 the stream stays the
// caller's. In the quit forwarders the loaded check stands before the static pointer, so a quit
// made before first use does not fix it at null and a later quit still reaches the library.
BG_FORWARD(Image, int, IMG_Init, (int flags), (flags), 0)
BG_FORWARD_QUIT(Image, IMG_Quit)
BG_FORWARD(Image, SDL_Surface*, IMG_Load_RW, (SDL_RWops * src, int freesrc), (src, freesrc),
           (freesrc && src ? (SDL_RWclose(src), nullptr) : nullptr))
BG_FORWARD(Image, int, IMG_SavePNG, (SDL_Surface * surface, const char* file), (surface, file), -1)
BG_FORWARD(Image, int, IMG_SaveJPG, (SDL_Surface * surface, const char* file, int quality),
           (surface, file, quality), -1)

BG_FORWARD(Text, int, TTF_Init, (void), (), -1)
BG_FORWARD_QUIT(Text, TTF_Quit)
BG_FORWARD(Text, TTF_Font*, TTF_OpenFont, (const char* file, int ptsize), (file, ptsize), nullptr)
BG_FORWARD(Text, TTF_Font*, TTF_OpenFontRW, (SDL_RWops * src, int freesrc, int ptsize),
           (src, freesrc, ptsize), (freesrc && src ? (SDL_RWclose(src), nullptr) : nullptr))
BG_FORWARD(Text, void, TTF_CloseFont, (TTF_Font * font), (font), BG_NOTHING)
BG_FORWARD(Text, void, TTF_SetFontOutline, (TTF_Font * font, int outline), (font, outline), BG_NOTHING)
BG_FORWARD(Text, int, TTF_SizeUTF8, (TTF_Font * font, const char* text, int* w, int* h), (font, text, w, h),
           -1)
BG_FORWARD(Text, int, TTF_FontHeight, (const TTF_Font* font), (font), 0)
BG_FORWARD(Text, int, TTF_FontLineSkip, (const TTF_Font* font), (font), 0)
BG_FORWARD(Text, SDL_Surface*, TTF_RenderUTF8_Blended, (TTF_Font * font, const char* text, SDL_Color fg),
           (font, text, fg), nullptr)

BG_FORWARD(Mixer, int, Mix_Init, (int flags), (flags), 0)
BG_FORWARD_QUIT(Mixer, Mix_Quit)
BG_FORWARD(Mixer, int, Mix_OpenAudio, (int frequency, Uint16 format, int channels, int chunksize),
           (frequency, format, channels, chunksize), -1)
BG_FORWARD(Mixer, void, Mix_CloseAudio, (void), (), BG_NOTHING)
BG_FORWARD(Mixer, int, Mix_AllocateChannels, (int numchans), (numchans), 0)
BG_FORWARD(Mixer, Mix_Chunk*, Mix_LoadWAV_RW, (SDL_RWops * src, int freesrc), (src, freesrc),
           (freesrc && src ? (SDL_RWclose(src), nullptr) : nullptr))
BG_FORWARD(Mixer, void, Mix_FreeChunk, (Mix_Chunk * chunk), (chunk), BG_NOTHING)
BG_FORWARD(Mixer, Mix_Music*, Mix_LoadMUS, (const char* file), (file), nullptr)
BG_FORWARD(Mixer, void, Mix_FreeMusic, (Mix_Music * music), (music), BG_NOTHING)
BG_FORWARD(Mixer, int, Mix_GroupAvailable, (int tag), (tag), -1)
BG_FORWARD(Mixer, int, Mix_HaltChannel, (int channel), (channel), 0)
BG_FORWARD(Mixer, int, Mix_HaltMusic, (void), (), 0)
BG_FORWARD(Mixer, int, Mix_Volume, (int channel, int volume), (channel, volume), 0)
BG_FORWARD(Mixer, int, Mix_VolumeMusic, (int volume), (volume), 0)
BG_FORWARD(Mixer, int, Mix_SetPanning, (int channel, Uint8 left, Uint8 right), (channel, left, right), 0)
BG_FORWARD(Mixer, int, Mix_PlayChannel, (int channel, Mix_Chunk* chunk, int loops), (channel, chunk, loops),
           -1)
BG_FORWARD(Mixer, int, Mix_Playing, (int channel), (channel), 0)
BG_FORWARD(Mixer, void, Mix_Pause, (int channel), (channel), BG_NOTHING)
BG_FORWARD(Mixer, void, Mix_Resume, (int channel), (channel), BG_NOTHING)
BG_FORWARD(Mixer, int, Mix_PlayMusic, (Mix_Music * music, int loops), (music, loops), -1)
BG_FORWARD(Mixer, void, Mix_PauseMusic, (void), (), BG_NOTHING)
BG_FORWARD(Mixer, void, Mix_ResumeMusic, (void), (), BG_NOTHING)
BG_FORWARD(Mixer, int, Mix_PlayingMusic, (void), (), 0)
BG_FORWARD(Mixer, int, Mix_PausedMusic, (void), (), 0)
