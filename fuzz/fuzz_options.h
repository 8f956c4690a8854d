// The option byte at the start of a reader target's input: the settings of
// the run that the parameter file would give.
//   bits 0-1  steps after the first (end_step - start_step)
//   bit 2     start_step 1 instead of 0
//   bits 3-4  blocksize: 1024000 (the default), 1, 5 or 4096 entries per read
//   bit 5     nodesearch = 1
//   bits 6, 7 a setting of the target's own (kTargetOptionA, kTargetOptionB)
#pragma once

#include <cstdint>

#include "mesh/parameters.h"

using namespace morv;

inline constexpr uint8_t kTargetOptionA = 0x40;
inline constexpr uint8_t kTargetOptionB = 0x80;

// The option byte of a run of steps first..first + extra (extra < 4,
// first 0 or 1) with the default block size.
inline constexpr uint8_t step_options(int first, int extra) {
  return static_cast<uint8_t>((first != 0 ? 4 : 0) | (extra & 3));
}

void apply_options(uint8_t options, FilterParam& param);
