// Structured grids: their shape, and the state every grid reader leaves to
// its caller.
#pragma once

#include <cstdint>

#include "mesh/mesh.h"
#include "mesh/variables.h"

namespace morv {

// Node and cell counts of a structured grid (dim3 is ignored when ndim is 2).
struct GridShape {
  int64_t dim[3];
  bool flat;
  int64_t nodes;
  int64_t cells;
};
// Checks the dimensions (at least 1 each, at most 2^31 - 1 nodes, no more
// than m_nnodes and the coordinates hold). False after a message.
[[nodiscard]] bool grid_shape(const Mesh& mesh, GridShape& grid);

// What a grid reader does not fill: the element type (quadrilaterals or
// hexahedra), the node coordinates sized and zeroed, and the component
// tables of m_ncomponents components and m_nkinds kinds, set by set_etc.
// False after the message of a failed allocation.
[[nodiscard]] bool prepare_structured_grid(Mesh& mesh, Variables& variables);

// Gives every component of a grid the vector length `veclen`, no null
// value and the name "VARIABLES" with the unit "variables" (16 characters
// each, blank padded). The tables must hold m_ncomponents entries.
void set_etc(Variables& variables, int64_t veclen);

// Every node at its grid indices (i, j, k), and the index box as m_min /
// m_max: a grid decomposed in index space is distributed with these.
void set_index_coordinates(Mesh& mesh);

}  // namespace morv
