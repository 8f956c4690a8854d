/*
 * Builds one random text per call, drawn from a fixed list of special forms, from random bit
 * patterns, from hexadecimal floats or from loose digits. Half of the draws go to the loose
 * digits.
 */
#include "number_texts.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

std::string random_number_text(std::mt19937_64& random) {
  auto pick = [&random](int n) { return static_cast<int>(random() % static_cast<uint64_t>(n)); };
  static const char* const kOtherForms[] = {"+1.5", "0x1p3", "-0x1.8p-1", "inf", "-inf", "nan", "1e400",
                                            "-1e400", "1e-400", "4.9e-324", "1e-45", "-0", ".5", "5.", "1e",
                                            "12abc", "abc", "1.00000005960464477539062500001"};
  char text[64];
  switch (pick(8)) {
    case 0:
      return kOtherForms[pick(sizeof kOtherForms / sizeof kOtherForms[0])];
    case 1: {  // any double, to full precision or fewer digits
      double v;
      const uint64_t bits = random();
      // Copying random bits reaches every kind of double, including subnormals, infinities and
      // NaN, which a uniform draw would hardly give.
      std::memcpy(&v, &bits, sizeof v);
      std::snprintf(text, sizeof text, "%.*g", 1 + pick(17), v);
      return text;
    }
    case 2: {  // any float, as the writers of these files write them
      float v;
      const uint32_t bits = static_cast<uint32_t>(random());
      std::memcpy(&v, &bits, sizeof v);
      std::snprintf(text, sizeof text, pick(2) ? "%.9g" : "%e", v);
      return text;
    }
    case 3:
      std::snprintf(text, sizeof text, "%a", static_cast<double>(random()) * std::ldexp(1.0, -pick(80)));
      return text;
    default: {  // digits, a point, digits, an exponent
      std::string number;
      if (pick(3) == 0) number += pick(4) ? "-" : "+";
      for (int n = pick(25); n > 0; --n) number += static_cast<char>('0' + pick(10));
      if (pick(2)) number += ".";
      for (int n = pick(25); n > 0; --n) number += static_cast<char>('0' + pick(10));
      // An empty text must get an exponent, so the result is never empty. It need not be a valid
      // number: "-", "." or "e" can come out.
      if (number.empty() || pick(2)) {
        number += pick(2) ? "e" : "E";
        if (pick(2)) number += pick(2) ? "-" : "+";
        // Three times in four the exponent stays below 50; otherwise it goes up to 399, past the
        // range of double.
        number += std::to_string(pick(pick(4) ? 50 : 400));
      }
      return number;
    }
  }
}
