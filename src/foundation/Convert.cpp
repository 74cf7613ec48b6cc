// @file The text readers and writers behind strTo / toStr.
#include "foundation/Convert.h"

#include "engine/core/Numbers.h"
#include "foundation/DesignResolution.h"
#include "foundation/LogOnce.h"
#include "foundation/ParamCollection.h"

#include <cerrno>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <pugixml.hpp>

bool strToBool(const std::string& text)
{
  return text == "yes" || text == "Yes" || text == "true" || text == "True";
}

int strToInt(const std::string& text)
{
  if (text.empty())
    return 0;
  // strtol reads what atoi reads, but reports overflow instead of leaving it undefined.
  errno = 0;
  const long long v = std::strtoll(text.c_str(), nullptr, 10);
  if (errno == ERANGE || v > INT_MAX || v < INT_MIN) {
    report_once_in_reading("number \"" + text + "\": expected a whole number within the 32-bit range; " +
                           std::to_string(eng::clampToInt(v)) + " is used");
    return eng::clampToInt(v);
  }
  return static_cast<int>(v);
}

namespace {

/// `what` names the attribute when the caller knows it.
float readFloat(const std::string& text, float def, const char* what)
{
  if (text.empty())
    return def;
  const double v = std::strtod(text.c_str(), nullptr);
  if (!eng::isReadableNumber(v)) {
    // nan, infinities and huge numbers would reach undefined conversions (a float to an int, a
    // double to a float) wherever the value goes next. The reader's scope names the file.
    report_once_in_reading((what ? std::string(what) + ": " : std::string()) +
                           eng::unreadableNumberMessage(text, "the default is used"));
    return def;
  }
  return static_cast<float>(v);
}

} // namespace

float strToFloat(const std::string& text, float def)
{
  return readFloat(text, def, nullptr);
}

float strToFloat(const std::string& text)
{
  return strToFloat(text, 0.f);
}

float attrFloat(const pugi::xml_attribute& attribute, float def)
{
  return attribute ? readFloat(attribute.as_string(), def, attribute.name()) : def;
}

namespace {

eng::Vec2 plainPoint(const std::string& text)
{
  const auto x = text.find('x');
  if (x == std::string::npos)
    return {0, 0};
  return {strToFloat(text.substr(0, x)), strToFloat(text.substr(x + 1))};
}

// Reads up to two hex digits at `offset`; anything that is not a hex digit ends the number.
std::uint8_t hexPair(const std::string& text, size_t offset, std::uint8_t missing)
{
  if (offset >= text.size())
    return missing;
  unsigned value = 0;
  for (size_t i = offset; i < offset + 2 && i < text.size(); ++i) {
    const char c = text[i];
    unsigned d;
    if (c >= '0' && c <= '9')
      d = c - '0';
    else if (c >= 'a' && c <= 'f')
      d = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F')
      d = c - 'A' + 10;
    else
      break;
    value = value * 16 + d;
  }
  return static_cast<std::uint8_t>(value);
}

} // namespace

eng::Vec2 strToPoint(const std::string& text)
{
  // Prefixes nest ("frame:right:1x2"). They are read in one pass and applied innermost first, as a
  // recursive reading would, but without copying the rest of the text for each one: a long chain of
  // prefixes in a description would otherwise cost memory and time quadratic in its length.
  enum Prefix { kFrame, kRight, kTop, kRightTop, kHalfBottom, kHalfTop, kLeftHalf, kRightHalf };
  static const char* const kNames[] = {
      "frame:", "right:", "top:", "righttop:", "halfbottom:", "halftop:", "lefthalf:", "righthalf:"};
  std::vector<Prefix> prefixes;
  size_t offset = 0;
  for (bool found = true; found;) {
    found = false;
    for (int i = 0; i < 8; ++i) {
      const size_t n = std::strlen(kNames[i]);
      if (text.compare(offset, n, kNames[i]) == 0) {
        prefixes.push_back(static_cast<Prefix>(i));
        offset += n;
        found = true;
        break;
      }
    }
  }
  eng::Vec2 p = plainPoint(offset == 0 ? text : text.substr(offset));
  if (prefixes.empty())
    return p;
  const eng::Size d = getDesignSize();
  const float W = d.width, H = d.height;
  for (auto it = prefixes.rbegin(); it != prefixes.rend(); ++it) {
    switch (*it) {
    case kFrame: p = {p.x * W, p.y * H}; break;
    case kRight: p = {W + p.x, p.y}; break;
    case kTop: p = {p.x, H + p.y}; break;
    case kRightTop: p = {W + p.x, H + p.y}; break;
    case kHalfBottom: p = {W / 2 + p.x, p.y}; break;
    case kHalfTop: p = {W / 2 + p.x, H + p.y}; break;
    case kLeftHalf: p = {p.x, H / 2 + p.y}; break;
    case kRightHalf: p = {W + p.x, H / 2 + p.y}; break;
    }
  }
  return p;
}

eng::Size strToSize(const std::string& text)
{
  const auto p = strToPoint(text);
  return {p.x, p.y};
}

eng::Rect strToRect(const std::string& text)
{
  const auto comma = text.find(',');
  if (comma == std::string::npos)
    return {strToPoint(text), eng::Size(0, 0)};
  return {strToPoint(text.substr(0, comma)), strToSize(text.substr(comma + 1))};
}

eng::Color3B strToColor3B(const std::string& text)
{
  if (text.empty())
    return eng::Color3B::white();
  return {hexPair(text, 0, 0), hexPair(text, 2, 0), hexPair(text, 4, 0)};
}

eng::Color4B strToColor4B(const std::string& text)
{
  if (text.empty())
    return {255, 255, 255, 255};
  // An RRGGBB text given where alpha is allowed stays opaque.
  return {hexPair(text, 0, 0), hexPair(text, 2, 0), hexPair(text, 4, 0), hexPair(text, 6, 255)};
}

eng::BlendFunc strToBlendFunc(const std::string& text)
{
  if (text == "additive")
    return eng::BlendFunc::additive();
  if (text == "alphapremultiplied")
    return eng::BlendFunc::alphaPremultiplied();
  if (text == "alphanonpremultiplied")
    return eng::BlendFunc::alphaNonPremultiplied();
  return eng::BlendFunc::disable();
}

Strech::Mode strToStrechMode(const std::string& text)
{
  if (text == "min")
    return Strech::Mode::min;
  if (text == "max")
    return Strech::Mode::max;
  if (text == "x")
    return Strech::Mode::x;
  if (text == "y")
    return Strech::Mode::y;
  if (text == "xy")
    return Strech::Mode::xy;
  return Strech::Mode::none;
}

Strech strToStrech(const std::string& text)
{
  Strech rule;
  std::string head = text;
  const auto open = text.rfind('[');
  if (open != std::string::npos) {
    const auto close = text.rfind(']');
    // A "]" before the last "[" belongs to something else: the parameters run to the end.
    const std::string params = close == std::string::npos || close < open
                                   ? text.substr(open + 1)
                                   : text.substr(open + 1, close - open - 1);
    head = text.substr(0, open);
    const ParamCollection p(params);
    // Single keys first, then the shorthands, which win.
    if (p.isExist("maxx"))
      rule.maxX = strToFloat(p.get("maxx"));
    if (p.isExist("maxu"))
      rule.maxY = strToFloat(p.get("maxu"));
    if (p.isExist("minx"))
      rule.minX = strToFloat(p.get("minx"));
    if (p.isExist("miny"))
      rule.minY = strToFloat(p.get("miny"));
    if (p.isExist("max"))
      rule.maxX = rule.maxY = strToFloat(p.get("max"));
    if (p.isExist("min"))
      rule.minX = rule.minY = strToFloat(p.get("min"));
  }
  const auto colon = head.rfind(':');
  if (colon != std::string::npos) {
    rule.size = strToSize(head.substr(0, colon));
    rule.mode = strToStrechMode(head.substr(colon + 1));
  }
  return rule;
}

std::string boolToStr(bool value)
{
  return value ? "yes" : "no";
}

std::string intToStr(int value)
{
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%d", value);
  return buffer;
}

std::string floatToStr(float value)
{
  char buffer[64];
  const int n = std::snprintf(buffer, sizeof buffer, "%.2f", value);
  if (n >= static_cast<int>(sizeof buffer)) {
    std::string big(static_cast<size_t>(n), '\0');
    std::snprintf(big.data(), big.size() + 1, "%.2f", value);
    return big;
  }
  return buffer;
}

std::string floatToStr2(float value)
{
  char buffer[64];
  const int n = std::snprintf(buffer, sizeof buffer, "%f", value);
  if (n >= static_cast<int>(sizeof buffer)) {
    std::string big(static_cast<size_t>(n), '\0');
    std::snprintf(big.data(), big.size() + 1, "%f", value);
    return big;
  }
  return buffer;
}

std::string pointToStr(eng::Vec2 point)
{
  return floatToStr(point.x) + "x" + floatToStr(point.y);
}

std::string sizeToStr(eng::Size size)
{
  return floatToStr(size.width) + "x" + floatToStr(size.height);
}

std::string rectToStr(const eng::Rect& rect)
{
  return pointToStr(rect.origin) + "," + sizeToStr(rect.size);
}

std::string blendFuncToStr(eng::BlendFunc blend)
{
  if (blend == eng::BlendFunc::additive())
    return "additive";
  if (blend == eng::BlendFunc::disable())
    return "disable";
  if (blend == eng::BlendFunc::alphaPremultiplied())
    return "alphapremultiplied";
  if (blend == eng::BlendFunc::alphaNonPremultiplied())
    return "alphanonpremultiplied";
  return "";
}
