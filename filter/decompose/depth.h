// The depth of the octree and the number of sub-volumes.
#pragma once

#include <cstdint>

#include "mesh/parameters.h"

namespace morv {

// n_layer as the parameter file gives it; when it gives none and elem_ave
// is at least 1, the smallest depth whose average number of elements per
// sub-volume is at most elem_ave (n_layer as given when no depth up to 8
// does). A negative depth is depth 0.
int64_t choose_depth(const FilterParam& param, int64_t nelements);

// 8^n_layer.
int32_t subvolume_count(int64_t n_layer);

}  // namespace morv
