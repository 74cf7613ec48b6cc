// @file Plays scripted input through the real dispatcher, as a mouse or a finger would reach it.
#include "app/script/ScriptPlayer.h"

#include "engine/core/Director.h"
#include "engine/core/EventDispatcher.h"
#include "engine/core/FileUtils.h"
#include "engine/core/Label.h"
#include "engine/core/Log.h"
#include "foundation/UserData.h"
#include "framework/NodeLookup.h"
#include "framework/SceneDump.h"

#include <algorithm>
#include <fstream>

namespace {

using Phase = eng::EventDispatcher::TouchPhase;
// The mouse is touch 0 in a window; scripted taps are the same finger.
constexpr int kTouchId = 0;
// Half a step of slack, so that a time written by hand ("at 2") falls on the step that reaches it.
constexpr double kSlack = 1e-6;

eng::Node* runningScene()
{
  return eng::Director::getInstance().getRunningScene();
}

// With no scene running, the name is the literal "(none)", so an expectation can even match that
// text.
std::string sceneName()
{
  eng::Node* scene = runningScene();
  return scene ? lookup::nameOrType(*scene) : std::string("(none)");
}

/// What a player could tap now, for the message of a tap that found nothing.
std::string tappableSummary(bool byCaption)
{
  // Names are kept in the order the items come and repeats are dropped: captions Play, Shop, Play
  // are reported as "Play", "Shop". Items with an empty name are left out, since there is nothing
  // to show for them.
  std::vector<std::string> names;
  for (eng::MenuItem* item : lookup::tappableItems(runningScene())) {
    std::string name = byCaption ? lookup::caption(item) : item->getCallbackName();
    if (name.empty())
      continue;
    if (byCaption)
      name = "\"" + name + "\"";
    if (std::find(names.begin(), names.end(), name) == names.end())
      names.push_back(name);
  }
  std::string out;
  for (const auto& n : names)
    out += (out.empty() ? "" : ", ") + n;
  return out.empty() ? "nothing" : out;
}

// Looks at direct children and not deeper, so the names listed are valid first steps of a path
// from this node. A null node gives the same answer as a node without named children.
std::string shownChildren(eng::Node* node)
{
  std::string out;
  if (node)
    for (const auto& child : node->getChildren())
      if (child->isVisible() && !child->getName().empty())
        out += (out.empty() ? "" : ", ") + child->getName();
  return out.empty() ? "no named node" : out;
}

// A label answers with its own string. Other nodes, and null, go to the caption lookup.
std::string textOf(eng::Node* node)
{
  if (const auto* label = dynamic_cast<const eng::Label*>(node))
    return label->getString();
  return lookup::caption(node);
}

} // namespace

// The script is moved in and its command list is not changed afterwards. That matters because a
// drag in progress is remembered as a pointer into the list.
ScriptPlayer::ScriptPlayer(Script script, Screenshot screenshot, std::FILE* errors)
    : _script(std::move(script)), _screenshot(std::move(screenshot)), _errors(errors)
{
}

void ScriptPlayer::update(double time)
{
  if (_failed || _quit)
    return;
  // Stored before anything runs, because a drag started below takes its start time from here.
  _now = time;
  // A running drag moves first, so if it ends on this frame the commands waiting behind it can
  // still run on the same frame.
  if (_drag)
    moveDrag(time);
  // Several commands may fall due in one frame and run in order. A drag holds back those after it
  // until the finger is up, even when their time has come. With the slack, a frame at 1.9999999
  // already runs a command written for 2.
  while (!_failed && !_quit && !_drag && _next < _script.commands.size() &&
         _script.commands[_next].time <= time + kSlack) {
    // The index moves on before the command runs, so during a drag it points at the line after the
    // drag. finishRun relies on this when it chooses which line to report.
    const ScriptCommand& command = _script.commands[_next++];
    run(command);
    // A drag without duration finishes right here, which lets the loop go on to the next command
    // in the same frame.
    if (_drag)
      moveDrag(time);
  }
}

void ScriptPlayer::touch(int phase, eng::Vec2 point)
{
  eng::EventDispatcher::getInstance().dispatchTouch(static_cast<Phase>(phase), kTouchId, point);
}

// The position is interpolated from the elapsed share of the duration. A drag from x 100 to x 300
// over 2 seconds, begun at 1, is at t = 0.25 and x = 150 when the time is 1.5. A duration of 0 or
// less counts as complete at once, which also avoids the division.
void ScriptPlayer::moveDrag(double time)
{
  const ScriptCommand& c = *_drag;
  const double t = c.duration > 0 ? std::clamp((time - _dragStart) / c.duration, 0.0, 1.0) : 1.0;
  const eng::Vec2 at(c.from.x + static_cast<float>((c.to.x - c.from.x) * t),
                     c.from.y + static_cast<float>((c.to.y - c.from.y) * t));
  // On the frame that started a timed drag the finger has not moved yet, so no move is sent.
  if (time > _dragStart || t >= 1)
    touch(static_cast<int>(Phase::Moved), at);
  // The last move comes before the release, and the release uses the exact end point. Clearing the
  // pointer lets update run commands again.
  if (t >= 1) {
    touch(static_cast<int>(Phase::Ended), c.to);
    _drag = nullptr;
  }
}

// A finished, failed or quit script needs no verdict here, so a failure is not reported twice.
void ScriptPlayer::finishRun()
{
  if (done() || _failed || _quit)
    return;
  // A recording ends with the quit of the run it recorded; a replay that ends on the same step is whole.
  const bool onlyQuitLeft = !_drag && _next + 1 == _script.commands.size() &&
                            _script.commands[_next].kind == ScriptCommand::Kind::Quit;
  if (onlyQuitLeft)
    return;
  // Without a drag the index is in range, because done() has just answered false. With one, the
  // unfinished line is the drag itself.
  fail(_drag ? *_drag : _script.commands[_next], "the run ended before this line ran");
}

// Setting the flag stops the loop in update, so the lines after the failed one do not run.
void ScriptPlayer::fail(const ScriptCommand& command, const std::string& what)
{
  _failed = true;
  std::fprintf(_errors, "brassguard: %s:%d: %s: %s\n", _script.file.c_str(), command.line,
               command.source.c_str(), what.c_str());
}

void ScriptPlayer::run(const ScriptCommand& c)
{
  using K = ScriptCommand::Kind;
  auto& dispatcher = eng::EventDispatcher::getInstance();
  eng::Node* scene = runningScene();
  switch (c.kind) {
  case K::TapAt:
    // Press and release go out in the same call at the same point, so no frame passes between
    // them.
    touch(static_cast<int>(Phase::Began), c.from);
    touch(static_cast<int>(Phase::Ended), c.from);
    return;
  case K::TapItem:
  case K::TapText: {
    const bool byCaption = c.kind == K::TapText;
    eng::MenuItem* item =
        byCaption ? lookup::itemByCaption(scene, c.arg) : lookup::itemByCallback(scene, c.arg);
    if (!item)
      return fail(c, std::string("no visible enabled menu item ") +
                         (byCaption ? "reads \"" : "has the callback \"") + c.arg + "\" on scene " +
                         sceneName() + "; tappable there: " + tappableSummary(byCaption));
    // The tap is sent as touches at the item's point and not by calling its callback, so it takes
    // the same way through the dispatcher as other input.
    const eng::Vec2 at = lookup::tapPoint(item);
    touch(static_cast<int>(Phase::Began), at);
    touch(static_cast<int>(Phase::Ended), at);
    return;
  }
  case K::TapNode: {
    eng::Node* node = lookup::nodeByPath(scene, c.arg);
    if (!node || !lookup::isShown(node))
      return fail(c, "no visible node at \"" + c.arg + "\" on scene " + sceneName() + "; the scene shows " +
                         shownChildren(scene));
    const eng::Vec2 at = lookup::tapPoint(node);
    touch(static_cast<int>(Phase::Began), at);
    touch(static_cast<int>(Phase::Ended), at);
    return;
  }
  case K::Drag:
    touch(static_cast<int>(Phase::Began), c.from);
    // The drag is only started here; update moves and ends it over the next frames. Its clock
    // starts at the frame's time, not at the time in the script, so a late frame does not shorten
    // the drag.
    _drag = &c;
    _dragStart = _now;
    return;
  case K::Down:
    // A press that is still held is cancelled before the new one begins, because both use the same
    // touch id.
    if (_touching)
      touch(static_cast<int>(Phase::Cancelled), c.from);
    touch(static_cast<int>(Phase::Began), c.from);
    _touching = true;
    return;
  case K::Move: touch(static_cast<int>(Phase::Moved), c.from); return;
  case K::Up:
    touch(static_cast<int>(Phase::Ended), c.from);
    _touching = false;
    return;
  case K::Wheel: dispatcher.dispatchMouseScroll(c.from, c.to.x, c.to.y); return;
  case K::Key:
    // Has to be caught before the casts below, since this code is the script's own and not an
    // engine key.
    if (c.key == kF11) {
      eng::Director::getInstance().toggleFullscreen();
      return;
    }
    // Down and up are sent together, so a scripted key is not held over frames.
    dispatcher.dispatchKey(static_cast<eng::KeyCode>(c.key), true);
    dispatcher.dispatchKey(static_cast<eng::KeyCode>(c.key), false);
    return;
  case K::ExpectScene:
    if (sceneName() != c.arg)
      fail(c, "expected scene " + c.arg + ", the running scene is " + sceneName());
    return;
  case K::ExpectVisible:
    // The second lookup in the message tells a hidden node from a missing one.
    if (!lookup::isShown(lookup::nodeByPath(scene, c.arg)))
      fail(c, "expected a visible node at \"" + c.arg + "\"; " +
                  (lookup::nodeByPath(scene, c.arg) ? "it is hidden" : "there is none") + " on scene " +
                  sceneName());
    return;
  case K::ExpectText: {
    eng::Node* node = lookup::nodeByPath(scene, c.arg);
    // The node must exist but need not be visible; a script that cares about that uses the
    // visibility expectation as well.
    if (!node)
      return fail(c, "expected \"" + c.value + "\" at \"" + c.arg + "\", there is no node on scene " +
                         sceneName());
    if (const std::string actual = textOf(node); actual != c.value)
      fail(c, "expected \"" + c.value + "\", the text is \"" + actual + "\"");
    return;
  }
  case K::ExpectStore: {
    const std::string actual = UserData::shared().get_string(c.arg);
    if (actual != c.value)
      fail(c, "expected the store's " + c.arg + " to be \"" + c.value + "\", it is \"" + actual + "\"");
    return;
  }
  case K::Screenshot:
    // A missing or refusing callback is logged without failing the script, so the same script can
    // also be played in a run that draws nothing.
    if (!_screenshot || !_screenshot(c.arg))
      eng::log("script line %d: no screenshot: nothing is drawn in this run", c.line);
    return;
  case K::Dump: {
    // A failed open leaves the stream in an error state, so the test after the write reports that
    // case too.
    std::ofstream out(c.arg, std::ios::binary | std::ios::trunc);
    out << dumpSceneJson(scene);
    if (!out)
      fail(c, "the dump could not be written to " + c.arg);
    return;
  }
  // Later commands stay unrun, and finishRun accepts that once this flag is set.
  case K::Quit: _quit = true; return;
  }
}
