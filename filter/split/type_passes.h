// When a run splits its mesh by element type, and the parameters of the
// passes that convert the per-type files the split wrote.
#pragma once

#include <array>
#include <cstdint>
#include <functional>

#include "mesh/mesh.h"
#include "mesh/parameters.h"
#include "readers/reader.h"

namespace morv {

// For the mesh of a pass that the split may take (Pass::splits_mixed_types).
// True when the parameters ask for the split: multi_element_type = 1.
[[nodiscard]] bool split_is_asked(const FilterParam& param);

// True when a mesh read for one pass mixes element types (and is not a
// structured grid). One pass would convert every element under a single
// type's code, so such a mesh is split as if multi_element_type = 1 were
// given; the run log says so.
[[nodiscard]] bool split_is_needed(const Mesh& mesh);

// The parameters of the pass over the per-type files of element-type index
// `type`: AVS UCD binary steps read from out_dir, in_prefix and out_prefix
// both "TT-<out_prefix>", no node search (the split did it), each step file
// removed after its step when temp_delete is 1.
FilterParam type_pass_param(const FilterParam& param, int32_t type);

// The passes over the per-type files: one per element-type index present in
// `types` (elements per index), in ascending order, each handed to
// `convert` with an AVS UCD binary reader of the type's files as its
// sources; the run log names every index absent as its turn comes. False
// as soon as a pass fails.
[[nodiscard]] bool run_type_passes(const FilterParam& param, const std::array<int64_t, 16>& types,
                                   const std::function<bool(const Pass& pass)>& convert);

}  // namespace morv
