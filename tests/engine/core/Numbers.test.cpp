// @file Rounding done in place gives the library's answer for every float.
#include "engine/core/Numbers.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>

TEST(RoundToLong, AgreesWithTheLibraryOnEveryKindOfFloat)
{
  const float inf = std::numeric_limits<float>::infinity();
  // Halves on both sides of zero, the floats next to them, the largest fraction below a half, the first
  // floats that are all whole numbers, the ends of long and what lies beyond them.
  for (float x : {0.f,
                  -0.f,
                  0.5f,
                  -0.5f,
                  1.5f,
                  -1.5f,
                  2.5f,
                  -2.5f,
                  254.5f,
                  255.49998f,
                  0.49999997f,
                  -0.49999997f,
                  std::nextafter(0.5f, 0.f),
                  std::nextafter(0.5f, 1.f),
                  0x1p22f + 0.5f,
                  -0x1p22f - 0.5f,
                  0x1p23f,
                  0x1p23f + 1,
                  0x1p24f + 2,
                  0x1p62f,
                  -0x1p62f,
                  std::nextafter(0x1p62f, 0.f),
                  0x1p63f,
                  -0x1p63f,
                  1e30f,
                  -1e30f,
                  std::numeric_limits<float>::denorm_min(),
                  inf,
                  -inf})
    EXPECT_EQ(eng::roundToLong(x), std::lround(x)) << x;
  EXPECT_EQ(eng::roundToLong(std::nanf("")), std::lround(std::nanf("")));

  // Around every whole number and half a colour sum can reach, the floats next to it on both sides; then a
  // spread of bit patterns.
  for (int k = -600; k <= 600; ++k) {
    float below = k / 2.f, above = k / 2.f;
    for (int i = 0; i < 64; ++i) {
      for (float x : {below, above})
        if (std::lround(x) != eng::roundToLong(x)) {
          ADD_FAILURE() << x;
          return;
        }
      below = std::nextafter(below, -inf);
      above = std::nextafter(above, inf);
    }
  }
  std::mt19937 bits(7);
  for (int i = 0; i < 200000; ++i) {
    const float x = std::bit_cast<float>(static_cast<std::uint32_t>(bits()));
    if (!std::isnan(x) && std::lround(x) != eng::roundToLong(x)) {
      ADD_FAILURE() << x;
      break;
    }
  }
}
