// The mesh of one conversion pass, as a reader leaves it: nodes, elements,
// their connectivity and the facts the later stages need about them.
#pragma once

#include <cstdint>
#include <vector>

#include "mesh/element_types.h"

namespace morv {

// A structured grid: nodes numbered i fastest, node (i, j, k) at
// i + dim1*j + dim1*dim2*k; cells are quadrilaterals (ndim 2, dim3 not
// used) or hexahedra. The coordinates come from the reader's
// read_grid_coordinates.
struct StructuredGrid {
  int64_t ndim = 3;
  int64_t dim1 = 1;
  int64_t dim2 = 1;
  int64_t dim3 = 1;
  // Decomposed in index space: during the distribution every node stands at
  // its grid indices, and the real coordinates are read afterwards.
  bool index_space = false;
  // The box the octree divides when the grid is not decomposed in index
  // space (the grid's extent as its description gives it).
  float min_ext[3] = {0, 0, 0};
  float max_ext[3] = {0, 0, 0};
  // Value components of a grid node, each given this vector length.
  int64_t veclen = 1;
};

struct Mesh {
  int64_t m_nnodes = 0;
  int64_t m_nelements = 0;
  int64_t m_connectsize = 0;
  int8_t m_element_type = 0;  // element type code of a single-type mesh
  int32_t m_elemcoms = 0;     // nodes per element of a single-type mesh

  bool struct_grid = false;        // a structured grid, described by `grid`
  StructuredGrid grid;
  bool mult_element_type = false;  // the elements do not all have one type
  bool nodesearch = false;         // the connectivity holds node ids, not numbers

  std::vector<int32_t> m_ids;          // node id of each node
  std::vector<float> m_coords;         // x, y, z per node
  std::vector<int32_t> m_connections;  // node numbers from 1, element after element
  std::vector<int32_t> m_elemids;
  std::vector<int32_t> m_materials;
  std::vector<int8_t> m_elemtypes;
  // Connectivity start of each element (m_nelements + 1 entries), built for
  // meshes of mixed types; single-type meshes start element e at e*m_elemcoms.
  std::vector<int64_t> m_conn_offsets;
  float m_min[3] = {0, 0, 0};  // bounding box of the nodes
  float m_max[3] = {0, 0, 0};
  int64_t m_types[16] = {};  // elements per type code

  // The elements that meet at each node (numbers from 1, ascending within a
  // node's run), built when element values are averaged onto the nodes.
  std::vector<int32_t> m_elem_in_node_count;
  std::vector<int64_t> m_elem_in_node_start;
  std::vector<int32_t> m_elem_in_node;
};

}  // namespace morv
