// Solution (Q) files: per block a header record of mach, alpha, reyn and
// time, and a record of q1..q5 of every point.
#include "io/filter_message.h"
#include "io/allocation.h"
#include "readers/plot3d/log_texts.h"
#include "readers/plot3d/plot3d_dataset.h"
#include "readers/plot3d/plot3d_step_files.h"
#include "readers/reader_error.h"

namespace morv {

namespace {

// The closing 3 is header_values: each block gives i, j and k in the dimensions record, which is
// why dims is indexed in steps of 3 below.
const StepFileKind kSolution = {
    kPlot3dSolutionOpenAbort,
    kPlot3dSolutionCountAbort,
    kPlot3dSolutionHeaderAbort,
    kPlot3dSolutionSource,
    kPlot3dSolutionBlockAbort,
    kPlot3dSolutionBlockSource,
    3,
};

const int kHeaderReals = 4;
const int kVariables = 5;
const int64_t kRecords = 2;

// Counts the reals of both records of a block, so 10 points give 4 + 5 * 10 = 54. The block
// offsets and the size checks both build on this number.
int64_t block_reals(const Plot3dSolutionBlock& block) { return kHeaderReals + kVariables * block.npoints; }

// Reads one real and drops it. T has to match the file's precision, since a binary read moves on
// by the size of T.
template <class T>
bool read_header_value(Plot3dRecordReader& in) {
  T value = 0;
  return read_tuple(in, value);
}

}  // namespace

bool plot3d_read_solution_headers(const FilterParam& param, const Plot3dFileConfig& section, Plot3dDataSet& set) {
  Plot3dRecordReader first;
  std::vector<int32_t> dims;
  if (!read_step_headers(first, param, section, kSolution, set, dims)) return false;
  std::vector<int64_t> reals;
  if (!allocate_array(set.sblocks, set.nblocks, kPlot3dSolutionBlocksAllocation) ||
      !allocate_array(reals, set.nblocks, kPlot3dSolutionBlocksAllocation))
    return reader_error(kPlot3dNoMemoryAbort, 40, kSolution.source);
  for (int32_t b = 0; b < set.nblocks; ++b) {
    // The comparison comes before the copy: once it passes, i, j and k equal the grid's, so the
    // grid's npoints holds for the solution block too.
    if (!check_step_block(first, kSolution, b, &dims[3 * b], set.blocks[b])) return false;
    Plot3dSolutionBlock& block = set.sblocks[b];
    block.i = dims[3 * b];
    block.j = dims[3 * b + 1];
    block.k = dims[3 * b + 2];
    block.npoints = set.blocks[b].npoints;
    reals[b] = block_reals(block);
  }
  // `first` still stands right after the dimensions record, so the size check in this call
  // measures only what is left for the blocks.
  return step_block_offsets(first, section, kSolution, reals, kRecords, set.sblock_offsets);
}

bool plot3d_read_solution_block(const FilterParam& param, const Plot3dFileConfig& section, const Plot3dDataSet& set,
                                int32_t b, int64_t s, Plot3dVariableSet& values) {
  const Plot3dSolutionBlock& block = set.sblocks[b];
  int64_t reals_before = 0;
  // Only a text file needs this sum, to read past the earlier blocks; a binary file goes straight
  // to sblock_offsets[b].
  for (int32_t before = 0; before < b; ++before) reals_before += block_reals(set.sblocks[before]);
  Plot3dRecordReader in;
  if (!open_step_block(in, param, section, kSolution, set.nblocks, s, set.sblock_offsets[b], reals_before,
                       block_reals(block), kRecords))
    return false;

  // The free-stream values of the header are not used.
  if (!open_fblock(in, kHeaderReals * plot3d_type_size(section.precision))) return false;
  for (int h = 0; h < kHeaderReals; ++h) {
    const bool read =
        section.precision == kPlot3dFloat32 ? read_header_value<float>(in) : read_header_value<double>(in);
    if (!read) return reader_error(kPlot3dSolutionBlockHeaderAbort, 67, kSolution.block_source);
  }
  // The header record must be closed before the variables record is opened; && keeps that order
  // and stops at the first failure.
  return close_fblock(in) && read_step_variables(in, section, kSolution, kVariables, block.npoints, values);
}

}  // namespace morv
