// Node values of one sub-volume in the three layouts.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "io/binary_file.h"
#include "writers/block_totals.h"
#include "writers/pass_output.h"

namespace morv {

// The kinds that `component` selects for the value files: all of them when
// it is negative or names no component, else the component's own kinds.
// The driver has checked that the range lies within m_nkinds.
KindRange selected_kinds(const Variables& variables, int64_t component);

// Writes the value record of the sub-volume (n nodes from `offset` of
// m_subvolume_nodes) in the order `component` chooses: all kinds
// variable-major when it is negative, the kinds of that component
// node-major, or all kinds node-major when it is m_ncomponents or more.
// False when the write fails.
[[nodiscard]] bool write_values(const Variables& variables, const Decomposition& dec, BinaryWriter& file,
                                int64_t component, int64_t n, int64_t offset);

// The temporary files of one step of a data set of several blocks whose
// value files hold every variable (layout 0): one file per kind, with the
// values of that kind of each block before the last, block after block,
// and within a block sub-volume after sub-volume. The last block reads them
// back into the value files and removes them.
class StepParts {
 public:
  // Creates the files for the first block, opens them for the blocks after
  // it. False after the message.
  [[nodiscard]] bool open(const PassOutput& out, const BlockTotals& totals, int32_t step);
  // Closes the files; after the last block, removes them. False when a
  // write failed.
  [[nodiscard]] bool close();

  // Writes this block's `count` values of kind k at the nodes of the
  // sub-volume whose nodes start at `offset` of m_subvolume_nodes.
  [[nodiscard]] bool write(int32_t k, int64_t offset, const float* values, int64_t count);
  // Appends to `file` the values of kind k that the blocks before wrote for
  // sub-volume s (from 0).
  [[nodiscard]] bool append_blocks_before(BinaryWriter& file, int32_t k, int32_t s) const;

 private:
  bool last_ = false;
  std::vector<std::string> paths_;
  std::vector<PositionedWriter> writers_;  // by kind, before the last block
  std::vector<PositionedReader> readers_;  // by kind, for the last block
  int64_t block_start_ = 0;                // this block's first value in the files
  // For the last block, of each block before it: where it starts in the
  // files, and each sub-volume's values, where they start within it.
  std::vector<int64_t> starts_;
  std::vector<std::vector<int64_t>> counts_;
  std::vector<std::vector<int64_t>> offsets_;
};

// Layout 0: the value file of sub-volume `number` (from 1) of `nvolumes`
// at `step`, empty for a sub-volume without nodes. With several blocks
// every block's nodes go into the file: one record over all blocks for
// every variable (through `parts` until the last block), else each block's
// node-major record appended to the blocks' before. False after its
// message.
[[nodiscard]] bool write_kvsml_value(const PassOutput& out, const BlockTotals& totals, int32_t step, int32_t number,
                                     int32_t nvolumes, int64_t n, int64_t offset, StepParts* parts);

// Whether write_kvsml_value needs the StepParts of the step.
bool writes_step_parts(const PassOutput& out, const BlockTotals& totals);

// Layout 1: writes the record, if the sub-volume has nodes, at `at` of its
// group file, open in `file`. False when it fails.
[[nodiscard]] bool write_value_per_vol(const PassOutput& out, PositionedWriter& file, int64_t at, int64_t n,
                                       int64_t offset);

// Layout 2: fills `record` (n × m_nkinds, sized and zeroed by the caller)
// with the variable-major record; positions of kinds outside a selected
// component stay 0.
void set_value(const PassOutput& out, int64_t n, int64_t offset, float* record);

}  // namespace morv
