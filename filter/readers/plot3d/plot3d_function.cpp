// Function files: per block one record of nvars variables of every point;
// the dimensions record gives i, j, k and nvars of each block.
#include "io/filter_message.h"
#include "io/allocation.h"
#include "readers/plot3d/log_texts.h"
#include "readers/plot3d/plot3d_dataset.h"
#include "readers/plot3d/plot3d_step_files.h"
#include "readers/reader_error.h"

namespace morv {

namespace {

const StepFileKind kFunction = {
    kPlot3dFunctionOpenAbort,
    kPlot3dFunctionCountAbort,
    kPlot3dFunctionHeaderAbort,
    kPlot3dFunctionSource,
    kPlot3dFunctionBlockAbort,
    kPlot3dFunctionSource,
    4,
};

// Records per block, handed to both the offset computation and the block read so that the two
// agree on the layout.
const int64_t kRecords = 1;

// Saturates instead of wrapping, provided nvars is not negative. A block of 1000 points with 3
// variables has 3000 reals.
int64_t block_reals(const Plot3dFunctionBlock& block) { return plot3d_product(block.nvars, block.npoints); }

}  // namespace

// Needs the grid's nblocks and blocks in place, since each function block is checked against the
// grid block of the same index.
bool plot3d_read_function_headers(const FilterParam& param, const Plot3dFileConfig& section, Plot3dDataSet& set) {
  Plot3dRecordReader first;
  std::vector<int32_t> dims;
  if (!read_step_headers(first, param, section, kFunction, set, dims)) return false;
  std::vector<int64_t> reals;
  if (!allocate_array(set.fblocks, set.nblocks, kPlot3dFunctionBlocksAllocation) ||
      !allocate_array(reals, set.nblocks, kPlot3dFunctionBlocksAllocation))
    return reader_error(kPlot3dNoMemoryAbort, 32, kFunction.source);
  for (int32_t b = 0; b < set.nblocks; ++b) {
    // Four integers per block, so block 2 starts at dims[8].
    const int32_t* header = &dims[4 * b];
    if (!check_step_block(first, kFunction, b, header, set.blocks[b])) return false;
    // A negative count would make the block's size negative and shift the offsets of the blocks
    // after it. Zero is accepted.
    if (header[3] < 0) {
      filter_message(kErrorLog, kPlot3dFunctionVariablesError, b, first.file.path().c_str(), header[3]);
      return reader_error(kFunction.header_failure, 39, kFunction.source);
    }
    Plot3dFunctionBlock& block = set.fblocks[b];
    block.i = header[0];
    block.j = header[1];
    block.k = header[2];
    block.nvars = header[3];
    // The point count is taken from the grid block, whose dimensions were just checked against
    // this header.
    block.npoints = set.blocks[b].npoints;
    reals[b] = block_reals(block);
  }
  // Bounds every nvars, and with it m_nkinds, by what step 0's file holds.
  return step_block_offsets(first, section, kFunction, reals, kRecords, set.fblock_offsets);
}

// Relies on plot3d_read_function_headers having filled fblocks and fblock_offsets.
bool plot3d_read_function_block(const FilterParam& param, const Plot3dFileConfig& section, const Plot3dDataSet& set,
                                int32_t b, int64_t s, Plot3dVariableSet& values) {
  const Plot3dFunctionBlock& block = set.fblocks[b];
  int64_t reals_before = 0;
  // The position is passed on both as a byte offset, which the header computation gives for binary
  // files, and as the number of reals in front of the block. With blocks of 3000 and 1200 reals,
  // block 2 has 4200 before it, and block 0 has none.
  for (int32_t before = 0; before < b; ++before) reals_before += block_reals(set.fblocks[before]);
  Plot3dRecordReader in;
  if (!open_step_block(in, param, section, kFunction, set.nblocks, s, set.fblock_offsets[b], reals_before,
                       block_reals(block), kRecords))
    return false;
  filter_message(kRunLog, kPlot3dFunctionBlockReport, b, static_cast<int>(s));
  return read_step_variables(in, section, kFunction, block.nvars, block.npoints, values);
}

}  // namespace morv
