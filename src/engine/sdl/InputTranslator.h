// @file Turns SDL events into the engine's input events (touches, back key, window state). Backend-internal:
// it includes SDL.
#pragma once

#include "engine/core/Backend.h"

#include <SDL.h>

#include <map>
#include <vector>

namespace eng::sdl {

/// The mouse is touch 0 (pressed, moved while pressed, released); moving with no button held is hovering, and
/// the wheel is reported where the pointer stands. Fingers get the lowest free id from 1 up.
/// Positions are output pixels: window points times the high-DPI scale. Background and foreground are
/// reported on change only (minimising also takes the focus away: one notice, not two).
class InputTranslator {
public:
  /// Output pixels per window point, and the output size fingers (given 0..1) are spread over.
  void setScale(float pixelsPerPointX, float pixelsPerPointY)
  {
    scaleX_ = pixelsPerPointX, scaleY_ = pixelsPerPointY;
  }
  void setOutputSize(int width, int height) { outputW_ = width, outputH_ = height; }

  /// Appends what `event` stands for (often nothing).
  void translate(const SDL_Event& event, std::vector<InputEvent>& out);

  bool isInBackground() const { return background_; }
  std::size_t activeFingers() const { return fingers_.size(); }

private:
  void touch(InputEvent::Kind kind, int id, float x, float y, std::vector<InputEvent>& out) const;
  void background(bool on, std::vector<InputEvent>& out);

  float scaleX_ = 1, scaleY_ = 1;
  int outputW_ = 0, outputH_ = 0;
  bool mouseDown_ = false;
  Vec2 mouse_; // the pointer's last place, for wheels of SDL versions that do not report it
  bool background_ = false;
  std::map<SDL_FingerID, int> fingers_;
};

} // namespace eng::sdl
