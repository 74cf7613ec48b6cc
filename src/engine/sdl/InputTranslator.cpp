// @file Turns SDL events into the engine's input events.
#include "engine/sdl/InputTranslator.h"

#include <algorithm>

namespace eng::sdl {

// Turns one SDL event at a time into at most one engine event, appended to the caller's vector.
// translate is the entry point and uses touch and background to build the events that recur. The
// button state, the pointer's place, the finger ids and the background flag persist between calls
// and decide what is passed on or dropped, so events must be fed in the order SDL delivered them.
// Mouse positions are multiplied by the scale and finger positions by the output size; until
// setOutputSize is called, that size is 0 and fingers land at 0, 0.
void InputTranslator::touch(InputEvent::Kind kind, int id, float x, float y,
                            std::vector<InputEvent>& out) const
{
  InputEvent e;
  e.kind = kind;
  e.touchId = id;
  e.position = {x, y};
  out.push_back(e);
}

void InputTranslator::background(bool on, std::vector<InputEvent>& out)
{
  // App and window events share this one flag. If FOCUS_LOST comes first, it is reported, and the
  // MINIMIZED after it finds the flag set and is dropped.
  if (background_ == on)
    return;
  background_ = on;
  InputEvent e;
  e.kind = on ? InputEvent::Kind::WillEnterBackground : InputEvent::Kind::DidEnterForeground;
  out.push_back(e);
}

void InputTranslator::translate(const SDL_Event& event, std::vector<InputEvent>& out)
{
  using K = InputEvent::Kind;
  switch (event.type) {
  case SDL_QUIT:
  case SDL_APP_TERMINATING: {
    InputEvent e;
    e.kind = K::Quit;
    out.push_back(e);
    break;
  }
  case SDL_MOUSEBUTTONDOWN:
  case SDL_MOUSEBUTTONUP: {
    // Fingers arrive on their own; SDL's mouse copies of them would be a second touch.
    if (event.button.which == SDL_TOUCH_MOUSEID || event.button.button != SDL_BUTTON_LEFT)
      break;
    // A second press without a release between is dropped as well, so began and ended events of
    // touch 0 strictly alternate.
    const bool down = event.type == SDL_MOUSEBUTTONDOWN;
    if (down == mouseDown_)
      break; // a release without a press (pressed outside the window) is no touch
    mouseDown_ = down;
    // With a scale of 2, a click at window point 100, 50 is stored and reported as pixel 200, 100.
    mouse_ = {static_cast<float>(event.button.x) * scaleX_, static_cast<float>(event.button.y) * scaleY_};
    touch(down ? K::TouchBegan : K::TouchEnded, 0, static_cast<float>(event.button.x) * scaleX_,
          static_cast<float>(event.button.y) * scaleY_, out);
    break;
  }
  case SDL_MOUSEMOTION: {
    if (event.motion.which == SDL_TOUCH_MOUSEID)
      break;
    const float x = static_cast<float>(event.motion.x) * scaleX_;
    const float y = static_cast<float>(event.motion.y) * scaleY_;
    // Stored before the checks below, so the wheel fallback has the right place even when this
    // motion is not reported.
    mouse_ = {x, y};
    if (mouseDown_)
      touch(K::TouchMoved, 0, x, y, out);
    else if (event.motion.state == 0) // another button held is neither a drag nor hovering
      touch(K::MouseMoved, 0, x, y, out);
    break;
  }
  case SDL_MOUSEWHEEL: {
    if (event.wheel.which == SDL_TOUCH_MOUSEID)
      break;
    InputEvent e;
    e.kind = K::MouseWheel;
#if SDL_VERSION_ATLEAST(2, 26, 0)
    e.position = {static_cast<float>(event.wheel.mouseX) * scaleX_,
                  static_cast<float>(event.wheel.mouseY) * scaleY_};
#else
    e.position = mouse_;
#endif
#if SDL_VERSION_ATLEAST(2, 0, 18)
    // The precise values keep the fractions of a notch that smooth wheels and touchpads report; x
    // and y hold whole notches.
    e.scroll = {event.wheel.preciseX, event.wheel.preciseY};
#else
    e.scroll = {static_cast<float>(event.wheel.x), static_cast<float>(event.wheel.y)};
#endif
    // Natural scrolling reports the wheel turned the other way round; the engine wants the hand's direction.
    if (event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED)
      e.scroll = {0.0f - e.scroll.x, 0.0f - e.scroll.y}; // no negative zero for an axis not turned
    out.push_back(e);
    break;
  }
  case SDL_FINGERDOWN:
  case SDL_FINGERMOTION:
  case SDL_FINGERUP: {
    // Fingers come normalised to the window: 0.25 across an output 1920 wide is pixel 480.
    const float x = event.tfinger.x * static_cast<float>(outputW_);
    const float y = event.tfinger.y * static_cast<float>(outputH_);
    auto it = fingers_.find(event.tfinger.fingerId);
    if (event.type == SDL_FINGERDOWN) {
      // A repeated down for a finger already tracked keeps its id and reports nothing.
      if (it != fingers_.end())
        break;
      // Counts up until no tracked finger holds the number: with fingers on 1 and 3, a new one
      // gets 2.
      int id = 1;
      while (std::any_of(fingers_.begin(), fingers_.end(), [id](const auto& f) { return f.second == id; }))
        ++id;
      fingers_.emplace(event.tfinger.fingerId, id);
      touch(K::TouchBegan, id, x, y, out);
    } else if (it != fingers_.end()) {
      // Moves and releases of untracked fingers are dropped. The event goes out before the erase,
      // because the id is read from the map entry.
      touch(event.type == SDL_FINGERUP ? K::TouchEnded : K::TouchMoved, it->second, x, y, out);
      if (event.type == SDL_FINGERUP)
        fingers_.erase(it);
    }
    break;
  }
  case SDL_KEYDOWN:
  case SDL_KEYUP: {
    const SDL_Keycode key = event.key.keysym.sym;
    // These keys never come out as KeyPressed or KeyReleased: the first press gives one Back or
    // ToggleFullscreen, and their repeats and releases give nothing.
    const bool special = key == SDLK_ESCAPE || key == SDLK_AC_BACK || key == SDLK_F11;
    if (special) {
      if (event.type == SDL_KEYDOWN && event.key.repeat == 0) {
        InputEvent e;
        e.kind = key == SDLK_F11 ? K::ToggleFullscreen : K::Back;
        e.key = key;
        out.push_back(e);
      }
      break;
    }
    // A held key is reported once; repeated characters still arrive through SDL_TEXTINPUT.
    if (event.key.repeat != 0)
      break;
    InputEvent e;
    e.kind = event.type == SDL_KEYDOWN ? K::KeyPressed : K::KeyReleased;
    e.key = key;
    out.push_back(e);
    break;
  }
  case SDL_TEXTINPUT: {
    InputEvent e;
    e.kind = K::TextInput;
    e.text = event.text.text;
    out.push_back(e);
    break;
  }
  case SDL_APP_WILLENTERBACKGROUND: background(true, out); break;
  case SDL_APP_DIDENTERFOREGROUND: background(false, out); break;
  case SDL_WINDOWEVENT:
    switch (event.window.event) {
    case SDL_WINDOWEVENT_MINIMIZED:
    case SDL_WINDOWEVENT_FOCUS_LOST: background(true, out); break;
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_FOCUS_GAINED: background(false, out); break;
    case SDL_WINDOWEVENT_SIZE_CHANGED: {
      InputEvent e;
      e.kind = K::WindowResized;
      // Adding 0.5 before the cast rounds to the nearest pixel: 853 points at scale 1.5 are
      // 1279.5, which gives 1280. The stored scale and output size stay as they are until their
      // setters are called.
      e.width = static_cast<int>(static_cast<float>(event.window.data1) * scaleX_ + 0.5f);
      e.height = static_cast<int>(static_cast<float>(event.window.data2) * scaleY_ + 0.5f);
      out.push_back(e);
      break;
    }
    default: break;
    }
    break;
  default: break;
  }
}

} // namespace eng::sdl
