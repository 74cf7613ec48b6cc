// @file The macro table and its expansion.
#include "foundation/Macros.h"

#include "foundation/LogOnce.h"

#include <algorithm>
#include <vector>

namespace macros {

// Keeps a process-wide table of named texts and expands the references to them inside other texts.
// parse() returns early when there is no delimiter; otherwise expand() replaces references one at
// a time, calling itself on each stored text. The name stack and the replacement budget are shared
// by all nested calls of one parse().
const Map none;

namespace {

Map& table()
{
  static Map* m = new Map();
  return *m;
}

constexpr int kMaxReplacements = 1000;

std::string expand(const std::string& text, std::vector<std::string>& stack, int& budget)
{
  std::string result = text;
  for (;;) {
    // The search restarts at the beginning each round, so a reference formed by joining inserted
    // text with its surroundings is expanded too.
    const auto first = result.find(kDelimiter);
    if (first == std::string::npos)
      return result;
    // The closing delimiter is searched after the opening one, so "###" holds no reference.
    const auto second = result.find(kDelimiter, first + 2);
    if (second == std::string::npos)
      return result;
    if (budget <= 0) {
      log_once("macros: more than %d replacements while expanding '%s'; the rest is left as it is",
               kMaxReplacements, text.c_str());
      return result;
    }
    --budget;
    const std::string name = result.substr(first + 2, second - first - 2);
    std::string replacement;
    if (std::find(stack.begin(), stack.end(), name) != stack.end()) {
      log_once("macros: '%s' refers to itself; it expands to its bare name", name.c_str());
      replacement = name;
    } else {
      stack.push_back(name);
      // With a = "x##b##" and b = "y", "##a##!" expands a's text to "xy" first and ends as "xy!".
      // The name leaves the stack afterwards, so using it twice side by side is no cycle.
      replacement = expand(get(name), stack, budget);
      stack.pop_back();
    }
    result.replace(first, second + 2 - first, replacement);
  }
}

} // namespace

void set(const std::string& name, const std::string& text)
{
  table()[name] = text;
}

std::string get(const std::string& name)
{
  const auto& t = table();
  const auto it = t.find(name);
  return it == t.end() ? name : it->second;
}

bool isExist(const std::string& name)
{
  return table().count(name) != 0;
}

void erase(const std::string& name)
{
  table().erase(name);
}

void clear()
{
  table().clear();
}

Map all()
{
  return table();
}

const std::string& parse(const std::string& text, std::string& storage)
{
  // The result refers to either text or storage, so both must outlive its use.
  if (text.find(kDelimiter) == std::string::npos)
    return text;
  storage = parse(text);
  return storage;
}

std::string parse(const std::string& text)
{
  if (text.find(kDelimiter) == std::string::npos)
    return text;
  std::vector<std::string> stack;
  int budget = kMaxReplacements;
  return expand(text, stack, budget);
}

} // namespace macros
