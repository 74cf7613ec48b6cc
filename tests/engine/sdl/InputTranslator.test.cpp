// @file Tests of how SDL events become engine input: touches and their ids, keys, window state.
#include "engine/sdl/InputTranslator.h"

#include "SdlTestSupport.h"

#include <sstream>

namespace {

using K = eng::InputEvent::Kind;

// `which` is the mouse id. SDL_TOUCH_MOUSEID there marks a press SDL made up from a finger, which
// the translator must drop.
SDL_Event mouseButton(bool down, int x, int y, Uint8 button = SDL_BUTTON_LEFT, Uint32 which = 0)
{
  SDL_Event e{};
  e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
  e.button.button = button;
  e.button.which = which;
  e.button.x = x;
  e.button.y = y;
  return e;
}

// `buttons` is a mask of the buttons held during the move, such as SDL_BUTTON_LMASK, not a button
// number as in mouseButton. 0 makes a hover.
SDL_Event mouseMove(int x, int y, Uint32 which = 0, Uint32 buttons = 0)
{
  SDL_Event e{};
  e.type = SDL_MOUSEMOTION;
  e.motion.which = which;
  e.motion.state = buttons;
  e.motion.x = x;
  e.motion.y = y;
  return e;
}

/// A wheel turned with the pointer at (x, y); `flipped` as SDL reports natural scrolling.
SDL_Event wheel(float dx, float dy, int x, int y, bool flipped = false, Uint32 which = 0)
{
  SDL_Event e{};
  e.type = SDL_MOUSEWHEEL;
  e.wheel.which = which;
  // The cast cuts towards zero: 0.5 and -0.25 both become 0 here, so the fractional wheel case
  // gets its amounts from preciseX and preciseY.
  e.wheel.x = static_cast<Sint32>(dx);
  e.wheel.y = static_cast<Sint32>(dy);
#if SDL_VERSION_ATLEAST(2, 0, 18)
  e.wheel.preciseX = dx;
  e.wheel.preciseY = dy;
#endif
#if SDL_VERSION_ATLEAST(2, 26, 0)
  // Older SDL has no pointer position in this event. The wheel cases send a mouse event at the
  // same point first, so the expected place is the same from either source.
  e.wheel.mouseX = x;
  e.wheel.mouseY = y;
#else
  (void)x, (void)y;
#endif
  // SDL marks a flipped wheel but leaves the amounts alone; turning the sign back is the
  // translator's work. A stream prints -0.0f as "-0", so the expected "wheel 0,-1" also asks for a
  // plain zero in x.
  e.wheel.direction = flipped ? SDL_MOUSEWHEEL_FLIPPED : SDL_MOUSEWHEEL_NORMAL;
  return e;
}

// `x` and `y` are fractions of the window from 0 to 1, not points. `id` is SDL's own finger id,
// not the touch id the expected texts show.
SDL_Event finger(Uint32 type, SDL_FingerID id, float x, float y)
{
  SDL_Event e{};
  e.type = type;
  e.tfinger.fingerId = id;
  e.tfinger.x = x;
  e.tfinger.y = y;
  return e;
}

SDL_Event key(bool down, SDL_Keycode sym, Uint8 repeat = 0)
{
  SDL_Event e{};
  e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  e.key.keysym.sym = sym;
  e.key.repeat = repeat;
  return e;
}

SDL_Event window(Uint8 what, int w = 0, int h = 0)
{
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = what;
  e.window.data1 = w;
  e.window.data2 = h;
  return e;
}

SDL_Event plain(Uint32 type)
{
  SDL_Event e{};
  e.type = type;
  return e;
}

/// A compact text of what came out, e.g. "began 0 @20,10; moved 0 @22,10".
std::string describe(const std::vector<eng::InputEvent>& events)
{
  // The write position is 0 until something is written, so separators go only between events. No
  // events give an empty string, as the cases of ignored input expect.
  std::ostringstream s;
  for (const auto& e : events) {
    if (s.tellp() > 0)
      s << "; ";
    switch (e.kind) {
    case K::TouchBegan: s << "began " << e.touchId << " @" << e.position.x << "," << e.position.y; break;
    case K::TouchMoved: s << "moved " << e.touchId << " @" << e.position.x << "," << e.position.y; break;
    case K::TouchEnded: s << "ended " << e.touchId << " @" << e.position.x << "," << e.position.y; break;
    case K::TouchCancelled: s << "cancelled " << e.touchId; break;
    case K::KeyPressed: s << "pressed " << e.key; break;
    case K::KeyReleased: s << "released " << e.key; break;
    case K::Back: s << "back"; break;
    case K::ToggleFullscreen: s << "fullscreen"; break;
    case K::WindowResized: s << "resized " << e.width << "x" << e.height; break;
    case K::WillEnterBackground: s << "background"; break;
    case K::DidEnterForeground: s << "foreground"; break;
    case K::Quit: s << "quit"; break;
    case K::TextInput: s << "text " << e.text; break;
    case K::MouseMoved: s << "hover @" << e.position.x << "," << e.position.y; break;
    case K::MouseWheel:
      s << "wheel " << e.scroll.x << "," << e.scroll.y << " @" << e.position.x << "," << e.position.y;
      break;
    }
  }
  return s.str();
}

// All events share one `out`, so translate has to append to it. `input` is the caller's, so a held
// button or finger lasts from one run to the next.
std::string run(eng::sdl::InputTranslator& input, const std::vector<SDL_Event>& events)
{
  std::vector<eng::InputEvent> out;
  for (const auto& e : events)
    input.translate(e, out);
  return describe(out);
}

} // namespace

TEST(InputTranslator, EventSequences)
{
  struct Case {
    const char* what;
    std::vector<SDL_Event> events;
    const char* expected;
  };
  // In the finger case 77 takes id 1 and 78 takes 2; lifting 77 frees 1, which 90 gets while 78
  // keeps 2. Finger 5 moves without having gone down and gives nothing. In the background case the
  // four window events make one background and one foreground; the app events make the second
  // pair.
  const Case cases[] = {
      {"mouse is touch 0 while pressed; without a button it hovers",
       {mouseMove(1, 1), mouseButton(true, 20, 10), mouseMove(22, 10, 0, SDL_BUTTON_LMASK),
        mouseButton(false, 23, 11), mouseMove(5, 5)},
       "hover @1,1; began 0 @20,10; moved 0 @22,10; ended 0 @23,11; hover @5,5"},
      {"moving with another button held is neither a drag nor hovering",
       {mouseButton(true, 1, 1, SDL_BUTTON_RIGHT), mouseMove(4, 4, 0, SDL_BUTTON_RMASK),
        mouseButton(false, 4, 4, SDL_BUTTON_RIGHT), mouseMove(6, 6)},
       "hover @6,6"},
      {"the wheel comes with the pointer's place; away from the user is y > 0",
       {mouseMove(30, 40), wheel(0, 1, 30, 40), wheel(0, -2, 30, 40), wheel(1, 0, 30, 40),
        wheel(0.5f, -0.25f, 30, 40)},
       "hover @30,40; wheel 0,1 @30,40; wheel 0,-2 @30,40; wheel 1,0 @30,40; wheel 0.5,-0.25 @30,40"},
      {"a flipped wheel (natural scrolling) is turned back",
       {mouseMove(7, 8), wheel(0, 1, 7, 8, true), wheel(-1, -3, 7, 8, true)},
       "hover @7,8; wheel 0,-1 @7,8; wheel 1,3 @7,8"},
      {"the wheel turns while a button is held",
       {mouseButton(true, 9, 9), wheel(0, 1, 9, 9), mouseButton(false, 9, 9)},
       "began 0 @9,9; wheel 0,1 @9,9; ended 0 @9,9"},
      {"SDL's mouse copies of touches do not hover or scroll",
       {mouseMove(3, 3, SDL_TOUCH_MOUSEID), wheel(0, 1, 3, 3, false, SDL_TOUCH_MOUSEID)},
       ""},
      {"right button and SDL's mouse copies of fingers are ignored",
       {mouseButton(true, 1, 1, SDL_BUTTON_RIGHT),
        mouseButton(true, 1, 1, SDL_BUTTON_LEFT, SDL_TOUCH_MOUSEID), mouseMove(2, 2, SDL_TOUCH_MOUSEID)},
       ""},
      {"a release without a press is no touch", {mouseButton(false, 3, 3)}, ""},
      {"fingers get the lowest free id from 1",
       {finger(SDL_FINGERDOWN, 77, 0.5f, 0.5f), finger(SDL_FINGERDOWN, 78, 0.25f, 0.0f),
        finger(SDL_FINGERUP, 77, 0.5f, 1.0f), finger(SDL_FINGERDOWN, 90, 0.0f, 0.0f),
        finger(SDL_FINGERMOTION, 78, 1.0f, 0.5f), finger(SDL_FINGERMOTION, 5, 0.1f, 0.1f)},
       "began 1 @100,50; began 2 @50,0; ended 1 @100,100; began 1 @0,0; moved 2 @200,50"},
      {"escape and the platform back key are the back key, on press only",
       {key(true, SDLK_ESCAPE), key(false, SDLK_ESCAPE), key(true, SDLK_AC_BACK), key(true, SDLK_ESCAPE, 1)},
       "back; back"},
      {"F11 toggles full screen", {key(true, SDLK_F11), key(false, SDLK_F11)}, "fullscreen"},
      {"other keys pass with SDL's key codes, without auto-repeat",
       {key(true, SDLK_a), key(true, SDLK_a, 1), key(false, SDLK_a)},
       "pressed 97; released 97"},
      {"minimising and losing focus is one trip to the background",
       {window(SDL_WINDOWEVENT_FOCUS_LOST), window(SDL_WINDOWEVENT_MINIMIZED),
        window(SDL_WINDOWEVENT_RESTORED), window(SDL_WINDOWEVENT_FOCUS_GAINED),
        plain(SDL_APP_WILLENTERBACKGROUND), plain(SDL_APP_DIDENTERFOREGROUND)},
       "background; foreground; background; foreground"},
      {"quit", {plain(SDL_QUIT)}, "quit"},
  };
  for (const auto& c : cases) {
    // A new translator for each case, so no held button, finger id or background state leaks into
    // the next.
    eng::sdl::InputTranslator input;
    // Finger fractions are multiplied by this size: (0.25, 0) becomes (50, 0). Mouse positions
    // come out unchanged, as no scale is set.
    input.setOutputSize(200, 100);
    EXPECT_EQ(run(input, c.events), c.expected) << c.what;
  }
}

TEST(InputTranslator, HighDensityScalesPointsToOutputPixels)
{
  eng::sdl::InputTranslator input;
  input.setScale(2, 2);
  // The size event gives 300x150 points times 2, so 600x300, yet the finger after it still lands
  // at (200, 100), half of 400x200: the event alone does not change what fingers are measured
  // against.
  input.setOutputSize(400, 200);
  EXPECT_EQ(run(input, {mouseButton(true, 10, 20), window(SDL_WINDOWEVENT_SIZE_CHANGED, 300, 150),
                        finger(SDL_FINGERDOWN, 1, 0.5f, 0.5f)}),
            "began 0 @20,40; resized 600x300; began 1 @200,100");
  // The same translator goes on, so the button pressed in the first run is still held and its
  // release ends touch 0. Positions are doubled; the wheel amount 0,1 is not.
  EXPECT_EQ(run(input, {mouseButton(false, 10, 20), mouseMove(5, 6), wheel(0, 1, 5, 6)}),
            "ended 0 @20,40; hover @10,12; wheel 0,1 @10,12")
      << "hovering and the wheel are scaled like touches";
}
