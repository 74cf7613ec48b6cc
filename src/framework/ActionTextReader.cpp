// @file The action-text grammar.
#include "framework/ActionTextReader.h"

#include "foundation/LogOnce.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>

namespace actiontext {

// Whitespace goes from the whole text, not just its ends, so names and label texts inside an
// action lose their spaces too.
std::string stripWhitespace(const std::string& text)
{
  std::string out;
  out.reserve(text.size());
  for (char c : text)
    if (c != ' ' && c != '\n' && c != '\t' && c != '\r')
      out.push_back(c);
  return out;
}

namespace {

// Commas inside brackets stay with their part: "1,MoveBy[2,3,4]" gives "1" and "MoveBy[2,3,4]".
// Empty text gives no parts, but "a," gives "a" and an empty part, which keeps later parameters at
// their positions.
std::vector<std::string> splitTopLevel(const std::string& text)
{
  std::vector<std::string> out;
  if (text.empty())
    return out;
  int depth = 0;
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '[')
      ++depth;
    else if (c == ']')
      depth = std::max(0, depth - 1);
    else if (c == ',' && depth == 0) {
      out.push_back(text.substr(start, i - start));
      start = i + 1;
    }
  }
  out.push_back(text.substr(start));
  return out;
}

float readPlain(const std::string& text)
{
  if (text.empty())
    return 0.f;
  // strtod reads the leading number and ignores the rest, so "12px" gives 12 and a text without a
  // number gives 0.
  const double v = std::strtod(text.c_str(), nullptr);
  if (!std::isfinite(v))
    return 0.f;
  // The bound lies well inside float's range, so the cast stays finite, and so does the difference
  // of two range ends in takeNumber().
  return static_cast<float>(std::clamp(v, -1e30, 1e30));
}

int truncateToInt(float v)
{
  if (!(v == v))
    return 0;
  // INT_MAX becomes 2147483648 as a float, so the test needs >= to keep that value away from the
  // cast below.
  if (v >= static_cast<float>(INT_MAX))
    return INT_MAX;
  if (v <= static_cast<float>(INT_MIN))
    return INT_MIN;
  return static_cast<int>(v);
}

} // namespace

// "Sequence[Show,MoveBy[1,2,3]]" gives the name "Sequence" and the parameters "Show" and
// "MoveBy[1,2,3]". Nested calls stay as text, which the builder splits in turn.
Call splitCall(const std::string& text)
{
  Call call;
  const auto open = text.find('[');
  if (open == std::string::npos) {
    call.name = text;
    return call;
  }
  call.name = text.substr(0, open);
  int depth = 1;
  // Without a matching "]" the parameters run to the end of the text. Anything after the matching
  // one is ignored.
  std::size_t close = text.size();
  for (std::size_t i = open + 1; i < text.size(); ++i) {
    if (text[i] == '[')
      ++depth;
    else if (text[i] == ']' && --depth == 0) {
      close = i;
      break;
    }
  }
  call.params = splitTopLevel(text.substr(open + 1, close - open - 1));
  return call;
}

// "0.5..1.5" becomes a range from 0.5 to 1.5. Nothing random happens here, so the result can be
// kept and drawn from many times.
Number parseNumber(const std::string& text)
{
  const auto dots = text.find("..");
  if (dots == std::string::npos) {
    const float v = readPlain(text);
    return {v, v, false};
  }
  return {readPlain(text.substr(0, dots)), readPlain(text.substr(dots + 2)), true};
}

float takeNumber(const Number& number)
{
  // A plain number uses no random draw, so only ranges advance the rand() sequence.
  if (!number.range)
    return number.low;
  const float a = number.low;
  const float b = number.high;
  const float t = static_cast<float>(std::rand()) / static_cast<float>(RAND_MAX);
  // For "1..3" a draw of t = 0.5 gives 2. The ends may also be given in descending order.
  return a + (b - a) * t;
}

float readNumber(const std::string& text)
{
  return takeNumber(parseNumber(text));
}

int wholeNumber(float value)
{
  return truncateToInt(value);
}

// The draw is made as a float and then cut toward zero, so "1..3" gives 3 only at the very top of
// the draw.
int readInt(const std::string& text)
{
  return truncateToInt(readNumber(text));
}

float numberAt(const std::vector<std::string>& params, std::size_t index)
{
  return index < params.size() ? readNumber(params[index]) : 0.f;
}

int intAt(const std::vector<std::string>& params, std::size_t index)
{
  return index < params.size() ? readInt(params[index]) : 0;
}

// "folder:a/,indexes:run_.png,1:3" gives a/run_1.png, a/run_2.png and a/run_3.png. An unknown form
// returns no names, which buildAnimation() logs and turns into no animation.
FrameList parseFrames(const std::string& description,
                      const std::function<bool(const std::string&)>& frameExists)
{
  FrameList result;
  std::string text = description;
  if (!text.empty() && text.front() == '[') {
    text.erase(0, 1);
    if (!text.empty() && text.back() == ']')
      text.pop_back();
  }
  std::vector<std::string> items = splitTopLevel(text);
  std::size_t i = 0;
  std::string folder;
  if (i < items.size() && items[i].rfind("folder:", 0) == 0) {
    folder = items[i].substr(7);
    ++i;
  }
  if (i >= items.size())
    return result;

  // These names skip frameExists. buildAnimation() compares the number of frames with the number
  // of names before it caches the result.
  if (items[i].rfind("frames:", 0) == 0) {
    items[i].erase(0, 7);
    for (; i < items.size(); ++i)
      if (!items[i].empty())
        result.names.push_back(folder + items[i]);
    return result;
  }
  if (items[i].rfind("indexes:", 0) != 0)
    return result;

  const std::string file = items[i].substr(8);
  // The index goes before the last dot: "run.01.png" splits into "run.01" and ".png".
  const auto dot = file.rfind('.');
  const std::string base = dot == std::string::npos ? file : file.substr(0, dot);
  const std::string ext = dot == std::string::npos ? std::string() : file.substr(dot);
  ++i;

  // Indexes are padded to the width of the longest index text given, so "1:10" writes 01 ... 10.
  std::size_t width = 0;
  std::vector<std::pair<long, long>> ranges;
  for (; i < items.size(); ++i) {
    const std::string& item = items[i];
    if (item.empty())
      continue;
    const auto colon = item.find(':');
    const std::string a = colon == std::string::npos ? item : item.substr(0, colon);
    const std::string b = colon == std::string::npos ? item : item.substr(colon + 1);
    width = std::max({width, a.size(), b.size()});
    // The clamp keeps the stepping and the negation of k below free of overflow. Text that is no
    // number counts as 0.
    ranges.emplace_back(std::clamp(std::strtol(a.c_str(), nullptr, 10), -100000L, 100000L),
                        std::clamp(std::strtol(b.c_str(), nullptr, 10), -100000L, 100000L));
  }
  // A very long index text would otherwise pad every name to its own length.
  width = std::min<std::size_t>(width, 16);
  // Bounds for hostile descriptions: frames kept, names tried in all, and the bytes of those names (a
  // long folder times many indexes would otherwise take hundreds of megabytes).
  constexpr std::size_t kMaxFrames = 4096;
  // Counted apart from the frames kept, because a missing name adds no frame but still costs a
  // lookup.
  constexpr std::size_t kMaxTries = 65536;
  constexpr std::size_t kMaxNameBytes = std::size_t(4) << 20;
  std::size_t tries = 0, nameBytes = 0;
  for (const auto& [from, to] : ranges) {
    // "3:1" runs backwards: 3, 2, 1.
    const long step = from <= to ? 1 : -1;
    // The limits are shared by all ranges. The end test sits at the bottom of the loop, so both
    // ends are included and a single index runs once.
    for (long k = from; tries < kMaxTries && result.names.size() < kMaxFrames; k += step) {
      ++tries;
      std::string digits = std::to_string(k < 0 ? -k : k);
      const std::size_t sign = k < 0 ? 1 : 0;
      // The minus sign takes up one place of the width: at width 3, -5 becomes "-05" and 5 becomes
      // "005". The test also keeps the unsigned subtraction from wrapping.
      if (digits.size() + sign < width)
        digits.insert(0, width - digits.size() - sign, '0');
      if (k < 0)
        digits.insert(0, 1, '-');
      nameBytes += folder.size() + base.size() + digits.size() + ext.size();
      if (nameBytes > kMaxNameBytes) {
        log_once("Animate: the frame names of [indexes:%s] pass %zu bytes; the list is cut there",
                 file.c_str(), kMaxNameBytes);
        // Marks the list as cut, so buildAnimation() uses it without caching it.
        result.complete = false;
        return result;
      }
      const std::string name = folder + base + digits + ext;
      if (!frameExists || frameExists(name))
        result.names.push_back(name);
      else
        result.complete = false;
      if (k == to)
        break;
    }
  }
  return result;
}

} // namespace actiontext
