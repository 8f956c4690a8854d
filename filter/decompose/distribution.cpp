#include "decompose/distribution.h"

#include <omp.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>
#include <new>

#include "mesh/connectivity.h"
#include "io/filter_message.h"
#include "decompose/octree.h"

namespace {

const int64_t kInt32Max = std::numeric_limits<int32_t>::max();

// Levels of the tree that the first round of the list sort groups by.
const int kCoarseLevels = 3;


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

bool element_count_fits(const FilterContext& ctx) {
  if (ctx.m_nelements >= 0 && ctx.m_nelements <= kInt32Max) return true;
  filter_message(kErrorLog, "the mesh has %lld elements, not 0 to 2147483647.\n",
                 static_cast<long long>(ctx.m_nelements));
  return false;
}

// The element lists come from two stable counting sorts of the elements:
// into groups by the top levels of the tree, then each group by the full
// sub-volume index. Both run in parallel and give the same lists for any
// thread count; neither needs a counter per sub-volume per thread.
struct ElementSort {
  const int32_t* leaf;  // leaf of each element
  int64_t nelements;
  int32_t first_leaf;
  int fine_shift;   // sub-volume index >> fine_shift: its group
  int64_t groups;
  int64_t fine;     // sub-volumes per group
};

// An element of a group with its sub-volume, so that the second round
// reads both in order.
struct GroupedElement {
  int32_t element;
  int32_t subvolume;
};

int32_t subvolume_of(const ElementSort& sort, int64_t e) { return sort.leaf[e] - sort.first_leaf; }

void put(int32_t* list, int32_t at, int32_t e, int32_t) { list[at] = e; }
void put(GroupedElement* list, int32_t at, int32_t e, int32_t s) { list[at] = {e, s}; }

// Round one, over chunks of elements: each chunk counts into its own row of
// `position`, then fills from its own positions, in element order. Fills
// the final lists when the groups are the sub-volumes.
template <class Entry>
int sort_into_groups(const ElementSort& sort, Entry* grouped, std::vector<int64_t>& group_start) {
  const int64_t chunks = std::max<int64_t>(1, std::min<int64_t>(omp_get_max_threads(), sort.nelements));
  // Rows padded to 64 bytes: two threads' counters never share a cache line.
  const int64_t row = (sort.groups + 15) / 16 * 16;
  std::vector<int32_t> position;
  if (!allocate_array(position, chunks * row, "m_subvolume_elist")) return 255;
  auto chunk_begin = [&](int64_t c) { return sort.nelements * c / chunks; };
  auto group_of = [&](int64_t e) { return subvolume_of(sort, e) >> sort.fine_shift; };
#pragma omp parallel for schedule(static)
  for (int64_t c = 0; c < chunks; ++c) {
    int32_t* count = position.data() + c * row;
    for (int64_t e = chunk_begin(c); e < chunk_begin(c + 1); ++e) ++count[group_of(e)];
  }
  int32_t next = 0;
  for (int64_t g = 0; g < sort.groups; ++g) {
    group_start[g] = next;
    for (int64_t c = 0; c < chunks; ++c) {
      const int32_t count = position[c * row + g];
      position[c * row + g] = next;
      next += count;
    }
  }
  group_start[sort.groups] = next;
#pragma omp parallel for schedule(static)
  for (int64_t c = 0; c < chunks; ++c) {
    int32_t* fill = position.data() + c * row;
    for (int64_t e = chunk_begin(c); e < chunk_begin(c + 1); ++e) {
      const int32_t s = subvolume_of(sort, e);
      put(grouped, fill[s >> sort.fine_shift]++, static_cast<int32_t>(e), s);
    }
  }
  return 0;
}

// Round two, over the groups: each sorts its own elements into the lists
// of its sub-volumes.
int sort_within_groups(const ElementSort& sort, const GroupedElement* grouped,
                       const std::vector<int64_t>& group_start, FilterContext& ctx) {
  int out_of_memory = 0;
#pragma omp parallel for schedule(static) reduction(max : out_of_memory)
  for (int64_t g = 0; g < sort.groups; ++g) {
    const int64_t first = g * sort.fine;
    std::vector<int32_t> fill;
    try {
      fill.assign(static_cast<size_t>(sort.fine), 0);
    } catch (const std::bad_alloc&) {
      out_of_memory = 1;
      continue;
    }
    for (int64_t i = group_start[g]; i < group_start[g + 1]; ++i) ++fill[grouped[i].subvolume - first];
    int64_t at = group_start[g];
    for (int64_t j = 0; j < sort.fine; ++j) {
      ctx.m_elems_per_subvolume[first + j] = fill[j];
      ctx.m_subvolume_elist_start[first + j] = at;
      fill[j] = static_cast<int32_t>(at);
      at += ctx.m_elems_per_subvolume[first + j];
    }
    for (int64_t i = group_start[g]; i < group_start[g + 1]; ++i) {
      ctx.m_subvolume_elist[fill[grouped[i].subvolume - first]++] = grouped[i].element;
    }
  }
  if (!out_of_memory) return 0;
  report_allocation_failure("m_subvolume_elist");
  return 255;
}

// From m_elem_leaf: the element count of every sub-volume and its list, in
// ascending element order.
int build_element_lists(FilterContext& ctx) {
  const int64_t volumes = ctx.m_nvolumes;
  const int depth = static_cast<int>(std::max<int64_t>(ctx.Fparam.n_layer, 0));
  ElementSort sort;
  sort.leaf = ctx.m_elem_leaf.data();
  sort.nelements = ctx.m_nelements;
  sort.first_leaf = static_cast<int32_t>(ctx.m_octree_nodes - volumes);
  sort.fine_shift = 3 * (depth - std::min(depth, kCoarseLevels));
  sort.groups = volumes >> sort.fine_shift;
  sort.fine = int64_t{1} << sort.fine_shift;
  std::unique_ptr<GroupedElement[]> grouped;
  std::vector<int64_t> group_start;
  if (!allocate_array(ctx.m_elems_per_subvolume, volumes, "m_octree") ||
      !allocate_array(ctx.m_subvolume_elist_start, volumes + 1, "m_subvolume_elist") ||
      !allocate_array(ctx.m_subvolume_elist, sort.nelements, "m_subvolume_elist") ||
      !allocate_array(group_start, sort.groups + 1, "m_subvolume_elist") ||
      !allocate_scratch(grouped, sort.fine > 1 ? sort.nelements : 0, "m_subvolume_elist")) {
    return 255;
  }
  if (sort.fine > 1) {
    if (sort_into_groups(sort, grouped.get(), group_start) != 0 ||
        sort_within_groups(sort, grouped.get(), group_start, ctx) != 0) {
      return 255;
    }
  } else {  // shallow trees: the groups are the sub-volumes, one round does
    if (sort_into_groups(sort, ctx.m_subvolume_elist.data(), group_start) != 0) return 255;
    for (int64_t s = 0; s < volumes; ++s) {
      ctx.m_elems_per_subvolume[s] = static_cast<int32_t>(group_start[s + 1] - group_start[s]);
      ctx.m_subvolume_elist_start[s] = group_start[s];
    }
  }
  ctx.m_subvolume_elist_start[volumes] = sort.nelements;
  return 0;
}

// An element without nodes has no deciding node.
bool every_element_has_a_node(const FilterContext& ctx) {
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
    if (dim < 1 || dim > kInt32Max || grid.nodes * dim > kInt32Max) {
      filter_message(kErrorLog, "the grid of %lld x %lld x %lld nodes is not 1 to 2147483647 nodes.\n",
                     static_cast<long long>(grid.dim[0]), static_cast<long long>(grid.dim[1]),
                     static_cast<long long>(grid.dim[2]));
      return 255;
    }
    grid.nodes *= dim;
  }
  for (int a = 0; a < (grid.flat ? 2 : 3); ++a) grid.cells *= grid.dim[a] - 1;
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
  if (!octree_fits(ctx) || !allocate_array(ctx.m_elem_leaf, ctx.m_nelements, "m_octree") ||
      !allocate_array(ctx.m_cell_origin, ctx.m_nelements, "connections")) {
    return 255;
  }
  const OctreeLocator locator(ctx.m_octree, ctx.Fparam.n_layer);
  const int64_t row_cells = grid.dim[0] - 1;
  const int64_t rows_per_layer = grid.dim[1] - 1;
  const int64_t rows = grid.cells == 0 ? 0 : grid.cells / row_cells;
  const int64_t plane = grid.dim[0] * grid.dim[1];
  const float* xyz = ctx.m_coords.data();
  // A row of cells (fixed j, k) at a time: ascending cell index within it,
  // and the first corner of cell (i, j, k) is node (i, j, k).
#pragma omp parallel for schedule(static)
  for (int64_t r = 0; r < rows; ++r) {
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
  if (!coordinates_fit(ctx, ctx.m_nnodes) || !octree_fits(ctx) || prepare_connectivity(ctx) != 0 || !every_element_has_a_node(ctx) ||
      !allocate_array(ctx.m_elem_leaf, ctx.m_nelements, "m_octree")) {
    return 255;
  }
  // Each element is located once, from its first node; m_elem_leaf then
  // serves the list building, so no per-node cache is needed.
  const OctreeLocator locator(ctx.m_octree, ctx.Fparam.n_layer);
  const int32_t* conn = ctx.m_connections.data();
  const float* xyz = ctx.m_coords.data();
#pragma omp parallel for schedule(static)
  for (int64_t e = 0; e < ctx.m_nelements; ++e) {
    const int64_t node = conn[element_conn_start(ctx, e)] - 1;
    ctx.m_elem_leaf[e] = locator.leaf_of(xyz[3 * node], xyz[3 * node + 1], xyz[3 * node + 2]);
  }
  return build_element_lists(ctx);
}

int set_etc(FilterContext& ctx) {
  const int64_t nelements = std::max<int64_t>(ctx.m_nelements, 0);
  const int64_t ncomponents = std::max<int32_t>(ctx.m_ncomponents, 0);
  // Grow only: every entry below the count is set here, the others (null
  // tables of one entry per kind) keep their values.
  auto at_least = [](auto& array, int64_t count, const char* name) {
    return static_cast<int64_t>(array.size()) >= count || allocate_array(array, count, name);
  };
  if (ctx.Fparam.avsucd) {
    if (!at_least(ctx.m_elemtypes, nelements, "m_elemtypes") ||
        !at_least(ctx.m_materials, nelements, "m_materials")) {
      return 255;
    }
#pragma omp parallel for schedule(static)
    for (int64_t e = 0; e < nelements; ++e) {
      ctx.m_elemtypes[e] = kHexahedron;
      ctx.m_materials[e] = 1;
    }
  }
  if (!at_least(ctx.m_veclens, ncomponents, "m_veclens") ||
      !at_least(ctx.m_nullflags, ncomponents, "m_nullflags") ||
      !at_least(ctx.m_nulldatas, ncomponents, "nulldatas") ||
      !at_least(ctx.m_names, ncomponents, "m_names") || !at_least(ctx.m_units, ncomponents, "m_units")) {
    return 255;
  }
  const int32_t veclen = static_cast<int32_t>(ctx.Fparam.veclen);
#pragma omp parallel for schedule(static)
  for (int64_t i = 0; i < ncomponents; ++i) {
    ctx.m_veclens[i] = veclen;
    ctx.m_nullflags[i] = 0;
    ctx.m_nulldatas[i] = 0;
    std::memcpy(ctx.m_names[i].data(), "VARIABLES       ", 16);
    std::memcpy(ctx.m_units[i].data(), "variables       ", 16);
  }
  return 0;
}
