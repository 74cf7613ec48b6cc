// @file The action-text grammar: Name[param,param,...] with nested actions, numeric ranges and frame lists.
#pragma once

#include <functional>
#include <string>
#include <vector>

/// The text side of reading an action, kept apart from building engine actions so that it can be
/// tested and fuzzed on its own.
namespace actiontext {

/// Removes every space, line feed, tab and carriage return.
std::string stripWhitespace(const std::string& text);

struct Call {
  std::string name;
  std::vector<std::string> params;
};

/// Name before the first "[", parameters up to its matching "]" (to the end when unmatched), split at
/// the commas that stand outside brackets.
Call splitCall(const std::string& text);

/// A number, or "a..b" for a uniformly random value between a and b drawn now. Empty reads as 0.
float readNumber(const std::string& text);
/// A number text read once and taken many times: readNumber(text) is takeNumber(parseNumber(text)),
/// drawing a range's value at each take.
struct Number {
  float low = 0, high = 0;
  bool range = false;
};
Number parseNumber(const std::string& text);
float takeNumber(const Number& number);
/// A number truncated toward zero and clamped to the int range, as readInt reads it.
int wholeNumber(float value);
/// As readNumber, truncated toward zero (and clamped to the int range).
int readInt(const std::string& text);
/// The parameter at the index read as a number; a missing parameter reads as 0.
float numberAt(const std::vector<std::string>& params, std::size_t index);
int intAt(const std::vector<std::string>& params, std::size_t index);

/// The frames an "Animate" description names. `frameExists` answers whether an atlas frame exists;
/// only "indexes:" lists are filtered by it. `complete` is false when some indexed frame was missing.
struct FrameList {
  std::vector<std::string> names;
  bool complete = true;
};
FrameList parseFrames(const std::string& description,
                      const std::function<bool(const std::string&)>& frameExists);

} // namespace actiontext
