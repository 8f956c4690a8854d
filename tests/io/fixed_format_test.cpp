/*
 * Checks format_fixed_20_8 against the C library, taking snprintf's "%20.8f" as the right answer.
 * Each test makes floats, formats them both ways and compares the texts exactly, padding and sign
 * included. The inputs are chosen edge cases, random bit patterns under each exponent, and values
 * around decimal halves.
 */
#include "io/fixed_format.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>

using namespace morv;

namespace {

std::string printf_text(float value) {
  // The width 20 is only a minimum: -FLT_MAX takes 49 characters, which 64 still holds.
  char text[64];
  std::snprintf(text, sizeof text, "%20.8f", static_cast<double>(value));
  return text;
}

std::string fast_text(float value) {
  char text[64];
  // The returned count sets the string's length, so a wrong count fails the comparison too.
  return std::string(text, format_fixed_20_8(value, text));
}

float from_bits(uint32_t bits) {
  float value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

TEST(FixedFormat, TrickyValuesAsPrintfGivesThem) {
  // In the ties, 0.001953125 gives 0.00195312 and 0.005859375 gives 0.00585938.
  const float values[] = {0.0f, -0.0f, 1.0f, -1.0f, 0.5f, 100.0f, 123456.789f, -98765.4321f,
                          // ties at the ninth decimal round to even: 2^-9, 3 * 2^-9, 2^-10
                          0.001953125f, 0.005859375f, 0.0009765625f, -0.001953125f,
                          // round to zero, with the sign kept
                          1e-9f, -1e-9f, 4.9999999e-9f, 5e-9f, -5e-9f, FLT_MIN, -FLT_MIN,
                          FLT_TRUE_MIN, -FLT_TRUE_MIN, 0.1f, 0.2f, 0.3f, 1.0f / 3.0f,
                          16777215.0f, 16777216.0f, 1e10f, 5.49755814e11f, 1e12f, 1e20f, FLT_MAX, -FLT_MAX,
                          std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
                          std::numeric_limits<float>::quiet_NaN()};
  for (float v : values) EXPECT_EQ(fast_text(v), printf_text(v)) << printf_text(v);
}

// Every exponent, many mantissas each: the text is printf's.
TEST(FixedFormat, RandomFloatsOfEveryExponent) {
  std::mt19937 random(20261225);
  for (uint32_t exponent = 0; exponent < 256; ++exponent) {
    for (int i = 0; i < 4000; ++i) {
      // The mask keeps the sign and 23 mantissa bits; exponent 0 gives zeros and subnormals, 255
      // infinities and NaNs.
      const uint32_t bits = (random() & 0x807fffffu) | (exponent << 23);
      const float v = from_bits(bits);
      ASSERT_EQ(fast_text(v), printf_text(v)) << bits;
    }
  }
}

// Values near every rounding boundary of the eighth decimal.
TEST(FixedFormat, NeighboursOfDecimalBoundaries) {
  std::mt19937 random(7);
  std::uniform_int_distribution<int64_t> units(-100000000000LL, 100000000000LL);
  for (int i = 0; i < 200000; ++i) {
    // Units of 12 give 12.5e-8, halfway between 0.00000012 and 0.00000013.
    const float boundary = static_cast<float>((static_cast<double>(units(random)) + 0.5) * 1e-8);
    for (float v : {std::nextafter(boundary, -INFINITY), boundary, std::nextafter(boundary, INFINITY)})
      ASSERT_EQ(fast_text(v), printf_text(v)) << printf_text(v);
  }
}

}  // namespace
