// Node values of one sub-volume in the three layouts.
#pragma once

#include <cstdint>

#include "io/binary_file.h"
#include "mesh/conversion_state.h"

// Writes the value record of the sub-volume (n nodes from `offset` of
// m_subvolume_nodes) in the order `component` chooses: all kinds
// variable-major when it is negative, the kinds of that component
// node-major, or all kinds node-major when it is m_ncomponents or more.
// 0, or 255 when the write fails.
int write_values(FilterContext& ctx, BinaryWriter& file, int64_t component, int64_t n,
                 int64_t offset);

// Layout 0: "out_prefix_SSSSS_NNNNNNN_MMMMMMM_value.dat", empty for a
// sub-volume without nodes. 0, or 255 after its message.
int write_kvsml_value(FilterContext& ctx, int32_t step, int32_t number, int32_t nvolumes,
                      int64_t n, int64_t offset);

// Layout 1: appends the record to the file of group `group` + 1. 0 or 255.
int write_value_per_vol(FilterContext& ctx, int32_t group, int64_t n, int64_t offset);

// Layout 2: fills m_subvolume_value (n × m_nkinds, sized and zeroed by the caller) with
// the variable-major record; positions of kinds outside a selected
// component stay 0. Always 0.
int set_value(FilterContext& ctx, int64_t n, int64_t offset);

// Name of the layout-1 group file `group` (from 1).
std::string group_file_name(const FilterContext& ctx, int64_t group);
