// The passes of a data set, in the order of every run over it: the reader
// prepared, then block by block the block's heading and the driver's start
// lines in the run log, the block opened and its passes handed one after
// another to a pass function (the conversion, or a fuzz target's reading).
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "readers/reader.h"
#include "run/process_group.h"

namespace morv {

// The passes of the block being converted.
struct BlockPasses {
  int32_t block = 0;
  std::vector<Pass> passes;
};

// Converts `pass`, one of block.passes. False after the failure's lines.
using PassFunction = std::function<bool(const BlockPasses& block, const Pass& pass)>;

// False, on every process of `group`, when the reader fails to prepare or
// to open a block, and as soon as a pass function fails.
[[nodiscard]] bool run_passes(Reader& reader, const ProcessGroup& group, const PassFunction& convert);

}  // namespace morv
