// The elements that meet at each node of a mesh, for averaging element
// values onto the nodes.
#pragma once

#include "mesh/mesh.h"

namespace morv {

// Fills m_elem_in_node_count (one per node), m_elem_in_node_start (the
// exclusive prefix sums, one per node) and m_elem_in_node (element numbers
// from 1, ascending within each node's run; an element that lists a node
// twice appears twice). False after the message of bad connectivity or a
// failed allocation.
[[nodiscard]] bool set_element_in_node(Mesh& mesh);

}  // namespace morv
