#include "decompose/distribution.h"

#include <omp.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>
#include <new>

#include "mesh/connectivity.h"
#include "mesh/log_texts.h"
#include "mesh/structured_grid.h"
#include "io/allocation.h"
#include "io/filter_message.h"
#include "decompose/octree.h"
#include "decompose/log_texts.h"

namespace morv {

namespace {

const int64_t kInt32Max = std::numeric_limits<int32_t>::max();

// Levels of the tree that the first round of the list sort groups by.
const int kCoarseLevels = 3;


bool octree_fits(const Decomposition& dec) {
  const int64_t depth = std::max<int64_t>(dec.n_layer, 0);
  if (depth <= kMaxOctreeDepth && dec.m_octree_nodes == octree_node_count(depth) &&
      static_cast<int64_t>(dec.m_octree.size()) == dec.m_octree_nodes &&
      dec.m_nvolumes == int64_t{1} << (3 * depth)) {
    return true;
  }
  filter_message(kErrorLog, kOctreeFitError,
                 static_cast<long long>(dec.m_octree.size()),
                 static_cast<long long>(dec.n_layer), dec.m_nvolumes);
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
bool sort_into_groups(const ElementSort& sort, Entry* grouped, std::vector<int64_t>& group_start) {
  const int64_t chunks = std::max<int64_t>(1, std::min<int64_t>(omp_get_max_threads(), sort.nelements));
  // Rows padded to 64 bytes: two threads' counters never share a cache line.
  const int64_t row = (sort.groups + 15) / 16 * 16;
  std::vector<int32_t> position;
  if (!allocate_array(position, chunks * row, kSubvolumeElistAllocation)) return false;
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
  return true;
}

// Round two, over the groups: each sorts its own elements into the lists
// of its sub-volumes.
bool sort_within_groups(const ElementSort& sort, const GroupedElement* grouped,
                       const std::vector<int64_t>& group_start, Decomposition& dec) {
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
      dec.m_elems_per_subvolume[first + j] = fill[j];
      dec.m_subvolume_elist_start[first + j] = at;
      fill[j] = static_cast<int32_t>(at);
      at += dec.m_elems_per_subvolume[first + j];
    }
    for (int64_t i = group_start[g]; i < group_start[g + 1]; ++i) {
      dec.m_subvolume_elist[fill[grouped[i].subvolume - first]++] = grouped[i].element;
    }
  }
  if (!out_of_memory) return true;
  report_allocation_failure(kSubvolumeElistAllocation);
  return false;
}

// From m_elem_leaf: the element count of every sub-volume and its list, in
// ascending element order.
bool build_element_lists(int64_t nelements, Decomposition& dec) {
  const int64_t volumes = dec.m_nvolumes;
  const int depth = static_cast<int>(std::max<int64_t>(dec.n_layer, 0));
  ElementSort sort;
  sort.leaf = dec.m_elem_leaf.data();
  sort.nelements = nelements;
  sort.first_leaf = static_cast<int32_t>(dec.m_octree_nodes - volumes);
  sort.fine_shift = 3 * (depth - std::min(depth, kCoarseLevels));
  sort.groups = volumes >> sort.fine_shift;
  sort.fine = int64_t{1} << sort.fine_shift;
  std::unique_ptr<GroupedElement[]> grouped;
  std::vector<int64_t> group_start;
  if (!allocate_array(dec.m_elems_per_subvolume, volumes, kOctreeAllocation) ||
      !allocate_array(dec.m_subvolume_elist_start, volumes + 1, kSubvolumeElistAllocation) ||
      !allocate_array(dec.m_subvolume_elist, sort.nelements, kSubvolumeElistAllocation) ||
      !allocate_array(group_start, sort.groups + 1, kSubvolumeElistAllocation) ||
      !allocate_scratch(grouped, sort.fine > 1 ? sort.nelements : 0, kSubvolumeElistAllocation)) {
    return false;
  }
  if (sort.fine > 1) {
    if (!sort_into_groups(sort, grouped.get(), group_start) ||
        !sort_within_groups(sort, grouped.get(), group_start, dec)) {
      return false;
    }
  } else {  // shallow trees: the groups are the sub-volumes, one round does
    if (!sort_into_groups(sort, dec.m_subvolume_elist.data(), group_start)) return false;
    for (int64_t s = 0; s < volumes; ++s) {
      dec.m_elems_per_subvolume[s] = static_cast<int32_t>(group_start[s + 1] - group_start[s]);
      dec.m_subvolume_elist_start[s] = group_start[s];
    }
  }
  dec.m_subvolume_elist_start[volumes] = sort.nelements;
  return true;
}

// An element without nodes has no deciding node.
bool coordinates_fit(const Mesh& mesh) {
  if (mesh.m_nnodes >= 0 && static_cast<int64_t>(mesh.m_coords.size()) / 3 >= mesh.m_nnodes) return true;
  filter_message(kErrorLog, kCoordinatesSizeError,
                 static_cast<long long>(mesh.m_nnodes), static_cast<long long>(mesh.m_coords.size() / 3));
  return false;
}

bool every_element_has_a_node(const Mesh& mesh) {
  int64_t first_empty = std::numeric_limits<int64_t>::max();
#pragma omp parallel for schedule(static) reduction(min : first_empty)
  for (int64_t e = 0; e < mesh.m_nelements; ++e) {
    if (element_node_count(mesh, e) < 1) first_empty = std::min(first_empty, e);
  }
  if (first_empty == std::numeric_limits<int64_t>::max()) return true;
  filter_message(kErrorLog, kElementWithoutNodesError, static_cast<long long>(first_empty + 1));
  return false;
}

}  // namespace

bool distribution_structure(const Mesh& mesh, Decomposition& dec) {
  GridShape grid;
  if (!grid_shape(mesh, grid)) return false;
  if (grid.cells != mesh.m_nelements) {
    filter_message(kErrorLog, kGridCellCountError,
                   static_cast<long long>(grid.cells), static_cast<long long>(mesh.m_nelements));
    return false;
  }
  if (!octree_fits(dec) || !allocate_array(dec.m_elem_leaf, mesh.m_nelements, kOctreeAllocation) ||
      !allocate_array(dec.m_cell_origin, mesh.m_nelements, kConnectionsAllocation)) {
    return false;
  }
  const OctreeLocator locator(dec.m_octree, dec.n_layer);
  const int64_t row_cells = grid.dim[0] - 1;
  const int64_t rows_per_layer = grid.dim[1] - 1;
  const int64_t rows = grid.cells == 0 ? 0 : grid.cells / row_cells;
  const int64_t plane = grid.dim[0] * grid.dim[1];
  const float* xyz = mesh.m_coords.data();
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
      dec.m_cell_origin[e] = static_cast<int32_t>(node + 1);
      dec.m_elem_leaf[e] = locator.leaf_of(xyz[3 * node], xyz[3 * node + 1], xyz[3 * node + 2]);
    }
  }
  return build_element_lists(mesh.m_nelements, dec);
}

bool distribution_unstructure(Mesh& mesh, Decomposition& dec) {
  if (!coordinates_fit(mesh) || !octree_fits(dec) || !prepare_connectivity(mesh) ||
      !every_element_has_a_node(mesh) ||
      !allocate_array(dec.m_elem_leaf, mesh.m_nelements, kOctreeAllocation)) {
    return false;
  }
  // Each element is located once, from its first node; m_elem_leaf then
  // serves the list building, so no per-node cache is needed.
  const OctreeLocator locator(dec.m_octree, dec.n_layer);
  const int32_t* conn = mesh.m_connections.data();
  const float* xyz = mesh.m_coords.data();
#pragma omp parallel for schedule(static)
  for (int64_t e = 0; e < mesh.m_nelements; ++e) {
    const int64_t node = conn[element_conn_start(mesh, e)] - 1;
    dec.m_elem_leaf[e] = locator.leaf_of(xyz[3 * node], xyz[3 * node + 1], xyz[3 * node + 2]);
  }
  return build_element_lists(mesh.m_nelements, dec);
}

}  // namespace morv
