/*
 * Assigns each mesh element to one octree leaf and turns the result into element lists per
 * sub-volume. distribution_structure and distribution_unstructure check their input, locate one
 * deciding node per element with OctreeLocator, store the leaf in m_elem_leaf and end in
 * build_element_lists, which sorts by it. They share their data through the FilterContext, whose
 * octree and sub-volume count must be in place before either call. set_etc fills in default
 * element types, materials and component descriptions.
 */
#include "distribution.h"

#include <omp.h>

#include <algorithm>
#include <cstring>
#include <limits>

#include "element_connectivity.h"
#include "octree.h"

namespace {

const int64_t kInt32Max = std::numeric_limits<int32_t>::max();

// Counting the elements per sub-volume keeps one counter per sub-volume for
// every chunk of elements; fewer chunks than threads when that table would
// pass this many entries (or the element count) at deep trees.
const int64_t kChunkTableEntries = int64_t{1} << 24;

// Depth, node count, array size and sub-volume count must all agree: depth 2 needs 1 + 8 + 64 = 73
// nodes and 64 sub-volumes. The depth limit is tested first, which also keeps the shift by 3 *
// depth in range. After success m_nvolumes is at least 1, so build_element_lists can divide by it.
bool octree_fits(const FilterContext& ctx) {
  const int64_t depth = std::max<int64_t>(ctx.Fparam.n_layer, 0);
  if (depth <= kMaxOctreeDepth && ctx.m_octree_nodes == octree_node_count(depth) &&
      static_cast<int64_t>(ctx.m_octree.size()) == ctx.m_octree_nodes &&
      ctx.m_nvolumes == int64_t{1} << (3 * depth)) {
    return true;
  }
  filter_message(kErrorLog, "the octree of %lld nodes does not fit depth %lld with %d sub-volumes.\n",
                 static_cast<long long>(ctx.m_octree.size()),
                 static_cast<long long>(ctx.Fparam.n_layer), ctx.m_nvolumes);
  return false;
}

// Element numbers, counters and list positions are kept as int32_t, so a larger count would not
// fit them.
bool element_count_fits(const FilterContext& ctx) {
  if (ctx.m_nelements >= 0 && ctx.m_nelements <= kInt32Max) return true;
  filter_message(kErrorLog, "the mesh has %lld elements, not 0 to 2147483647.\n",
                 static_cast<long long>(ctx.m_nelements));
  return false;
}

// From m_elem_leaf: the element count of every sub-volume and its list, in
// ascending element order. A stable counting sort, in chunks of elements so
// that it runs in parallel and gives the same lists for any thread count.
int build_element_lists(FilterContext& ctx) {
  const int64_t nelements = ctx.m_nelements;
  const int64_t volumes = ctx.m_nvolumes;
  // The leaves are the last nodes of the tree, so leaf minus first_leaf is the sub-volume index:
  // at depth 2, 73 - 64 = 9, and leaves 9..72 become 0..63.
  const int32_t first_leaf = static_cast<int32_t>(ctx.m_octree_nodes - volumes);
  // With 262,144 sub-volumes (depth 6) and no more than 2^24 elements, at most 64 chunks are used
  // however many threads there are; at depth 8 that limit is 1.
  const int64_t chunks = std::max<int64_t>(
      1, std::min<int64_t>(omp_get_max_threads(),
                           std::max(nelements, kChunkTableEntries) / volumes));
  // Row c of `position` (counts, then fill positions) belongs to chunk c;
  // rows are padded to 64 bytes so that at shallow depths two threads'
  // counters never share a cache line.
  const int64_t row = (volumes + 15) / 16 * 16;
  std::vector<int32_t> position;
  // The start array has one entry more than there are sub-volumes, so list s always ends at
  // start[s + 1], the last one included. The counting below only increments, so position has to
  // begin at zero.
  if (!allocate_entries(ctx.m_elems_per_subvolume, volumes, "m_elems_per_subvolume") ||
      !allocate_entries(ctx.m_subvolume_elist_start, volumes + 1, "m_subvolume_elist") ||
      !allocate_entries(ctx.m_subvolume_elist, nelements, "m_subvolume_elist") ||
      !allocate_entries(position, chunks * row, "m_subvolume_elist")) {
    return 255;
  }
  const int32_t* leaf = ctx.m_elem_leaf.data();
  // Neighbouring chunks meet without gap or overlap: 10 elements in 4 chunks begin at 0, 2, 5 and
  // 7 and end at 10. Counting and filling must use the same bounds, or the positions would not
  // match the counts.
  auto chunk_begin = [&](int64_t c) { return nelements * c / chunks; };

#pragma omp parallel for schedule(static)
  for (int64_t c = 0; c < chunks; ++c) {
    int32_t* count = position.data() + c * row;
    for (int64_t e = chunk_begin(c); e < chunk_begin(c + 1); ++e) ++count[leaf[e] - first_leaf];
  }
#pragma omp parallel for schedule(static)
  for (int64_t s = 0; s < volumes; ++s) {
    int32_t sum = 0;
    for (int64_t c = 0; c < chunks; ++c) sum += position[c * row + s];
    ctx.m_elems_per_subvolume[s] = sum;
  }
  ctx.m_subvolume_elist_start[0] = 0;
  // Serial, because each start depends on the one before it.
  for (int64_t s = 0; s < volumes; ++s) {
    ctx.m_subvolume_elist_start[s + 1] = ctx.m_subvolume_elist_start[s] + ctx.m_elems_per_subvolume[s];
  }
#pragma omp parallel for schedule(static)
  for (int64_t s = 0; s < volumes; ++s) {
    // Turns the counts of one sub-volume into the first position for each chunk: a list starting
    // at 10 with chunk counts 3, 0, 2 gives 10, 13, 13.
    int32_t next = static_cast<int32_t>(ctx.m_subvolume_elist_start[s]);
    for (int64_t c = 0; c < chunks; ++c) {
      const int32_t count = position[c * row + s];
      position[c * row + s] = next;
      next += count;
    }
  }
#pragma omp parallel for schedule(static)
  // Each chunk writes only to the ranges reserved by its own counts, so threads never share an
  // entry. Lower chunks hold lower elements and own earlier positions, which keeps every list
  // ascending.
  for (int64_t c = 0; c < chunks; ++c) {
    int32_t* next = position.data() + c * row;
    for (int64_t e = chunk_begin(c); e < chunk_begin(c + 1); ++e) {
      ctx.m_subvolume_elist[next[leaf[e] - first_leaf]++] = static_cast<int32_t>(e);
    }
  }
  return 0;
}

// An element without nodes has no deciding node.
bool every_element_has_a_node(const FilterContext& ctx) {
  // The maximum stands for "none found"; the min reduction makes the message name the lowest empty
  // element whatever the thread count.
  int64_t first_empty = std::numeric_limits<int64_t>::max();
#pragma omp parallel for schedule(static) reduction(min : first_empty)
  for (int64_t e = 0; e < ctx.m_nelements; ++e) {
    if (element_node_count(ctx, e) < 1) first_empty = std::min(first_empty, e);
  }
  if (first_empty == std::numeric_limits<int64_t>::max()) return true;
  filter_message(kErrorLog, "element %lld has no nodes.\n", static_cast<long long>(first_empty + 1));
  return false;
}

bool coordinates_fit(const FilterContext& ctx, int64_t nodes) {
  // Dividing the size rounds down, so an incomplete triple does not count: 8 floats cover 2 nodes.
  if (nodes >= 0 && static_cast<int64_t>(ctx.m_coords.size()) / 3 >= nodes) return true;
  filter_message(kErrorLog, "the mesh has %lld nodes but coordinates for %lld.\n",
                 static_cast<long long>(nodes), static_cast<long long>(ctx.m_coords.size() / 3));
  return false;
}

}  // namespace

bool is_structured(const FilterContext& ctx) {
  return ctx.Fparam.struct_grid != 0 || ctx.Fparam.input_format == 4;
}

int grid_shape(const FilterContext& ctx, GridShape& grid) {
  grid.flat = ctx.Fparam.ndim == 2;
  grid.dim[0] = ctx.Fparam.dim1;
  grid.dim[1] = ctx.Fparam.dim2;
  grid.dim[2] = grid.flat ? 1 : ctx.Fparam.dim3;
  grid.nodes = 1;
  grid.cells = 1;
  for (int64_t dim : grid.dim) {
    // The range of dim is tested before the product, so both factors are below 2^31 and the
    // int64_t product cannot overflow.
    if (dim < 1 || dim > kInt32Max || grid.nodes * dim > kInt32Max) {
      filter_message(kErrorLog, "the grid of %lld x %lld x %lld nodes is not 1 to 2147483647 nodes.\n",
                     static_cast<long long>(grid.dim[0]), static_cast<long long>(grid.dim[1]),
                     static_cast<long long>(grid.dim[2]));
      return 255;
    }
    grid.nodes *= dim;
  }
  // A flat grid leaves out the third axis, whose 1 - 1 = 0 would wipe out the cell count: 4 x 3
  // nodes give 3 * 2 = 6 cells. A grid that is not flat but has dim3 = 1 does get 0 cells.
  for (int a = 0; a < (grid.flat ? 2 : 3); ++a) grid.cells *= grid.dim[a] - 1;
  // The mesh may have more nodes than the grid; only the grid's nodes need coordinates.
  if (grid.nodes > ctx.m_nnodes) {
    filter_message(kErrorLog, "the grid of %lld nodes does not fit the %lld nodes of the mesh.\n",
                   static_cast<long long>(grid.nodes), static_cast<long long>(ctx.m_nnodes));
    return 255;
  }
  return coordinates_fit(ctx, grid.nodes) ? 0 : 255;
}

bool element_types_fit(const FilterContext& ctx) {
  if (static_cast<int64_t>(ctx.m_elemtypes.size()) >= ctx.m_nelements) return true;
  filter_message(kErrorLog, "the mesh has %lld elements but types for %lld.\n",
                 static_cast<long long>(ctx.m_nelements), static_cast<long long>(ctx.m_elemtypes.size()));
  return false;
}

int prepare_connectivity(FilterContext& ctx) {
  if (!element_count_fits(ctx) || (ctx.Fparam.mult_element_type && !element_types_fit(ctx))) {
    return 255;
  }
  // Without an offset table, elements of a single type are accepted as they are, while mixed types
  // need one built. An existing table is kept only if it has one entry per element plus the end.
  const bool starts_fit = ctx.m_conn_offsets.empty()
                              ? !ctx.Fparam.mult_element_type
                              : static_cast<int64_t>(ctx.m_conn_offsets.size()) == ctx.m_nelements + 1;
  if (!starts_fit && build_conn_offsets(ctx) != 0) return 255;
  return check_connections(ctx);
}

int distribution_structure(FilterContext& ctx) {
  GridShape grid;
  if (grid_shape(ctx, grid) != 0) return 255;
  if (grid.cells != ctx.m_nelements) {
    filter_message(kErrorLog, "the grid has %lld cells, the mesh %lld elements.\n",
                   static_cast<long long>(grid.cells), static_cast<long long>(ctx.m_nelements));
    return 255;
  }
  // octree_fits has to pass before the locator is made, since its constructor indexes the tree by
  // depth.
  if (!octree_fits(ctx) || !allocate_entries(ctx.m_elem_leaf, ctx.m_nelements, "m_elem_leaf") ||
      !allocate_entries(ctx.m_cell_origin, ctx.m_nelements, "connections")) {
    return 255;
  }
  const OctreeLocator locator(ctx.m_octree, ctx.Fparam.n_layer);
  const int64_t row_cells = grid.dim[0] - 1;
  const int64_t rows_per_layer = grid.dim[1] - 1;
  // A grid one node wide has row_cells 0; the test avoids that division and leaves no rows to loop
  // over.
  const int64_t rows = grid.cells == 0 ? 0 : grid.cells / row_cells;
  const int64_t plane = grid.dim[0] * grid.dim[1];
  const float* xyz = ctx.m_coords.data();
  // A row of cells (fixed j, k) at a time: ascending cell index within it,
  // and the first corner of cell (i, j, k) is node (i, j, k).
#pragma omp parallel for schedule(static)
  for (int64_t r = 0; r < rows; ++r) {
    // For 3 x 4 x 5 nodes, row 7 has j = 1 and k = 2 and starts at node 3 * 1 + 12 * 2 = 27; its
    // cell i = 1 is element 15 with first corner 28, stored as 29.
    const int64_t j = r % rows_per_layer;
    const int64_t k = r / rows_per_layer;
    const int64_t row_node = grid.dim[0] * j + plane * k;
    for (int64_t i = 0; i < row_cells; ++i) {
      const int64_t e = r * row_cells + i;
      const int64_t node = row_node + i;
      ctx.m_cell_origin[e] = static_cast<int32_t>(node + 1);
      ctx.m_elem_leaf[e] = locator.leaf_of(xyz[3 * node], xyz[3 * node + 1], xyz[3 * node + 2]);
    }
  }
  return build_element_lists(ctx);
}

int distribution_unstructure(FilterContext& ctx) {
  // The order matters: the connectivity must be prepared before the node counts are read, and an
  // element without nodes must be refused before its first connection is used below.
  if (!coordinates_fit(ctx, ctx.m_nnodes) || !octree_fits(ctx) || prepare_connectivity(ctx) != 0 || !every_element_has_a_node(ctx) ||
      !allocate_entries(ctx.m_elem_leaf, ctx.m_nelements, "m_elem_leaf")) {
    return 255;
  }
  // Each element is located once, from its first node; m_elem_leaf then
  // serves the list building, so no per-node cache is needed.
  const OctreeLocator locator(ctx.m_octree, ctx.Fparam.n_layer);
  const int32_t* conn = ctx.m_connections.data();
  const float* xyz = ctx.m_coords.data();
#pragma omp parallel for schedule(static)
  for (int64_t e = 0; e < ctx.m_nelements; ++e) {
    // Connections number nodes from 1, coordinates are indexed from 0. The whole element goes to
    // the leaf of this node, even when its other nodes lie elsewhere, so it appears in exactly one
    // list.
    const int64_t node = conn[element_conn_start(ctx, e)] - 1;
    ctx.m_elem_leaf[e] = locator.leaf_of(xyz[3 * node], xyz[3 * node + 1], xyz[3 * node + 2]);
  }
  return build_element_lists(ctx);
}

int set_etc(FilterContext& ctx) {
  // A negative count is taken as 0, which leaves the loops below empty.
  const int64_t nelements = std::max<int64_t>(ctx.m_nelements, 0);
  const int64_t ncomponents = std::max<int32_t>(ctx.m_ncomponents, 0);
  if (ctx.Fparam.avsucd) {
    if (!allocate_entries(ctx.m_elemtypes, std::max<int64_t>(nelements, ctx.m_elemtypes.size()),
                          "m_elemtypes") ||
        !allocate_entries(ctx.m_materials, std::max<int64_t>(nelements, ctx.m_materials.size()),
                          "m_materials")) {
      return 255;
    }
#pragma omp parallel for schedule(static)
    // Overwrites the type and material of every element; entries beyond nelements are not touched
    // here.
    for (int64_t e = 0; e < nelements; ++e) {
      ctx.m_elemtypes[e] = kHexahedron;
      ctx.m_materials[e] = 1;
    }
  }
  // Grow only: m_nullflags and m_nulldatas may hold one entry per kind.
  auto at_least = [&](auto& array, const char* name) {
    return allocate_entries(array, std::max<int64_t>(ncomponents, array.size()), name);
  };
  if (!at_least(ctx.m_veclens, "m_veclens") || !at_least(ctx.m_nullflags, "m_nullflags") ||
      !at_least(ctx.m_nulldatas, "nulldatas") || !at_least(ctx.m_names, "m_names") ||
      !at_least(ctx.m_units, "m_units")) {
    return 255;
  }
  const int32_t veclen = static_cast<int32_t>(ctx.Fparam.veclen);
#pragma omp parallel for schedule(static)
  for (int64_t i = 0; i < ncomponents; ++i) {
    ctx.m_veclens[i] = veclen;
    ctx.m_nullflags[i] = 0;
    ctx.m_nulldatas[i] = 0;
    // The text is blank-padded to exactly 16 characters and copied without a terminating zero, so
    // it has to be read by width.
    std::memcpy(ctx.m_names[i].data(), "VARIABLES       ", 16);
    std::memcpy(ctx.m_units[i].data(), "variables       ", 16);
  }
  return 0;
}
