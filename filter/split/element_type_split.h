// The element-type split of a mixed mesh. The decomposition and the writers
// handle one element type per pass, so a mesh of several types is first
// written out as one AVS UCD binary data set per type present: for every
// step a file in out_dir (type_file_path) that holds the type's elements,
// the nodes they use and the step's values, element values averaged onto
// the nodes. The driver then converts each type as a pass of its own over
// those files (type_pass_param). Type index t (0 to 15) plays the part that
// sub-volume t plays in a decomposition.
#pragma once

#include <array>
#include <cstdint>

#include "mesh/mesh.h"
#include "mesh/parameters.h"
#include "mesh/variables.h"
#include "readers/reader.h"

// The mesh to split, read through `reader` between the split's run-log
// lines. False after "read_ucd_ascii_geom error.\n".
[[nodiscard]] bool read_mesh_to_split(Reader& reader, Mesh& mesh, Variables& variables);

// Splits the mesh that `reader` has read (the driver has checked that every
// step's input is there and that no per-type file takes the place of an
// input), reading each step it writes through `reader` once: the node
// search when the connectivity still holds node ids, the node set of every
// type index, the room in out_dir for the files of every step, then per
// step its values and one file per type present. The steps are those dealt
// to process `process` of `processes` of a run: step index i (from
// start_step) with i mod processes = process. `types` receives the
// elements per type index, the passes to run. The mesh and the variables
// are released at the end, whether the split succeeds or not. False after
// the failure's lines; the driver removes the files written up to the
// failure.
[[nodiscard]] bool split_element_types(const FilterParam& param, Reader& reader, Mesh& mesh,
                                       Variables& variables, std::array<int64_t, 16>& types, int process,
                                       int processes);
