// Numbers read in place from text by the rules of the C library's
// conversions, which the text formats are defined by: strtod, strtof and
// strtoll (base 10) in the "C" locale, with their leading white space, '+'
// signs, hexadecimal numbers, "inf" and "nan", and their values on overflow
// and underflow.
//
// A plain decimal number goes through std::from_chars, which gives the same
// correctly rounded value several times faster; any other text goes to the C
// function itself. The text [begin, end) needs no zero byte after it.
#pragma once

namespace morv {

// Each returns the end of the number, or `begin` when the text does not
// start with one (the value is then 0), as the C function sets its end
// pointer.
const char* scan_strtod(const char* begin, const char* end, double& value);
const char* scan_strtof(const char* begin, const char* end, float& value);
const char* scan_strtoll(const char* begin, const char* end, long long& value);

}  // namespace morv
