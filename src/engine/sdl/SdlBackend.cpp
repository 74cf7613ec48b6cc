// @file Creating and shutting down the SDL backends, the writable folder and screenshots.
#include "engine/sdl/SdlBackend.h"

#include "engine/core/Log.h"
#include "engine/sdl/MixerAudioDevice.h"
#include "engine/sdl/OffscreenWindowDevice.h"
#include "engine/sdl/OpeningAudioDevice.h"
#include "engine/sdl/SdlImageDecoder.h"
#include "engine/sdl/SdlLibraries.h"
#include "engine/sdl/SdlRenderDevice.h"
#include "engine/sdl/SdlTextRasterizer.h"
#include "engine/sdl/SdlWindowDevice.h"
#include "engine/sdl/SilentAudioDevice.h"

#include <SDL.h>

#include <cstdlib>
#include <filesystem>

namespace eng::sdl {
namespace {

constexpr int kMaxFrameSide = 16384;

// Pictures the renderer could not hold as textures are refused when decoded, with a line naming them.
void limitPictures(SdlImageDecoder& images, SDL_Renderer* renderer)
{
  SDL_RendererInfo info{};
  if (SDL_GetRendererInfo(renderer, &info) != 0)
    return;
  const int side =
      std::min(info.max_texture_width > 0 ? info.max_texture_width : SdlImageDecoder::kDefaultMaxSide,
               info.max_texture_height > 0 ? info.max_texture_height : SdlImageDecoder::kDefaultMaxSide);
  images.setLimits(std::min(side, SdlImageDecoder::kDefaultMaxSide), SdlImageDecoder::kDefaultMaxBytes);
}

std::shared_ptr<AudioDevice> openAudio(const BackendOptions& options)
{
  using A = BackendOptions::Audio;
  const bool mixer =
      options.audio == A::Mixer || (options.audio == A::Auto && options.kind == BackendKind::Window);
  if (!mixer || options.kind == BackendKind::Null)
    return std::make_shared<SilentAudioDevice>();
  // Looking for a sound output is the slowest step of opening a window; it overlaps the rest of start-up.
  // The video subsystem is up already, so the worker's audio start does not race it on SDL's counts.
  return std::make_shared<OpeningAudioDevice>([]() -> std::shared_ptr<AudioDevice> {
    std::shared_ptr<AudioDevice> device = MixerAudioDevice::open();
    // SDL keeps its error text per thread and frees it only for threads of its own making.
    SDL_TLSCleanup();
    return device;
  });
}

} // namespace

const char* toString(BackendKind kind)
{
  switch (kind) {
  case BackendKind::Window: return "window";
  case BackendKind::Headless: return "headless";
  case BackendKind::Null: return "null";
  }
  return "?";
}

SdlBackend::~SdlBackend()
{
  shutdown();
}

void SdlBackend::shutdown()
{
  if (shutDown_)
    return;
  shutDown_ = true;
  // Textures and the renderer before the window they belong to; the mixer and fonts before their libraries.
  if (render_)
    render_->close();
  if (auto* window = dynamic_cast<SdlWindowDevice*>(services_.window.get()))
    window->close();
  AudioDevice* audio = services_.audio.get();
  if (auto* opening = dynamic_cast<OpeningAudioDevice*>(audio))
    audio = &opening->device(); // a mixer still being opened is waited for, then closed like any other
  if (auto* mixer = dynamic_cast<MixerAudioDevice*>(audio))
    mixer->close();
  if (text_)
    text_->close();
  if (acquired_)
    releaseSdl(subsystems_);
  acquired_ = false;
}

std::unique_ptr<SdlBackend> createBackend(BackendKind kind, int width, int height, const std::string& title,
                                          std::string& error)
{
  BackendOptions options;
  options.kind = kind;
  options.width = width;
  options.height = height;
  options.title = title;
  return createBackend(options, error);
}

std::unique_ptr<SdlBackend> createBackend(const BackendOptions& requested, std::string& error)
{
  BackendOptions options = requested;
  if (options.width <= 0 || options.height <= 0 || options.width > kMaxFrameSide ||
      options.height > kMaxFrameSide) {
    logLevel(LogLevel::Warning, "backend: frame %dx%d: expected 1..%d a side; using %dx%d", options.width,
             options.height, kMaxFrameSide, kDefaultFrameWidth, kDefaultFrameHeight);
    options.width = kDefaultFrameWidth;
    options.height = kDefaultFrameHeight;
  }
  std::unique_ptr<SdlBackend> backend(new SdlBackend());
  backend->kind_ = options.kind;

  if (options.kind == BackendKind::Headless) {
    // Chosen explicitly so that a headless run never opens a display or a sound card.
    SDL_setenv("SDL_VIDEODRIVER", "dummy", 1);
    SDL_setenv("SDL_AUDIODRIVER", "dummy", 1);
  }
  if (options.kind == BackendKind::Window) {
    // Fingers are reported on their own; mouse copies of them are filtered, and the mouse makes no fingers.
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  }
  backend->subsystems_ =
      options.kind == BackendKind::Null ? 0u : SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER;
  if (!acquireSdl(backend->subsystems_)) {
    error = std::string("cannot start SDL video (") + toString(options.kind) + "): " + SDL_GetError();
    return nullptr;
  }
  backend->acquired_ = true;

  auto images = std::make_shared<SdlImageDecoder>();
  auto text = std::make_shared<SdlTextRasterizer>();
  backend->text_ = text.get();
  backend->services_.images = images;
  backend->services_.text = text;

  switch (options.kind) {
  case BackendKind::Window: {
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (options.fullscreen)
      flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    SDL_Window* window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED,
                                          SDL_WINDOWPOS_CENTERED, options.width, options.height, flags);
    if (!window) {
      error = std::string("cannot open a window: ") + SDL_GetError();
      return nullptr; // the destructor releases SDL
    }
    auto windowDevice = std::make_shared<SdlWindowDevice>(window);
    backend->services_.window = windowDevice;
    Uint32 rendererFlags = SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE;
    if (options.vsync)
      rendererFlags |= SDL_RENDERER_PRESENTVSYNC;
    SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, rendererFlags);
    if (!renderer) {
      logLevel(LogLevel::Warning, "window: no accelerated renderer (%s); drawing in software",
               SDL_GetError());
      renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE | SDL_RENDERER_TARGETTEXTURE);
    }
    if (!renderer) {
      error = std::string("cannot create a renderer: ") + SDL_GetError();
      return nullptr;
    }
    limitPictures(*images, renderer);
    auto render = std::make_shared<SdlRenderDevice>(renderer);
    backend->render_ = render.get();
    backend->services_.render = render;
    break;
  }
  case BackendKind::Headless: {
    SDL_Surface* surface =
        SDL_CreateRGBSurfaceWithFormat(0, options.width, options.height, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* renderer = surface ? SDL_CreateSoftwareRenderer(surface) : nullptr;
    if (!renderer) {
      error = std::string("cannot create the software renderer: ") + SDL_GetError();
      if (surface)
        SDL_FreeSurface(surface);
      return nullptr;
    }
    limitPictures(*images, renderer);
    auto render = std::make_shared<SdlRenderDevice>(renderer, surface);
    backend->render_ = render.get();
    backend->services_.render = render;
    backend->services_.window = std::make_shared<HeadlessWindowDevice>(options.width, options.height);
    break;
  }
  case BackendKind::Null:
    backend->services_.window = std::make_shared<NullWindowDevice>(options.width, options.height);
    break;
  }
  backend->services_.audio = openAudio(options);
  return backend;
}

void moveWritableFolder(const std::string& from, const std::string& to)
{
  namespace fs = std::filesystem;
  std::error_code ec;
  if (from.empty() || to.empty() || !fs::is_directory(from, ec))
    return;
  for (fs::directory_iterator it(from, ec), end; !ec && it != end; it.increment(ec)) {
    const fs::path target = fs::path(to) / it->path().filename();
    // What is already in the new place is newer than anything left in the old one.
    if (fs::exists(target, ec)) {
      logLevel(LogLevel::Warning, "%s: kept in the old folder: %s exists", it->path().c_str(),
               target.c_str());
      continue;
    }
    std::error_code moveError;
    fs::rename(it->path(), target, moveError);
    if (moveError)
      logLevel(LogLevel::Error, "%s: cannot move it to %s: %s", it->path().c_str(), target.c_str(),
               moveError.message().c_str());
    else
      log("writable folder: moved %s to %s", it->path().c_str(), target.c_str());
  }
  // Only an emptied folder goes; anything that could not move stays where the player can find it.
  fs::remove(from, ec);
}

std::string writablePath()
{
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg == '\0')
    unsetenv("XDG_DATA_HOME");
  // One folder level named after the game; earlier builds nested a second one of the same name.
  char* path = SDL_GetPrefPath("", "brassguard");
  if (!path) {
    logLevel(LogLevel::Error, "writable folder: cannot create it: %s", SDL_GetError());
    return {};
  }
  std::string result = path;
  SDL_free(path);
  if (!result.empty() && result.back() != '/')
    result += '/';
  moveWritableFolder(result + "brassguard/", result);
  return result;
}

bool saveScreenshot(const Backend& backend, const std::string& path)
{
  if (!backend.render) {
    logLevel(LogLevel::Error, "%s: no screenshot: this backend draws nothing", path.c_str());
    return false;
  }
  ImageData frame;
  if (!backend.render->readPixels(frame)) {
    logLevel(LogLevel::Error, "%s: no screenshot: the frame cannot be read", path.c_str());
    return false;
  }
  // What a screen shows is opaque whatever alpha the drawing left behind.
  for (std::size_t i = 3; i < frame.pixels.size(); i += 4)
    frame.pixels[i] = 255;
  if (backend.images)
    return backend.images->writePng(path, frame);
  return SdlImageDecoder().writePng(path, frame);
}

} // namespace eng::sdl
