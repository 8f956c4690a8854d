// The sub-volumes of one step as a VTK XML multiblock data set.
#pragma once

#include <cstdint>
#include <string>

#include "readback/output_set.h"
#include "readback/subvolume_data.h"

namespace morv {

// Writes `path` (FILE.vtm, with its pieces in the folder FILE beside it):
// block 0 holds one unstructured grid per sub-volume at `step`, block 1
// the sub-volume boxes as outlines. False after an error line.
[[nodiscard]] bool export_vtm(const OutputSet& set, int32_t step, const ValueLayout& layout, const std::string& path);

}  // namespace morv
