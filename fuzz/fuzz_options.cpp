/*
 * Picks the option byte apart with masks alone, so any byte gives one to four steps from 0 or 1.
 */
#include "fuzz_options.h"

using namespace morv;

void apply_options(uint8_t options, FilterParam& param) {
  static const int64_t kBlockSizes[4] = {1024000, 1, 5, 4096};
  param.start_step = (options & 4) != 0 ? 1 : 0;
  param.end_step = param.start_step + (options & 3);
  param.blocksize = kBlockSizes[(options >> 3) & 3];
  param.nodesearch = (options & 0x20) != 0 ? 1 : 0;
}
