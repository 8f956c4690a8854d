#include "writers/geometry_writer.h"

#include <new>

#include "io/allocation.h"
#include "io/binary_file.h"
#include "mesh/connectivity.h"
#include "writers/log_texts.h"

namespace morv {

namespace {

int32_t structured_corners(const Mesh& mesh) { return mesh.grid.ndim == 2 ? 4 : 8; }

void gather_coordinates(const PassOutput& out, const SubVolume& v, float* coord) {
  const int32_t* nodes = out.dec.m_subvolume_nodes.data() + v.node_offset;
  const float* coords = out.mesh.m_coords.data();
  const int64_t nnodes = v.nodes;
  for_each_index(nnodes, [&](int64_t i) {
    const float* xyz = coords + 3 * static_cast<int64_t>(nodes[i]);
    coord[3 * i] = xyz[0];
    coord[3 * i + 1] = xyz[1];
    coord[3 * i + 2] = xyz[2];
  });
}

// Corners of grid cell e in output order: the quadrilateral b, b+1, b+1+d1,
// b+d1, and for a hexahedron the same four one layer up.
void cell_corners(const Mesh& mesh, const Decomposition& dec, int64_t e, int64_t corners[8]) {
  const int64_t d1 = mesh.grid.dim1;
  const int64_t layer = mesh.grid.dim1 * mesh.grid.dim2;
  const int64_t b = static_cast<int64_t>(dec.m_cell_origin[e]) - 1;
  corners[0] = b;
  corners[1] = b + 1;
  corners[2] = b + 1 + d1;
  corners[3] = b + d1;
  for (int j = 0; j < 4; ++j) corners[4 + j] = corners[j] + layer;
}

// A local number of the bitmap numbering counts the bits below its node:
// the functions that look local numbers up have a clone for processors
// with a popcount instruction, which spends a cycle on it, not a library
// call. The local numbers count from 0 within the sub-volume; a block
// after the first numbers its nodes after those that the blocks before
// appended (`shift`).

// The `count` corners of grid cell `cell`.
__attribute__((target_clones("popcnt", "default"))) void gather_cell_connectivity(
    const PassOutput& out, int32_t cell, int32_t count, const LocalNumbers& trans, int64_t shift,
    uint32_t* connect) {
  int64_t corners[8];
  cell_corners(out.mesh, out.dec, cell, corners);
  for (int32_t j = 0; j < count; ++j) connect[j] = static_cast<uint32_t>(trans[corners[j]] + shift);
}

__attribute__((target_clones("popcnt", "default"))) void gather_connectivity(const PassOutput& out,
                                                                           const SubVolume& v,
                                                                           const LocalNumbers& trans,
                                                                           int64_t shift, uint32_t* connect) {
  const Mesh& mesh = out.mesh;
  const int32_t* elems = out.dec.m_subvolume_elems.data() + v.elem_offset;
  const int64_t nelems = v.elems;
  if (mesh.struct_grid) {
    const int32_t count = structured_corners(mesh);
    for_each_index(nelems, [&](int64_t i) {
      gather_cell_connectivity(out, elems[i], count, trans, shift, connect + i * count);
    });
    return;
  }
  const int32_t* conn = mesh.m_connections.data();
  int64_t at = 0;
  for (int64_t i = 0; i < nelems; ++i) {
    const int64_t start = element_conn_start(mesh, elems[i]);
    const int32_t count = element_node_count(mesh, elems[i]);
    for (int32_t j = 0; j < count; ++j)
      connect[at++] = static_cast<uint32_t>(trans[conn[start + j] - 1] + shift);
  }
}

}  // namespace

bool set_geom(const PassOutput& out, const BlockTotals& totals, const SubVolume& v, const LocalNumbers& nodes_trans,
              GeometryBuffers& buffers) {
  try {
    buffers.coord.resize(static_cast<size_t>(3 * v.nodes));
    buffers.connect.resize(static_cast<size_t>(v.conns));
  } catch (const std::bad_alloc&) {
    report_allocation_failure(kSubvolumeConnectAllocation);
    return false;
  }
  fill_geom(out, totals, v, nodes_trans, buffers.coord.data(), buffers.connect.data());
  return true;
}

void fill_geom(const PassOutput& out, const BlockTotals& totals, const SubVolume& v, const LocalNumbers& nodes_trans,
               float* coord, uint32_t* connect) {
  gather_coordinates(out, v, coord);
  gather_connectivity(out, v, nodes_trans, totals.nodes_written(v.index) - 1, connect);
}

bool write_geom(const PassOutput& out, const BlockTotals& totals, const SubVolume& v,
                const LocalNumbers& nodes_trans, GeometryBuffers& buffers) {
  const int32_t nvolumes = out.dec.m_nvolumes;
  const int32_t number = v.index + 1;
  if (v.nodes > 0 && !set_geom(out, totals, v, nodes_trans, buffers)) return false;

  // A block after the first appends to the files of the blocks before.
  const bool append = !totals.first_block();
  BinaryWriter coord;
  if (!coord.open(out.names.path(out.names.coord_name(number, nvolumes)), append) ||
      (v.nodes > 0 && !coord.write(buffers.coord.data(), buffers.coord.size() * sizeof(float))) || !coord.close())
    return false;

  BinaryWriter connect;
  return connect.open(out.names.path(out.names.connect_name(number, nvolumes)), append) &&
         (v.nodes < 1 || connect.write(buffers.connect.data(), buffers.connect.size() * sizeof(uint32_t))) &&
         connect.close();
}

}  // namespace morv
