// Assignment of every element to one sub-volume: the leaf of the octree
// that holds the element's deciding node (a structured cell's first corner,
// an unstructured element's first connectivity entry).
#pragma once

#include "decompose/decomposition.h"
#include "mesh/mesh.h"

namespace morv {

// Structured grids (3-D, or 2-D when grid.ndim is 2): fills m_elem_leaf,
// m_elems_per_subvolume, the element lists (m_subvolume_elist with
// m_subvolume_elist_start) and m_cell_origin. Fails when m_nelements is not
// the grid's cell count. False after a message.
[[nodiscard]] bool distribution_structure(const Mesh& mesh, Decomposition& dec);

// Unstructured meshes, single or mixed element types: the same arrays
// except m_cell_origin. Checks the connectivity first. False after a
// message.
[[nodiscard]] bool distribution_unstructure(Mesh& mesh, Decomposition& dec);

}  // namespace morv
