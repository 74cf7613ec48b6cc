// @file The recorder: every input the game acted on, with the step it arrived on, in the script format.
#include "app/script/InputRecorder.h"

#include "app/script/Script.h"

namespace {

std::string point(eng::Vec2 p)
{
  // %.9g gives a float back exactly, so that a replay taps the very same place.
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.9g %.9g", static_cast<double>(p.x), static_cast<double>(p.y));
  return buf;
}

} // namespace

InputRecorder::InputRecorder(std::FILE* out, const std::string& header) : _out(out)
{
  std::size_t start = 0;
  while (start <= header.size() && !header.empty()) {
    const std::size_t end = header.find('\n', start);
    std::fprintf(_out, "# %s\n", header.substr(start, end - start).c_str());
    if (end == std::string::npos)
      break;
    start = end + 1;
  }
  std::fflush(_out);
}

InputRecorder::~InputRecorder()
{
  std::fflush(_out);
}

void InputRecorder::line(double time, const std::string& command)
{
  std::fprintf(_out, "at %.6f %s\n", time, command.c_str());
  // A game can end by a kill or a crash: what was played so far stays on disk.
  std::fflush(_out);
}

void InputRecorder::flushPress()
{
  if (_pressWritten)
    return;
  line(_pressTime, "down " + point(_pressAt));
  _pressWritten = true;
}

void InputRecorder::record(const eng::EventDispatcher::Dispatched& input, double time)
{
  if (_finished)
    return;
  using Kind = eng::EventDispatcher::Dispatched::Kind;
  using Phase = eng::EventDispatcher::TouchPhase;
  switch (input.kind) {
  case Kind::Touch:
    if (input.phase == Phase::Began) {
      if (_touch >= 0)
        return;
      _touch = input.touchId;
      _pressWritten = false;
      _pressTime = time;
      _pressAt = input.location;
      return;
    }
    if (input.touchId != _touch)
      return;
    if (input.phase == Phase::Moved) {
      flushPress();
      line(time, "move " + point(input.location));
      return;
    }
    _touch = -1;
    if (!_pressWritten && time == _pressTime && input.location.x == _pressAt.x &&
        input.location.y == _pressAt.y) {
      line(time, "tap " + point(input.location));
      _pressWritten = true;
      return;
    }
    flushPress();
    line(time, "up " + point(input.location));
    return;
  case Kind::Key: {
    // The screens act on the release; a replay presses and releases on that step.
    if (input.pressed)
      return;
    const std::string name = keyName(static_cast<int>(input.key));
    if (name.empty())
      std::fprintf(_out, "# at %.6f a key (code %d) that scripts cannot name\n", time,
                   static_cast<int>(input.key));
    else
      line(time, "key " + name);
    return;
  }
  case Kind::Scroll: {
    char buf[64];
    std::snprintf(buf, sizeof buf, " %.9g %.9g", static_cast<double>(input.scroll.x),
                  static_cast<double>(input.scroll.y));
    line(time, "wheel " + point(input.location) + buf);
    return;
  }
  }
}

void InputRecorder::finish(double time)
{
  if (_finished)
    return;
  flushPress();
  line(time, "quit");
  _finished = true;
}
