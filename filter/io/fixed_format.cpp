/*
 * Splits the float's bits into sign, mantissa and exponent, scales the value to a whole count of
 * 1e-8 units, and peels off decimal digits from the right. The digits gather backwards in a local
 * array and are copied out reversed behind the padding.
 */
#include "io/fixed_format.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

namespace morv {

namespace {

const size_t kWidth = 20;
const uint64_t kScale = 100000000;  // 10^8: eight decimals

size_t with_snprintf(float value, char* text) {
  // The longest float, sign included, takes 49 characters, so the result is never cut and length
  // stays within the buffer.
  char buffer[64];
  const int length = std::snprintf(buffer, sizeof buffer, "%20.8f", static_cast<double>(value));
  std::memcpy(text, buffer, static_cast<size_t>(length));
  return static_cast<size_t>(length);
}

}  // namespace

size_t format_fixed_20_8(float value, char* text) {
  uint32_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  const bool negative = (bits >> 31) != 0;
  const int biased = static_cast<int>((bits >> 23) & 0xff);
  const uint64_t fraction = bits & 0x7fffff;
  if (biased == 0xff) return with_snprintf(value, text);
  // value = mantissa * 2^exponent exactly.
  const uint64_t mantissa = biased == 0 ? fraction : fraction | 0x800000;
  // Subnormals have no implicit leading bit and share the exponent of biased 1.
  const int exponent = biased == 0 ? -149 : biased - 150;

  uint64_t integer = 0;
  uint64_t decimals = 0;
  if (exponent >= 0) {
    // mantissa < 2^24: the integer fits 63 bits up to 2^39.
    if (exponent > 39) return with_snprintf(value, text);
    integer = mantissa << exponent;
  } else {
    // value * 10^8 = mantissa * 10^8 / 2^shift, with mantissa * 10^8 < 2^51:
    // below 2^-63 every value rounds to zero.
    const int shift = -exponent;
    uint64_t scaled = 0;
    if (shift < 64) {
      const uint64_t exact = mantissa * kScale;
      scaled = exact >> shift;
      const uint64_t rest = exact & ((uint64_t{1} << shift) - 1);
      const uint64_t half = uint64_t{1} << (shift - 1);
      // Ties go to the even neighbour: 2^-9 scales to 195312.5 and stays 195312, while 3 * 2^-9
      // scales to 585937.5 and becomes 585938.
      if (rest > half || (rest == half && (scaled & 1) != 0)) ++scaled;
    }
    integer = scaled / kScale;
    decimals = scaled % kScale;
  }

  char digits[32];
  size_t n = 0;
  for (int d = 0; d < 8; ++d) {
    digits[n++] = static_cast<char>('0' + decimals % 10);
    decimals /= 10;
  }
  digits[n++] = '.';
  // Runs at least once, so a zero integer part still prints its 0.
  do {
    digits[n++] = static_cast<char>('0' + integer % 10);
    integer /= 10;
  } while (integer != 0);
  if (negative) digits[n++] = '-';
  size_t length = 0;
  for (size_t pad = n; pad < kWidth; ++pad) text[length++] = ' ';
  while (n > 0) text[length++] = digits[--n];
  return length;
}

}  // namespace morv
