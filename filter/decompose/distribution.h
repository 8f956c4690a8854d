// Assignment of every element to one sub-volume: the leaf of the octree
// that holds the element's deciding node (a structured cell's first corner,
// an unstructured element's first connectivity entry).
#pragma once

#include <cstdint>
#include <vector>

#include "mesh/conversion_state.h"
#include "io/allocation.h"

// Structured grids (3-D, or 2-D when Fparam.ndim is 2): fills m_elem_leaf,
// m_elems_per_subvolume, the element lists (m_subvolume_elist with
// m_subvolume_elist_start) and m_cell_origin. Fails when m_nelements is not
// the grid's cell count. 0 or 255.
int distribution_structure(FilterContext& ctx);

// Unstructured meshes, single or mixed element types: the same arrays
// except m_cell_origin. Checks the connectivity first. 0 or 255.
int distribution_unstructure(FilterContext& ctx);

// Gives a structured grid's elements and components the values an AVS UCD
// mesh would carry. 0, or 255 when a table cannot be allocated.
int set_etc(FilterContext& ctx);

// True for the grids that distribution_structure handles: structured
// grids, and every PLOT3D block.
bool is_structured(const FilterContext& ctx);

// Node and cell counts of a structured grid, from Fparam.dim1..3 (dim3 is
// ignored when Fparam.ndim is 2).
struct GridShape {
  int64_t dim[3];
  bool flat;
  int64_t nodes;
  int64_t cells;
};
// Checks the dimensions (at least 1 each, at most 2^31 - 1 nodes, no more
// than m_nnodes and the coordinates hold). 0 or 255 after a message.
int grid_shape(const FilterContext& ctx, GridShape& grid);

// Makes an unstructured mesh's connectivity safe to index with: checks the
// element count (0 to 2^31 - 1) and, for a mixed mesh, the type table,
// builds the element starts of a mixed mesh when they are missing and
// checks every entry (check_connections). 0 or 255 after a message.
int prepare_connectivity(FilterContext& ctx);

// True when m_elemtypes holds a type for each element; logs otherwise.
bool element_types_fit(const FilterContext& ctx);
