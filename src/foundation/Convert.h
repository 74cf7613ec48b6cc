// @file strTo / toStr: the text forms of numbers, booleans, points, sizes, rectangles, colours,
// blend modes and stretch rules. Every reading is total: bad text reads as 0 or the default.
#pragma once

#include "engine/core/Types.h"
#include "foundation/Strech.h"

#include <string>
#include <type_traits>

namespace pugi {
class xml_attribute;
}

bool strToBool(const std::string& text);
/// The C atoi reading, clamped to the 32-bit range (out-of-range numbers do not wrap; logged once).
int strToInt(const std::string& text);
/// The C atof reading; empty text gives `def`, and so (logged once) does nan, an infinity or a number
/// beyond +-1e9, which no description means and which would overflow later conversions.
float strToFloat(const std::string& text, float def);
/// strToFloat with the default 0.
float strToFloat(const std::string& text);
/// A number attribute read the same way: `def` when it is absent.
float attrFloat(const pugi::xml_attribute& attribute, float def);
/// "XxY", or a design-relative prefix (frame:, right:, top:, righttop:, halfbottom:, halftop:,
/// lefthalf:, righthalf:) followed by point text.
eng::Vec2 strToPoint(const std::string& text);
eng::Size strToSize(const std::string& text);
eng::Rect strToRect(const std::string& text);
/// RRGGBB; empty gives white; missing or non-hex components read 0.
eng::Color3B strToColor3B(const std::string& text);
/// RRGGBBAA; empty gives opaque white; missing colour components read 0, a missing alpha 255.
eng::Color4B strToColor4B(const std::string& text);
eng::BlendFunc strToBlendFunc(const std::string& text);
Strech::Mode strToStrechMode(const std::string& text);
/// size:mode[maxx:..,maxu:..,minx:..,miny:..,max:..,min:..]
Strech strToStrech(const std::string& text);

std::string boolToStr(bool value);
std::string intToStr(int value);
std::string floatToStr(float value);
/// printf "%f" (six decimals); not used by toStr.
std::string floatToStr2(float value);
std::string pointToStr(eng::Vec2 point);
std::string sizeToStr(eng::Size size);
std::string rectToStr(const eng::Rect& rect);
/// One of the four blend words, or empty text for any other factor pair.
std::string blendFuncToStr(eng::BlendFunc blend);

template <class T> T strTo(const std::string& text)
{
  using U = std::remove_cv_t<T>;
  if constexpr (std::is_same_v<U, std::string>)
    return text;
  else if constexpr (std::is_same_v<U, bool>)
    return strToBool(text);
  else if constexpr (std::is_integral_v<U>)
    // Every integer type goes through the same 32-bit signed reading.
    return static_cast<U>(strToInt(text));
  else if constexpr (std::is_floating_point_v<U>)
    return static_cast<U>(strToFloat(text));
  else if constexpr (std::is_same_v<U, eng::Vec2>)
    return strToPoint(text);
  else if constexpr (std::is_same_v<U, eng::Size>)
    return strToSize(text);
  else if constexpr (std::is_same_v<U, eng::Rect>)
    return strToRect(text);
  else if constexpr (std::is_same_v<U, eng::Color3B>)
    return strToColor3B(text);
  else if constexpr (std::is_same_v<U, eng::Color4B>)
    return strToColor4B(text);
  else if constexpr (std::is_same_v<U, eng::BlendFunc>)
    return strToBlendFunc(text);
  else if constexpr (std::is_same_v<U, Strech>)
    return strToStrech(text);
  else if constexpr (std::is_same_v<U, Strech::Mode>)
    return strToStrechMode(text);
  else
    static_assert(sizeof(U) == 0, "strTo: no reading for this type");
}

template <class T> std::string toStr(const T& value)
{
  using U = std::remove_cv_t<std::remove_reference_t<T>>;
  if constexpr (std::is_convertible_v<const U&, std::string>)
    return std::string(value);
  else if constexpr (std::is_same_v<U, bool>)
    return boolToStr(value);
  else if constexpr (std::is_integral_v<U> || std::is_enum_v<U>)
    // Written as a 32-bit int: wider values are truncated, as the stored forms expect.
    return intToStr(static_cast<int>(static_cast<long long>(value)));
  else if constexpr (std::is_floating_point_v<U>)
    return floatToStr(static_cast<float>(value));
  else if constexpr (std::is_same_v<U, eng::Vec2>)
    return pointToStr(value);
  else if constexpr (std::is_same_v<U, eng::Size>)
    return sizeToStr(value);
  else if constexpr (std::is_same_v<U, eng::Rect>)
    return rectToStr(value);
  else if constexpr (std::is_same_v<U, eng::BlendFunc>)
    return blendFuncToStr(value);
  else
    static_assert(sizeof(U) == 0, "toStr: no text form for this type");
}
