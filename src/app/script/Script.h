// @file Scripted play: the text format of timed input and expectations, and its reader.
#pragma once

#include "engine/core/Types.h"

#include <optional>
#include <string>
#include <vector>

struct ScriptCommand {
  enum class Kind {
    TapAt,   // tap X Y
    TapItem, // tap item CALLBACK
    TapText, // tap text "TEXT"
    TapNode, // tap node PATH
    Drag,    // drag X1 Y1 X2 Y2 D
    Down,    // down X Y   (a press held over frames: what the recorder writes)
    Move,    // move X Y
    Up,      // up X Y
    Wheel,   // wheel X Y DX DY
    Key,     // key NAME
    ExpectScene,
    ExpectVisible,
    ExpectText,
    ExpectStore,
    Screenshot,
    Dump,
    Quit,
  };
  Kind kind = Kind::Quit;
  double time = 0; // seconds of fixed steps since start-up
  int line = 0;
  std::string source;     // the line as written, for messages
  eng::Vec2 from, to;     // points; Wheel: `to` holds the notches
  double duration = 0;    // Drag
  std::string arg, value; // callback, text, path, key, file; ExpectText/ExpectStore: `value`
  int key = 0;            // Key: the engine's key code
};

struct Script {
  std::string file;
  std::vector<ScriptCommand> commands; // in time order; equal times keep file order
};

struct ScriptReadResult {
  std::optional<Script> script;
  std::string error; // "FILE:LINE: reason"
};

/// Reads a whole script; the first malformed line refuses it.
ScriptReadResult parseScript(const std::string& text, const std::string& fileName);
ScriptReadResult readScriptFile(const std::string& path);

/// The script's name of a key code ("escape", "space", "a", "7", ...); empty when a script cannot say it.
std::string keyName(int key);
/// The key code of a script key name; nullopt when unknown. "escape" and "back" are the back key; "f11" is
/// kF11.
std::optional<int> keyCode(const std::string& name);
/// F11 has no code of its own in the engine (the window handles it): scripts use this one.
inline constexpr int kF11 = -11;

/// Writes text so that the reader gives it back: quoted, with \" and \\ escaped.
std::string quoteScriptText(const std::string& text);
