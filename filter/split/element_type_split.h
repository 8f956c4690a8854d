// The element-type split of a mixed mesh. The decomposition and the writers
// handle one element type per pass, so a mesh of several types is first
// written out as one AVS UCD binary data set per type present: for every
// step a file in out_dir (type_file_path) that holds the type's elements,
// the nodes they use and the step's values, element values averaged onto
// the nodes. The driver then converts each type as a pass of its own over
// those files (run_type_passes). Type index t (0 to 15) plays the part that
// sub-volume t plays in a decomposition.
#pragma once

#include <array>
#include <cstdint>

#include "decompose/decomposition.h"
#include "mesh/mesh.h"
#include "mesh/parameters.h"
#include "mesh/variables.h"
#include "readers/reader.h"
#include "split/ucd_binary_writer.h"

namespace morv {

// The mesh to split, read from `source` between the split's run-log lines.
// False after "read_ucd_ascii_geom error.\n".
[[nodiscard]] bool read_mesh_to_split(MeshSource& source, Mesh& mesh, Variables& variables);

// What the split prepares before it writes: the elements per type index
// (the passes to run), the node set of every type index, laid out like the
// node sets of sub-volumes, and the element records of every type present.
struct TypeSubsets {
  std::array<int64_t, 16> types{};
  Decomposition dec;
  std::array<UcdSubsetElements, 16> elements;
};

// Prepares the split of the mesh read by read_mesh_to_split (the driver has
// checked that every step's input is there): the node search when the
// connectivity still holds node ids, the node sets and element records of
// the types, the room in out_dir for the files of every type and step, and
// the step arrays. False after the failure's lines; nothing is written.
[[nodiscard]] bool prepare_split(const FilterParam& param, Mesh& mesh, Variables& variables, TypeSubsets& subsets);

// Writes, once the driver holds their names, the files of the steps dealt
// to process `process` of `processes` of a run (step index i from
// start_step with i mod processes = process), reading each step from
// `steps` once: its values, then one file per type present, which carries
// the title and time of an AVS UCD binary step (none for other steps). The
// mesh and the variables are released at the end, whether the split
// succeeds or not. False after the failure's lines; the driver removes the
// files written up to the failure.
[[nodiscard]] bool split_steps(const FilterParam& param, StepSource& steps, Mesh& mesh, Variables& variables,
                               const TypeSubsets& subsets, int process, int processes);

}  // namespace morv
