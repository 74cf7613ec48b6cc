// @file The script reader: one command a line, `#` comments, quoted texts.
#include "app/script/Script.h"

#include "engine/core/EventDispatcher.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

namespace {

// The two lists run in step: quoted[i] tells whether words[i] was written in quotes, which lets
// the parser tell a keyword from a text with the same letters. When error is set the words are
// incomplete and must not be used.
struct Tokens {
  std::vector<std::string> words;
  std::vector<bool> quoted;
  std::string error;
};

Tokens tokenize(const std::string& line)
{
  Tokens t;
  std::size_t i = 0;
  while (i < line.size()) {
    const char c = line[i];
    // Carriage return counts as a blank, so files with Windows line ends read the same.
    if (c == ' ' || c == '\t' || c == '\r') {
      ++i;
      continue;
    }
    // A comment starts only where a new word could start. In "a#b" the sign belongs to the word,
    // and inside quotes it is plain text.
    if (c == '#')
      break;
    if (c == '"') {
      std::string word;
      ++i;
      bool closed = false;
      while (i < line.size()) {
        if (line[i] == '\\' && i + 1 < line.size() && (line[i + 1] == '"' || line[i + 1] == '\\')) {
          word += line[i + 1];
          i += 2;
        } else if (line[i] == '"') {
          closed = true;
          ++i;
          break;
        } else {
          word += line[i++];
        }
      }
      if (!closed) {
        t.error = "a quoted text is not closed";
        return t;
      }
      // Pushed even when empty, so "" counts as an argument.
      t.words.push_back(word);
      t.quoted.push_back(true);
      continue;
    }
    // A quote ends a bare word too, so ab"cd" gives two words. The character at i is no blank and
    // no quote here, so the word has at least one character and the outer loop moves on.
    std::size_t end = i;
    while (end < line.size() && line[end] != ' ' && line[end] != '\t' && line[end] != '\r' &&
           line[end] != '"')
      ++end;
    t.words.push_back(line.substr(i, end - i));
    t.quoted.push_back(false);
    i = end;
  }
  return t;
}

std::optional<double> number(const std::string& word)
{
  if (word.empty())
    return std::nullopt;
  std::istringstream in(word);
  // The classic locale keeps the point as decimal sign whatever the user's settings are.
  in.imbue(std::locale::classic());
  double value = 0;
  in >> value;
  // Reaching the end of the word is required, so "1.5x" is refused although 1.5 was read. A number
  // too large for a double sets the fail state and is refused as well.
  if (!in || !in.eof() || !std::isfinite(value))
    return std::nullopt;
  return value;
}

/// Fills `out` from words[first..] as numbers; the reason when one is not.
std::string numbers(const std::vector<std::string>& words, std::size_t first, std::size_t count, double* out)
{
  // The count must match exactly, which also keeps the indexing below in range. For "at 1 tap 10
  // 20" there are 5 words, first is 3 and count is 2. The message names the word before the first
  // number, so first must be at least 1.
  if (words.size() != first + count)
    return "expected " + std::to_string(count) + " number" + (count == 1 ? "" : "s") + " after \"" +
           words[first - 1] + "\"";
  for (std::size_t i = 0; i < count; ++i) {
    const auto v = number(words[first + i]);
    if (!v)
      return "\"" + words[first + i] + "\" is not a number";
    out[i] = *v;
  }
  return {};
}

// Returns an empty string on success and the reason otherwise; the command may be partly filled by
// then. The line must have at least one word, because w[0] is read unchecked: parseScript skips
// blank lines before calling.
std::string parseLine(const Tokens& t, ScriptCommand& c)
{
  const auto& w = t.words;
  if (w[0] != "at")
    return "a command starts with \"at T\"";
  if (w.size() < 3)
    return "expected \"at T COMMAND ...\"";
  const auto time = number(w[1]);
  if (!time || *time < 0)
    return "\"" + w[1] + "\" is not a time in seconds (a number, 0 or more)";
  c.time = *time;
  const std::string& verb = w[2];
  const auto oneArgument = [&](const char* what) -> std::string {
    if (w.size() != 4)
      return std::string("\"") + verb + "\" takes one " + what;
    c.arg = w[3];
    return {};
  };
  // Sized for drag, which takes the most numbers: two points and a duration.
  double v[5] = {};
  using K = ScriptCommand::Kind;
  if (verb == "tap") {
    // The keywords count only when unquoted. A quoted "item" falls through to the coordinate form
    // and is refused there as no number.
    if (w.size() >= 4 && !t.quoted[3] && (w[3] == "item" || w[3] == "text" || w[3] == "node")) {
      if (w.size() != 5)
        return "\"tap " + w[3] + "\" takes one " + (w[3] == "text" ? "quoted text" : "name");
      if (w[3] == "text" && !t.quoted[4])
        return "\"tap text\" takes a quoted text";
      c.kind = w[3] == "item" ? K::TapItem : w[3] == "text" ? K::TapText : K::TapNode;
      c.arg = w[4];
      return {};
    }
    c.kind = K::TapAt;
    if (auto e = numbers(w, 3, 2, v); !e.empty())
      return e + " (or \"tap item|text|node ...\")";
    c.from = {static_cast<float>(v[0]), static_cast<float>(v[1])};
    return {};
  }
  if (verb == "drag") {
    c.kind = K::Drag;
    if (auto e = numbers(w, 3, 5, v); !e.empty())
      return e;
    if (v[4] < 0)
      return "a drag lasts 0 seconds or more";
    c.from = {static_cast<float>(v[0]), static_cast<float>(v[1])};
    c.to = {static_cast<float>(v[2]), static_cast<float>(v[3])};
    c.duration = v[4];
    return {};
  }
  if (verb == "down" || verb == "move" || verb == "up") {
    c.kind = verb == "down" ? K::Down : verb == "move" ? K::Move : K::Up;
    if (auto e = numbers(w, 3, 2, v); !e.empty())
      return e;
    c.from = {static_cast<float>(v[0]), static_cast<float>(v[1])};
    return {};
  }
  if (verb == "wheel") {
    c.kind = K::Wheel;
    if (auto e = numbers(w, 3, 4, v); !e.empty())
      return e;
    // The first pair is where the pointer is and the second how far the wheel turned, in the order
    // InputRecorder writes them.
    c.from = {static_cast<float>(v[0]), static_cast<float>(v[1])};
    c.to = {static_cast<float>(v[2]), static_cast<float>(v[3])};
    return {};
  }
  if (verb == "key") {
    c.kind = K::Key;
    if (auto e = oneArgument("key name"); !e.empty())
      return e;
    // Names are resolved while reading, so a misspelt key fails before the script is run.
    const auto code = keyCode(c.arg);
    if (!code)
      return "unknown key \"" + c.arg + "\" (escape, f11, space, return, tab, backspace, a-z, 0-9)";
    c.key = *code;
    return {};
  }
  if (verb == "expect") {
    if (w.size() < 4)
      return "\"expect\" takes scene, visible, text or store";
    const std::string& what = w[3];
    if (what == "scene" || what == "visible") {
      if (w.size() != 5)
        return "\"expect " + what + "\" takes one " + (what == "scene" ? "scene name" : "node path");
      c.kind = what == "scene" ? K::ExpectScene : K::ExpectVisible;
      c.arg = w[4];
      return {};
    }
    if (what == "text" || what == "store") {
      if (w.size() != 6)
        return "\"expect " + what + "\" takes " +
               (what == "text" ? "a node path and a quoted text" : "a key and a value");
      if (what == "text" && !t.quoted[5])
        return "\"expect text\" takes a quoted text";
      c.kind = what == "text" ? K::ExpectText : K::ExpectStore;
      c.arg = w[4];
      // A store value may be quoted or bare, unlike the text of "expect text"; it is kept as a
      // string either way.
      c.value = w[5];
      return {};
    }
    return "\"expect\" takes scene, visible, text or store, not \"" + what + "\"";
  }
  if (verb == "screenshot" || verb == "dump") {
    c.kind = verb == "dump" ? K::Dump : K::Screenshot;
    return oneArgument("file name");
  }
  if (verb == "quit") {
    c.kind = K::Quit;
    return w.size() == 3 ? std::string() : "\"quit\" takes nothing";
  }
  return "unknown command \"" + verb + "\"";
}

} // namespace

// Reading stops at the first bad line, and the result then carries the error without any commands.
ScriptReadResult parseScript(const std::string& text, const std::string& fileName)
{
  ScriptReadResult result;
  Script script;
  script.file = fileName;
  std::istringstream in(text);
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    // Blank and comment lines are counted too, so the number matches what an editor shows.
    ++number;
    const Tokens tokens = tokenize(line);
    const auto fail = [&](const std::string& reason) {
      result.error = fileName + ":" + std::to_string(number) + ": " + reason;
      return result;
    };
    if (!tokens.error.empty())
      return fail(tokens.error);
    if (tokens.words.empty())
      continue;
    ScriptCommand command;
    command.line = number;
    command.source = line;
    while (!command.source.empty() && (command.source.back() == '\r' || command.source.back() == ' '))
      command.source.pop_back();
    if (const std::string reason = parseLine(tokens, command); !reason.empty())
      return fail(reason);
    script.commands.push_back(std::move(command));
  }
  std::stable_sort(script.commands.begin(), script.commands.end(),
                   [](const ScriptCommand& a, const ScriptCommand& b) { return a.time < b.time; });
  // The player stops at the first quit: a line after it would be skipped while the run passes.
  const auto quit = std::find_if(script.commands.begin(), script.commands.end(),
                                 [](const ScriptCommand& c) { return c.kind == ScriptCommand::Kind::Quit; });
  // After the sort it is enough to look at the one command behind the quit. A line with the quit's
  // own time is refused when written below it and accepted above it.
  if (quit != script.commands.end() && quit + 1 != script.commands.end()) {
    const ScriptCommand& late = *(quit + 1);
    result.error = fileName + ":" + std::to_string(late.line) + ": is due after the quit at line " +
                   std::to_string(quit->line) + ", so it would never run";
    return result;
  }
  result.script = std::move(script);
  return result;
}

ScriptReadResult readScriptFile(const std::string& path)
{
  // Opened as binary so that the bytes reach the parser unchanged; tokenize deals with the
  // carriage returns. An empty file gives a script without commands, not an error.
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    ScriptReadResult result;
    result.error = path + ": cannot be read";
    return result;
  }
  std::ostringstream text;
  text << in.rdbuf();
  return parseScript(text.str(), path);
}

namespace {

// The engine passes the backend's key codes through; for these keys they are the characters themselves.
const std::pair<const char*, int> kNamedKeys[] = {
    {"escape", static_cast<int>(eng::KeyCode::Back)},
    {"f11", kF11},
    {"space", ' '},
    {"return", '\r'},
    {"tab", '\t'},
    {"backspace", '\b'},
};

} // namespace

std::optional<int> keyCode(const std::string& name)
{
  // A second name for the code of "escape". It is kept out of the table, so keyName turns that
  // code back into "escape".
  if (name == "back")
    return static_cast<int>(eng::KeyCode::Back);
  for (const auto& [n, code] : kNamedKeys)
    if (name == n)
      return code;
  // Letters and digits are their own codes, in lower case only: "a" gives 97, while "A" is
  // unknown.
  if (name.size() == 1 && ((name[0] >= 'a' && name[0] <= 'z') || (name[0] >= '0' && name[0] <= '9')))
    return name[0];
  return std::nullopt;
}

// The reverse of keyCode. An empty result means scripts have no name for the key, and
// InputRecorder then writes a comment line in place of a command.
std::string keyName(int key)
{
  for (const auto& [n, code] : kNamedKeys)
    if (key == code)
      return n;
  if ((key >= 'a' && key <= 'z') || (key >= '0' && key <= '9'))
    return std::string(1, static_cast<char>(key));
  return {};
}

std::string quoteScriptText(const std::string& text)
{
  std::string out = "\"";
  for (const char c : text) {
    // Escapes exactly the two characters that tokenize unescapes, so a text such as a"b is written
    // "a\"b" and read back as a"b.
    if (c == '"' || c == '\\')
      out += '\\';
    out += c;
  }
  return out + "\"";
}
