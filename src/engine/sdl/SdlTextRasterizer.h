// @file TrueType text on SDL2_ttf: outline, shadow, glow, alignment, wrapping and fixed boxes, with a font
// cache.
#pragma once

#include "engine/core/Backend.h"

#include <memory>
#include <string>
#include <vector>

namespace eng::sdl {

/// Rasterises text into one straight-alpha picture. Layers from bottom to top: glow, shadow, outline, fill.
///
/// The picture is the text box: `dimensions` when given (text that does not fit is cut), otherwise the
/// lines' extent. Either way the box keeps a margin of outline + glow on every side, plus the shadow offset
/// on the side it falls, so that effects are never cut; the text is aligned inside what remains.
/// Lines break at '\n' and, when `wrapWidth` (or else a fixed width) is set, between words; a word wider
/// than the line is broken between characters. `shadowOffset` is y up, like node space.
/// An empty text with no fixed box gives an empty picture and true.
class SdlTextRasterizer : public TextRasterizer {
public:
  SdlTextRasterizer();
  ~SdlTextRasterizer() override;

  bool render(const TextStyle& style, const std::string& utf8, ImageData& out) override;
  /// The size render() gives, from the font's metrics alone (no glyph is drawn).
  bool measure(const TextStyle& style, const std::string& utf8, Size& out) override;

  /// Closes every font and releases SDL2_ttf; later renders fail (logged). Called by the backend's shutdown.
  void close();
  /// Fonts open now (one per path, point size and outline width).
  std::size_t cachedFontCount() const;

  /// The lines `utf8` breaks into with the given font and wrap width (0: only at '\n'). Empty on error.
  std::vector<std::string> breakLines(const std::string& fontPath, float size, const std::string& utf8,
                                      int wrapWidth);

  /// Largest picture side we produce; bigger boxes (bad data) are cut to it.
  static constexpr int kMaxSide = 4096;

private:
  struct Impl;
  struct Layout;
  bool layout(const TextStyle& style, const std::string& utf8, Layout& out, bool quiet);
  std::unique_ptr<Impl> impl_;
};

} // namespace eng::sdl
