// printf's "%20.8f" of a float, the conversion of every coordinate line of
// the run log, done with integer arithmetic: a depth-8 octree logs millions
// of them, and the C library's conversion costs a few hundred nanoseconds
// each. The text is exactly printf's (round half to even on the exact
// binary value, a minus sign for negative zero and for negative values that
// round to zero); values it cannot do exactly so cheaply (large magnitudes,
// NaN, infinities) go through snprintf.
#pragma once

#include <cstddef>

namespace morv {

// Writes the text of "%20.8f" with `value` (promoted to double, as printf
// does) into `text`, which must hold at least 64 characters, and returns
// its length. No terminating NUL is written.
size_t format_fixed_20_8(float value, char* text);

}  // namespace morv
