// The boxes of the octree leaves that the index file records for a
// structured grid.
#pragma once

#include "decompose/decomposition.h"
#include "mesh/mesh.h"

namespace morv {

// Each leaf box becomes the extent of the nodes its sub-volume holds; an
// empty sub-volume gets the empty box +3.4028235e38 .. -3.4028235e38.
void set_structured_leaf_boxes(const Mesh& mesh, Decomposition& dec);

}  // namespace morv
