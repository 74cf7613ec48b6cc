// @file Creating and shutting down the SDL backends (window, headless, null), the writable folder and
// screenshots. This is what app/ includes; no SDL header comes with it.
#pragma once

#include "engine/core/Backend.h"

#include <cstdint>
#include <memory>
#include <string>

namespace eng::sdl {

class SdlRenderDevice;
class SdlTextRasterizer;
class SdlImageDecoder;

enum class BackendKind : std::uint8_t {
  Window,   // accelerated renderer with vsync, resizable, high-DPI
  Headless, // SDL's software renderer into a surface of the frame size; dummy video and audio drivers
  Null,     // no drawing at all: picture sizes and text sizes only, silent, no input
};
const char* toString(BackendKind kind);

/// The desktop frame of the game (the phone builds have a screen instead).
inline constexpr int kDefaultFrameWidth = 1366;
inline constexpr int kDefaultFrameHeight = 768;

struct BackendOptions {
  BackendKind kind = BackendKind::Window;
  int width = kDefaultFrameWidth;
  int height = kDefaultFrameHeight;
  std::string title = "Brassguard";
  bool fullscreen = false;
  bool vsync = true;
  /// Auto: the mixer for a window, silence otherwise. Mixer on a headless run plays into the dummy driver.
  enum class Audio : std::uint8_t { Auto, Mixer, Silent } audio = Audio::Auto;
};

/// A backend and the SDL state behind it. The app makes one at start-up, hands `services()` to the engine
/// and calls shutdown() once at the end (the destructor does it otherwise). Shutdown destroys the textures,
/// the renderer and the window, then closes the mixer and the fonts, then quits SDL2_mixer, SDL2_image and
/// SDL when no other backend lives. The service objects stay valid afterwards and do nothing, so late
/// releases (a texture dropped by a leaked cache) are harmless.
class SdlBackend {
public:
  ~SdlBackend();
  SdlBackend(const SdlBackend&) = delete;
  SdlBackend& operator=(const SdlBackend&) = delete;

  const Backend& services() const { return services_; }
  BackendKind kind() const { return kind_; }
  void shutdown();
  bool isShutDown() const { return shutDown_; }

  /// The concrete devices behind services(), null where the kind has none.
  SdlRenderDevice* renderDevice() const { return render_; }
  SdlTextRasterizer* textRasterizer() const { return text_; }

private:
  friend std::unique_ptr<SdlBackend> createBackend(const BackendOptions&, std::string&);
  SdlBackend() = default;

  Backend services_;
  BackendKind kind_ = BackendKind::Null;
  std::uint32_t subsystems_ = 0;
  bool acquired_ = false;
  bool shutDown_ = false;
  SdlRenderDevice* render_ = nullptr;
  SdlTextRasterizer* text_ = nullptr;
};

/// Null with a one-line reason in `error` when the kind cannot start (no display for a window).
std::unique_ptr<SdlBackend> createBackend(const BackendOptions& options, std::string& error);
std::unique_ptr<SdlBackend> createBackend(BackendKind kind, int width, int height, const std::string& title,
                                          std::string& error);

/// The folder for the player's files, with a trailing '/', created if needed; empty (logged) when there is
/// none. An empty XDG_DATA_HOME counts as unset, as the XDG rules say (SDL would put the folder at "/").
std::string writablePath();
/// Moves every entry of the folder `from` into `to` unless `to` has one of that name, then removes `from`
/// when it is empty. Nothing happens when `from` is not a folder.
void moveWritableFolder(const std::string& from, const std::string& to);

/// Writes the current frame of `backend` as a PNG, opaque. For a window, call it before present().
/// False (logged) when the backend draws nothing or the file cannot be written.
bool saveScreenshot(const Backend& backend, const std::string& path);

} // namespace eng::sdl
