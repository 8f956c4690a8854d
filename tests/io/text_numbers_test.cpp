#include "io/text_numbers.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

#include "number_texts.h"

using namespace morv;

namespace {

// The bits of a value, so that -0, the NaNs and their payloads compare too.
template <class T>
uint64_t bits(T value) {
  uint64_t b = 0;
  std::memcpy(&b, &value, sizeof value);
  return b;
}

// Each scan_* next to its C function on the same text: the same value, bit
// for bit, and the same end. The text is given without a zero byte after
// it: a copy with a guard character that must not be read.
void expect_like_c_library(const std::string& text) {
  std::string guarded = text + "7";
  const char* begin = guarded.data();
  const char* end = begin + text.size();
  char* c_end = nullptr;

  double d = -1;
  const double c_d = std::strtod(text.c_str(), &c_end);
  EXPECT_EQ(scan_strtod(begin, end, d) - begin, c_end - text.c_str()) << "strtod \"" << text << "\"";
  EXPECT_EQ(bits(d), bits(c_d)) << "strtod \"" << text << "\"";
  // The atof rule of the AVS UCD values: a double rounded to float.
  EXPECT_EQ(bits(static_cast<float>(d)), bits(static_cast<float>(c_d))) << "atof to float \"" << text << "\"";

  float f = -1;
  const float c_f = std::strtof(text.c_str(), &c_end);
  EXPECT_EQ(scan_strtof(begin, end, f) - begin, c_end - text.c_str()) << "strtof \"" << text << "\"";
  EXPECT_EQ(bits(f), bits(c_f)) << "strtof \"" << text << "\"";

  long long i = -1;
  const long long c_i = std::strtoll(text.c_str(), &c_end, 10);
  EXPECT_EQ(scan_strtoll(begin, end, i) - begin, c_end - text.c_str()) << "strtoll \"" << text << "\"";
  EXPECT_EQ(i, c_i) << "strtoll \"" << text << "\"";
}

// Texts where std::from_chars alone would differ from the C functions, and
// the edges of the formats' numbers.
const char* const kTrickyNumbers[] = {
    // Accepted by the C functions only.
    "+1.5", "+0", "+", "0x1p3", "-0x1.8p1", "0X10", "0x", "0xg", "inf", "-inf", "INF", "infinity", "-Infinity",
    "nan", "-nan", "NaN", "nan(123)", "nan(", " 2.5", "\t3", "\n4", "\v5", "\f6", "\r7", "  -8e1",
    // Out of range: infinity or the underflowed value, not from_chars' refusal.
    "1e400", "-1e400", "1e-400", "-1e-400", "1e999999999999", "3.4028235e38", "3.4028236e38", "-3.5e38",
    "1.7976931348623157e308", "1.7976931348623159e308",
    // Denormals, and the halfway cases below the smallest.
    "4.9e-324", "2.4703282292062328e-324", "2.4703282292062327e-324", "1e-310", "1.4e-45", "1e-45",
    "7.0064923216240854e-46", "7.0064923216240862e-46", "1e-46", "1e-40", "1.17549435e-38", "1.1754942e-38",
    // Double rounding: 1 + 2^-24 + a little. strtof rounds it up to 1 + 2^-23,
    // strtod to 1 + 2^-24, which then rounds to the float 1.
    "1.00000005960464477539062500001", "1.000000059604644775390625", "1.0000000596046448",
    // Signs, points and exponents.
    "-0", "-0.0", "0e0", ".5", "-.5", "5.", "1.e5", "1e", "1e+", "1e-", "1E5", "2.5E-3", "1.5-2", "1d5",
    "-", ".", "-.", "..5", "e5", "-e5", "12abc", "abc", "", "00012", "1_000", "0.1", "6.02214076e23",
    "3.14159265358979323846264338327950288419716939937510582097494459",
    "0.000000000000000000000000000000000000000000001401298464324817070923729583289916131280",
    // Integers beyond 32 and 64 bits.
    "2147483647", "2147483648", "-2147483648", "-2147483649", "99999999999", "9223372036854775807",
    "9223372036854775808", "-9223372036854775808", "-9223372036854775809", "123456789012345678901234567890",
    "12.7", "-3.7", "1e20",
};

TEST(TextNumbers, TrickyNumbersReadLikeTheCLibrary) {
  for (const char* text : kTrickyNumbers) expect_like_c_library(text);
}

// The cases the wrapping is for: from_chars alone reads another number, or
// none, or refuses a value out of range.
template <class T, class Convert>
bool from_chars_alone_differs(const std::string& text, Convert convert) {
  T value = 0;
  const std::from_chars_result result = std::from_chars(text.data(), text.data() + text.size(), value);
  char* c_end = nullptr;
  const T c_value = convert(text.c_str(), &c_end);
  return result.ec != std::errc() || result.ptr != c_end || bits(value) != bits(c_value);
}

TEST(TextNumbers, FromCharsAloneDiffersFromTheCLibraryHere) {
  for (const char* text : {"+1.5", "0x1p3", " 2.5", "\t3", "1e400", "-1e400", "1e-400", "2e-324"})
    EXPECT_TRUE(from_chars_alone_differs<double>(text, [](const char* t, char** e) { return std::strtod(t, e); }))
        << text;
  for (const char* text : {"+1.5", "0x1p3", " 2.5", "3.4028236e38", "1e-46", "7e-46"})
    EXPECT_TRUE(from_chars_alone_differs<float>(text, [](const char* t, char** e) { return std::strtof(t, e); }))
        << text;
}

// 1 + 2^-24 + 10^-29: strtod rounds it to 1 + 2^-24, halfway between two
// floats, which then rounds to 1; strtof rounds it up to 1 + 2^-23. The
// AVS UCD values follow the first rule, the STL corners the second.
TEST(TextNumbers, TheAtofRuleRoundsTwice) {
  const std::string text = "1.00000005960464477539062500001";
  double d = 0;
  float f = 0;
  scan_strtod(text.data(), text.data() + text.size(), d);
  scan_strtof(text.data(), text.data() + text.size(), f);
  EXPECT_EQ(static_cast<float>(d), 1.0f);
  EXPECT_EQ(f, 1.0f + 0x1p-23f);
}

TEST(TextNumbers, TheFieldEndBoundsTheNumber) {
  // The digits after the end are not part of the number.
  const char text[] = "12345";
  double d = 0;
  EXPECT_EQ(scan_strtod(text, text + 3, d), text + 3);
  EXPECT_EQ(d, 123.0);
  long long i = 0;
  EXPECT_EQ(scan_strtoll(text, text + 2, i), text + 2);
  EXPECT_EQ(i, 12);
  float f = 1;
  EXPECT_EQ(scan_strtof(text, text, f), text);
  EXPECT_EQ(f, 0.0f);
}

// A number text with now and then text around it.
std::string random_text(std::mt19937_64& random) {
  const char* const around[] = {"", "", "", " ", "\t", "x", "e", ".", "-1", "abc"};
  return around[random() % 4] + random_number_text(random) + around[random() % 10];
}

TEST(TextNumbers, RandomNumbersReadLikeTheCLibrary) {
  std::mt19937_64 random(20240601);
  for (int i = 0; i < 300000; ++i) {
    expect_like_c_library(random_text(random));
    if (testing::Test::HasFailure()) break;
  }
}

}  // namespace
