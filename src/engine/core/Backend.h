// @file The services a backend supplies to the engine: decoding, text, drawing, sound, window and input.
// engine/core declares them; engine/sdl implements them; app chooses which backend runs.
#pragma once

#include "engine/core/Ref.h"
#include "engine/core/Types.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace eng {

/// Decoded pixels, RGBA8888 with straight (non-premultiplied) alpha, rows top to bottom.
struct ImageData {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;
  bool empty() const { return width <= 0 || height <= 0; }
};

/// Turns image files into pixels. Must be callable from a worker thread.
class ImageDecoder {
public:
  virtual ~ImageDecoder() = default;
  virtual bool decodeFile(const std::string& fullPath, ImageData& out) = 0;
  virtual bool decodeMemory(const void* data, std::size_t size, ImageData& out) = 0;
  virtual bool writePng(const std::string& fullPath, const ImageData& image) = 0;
  /// The pixel size of a picture without its pixels: a run that never draws needs only sizes. This default
  /// decodes; a decoder that can read a file's header instead does.
  /// Whether readSize costs a file header rather than a decode (only then is decoding put off until a
  /// picture is drawn).
  virtual bool readsSizeCheaply() const { return false; }
  virtual bool readSize(const std::string& fullPath, int& width, int& height)
  {
    ImageData image;
    if (!decodeFile(fullPath, image) || image.empty())
      return false;
    width = image.width;
    height = image.height;
    return true;
  }
};

enum class TextAlign : std::uint8_t { Left, Center, Right };
enum class TextVAlign : std::uint8_t { Top, Center, Bottom };

/// How one TrueType text is rasterised.
struct TextStyle {
  std::string fontPath; // full path of a .ttf/.otf
  float size = 16;
  Color4B color{255, 255, 255, 255};
  int outline = 0;
  Color4B outlineColor{0, 0, 0, 255};
  bool shadow = false;
  Vec2 shadowOffset{2, -2};
  Color4B shadowColor{0, 0, 0, 160};
  int glow = 0;
  Color4B glowColor{255, 255, 255, 255};
  TextAlign align = TextAlign::Left;
  TextVAlign valign = TextVAlign::Top;
  int wrapWidth = 0;     // 0: no wrapping
  Size dimensions{0, 0}; // 0: fit the text
};

/// Rasterises text into pixels. Main thread only.
class TextRasterizer {
public:
  virtual ~TextRasterizer() = default;
  virtual bool render(const TextStyle& style, const std::string& utf8, ImageData& out) = 0;
  /// The size of the picture render() would give (0 x 0 for an empty one); false when it would fail. Text
  /// is measured for layout far more often than it is drawn. This default renders.
  virtual bool measure(const TextStyle& style, const std::string& utf8, Size& out)
  {
    ImageData image;
    if (!render(style, utf8, image))
      return false;
    out = Size(static_cast<float>(image.width), static_cast<float>(image.height));
    return true;
  }
};

/// One corner of a textured triangle, in window pixels after the design-resolution transform.
struct Vertex {
  float x = 0, y = 0;
  Color4B color{255, 255, 255, 255};
  float u = 0, v = 0;
};

using TextureHandle = std::uint32_t; // 0 is "no texture" (a plain colour)

/// Frame counters the renderer keeps; readable by tests and benchmarks.
struct RenderStats {
  int drawCalls = 0;
  int quads = 0;
  int texturesBound = 0;
};

/// The drawing side of a backend. Coordinates are output pixels with y pointing down.
class RenderDevice {
public:
  virtual ~RenderDevice() = default;
  virtual TextureHandle createTexture(const ImageData& image) = 0;
  /// Takes the handles of createTexture and of createRenderTarget alike (a Texture owns either kind);
  /// destroying the current target draws to the screen again. Unknown or repeated handles do nothing.
  virtual void destroyTexture(TextureHandle texture) = 0;
  /// A texture of many pictures (TexturePage), filled with updateTexture; freed with destroyTexture. Its
  /// texels outside what was written are never shown. 0: this device keeps every picture on its own.
  virtual TextureHandle createPageTexture(int width, int height)
  {
    (void)width, (void)height;
    return 0;
  }
  /// Writes `image` into a texture of createPageTexture with its top-left texel at (x, y).
  virtual bool updateTexture(TextureHandle texture, int x, int y, const ImageData& image)
  {
    (void)texture, (void)x, (void)y, (void)image;
    return false;
  }
  /// A texture that can be drawn into (for captured backgrounds); freed with destroyTexture.
  virtual TextureHandle createRenderTarget(int width, int height) = 0;
  /// 0 draws to the screen again.
  virtual void setRenderTarget(TextureHandle target) = 0;
  virtual void clear(Color4B colour) = 0;
  /// Clip rectangle in output pixels; nullopt removes it.
  virtual void setClip(const std::optional<Rect>& clip) = 0;
  virtual void drawTriangles(TextureHandle texture, BlendFunc blend, const Vertex* vertices, int vertexCount,
                             const int* indices, int indexCount) = 0;
  virtual void present() = 0;
  /// Size of the drawable surface in pixels (high-DPI aware).
  virtual Size outputSize() const = 0;
  /// Copies the current target's pixels (screenshots, blur on the CPU).
  virtual bool readPixels(ImageData& out) = 0;
};

/// Sound and music. Silent backends return id -1 and do nothing.
class AudioDevice {
public:
  virtual ~AudioDevice() = default;
  virtual int playEffect(const std::string& fullPath, bool loop, float pan, float volume) = 0;
  virtual void stopEffect(int id) = 0;
  virtual void stopAllEffects() = 0;
  /// Effects only: the music has its own pause and resume.
  virtual void pauseAll() = 0;
  virtual void resumeAll() = 0;
  virtual void preloadEffect(const std::string& fullPath) = 0;
  virtual void playMusic(const std::string& fullPath, bool loop) = 0;
  virtual void pauseMusic() = 0;
  virtual void resumeMusic() = 0;
  virtual void stopMusic() = 0;
  virtual bool isMusicPlaying() const = 0;
  virtual void setEffectsVolume(float volume) = 0;
  virtual void setMusicVolume(float volume) = 0;
};

/// What the input pump reports. Positions are in window pixels, y down.
struct InputEvent {
  enum class Kind : std::uint8_t {
    Quit,
    TouchBegan,
    TouchMoved,
    TouchEnded,
    TouchCancelled,
    KeyPressed,
    KeyReleased,
    Back, // Escape or the platform back key
    WindowResized,
    WillEnterBackground, // minimised or focus lost
    DidEnterForeground,  // restored or focus gained
    ToggleFullscreen,    // F11
    TextInput,
    MouseMoved, // the pointer moved with no button held (hovering)
    MouseWheel, // at `position`, the pointer's place when the wheel turned
  };
  Kind kind = Kind::Quit;
  int touchId = 0;
  Vec2 position;
  /// MouseWheel: notches (fractions on smooth wheels); y > 0 is turned away from the user, x > 0 to the
  /// right.
  Vec2 scroll;
  int key = 0; // backend key code for KeyPressed/KeyReleased
  int width = 0, height = 0;
  std::string text;
};

/// The window and its event pump. The null backend has no window and never reports input.
class WindowDevice {
public:
  virtual ~WindowDevice() = default;
  virtual bool pollEvent(InputEvent& out) = 0;
  virtual Size windowSize() const = 0;
  virtual void setTitle(const std::string& title) = 0;
  virtual void setFullscreen(bool on) = 0;
  virtual bool isFullscreen() const = 0;
  virtual void showMessageBox(const std::string& title, const std::string& message) = 0;
  /// Seconds since an arbitrary start, monotonic.
  virtual double now() const = 0;
  virtual void sleep(double seconds) = 0;
  /// Blocks until an event is waiting or `seconds` have passed; true when one is waiting. The frame loop
  /// waits here while it has nothing to do (a window in the background), instead of spinning.
  virtual bool waitEvent(double seconds)
  {
    sleep(seconds);
    return false;
  }
};

/// Everything one backend brings. Any member may be null (the null backend draws nothing).
struct Backend {
  std::shared_ptr<ImageDecoder> images;
  std::shared_ptr<TextRasterizer> text;
  std::shared_ptr<RenderDevice> render;
  std::shared_ptr<AudioDevice> audio;
  std::shared_ptr<WindowDevice> window;
};

} // namespace eng
