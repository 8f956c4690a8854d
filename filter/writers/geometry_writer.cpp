#include "writers/geometry_writer.h"

#include <new>

#include "io/binary_file.h"
#include "mesh/connectivity.h"
#include "io/filter_message.h"
#include "io/allocation.h"
#include "io/text_format.h"

namespace {

bool structured(const FilterContext& ctx) { return ctx.Fparam.struct_grid != 0; }

int32_t structured_corners(const FilterContext& ctx) { return ctx.Fparam.ndim == 2 ? 4 : 8; }

void gather_coordinates(FilterContext& ctx, int64_t nnodes, int64_t node_offset) {
  const int32_t* nodes = ctx.m_subvolume_nodes.data() + node_offset;
  const float* coords = ctx.m_coords.data();
  float* out = ctx.m_subvolume_coord.data();
#pragma omp parallel for schedule(static) if (nnodes >= kParallelMinimum)
  for (int64_t i = 0; i < nnodes; ++i) {
    const float* xyz = coords + 3 * static_cast<int64_t>(nodes[i]);
    out[3 * i] = xyz[0];
    out[3 * i + 1] = xyz[1];
    out[3 * i + 2] = xyz[2];
  }
}

// Corners of grid cell e in output order: the quadrilateral b, b+1, b+1+d1,
// b+d1, and for a hexahedron the same four one layer up.
void cell_corners(const FilterContext& ctx, int64_t e, int64_t corners[8]) {
  const int64_t d1 = ctx.Fparam.dim1;
  const int64_t layer = ctx.Fparam.dim1 * ctx.Fparam.dim2;
  const int64_t b = static_cast<int64_t>(ctx.m_cell_origin[e]) - 1;
  corners[0] = b;
  corners[1] = b + 1;
  corners[2] = b + 1 + d1;
  corners[3] = b + d1;
  for (int j = 0; j < 4; ++j) corners[4 + j] = corners[j] + layer;
}

void gather_connectivity(FilterContext& ctx, int64_t nelems, int64_t elem_offset) {
  const int32_t* elems = ctx.m_subvolume_elems.data() + elem_offset;
  const int32_t* trans = ctx.m_nodes_trans.data();
  uint32_t* out = ctx.m_subvolume_connect.data();
  if (structured(ctx)) {
    const int32_t count = structured_corners(ctx);
#pragma omp parallel for schedule(static) if (nelems >= kParallelMinimum)
    for (int64_t i = 0; i < nelems; ++i) {
      int64_t corners[8];
      cell_corners(ctx, elems[i], corners);
      for (int32_t j = 0; j < count; ++j)
        out[i * count + j] = static_cast<uint32_t>(trans[corners[j]] - 1);
    }
    return;
  }
  const int32_t* conn = ctx.m_connections.data();
  int64_t at = 0;
  for (int64_t i = 0; i < nelems; ++i) {
    const int64_t start = element_conn_start(ctx, elems[i]);
    const int32_t count = element_node_count(ctx, elems[i]);
    for (int32_t j = 0; j < count; ++j)
      out[at++] = static_cast<uint32_t>(trans[conn[start + j] - 1] - 1);
  }
}

}  // namespace

int64_t subvolume_conn_count(const FilterContext& ctx, int64_t nelems, int64_t elem_offset) {
  if (structured(ctx)) return nelems * structured_corners(ctx);
  if (ctx.m_conn_offsets.empty()) return nelems * ctx.m_elemcoms;
  int64_t total = 0;
  for (int64_t i = 0; i < nelems; ++i)
    total += element_node_count(ctx, ctx.m_subvolume_elems[elem_offset + i]);
  return total;
}

bool allocate_geometry_buffers(FilterContext& ctx, int64_t nnodes, int64_t nconns) {
  try {
    ctx.m_subvolume_coord.resize(static_cast<size_t>(3 * nnodes));
    ctx.m_subvolume_connect.resize(static_cast<size_t>(nconns));
  } catch (const std::bad_alloc&) {
    report_allocation_failure("m_subvolume_connect");
    return false;
  }
  return true;
}

int set_geom(FilterContext& ctx, int32_t leaf, int64_t nnodes, int64_t nelems,
             int64_t node_offset, int64_t elem_offset) {
  (void)leaf;  // the element list of the sub-volume already holds exactly its elements
  gather_coordinates(ctx, nnodes, node_offset);
  gather_connectivity(ctx, nelems, elem_offset);
  return 0;
}

int write_geom(FilterContext& ctx, int32_t number, int32_t nvolumes, int32_t leaf,
               int64_t nelems, int64_t nnodes, int64_t node_offset, int64_t elem_offset) {
  const FilterParam& p = ctx.Fparam;
  std::string base =
      text_format("%s/%s_%07d_%07d", p.out_dir.c_str(), p.out_prefix.c_str(), number, nvolumes);
  int64_t nconns = nnodes > 0 ? subvolume_conn_count(ctx, nelems, elem_offset) : 0;
  if (nnodes > 0 && !allocate_geometry_buffers(ctx, nnodes, nconns)) return 255;
  if (nnodes > 0) set_geom(ctx, leaf, nnodes, nelems, node_offset, elem_offset);

  BinaryWriter coord;
  if (!coord.open(base + "_coord.dat")) return 255;
  if (nnodes > 0 && !coord.write(ctx.m_subvolume_coord.data(), 12 * static_cast<size_t>(nnodes)))
    return 255;
  if (!coord.close()) return 255;

  BinaryWriter connect;
  if (!connect.open(base + "_connect.dat")) return 255;
  if (nnodes > 0 &&
      !connect.write(ctx.m_subvolume_connect.data(), 4 * static_cast<size_t>(nconns)))
    return 255;
  return connect.close() ? 0 : 255;
}
