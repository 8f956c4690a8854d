// AVS field data sets: the description file (fld_description.cpp), the grid
// coordinates (fld_coords.cpp) and the values per step (fld_values.cpp).
// Every function returns 0, or 255 after its message in the error log.
#pragma once

#include <cstdint>
#include <string>

#include "io/binary_file.h"
#include "mesh/conversion_state.h"

// Reads in_dir/field_file into the structured-grid fields of Fparam and the
// step table Fparam.stepf, and sets the cell model of the grid (node and
// cell counts, element type, m_nkinds = veclen). When in_prefix is empty the
// table must cover the steps start_step to end_step.
int read_filter_fld(FilterContext& ctx);

// Fills m_coords (3 x m_nnodes, allocated and zeroed by the caller): computed
// for a uniform grid; otherwise, when mype is 0, read from the coordinate
// files of step 0 or, when the description names none, from geom_file.
int read_struct_grid(FilterContext& ctx, int numpe, int mype);
// Coordinates from the coordinate files of step 0; sets m_min and m_max.
int read_fld_coords(FilterContext& ctx);
// Coordinates from the EnSight Gold structured geometry file geom_file;
// sets m_min, m_max, m_title and (when it exists) m_ids.
int read_geom_file(FilterContext& ctx);

// Loads step offset s (step - start_step) from the files of the step table
// into m_values, with its ranges in m_value_min/max; files whose entry says
// close=0 stay open in m_value_files for the next step.
int read_fld_values(FilterContext& ctx, int s);
// Loads step `step` from the EnSight Gold per-node variable file
// in_dir/in_prefix + step + in_suffix (one value per node, so veclen 1).
int read_step_file_values(FilterContext& ctx, int step);

// Element type of the binary data files, named by the `data` word.
enum class FieldData { kByte, kShort, kInteger, kFloat, kDouble, kUnknown };
FieldData field_data_type(const std::string& word);
// Bytes per element; 1 for an unknown word.
int64_t field_data_size(FieldData type);

// Reads `count` values from the file's current position: an element, then
// every `stride`-th element after it, `block` elements per read (the whole
// span in one read when block <= 0). Value i is converted to float32 and
// stored at out[i * out_stride]. When fewer values are there (the file ends,
// or the type is unknown) logs "read error <read> != <count> ." and returns
// false.
bool read_field_data(BinaryReader& in, FieldData type, int64_t count, int64_t stride, int64_t block,
                     float* out, int64_t out_stride);
