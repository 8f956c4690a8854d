// The split writes into out_dir, which may also hold its input: no per-type
// file may take the place of an input file.
#pragma once

#include <array>
#include <cstdint>

#include "mesh/parameters.h"
#include "readers/reader.h"

// False after a line naming both files when the per-type file of a type
// present (`types`: elements per type index) and a step of the range is
// one of the data set's files: the step files `reader` reads, or the
// step-list file of AVS UCD ASCII input. Files are compared by device and
// inode, so no spelling of a path, link or hard link slips through.
[[nodiscard]] bool type_files_spare_inputs(const FilterParam& param, const Reader& reader,
                                           const std::array<int64_t, 16>& types);
