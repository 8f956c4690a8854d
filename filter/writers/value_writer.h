// Node values of one sub-volume in the three layouts.
#pragma once

#include <cstdint>
#include <vector>

#include "io/binary_file.h"
#include "writers/pass_output.h"

// The kinds that `component` selects for the value files: all of them when
// it is negative or names no component, else the component's own kinds.
// The driver has checked that the range lies within m_nkinds.
KindRange selected_kinds(const Variables& variables, int64_t component);

// Writes the value record of the sub-volume (n nodes from `offset` of
// m_subvolume_nodes) in the order `component` chooses: all kinds
// variable-major when it is negative, the kinds of that component
// node-major, or all kinds node-major when it is m_ncomponents or more.
// 0, or 255 when the write fails.
[[nodiscard]] int write_values(const Variables& variables, const Decomposition& dec, BinaryWriter& file,
                 int64_t component, int64_t n, int64_t offset);

// Layout 0: the value file of sub-volume `number` (from 1) of `nvolumes`
// at `step`, empty for a sub-volume without nodes. With several blocks
// (out.blocks) every block's nodes go into the file: one record over all
// blocks for every variable (through temporary files per kind until the
// last block), else each block's node-major record appended to the
// blocks' before. 0, or 255 after its message.
[[nodiscard]] int write_kvsml_value(const PassOutput& out, int32_t step, int32_t number, int32_t nvolumes,
                      int64_t n, int64_t offset);

// Layout 1: writes the record, if the sub-volume has nodes, at `at` of its
// group file, open in `file`. 0 or 255.
[[nodiscard]] int write_value_per_vol(const PassOutput& out, PositionedWriter& file, int64_t at, int64_t n,
                                      int64_t offset);

// Layout 2: fills `record` (n × m_nkinds, sized and zeroed by the caller)
// with the variable-major record; positions of kinds outside a selected
// component stay 0. Always 0.
[[nodiscard]] int set_value(const PassOutput& out, int64_t n, int64_t offset, float* record);
