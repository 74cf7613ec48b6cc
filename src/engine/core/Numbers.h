// @file Numbers read from files and counters: the range every reader accepts, and sums and products
// that stop at the ends of int instead of overflowing.
#pragma once

#include <climits>
#include <cmath>
#include <string>
#include <string_view>

namespace eng {

/// No count, coordinate, time or rate the game reads comes near this; beyond it a number in a file
/// is a mistake, and it would overflow the int and float conversions downstream.
inline constexpr double kMaxReadNumber = 1e9;

/// Finite and within ±kMaxReadNumber.
inline bool isReadableNumber(double v)
{
  return std::isfinite(v) && std::fabs(v) <= kMaxReadNumber;
}

/// The one wording of a number no reader accepts, so that a file's problems read alike whichever reader
/// found them; `then` says what the reader goes on with ("the default is used").
inline std::string unreadableNumberMessage(std::string_view text, std::string_view then)
{
  std::string m = "number \"";
  m.append(text).append("\": expected a finite number within +-1e9; ").append(then);
  return m;
}

inline int clampToInt(long long v)
{
  return v > INT_MAX ? INT_MAX : v < INT_MIN ? INT_MIN : static_cast<int>(v);
}

/// The nearest int toward zero; nan gives 0, infinities and huge values the end of the range.
inline int clampToInt(double v)
{
  if (std::isnan(v))
    return 0;
  if (v >= static_cast<double>(INT_MAX))
    return INT_MAX;
  if (v <= static_cast<double>(INT_MIN))
    return INT_MIN;
  return static_cast<int>(v);
}

/// std::lround of a float, for every float the same answer: worked out in place, since colours that
/// change every frame call it for each channel and the library call costs more than the rounding.
inline long roundToLong(float x)
{
  if (!(std::fabs(x) < 0x1p62f))
    return std::lround(x);           // nan, infinities and the ends of long keep the library's answer
  long whole = static_cast<long>(x); // toward zero: exact in this range
  const float rest = x - static_cast<float>(whole); // exact: below 1 and on the grid of x
  if (rest >= 0.5f)
    ++whole;
  else if (rest <= -0.5f)
    --whole;
  return whole;
}

inline int saturatingAdd(int a, int b)
{
  return clampToInt(static_cast<long long>(a) + b);
}

inline int saturatingMul(int a, int b)
{
  return clampToInt(static_cast<long long>(a) * b);
}

} // namespace eng
