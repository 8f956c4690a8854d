// When a run splits its mesh by element type, and the parameters of the
// passes that convert the per-type files the split wrote.
#pragma once

#include <cstdint>

#include "mesh/mesh.h"
#include "mesh/parameters.h"

// True when the parameters ask for the split: multi_element_type = 1 for
// AVS UCD input (binary or ASCII) that is not a structured grid.
[[nodiscard]] bool split_is_asked(const FilterParam& param);

// True when a mesh read for one pass mixes element types (AVS UCD input,
// not a structured grid). One pass would convert every element under a
// single type's code, so such a mesh is split as if multi_element_type = 1
// were given; the run log says so.
[[nodiscard]] bool split_is_needed(const FilterParam& param, const Mesh& mesh);

// The parameters of the pass over the per-type files of element-type index
// `type`: AVS UCD binary steps read from out_dir, in_prefix and out_prefix
// both "TT-<out_prefix>", no node search (the split did it), each step file
// removed after its step when temp_delete is 1.
FilterParam type_pass_param(const FilterParam& param, int32_t type);
