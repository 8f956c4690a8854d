// Walking the connectivity of an unstructured mesh element by element.
#pragma once

#include <cstdint>

#include "mesh/mesh.h"

namespace morv {

// Builds m_conn_offsets for a mesh of mixed types (mult_element_type set):
// element e starts at the sum of the node counts of the elements before
// it. Checks every type code and the total against m_connectsize.
// Single-type meshes need no table and leave it empty. False after its
// message.
[[nodiscard]] bool build_conn_offsets(Mesh& mesh);

// First connectivity entry and node count of element e.
inline int64_t element_conn_start(const Mesh& mesh, int64_t e) {
  return mesh.m_conn_offsets.empty() ? e * mesh.m_elemcoms : mesh.m_conn_offsets[e];
}
inline int32_t element_node_count(const Mesh& mesh, int64_t e) {
  return mesh.m_conn_offsets.empty()
             ? mesh.m_elemcoms
             : static_cast<int32_t>(mesh.m_conn_offsets[e + 1] - mesh.m_conn_offsets[e]);
}

// Checks that every connectivity entry of every element is a node number
// 1..m_nnodes, so later stages may index with it. A bad entry is reported
// with the first element that holds it; false then.
[[nodiscard]] bool check_connections(const Mesh& mesh);

// Makes the connectivity safe to index with: checks the element count (0 to
// 2^31 - 1) and, for a mixed mesh, the type table, builds the element
// starts of a mixed mesh when they are missing and checks every entry.
// False after a message.
[[nodiscard]] bool prepare_connectivity(Mesh& mesh);
// The same, but only the corners of the elements elems[0..count) (indices
// from 0, ascending) are checked: for a stage that takes the mesh part by
// part, so that every corner is checked once in all.
[[nodiscard]] bool prepare_connectivity(Mesh& mesh, const int32_t* elems, int64_t count);

// True when m_elemtypes holds a type for each element; logs otherwise.
[[nodiscard]] bool element_types_fit(const Mesh& mesh);

}  // namespace morv
