/*
 * Prepares and checks structured grids held in a Mesh. The preparation sizes the coordinates and
 * component tables, which the other steps rely on: the shape check compares the node count with
 * the coordinates' size, and the index coordinates are written straight into that array. A grid
 * with ndim 2 is treated throughout as one layer, whatever its dim3 says.
 */
#include "mesh/structured_grid.h"

#include <cstring>
#include <limits>

#include "io/allocation.h"
#include "io/filter_message.h"
#include "mesh/log_texts.h"

namespace morv {

namespace {

const int64_t kInt32Max = std::numeric_limits<int32_t>::max();

bool coordinates_fit(const Mesh& mesh, int64_t nodes) {
  // Dividing the array size by 3 avoids multiplying a node count that may be large.
  if (nodes >= 0 && static_cast<int64_t>(mesh.m_coords.size()) / 3 >= nodes) return true;
  filter_message(kErrorLog, kCoordinatesSizeError,
                 static_cast<long long>(nodes), static_cast<long long>(mesh.m_coords.size() / 3));
  return false;
}

}  // namespace

bool grid_shape(const Mesh& mesh, GridShape& grid) {
  const StructuredGrid& g = mesh.grid;
  grid.flat = g.ndim == 2;
  grid.dim[0] = g.dim1;
  grid.dim[1] = g.dim2;
  grid.dim[2] = grid.flat ? 1 : g.dim3;
  grid.nodes = 1;
  grid.cells = 1;
  for (int64_t dim : grid.dim) {
    // Both factors are at most 2^31 - 1 when multiplied, so the product fits in int64. For
    // example, 50000 x 50000 gives 2500000000 nodes and is refused.
    if (dim < 1 || dim > kInt32Max || grid.nodes * dim > kInt32Max) {
      filter_message(kErrorLog, kGridNodeCountError,
                     static_cast<long long>(grid.dim[0]), static_cast<long long>(grid.dim[1]),
                     static_cast<long long>(grid.dim[2]));
      return false;
    }
    grid.nodes *= dim;
  }
  // A flat grid leaves out the third axis, whose factor 1 - 1 would make the count zero: 4 x 3
  // nodes give 3 * 2 = 6 cells.
  for (int a = 0; a < (grid.flat ? 2 : 3); ++a) grid.cells *= grid.dim[a] - 1;
  if (grid.nodes > mesh.m_nnodes) {
    filter_message(kErrorLog, kGridFitError, static_cast<long long>(grid.nodes), static_cast<long long>(mesh.m_nnodes));
    return false;
  }
  return coordinates_fit(mesh, grid.nodes);
}

bool prepare_structured_grid(Mesh& mesh, Variables& variables) {
  mesh.m_element_type = mesh.grid.ndim == 2 ? kQuadrilateral : kHexahedron;
  if (!allocate_array(mesh.m_coords, 3 * mesh.m_nnodes, kCoordsAllocation)) return false;
  if (!allocate_array(variables.m_names, variables.m_ncomponents, kNulldatasAllocation) ||
      !allocate_array(variables.m_units, variables.m_ncomponents, kNulldatasAllocation) ||
      !allocate_array(variables.m_veclens, variables.m_ncomponents, kNulldatasAllocation) ||
      !allocate_array(variables.m_nullflags, variables.m_nkinds, kNulldatasAllocation) ||
      !allocate_array(variables.m_nulldatas, variables.m_nkinds, kNulldatasAllocation)) {
    return false;
  }
  // Must follow the allocations, because set_etc writes into the tables without checking their
  // size.
  set_etc(variables, mesh.grid.veclen);
  return true;
}

void set_etc(Variables& variables, int64_t veclen) {
  const int64_t ncomponents = std::max<int32_t>(variables.m_ncomponents, 0);
  const int32_t length = static_cast<int32_t>(veclen);
#pragma omp parallel for schedule(static)
  for (int64_t i = 0; i < ncomponents; ++i) {
    variables.m_veclens[i] = length;
    variables.m_nullflags[i] = 0;
    variables.m_nulldatas[i] = 0;
    // Copies exactly 16 characters, so the text has no terminating null.
    std::memcpy(variables.m_names[i].data(), "VARIABLES       ", 16);
    std::memcpy(variables.m_units[i].data(), "variables       ", 16);
  }
}

void set_index_coordinates(Mesh& mesh) {
  const StructuredGrid& g = mesh.grid;
  const int64_t dim3 = g.ndim == 2 ? 1 : g.dim3;
  mesh.m_min[0] = mesh.m_min[1] = mesh.m_min[2] = 0;
  mesh.m_max[0] = static_cast<float>(g.dim1 - 1);
  mesh.m_max[1] = static_cast<float>(g.dim2 - 1);
  mesh.m_max[2] = static_cast<float>(dim3 - 1);
  float* coords = mesh.m_coords.data();
#pragma omp parallel for schedule(static)
  for (int64_t k = 0; k < dim3; ++k) {
    for (int64_t j = 0; j < g.dim2; ++j) {
      for (int64_t i = 0; i < g.dim1; ++i) {
        // The first index runs fastest: in a 4 x 3 layer, node (1, 2, 0) is 1 + 4 * 2 = 9 and its
        // coordinates start at float 27. Each k writes its own layer, so threads never share a
        // node.
        float* xyz = coords + 3 * (i + g.dim1 * j + g.dim1 * g.dim2 * k);
        xyz[0] = static_cast<float>(i);
        xyz[1] = static_cast<float>(j);
        xyz[2] = static_cast<float>(k);
      }
    }
  }
}

}  // namespace morv
