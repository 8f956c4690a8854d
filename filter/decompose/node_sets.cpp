#include "decompose/node_sets.h"

#include <omp.h>

#include <algorithm>
#include <limits>
#include <new>

#include "decompose/subvolumes.h"
#include "decompose/log_texts.h"
#include "io/allocation.h"
#include "mesh/connectivity.h"
#include "mesh/structured_grid.h"
#include "io/filter_message.h"

namespace morv {

namespace {

const int64_t kInt32Max = std::numeric_limits<int32_t>::max();

// How far ahead in the element lists the corners are fetched.
const int64_t kPrefetchElements = 16;

// A node set of at least this many elements (and a good share of the mesh)
// is found by all threads together rather than by one.
const int64_t kSharedSetElements = 1 << 16;

// Where the corners of an element are: expanded from the first corner of a
// structured cell, or read from the connectivity of an unstructured mesh.
struct CornerSource {
  const int32_t* cell_origin = nullptr;  // structured: first corner (from 1) of each cell
  int64_t grid_offset[8] = {};
  int grid_corners = 0;
  const int32_t* conn = nullptr;        // unstructured: node numbers from 1
  const int64_t* conn_start = nullptr;  // element starts of a mixed mesh, or null
  int32_t elemcoms = 0;                 // nodes per element of a single-type mesh

  // Asks the cache for e's corners (or its first corner's number), which
  // lie apart from those of the other elements of a sub-volume.
  void prefetch(int32_t e) const {
    __builtin_prefetch(cell_origin != nullptr ? cell_origin + e : conn + first_entry(e));
  }

  int64_t corner_count(int32_t e) const {
    if (cell_origin != nullptr) return grid_corners;
    return conn_start != nullptr ? conn_start[e + 1] - conn_start[e] : elemcoms;
  }

  // Calls visit(node) with the node index (from 0) of every corner of e.
  template <class Visit>
  void visit(int32_t e, Visit&& visit_node) const {
    if (cell_origin != nullptr) {
      const int64_t first = cell_origin[e] - 1;
      for (int j = 0; j < grid_corners; ++j) visit_node(static_cast<int32_t>(first + grid_offset[j]));
    } else {
      const int32_t* corner = conn + first_entry(e);
      const int64_t count = corner_count(e);
      for (int64_t j = 0; j < count; ++j) visit_node(corner[j] - 1);
    }
  }

 private:
  int64_t first_entry(int32_t e) const {
    return conn_start != nullptr ? conn_start[e] : int64_t{e} * elemcoms;
  }
};

// Cell corners in the order the geometry files write them: the lower face,
// then (3-D) the upper face.
bool grid_corner_source(const Mesh& mesh, const Decomposition& dec, CornerSource& source) {
  GridShape grid;
  if (!grid_shape(mesh, grid)) return false;
  if (static_cast<int64_t>(dec.m_cell_origin.size()) < mesh.m_nelements) {
    filter_message(kErrorLog, kCellCornerCountError,
                   static_cast<long long>(mesh.m_nelements),
                   static_cast<long long>(dec.m_cell_origin.size()));
    return false;
  }
  const int64_t d1 = grid.dim[0];
  const int64_t plane = grid.dim[0] * grid.dim[1];
  const int64_t face[4] = {0, 1, 1 + d1, d1};
  source.grid_corners = grid.flat ? 4 : 8;
  for (int j = 0; j < source.grid_corners; ++j) source.grid_offset[j] = face[j % 4] + (j < 4 ? 0 : plane);
  source.cell_origin = dec.m_cell_origin.data();
  // Every corner of every cell must be a grid node: the origins are
  // indices like the connectivity, checked before they are used.
  const int64_t last_first_corner =
      grid.nodes - 1 - *std::max_element(source.grid_offset, source.grid_offset + source.grid_corners);
  int64_t first_bad = std::numeric_limits<int64_t>::max();
#pragma omp parallel for schedule(static) reduction(min : first_bad)
  for (int64_t e = 0; e < mesh.m_nelements; ++e) {
    const int64_t first = dec.m_cell_origin[e] - 1;
    if (first < 0 || first > last_first_corner) first_bad = std::min(first_bad, e);
  }
  if (first_bad == std::numeric_limits<int64_t>::max()) return true;
  filter_message(kErrorLog, kCellCornerError,
                 static_cast<long long>(first_bad + 1), dec.m_cell_origin[first_bad],
                 static_cast<long long>(grid.nodes));
  return false;
}

// The corners of an unstructured mesh whose connectivity has been checked.
void set_mesh_corners(const Mesh& mesh, CornerSource& source) {
  source.conn = mesh.m_connections.data();
  source.conn_start = mesh.m_conn_offsets.empty() ? nullptr : mesh.m_conn_offsets.data();
  source.elemcoms = mesh.m_elemcoms;
}

bool mesh_corner_source(Mesh& mesh, CornerSource& source) {
  if (!prepare_connectivity(mesh)) return false;
  set_mesh_corners(mesh, source);
  return true;
}

bool corner_source(Mesh& mesh, const Decomposition& dec, CornerSource& source) {
  return mesh.struct_grid ? grid_corner_source(mesh, dec, source) : mesh_corner_source(mesh, source);
}

struct NodeSetScratch {
  std::vector<int32_t> corners;
  std::vector<uint64_t> bits;
};

struct NodeSetCounts {
  int64_t nodes = 0;
  int64_t conns = 0;
};

// Appends the distinct nodes of the elements elems[0..count) to `out`, in
// ascending order. A dense set (node range within 64 times the corner
// count) is marked in a bitmap over its range and read back in order; a
// sparse one is sorted. Either way the cost is that of the set's own
// corners, and the scratch never exceeds an eighth of a byte per mesh node.
NodeSetCounts append_node_set(const CornerSource& source, const int32_t* elems, int64_t count,
                              NodeSetScratch& scratch, std::vector<int32_t>& out) {
  NodeSetCounts counts;
  int32_t low = std::numeric_limits<int32_t>::max();
  int32_t high = -1;
  for (int64_t i = 0; i < count; ++i) {
    source.visit(elems[i], [&](int32_t node) {
      low = std::min(low, node);
      high = std::max(high, node);
      ++counts.conns;
    });
  }
  if (counts.conns == 0) return counts;
  const size_t before = out.size();
  const int64_t range = int64_t{high} - low + 1;
  if (range <= 64 * counts.conns) {
    scratch.bits.assign(static_cast<size_t>((range + 63) / 64), 0);
    uint64_t* bits = scratch.bits.data();
    for (int64_t i = 0; i < count; ++i) {
      source.visit(elems[i], [&](int32_t node) {
        const int64_t at = node - low;
        bits[at >> 6] |= uint64_t{1} << (at & 63);
      });
    }
    for (size_t w = 0; w < scratch.bits.size(); ++w) {
      for (uint64_t word = bits[w]; word != 0; word &= word - 1) {
        out.push_back(static_cast<int32_t>(low + 64 * static_cast<int64_t>(w) + __builtin_ctzll(word)));
      }
    }
  } else {
    scratch.corners.clear();
    for (int64_t i = 0; i < count; ++i) {
      source.visit(elems[i], [&](int32_t node) { scratch.corners.push_back(node); });
    }
    std::sort(scratch.corners.begin(), scratch.corners.end());
    const auto end = std::unique(scratch.corners.begin(), scratch.corners.end());
    out.insert(out.end(), scratch.corners.begin(), end);
  }
  counts.nodes = static_cast<int64_t>(out.size() - before);
  return counts;
}

// The same for one large set, by all threads together; called outside any
// parallel loop. A dense set's bitmap is marked by all threads (an atomic
// OR per corner) and read back in blocks; a sparse one is left to
// append_node_set.
NodeSetCounts append_large_node_set(const CornerSource& source, const int32_t* elems, int64_t count,
                                    std::vector<int32_t>& out) {
  int32_t low = std::numeric_limits<int32_t>::max();
  int32_t high = -1;
  int64_t conns = 0;
#pragma omp parallel for schedule(static) reduction(min : low) reduction(max : high) reduction(+ : conns)
  for (int64_t i = 0; i < count; ++i) {
    source.visit(elems[i], [&](int32_t node) {
      low = std::min(low, node);
      high = std::max(high, node);
      ++conns;
    });
  }
  const int64_t range = int64_t{high} - low + 1;
  if (conns == 0 || range > 64 * conns) {
    NodeSetScratch scratch;
    return append_node_set(source, elems, count, scratch, out);
  }
  std::vector<uint64_t> bits(static_cast<size_t>((range + 63) / 64), 0);
  uint64_t* word = bits.data();
#pragma omp parallel for schedule(static)
  for (int64_t i = 0; i < count; ++i) {
    source.visit(elems[i], [&](int32_t node) {
      const int64_t at = node - low;
#pragma omp atomic update
      word[at >> 6] |= uint64_t{1} << (at & 63);
    });
  }
  const int64_t words = static_cast<int64_t>(bits.size());
  const int64_t blocks = std::min<int64_t>(words, 4 * int64_t{omp_get_max_threads()});
  auto block_begin = [&](int64_t b) { return words * b / blocks; };
  std::vector<int64_t> block_start(static_cast<size_t>(blocks + 1), 0);
#pragma omp parallel for schedule(static)
  for (int64_t b = 0; b < blocks; ++b) {
    int64_t set = 0;
    for (int64_t w = block_begin(b); w < block_begin(b + 1); ++w) set += __builtin_popcountll(word[w]);
    block_start[b + 1] = set;
  }
  for (int64_t b = 0; b < blocks; ++b) block_start[b + 1] += block_start[b];
  const int64_t before = static_cast<int64_t>(out.size());
  out.resize(static_cast<size_t>(before + block_start[blocks]));
#pragma omp parallel for schedule(static)
  for (int64_t b = 0; b < blocks; ++b) {
    int32_t* next = out.data() + before + block_start[b];
    for (int64_t w = block_begin(b); w < block_begin(b + 1); ++w) {
      for (uint64_t bit_set = word[w]; bit_set != 0; bit_set &= bit_set - 1) {
        *next++ = static_cast<int32_t>(low + 64 * w + __builtin_ctzll(bit_set));
      }
    }
  }
  NodeSetCounts counts;
  counts.nodes = block_start[blocks];
  counts.conns = conns;
  return counts;
}

// The element lists that the distribution left: m_nvolumes + 1 ascending
// starts over element indices of the mesh.
bool check_element_lists(int64_t nelements, const Decomposition& dec) {
  const std::vector<int64_t>& start = dec.m_subvolume_elist_start;
  const int64_t volumes = dec.m_nvolumes;
  bool whole = volumes >= 1 && static_cast<int64_t>(start.size()) == volumes + 1 && start[0] == 0 &&
               start[volumes] == static_cast<int64_t>(dec.m_subvolume_elist.size()) &&
               start[volumes] <= nelements &&
               std::is_sorted(start.begin(), start.end());
  if (whole) {
    int outside = 0;
#pragma omp parallel for schedule(static) reduction(max : outside)
    for (int64_t i = 0; i < start[volumes]; ++i) {
      const int32_t e = dec.m_subvolume_elist[i];
      if (e < 0 || e >= nelements) outside = 1;
    }
    whole = outside == 0;
  }
  if (whole) return true;
  filter_message(kErrorLog, kElementListsError, dec.m_nvolumes, static_cast<long long>(nelements));
  return false;
}

// Splits the sub-volumes into about `parts` ranges of equal work
// (elements, plus one for the sub-volume itself): range p is
// [bound[p], bound[p+1]). A sub-volume of `large` elements or more is a
// range of its own.
std::vector<int64_t> balanced_parts(const std::vector<int64_t>& start, int64_t parts, int64_t large) {
  const int64_t volumes = static_cast<int64_t>(start.size()) - 1;
  const int64_t work = start[volumes] + volumes;
  std::vector<int64_t> bound = {0, volumes};
  for (int64_t p = 1; p < parts; ++p) {
    const int64_t target = work / parts * p + work % parts * p / parts;
    int64_t low = 0;
    int64_t high = volumes;
    while (low < high) {  // first s whose work before it reaches the target
      const int64_t mid = low + (high - low) / 2;
      if (start[mid] + mid < target) low = mid + 1;
      else high = mid;
    }
    bound.push_back(low);
  }
  for (int64_t s = 0; s < volumes; ++s) {
    if (start[s + 1] - start[s] >= large) bound.insert(bound.end(), {s, s + 1});
  }
  std::sort(bound.begin(), bound.end());
  bound.erase(std::unique(bound.begin(), bound.end()), bound.end());
  return bound;
}

// The sub-volumes in consecutive parts of about equal work, part p holding
// [bound[p], bound[p + 1]). Each part gathers the node sets of its
// sub-volumes into its own list, so that each list lands in one piece; a
// large sub-volume is a part of its own, which all threads work on together.
struct PartPlan {
  std::vector<int64_t> bound;
  int64_t large = 0;  // elements from which a sub-volume is large

  int64_t parts() const { return static_cast<int64_t>(bound.size()) - 1; }
  bool is_large(const std::vector<int64_t>& start, int64_t p) const {
    return start[bound[p] + 1] - start[bound[p]] >= large;
  }
};

PartPlan plan_parts(const std::vector<int64_t>& start) {
  const int64_t volumes = static_cast<int64_t>(start.size()) - 1;
  const int64_t threads = omp_get_max_threads();
  PartPlan plan;
  plan.large = std::max(kSharedSetElements, start[volumes] / (2 * threads));
  plan.bound = balanced_parts(start, std::min(volumes, 4 * threads), plan.large);
  return plan;
}

bool allocate_subvolume_counts(Decomposition& dec) {
  const int64_t volumes = dec.m_nvolumes;
  return allocate_array(dec.m_elems_per_subvolume, volumes, kElemsPerSubvolumeAllocation) &&
         allocate_array(dec.m_nodes_per_subvolume, volumes, kNodesPerSubvolumeAllocation) &&
         allocate_array(dec.m_conns_per_subvolume, volumes, kNodesPerSubvolumeAllocation);
}

// The counts of sub-volume s from its node set; `crowded` keeps the first
// sub-volume with more corners than an int32 counts.
void record_counts(Decomposition& dec, int64_t s, const NodeSetCounts& counts, int64_t& crowded) {
  const std::vector<int64_t>& start = dec.m_subvolume_elist_start;
  dec.m_elems_per_subvolume[s] = static_cast<int32_t>(start[s + 1] - start[s]);
  dec.m_nodes_per_subvolume[s] = static_cast<int32_t>(counts.nodes);
  dec.m_conns_per_subvolume[s] = static_cast<int32_t>(std::min(counts.conns, kInt32Max));
  if (counts.conns > kInt32Max) crowded = std::min(crowded, s);
}

// The node sets of the sub-volumes [first, end), one after another in
// `nodes`, by the calling thread. Throws std::bad_alloc.
void gather_part(const CornerSource& source, int64_t first, int64_t end, Decomposition& dec,
                 std::vector<int32_t>& nodes, int64_t& crowded) {
  const std::vector<int64_t>& start = dec.m_subvolume_elist_start;
  const int32_t* elist = dec.m_subvolume_elist.data();
  NodeSetScratch scratch;
  // Room for every corner: the list never moves while it fills.
  int64_t corners = 0;
  for (int64_t i = start[first]; i < start[end]; ++i) corners += source.corner_count(elist[i]);
  nodes.reserve(static_cast<size_t>(corners));
  // The elements of a sub-volume lie apart in the mesh: fetch the corners
  // of those a little further down the lists while these are worked on.
  int64_t fetched = start[first];
  for (int64_t s = first; s < end; ++s) {
    const int64_t ahead = std::min(start[s + 1] + kPrefetchElements, start[end]);
    for (; fetched < ahead; ++fetched) source.prefetch(elist[fetched]);
    record_counts(dec, s, append_node_set(source, elist + start[s], start[s + 1] - start[s], scratch, nodes),
                  crowded);
  }
}

// Every sub-volume's node set into the list of its part and its counts
// into the per-sub-volume arrays: the small parts a thread each, then each
// large one by all threads. False after the message of a failed allocation
// or of a sub-volume with too many corners.
bool gather_node_sets(const CornerSource& source, const PartPlan& plan, Decomposition& dec,
                      std::vector<std::vector<int32_t>>& part_nodes) {
  const std::vector<int64_t>& start = dec.m_subvolume_elist_start;
  const int64_t parts = plan.parts();
  int out_of_memory = 0;
  int64_t crowded = std::numeric_limits<int64_t>::max();
#pragma omp parallel for schedule(static) reduction(max : out_of_memory) reduction(min : crowded)
  for (int64_t p = 0; p < parts; ++p) {
    if (plan.is_large(start, p)) continue;
    try {
      gather_part(source, plan.bound[p], plan.bound[p + 1], dec, part_nodes[p], crowded);
    } catch (const std::bad_alloc&) {
      out_of_memory = 1;
    }
  }
  const int32_t* elist = dec.m_subvolume_elist.data();
  for (int64_t p = 0; p < parts && !out_of_memory; ++p) {
    if (!plan.is_large(start, p)) continue;
    const int64_t s = plan.bound[p];
    try {
      record_counts(dec, s, append_large_node_set(source, elist + start[s], start[s + 1] - start[s], part_nodes[p]),
                    crowded);
    } catch (const std::bad_alloc&) {
      out_of_memory = 1;
    }
  }
  if (out_of_memory) {
    report_allocation_failure(kSubvolumeNodesAllocation);
    return false;
  }
  if (crowded == std::numeric_limits<int64_t>::max()) return true;
  filter_message(kErrorLog, kSubvolumeConnectionsError, static_cast<long long>(crowded + 1));
  return false;
}

// Where each part's nodes begin in the node lists, the parts one after
// another; the last entry is the total.
std::vector<int64_t> part_offsets(const std::vector<std::vector<int32_t>>& part_nodes) {
  std::vector<int64_t> offset(part_nodes.size() + 1, 0);
  for (size_t p = 0; p < part_nodes.size(); ++p) {
    offset[p + 1] = offset[p] + static_cast<int64_t>(part_nodes[p].size());
  }
  return offset;
}

void write_node_set(Decomposition& dec, const int32_t* nodes, int64_t count, int64_t offset) {
  std::copy_n(nodes, count, dec.m_subvolume_nodes.data() + offset);
  for (int64_t i = 0; i < count; ++i) dec.m_subvolume_trans[offset + i] = static_cast<int32_t>(i + 1);
}

// Makes room for node entries up to `end`: grows the two node arrays to
// exactly that many entries when they are shorter.
bool reserve_node_entries(Decomposition& dec, int64_t end) {
  if (end <= dec.prov_len && end <= static_cast<int64_t>(dec.m_subvolume_nodes.size()) &&
      end <= static_cast<int64_t>(dec.m_subvolume_trans.size())) {
    return true;
  }
  if (realloc_work(dec, end)) return true;
  filter_message(kErrorLog, kReallocWorkError);
  return false;
}

// Moves each part's node sets into the node lists at its offset, numbered
// 1, 2, ... per sub-volume, and copies its element lists into
// m_subvolume_elems; a part's list is freed once it is moved.
void store_node_sets(const PartPlan& plan, const std::vector<int64_t>& part_offset,
                     std::vector<std::vector<int32_t>>& part_nodes, Decomposition& dec) {
  const std::vector<int64_t>& start = dec.m_subvolume_elist_start;
  const int64_t parts = plan.parts();
#pragma omp parallel for schedule(static)
  for (int64_t p = 0; p < parts; ++p) {
    int64_t offset = part_offset[p];
    for (int64_t s = plan.bound[p]; s < plan.bound[p + 1]; ++s) {
      write_node_set(dec, part_nodes[p].data() + (offset - part_offset[p]), dec.m_nodes_per_subvolume[s], offset);
      offset += dec.m_nodes_per_subvolume[s];
    }
    std::vector<int32_t>().swap(part_nodes[p]);
    std::copy(dec.m_subvolume_elist.begin() + start[plan.bound[p]],
              dec.m_subvolume_elist.begin() + start[plan.bound[p + 1]],
              dec.m_subvolume_elems.begin() + start[plan.bound[p]]);
  }
}

}  // namespace

bool count_in_subvolumes(Mesh& mesh, Decomposition& dec, int64_t& rank_nodes, int64_t& rank_elems) {
  rank_nodes = 0;
  rank_elems = 0;
  CornerSource source;
  if (!corner_source(mesh, dec, source) || !check_element_lists(mesh.m_nelements, dec) ||
      !allocate_subvolume_counts(dec)) {
    return false;
  }
  const PartPlan plan = plan_parts(dec.m_subvolume_elist_start);
  std::vector<std::vector<int32_t>> part_nodes(static_cast<size_t>(plan.parts()));
  if (!gather_node_sets(source, plan, dec, part_nodes)) return false;
  const std::vector<int64_t> part_offset = part_offsets(part_nodes);
  rank_nodes = part_offset.back();
  rank_elems = dec.m_subvolume_elist_start[dec.m_nvolumes];
  if (!reserve_node_entries(dec, rank_nodes) ||
      !allocate_array(dec.m_subvolume_elems, std::max<int64_t>(rank_elems, dec.m_subvolume_elems.size()),
                      kSubvolumeElemsAllocation)) {
    return false;
  }
  store_node_sets(plan, part_offset, part_nodes, dec);
  return true;
}

bool realloc_work(Decomposition& dec, int64_t n) {
  // Exactly n entries, also in memory: reserve before growing, shrink after.
  auto resize_exactly = [n](std::vector<int32_t>& array) {
    try {
      if (n < 0) return false;
      if (static_cast<size_t>(n) > array.capacity()) {
        array.reserve(static_cast<size_t>(n));
        fault_in_block(array.data(), array.capacity() * sizeof(int32_t));
      }
      array.resize(static_cast<size_t>(n));
      array.shrink_to_fit();
    } catch (const std::exception&) {  // std::bad_alloc or std::length_error
      return false;
    }
    return true;
  };
  if (!resize_exactly(dec.m_subvolume_nodes)) {
    report_allocation_failure(kSubvolumeNodesAllocation);
    return false;
  }
  if (!resize_exactly(dec.m_subvolume_trans)) {
    report_allocation_failure(kSubvolumeTransAllocation);
    return false;
  }
  dec.prov_len = n;
  return true;
}

bool set_node_in_subvolume(const Decomposition& dec, int64_t count, int64_t offset,
                           std::vector<int32_t>& nodes_trans) {
  if (count <= 0) return true;
  if (offset < 0 || offset + count > static_cast<int64_t>(dec.m_subvolume_nodes.size()) ||
      offset + count > static_cast<int64_t>(dec.m_subvolume_trans.size()) ||
      nodes_trans.empty()) {
    filter_message(kErrorLog, kNodeEntriesError,
                   static_cast<long long>(offset), static_cast<long long>(offset + count - 1));
    return false;
  }
  const int32_t* nodes = dec.m_subvolume_nodes.data() + offset;
  const int32_t* local = dec.m_subvolume_trans.data() + offset;
  int32_t* trans = nodes_trans.data();
  // The nodes of one sub-volume are distinct: every iteration writes its own entry.
  for_each_index(count, [&](int64_t i) { trans[nodes[i]] = local[i]; });
  return true;
}

bool count_in_elements(Mesh& mesh, Decomposition& dec, int type, int64_t& nelems, int64_t& nnodes,
                       int64_t& nconns, int64_t node_offset) {
  nelems = 0;
  nnodes = 0;
  nconns = 0;
  if (!element_types_fit(mesh)) return false;
  if (node_offset < 0) {
    filter_message(kErrorLog, kNodeOffsetError, static_cast<long long>(node_offset));
    return false;
  }
  std::vector<int32_t> elems;
  std::vector<int32_t> nodes;
  NodeSetScratch scratch;
  NodeSetCounts counts;
  try {
    for (int64_t e = 0; e < mesh.m_nelements; ++e) {
      if (mesh.m_elemtypes[e] == type) elems.push_back(static_cast<int32_t>(e));
    }
    const int64_t count = static_cast<int64_t>(elems.size());
    // Called once per type: each call checks the corners of its own elements.
    if (!prepare_connectivity(mesh, elems.data(), count)) return false;
    CornerSource source;
    set_mesh_corners(mesh, source);
    counts = count >= kSharedSetElements ? append_large_node_set(source, elems.data(), count, nodes)
                                         : append_node_set(source, elems.data(), count, scratch, nodes);
  } catch (const std::bad_alloc&) {
    report_allocation_failure(kSubvolumeNodesAllocation);
    return false;
  }
  nelems = static_cast<int64_t>(elems.size());
  nnodes = counts.nodes;
  nconns = counts.conns;
  if (!reserve_node_entries(dec, node_offset + nnodes)) return false;
  write_node_set(dec, nodes.data(), nnodes, node_offset);

  filter_message(kRunLog, kTypeCodeReport, type);
  filter_message(kRunLog, kTypeNodeCountReport, static_cast<long long>(nnodes));
  filter_message(kRunLog, kTypeNodesReport, static_cast<long long>(nnodes), static_cast<long long>(mesh.m_nnodes));
  filter_message(kRunLog, kTypeElementsReport,
                 static_cast<long long>(nelems), static_cast<long long>(mesh.m_nelements));
  filter_message(kRunLog, kTypeConnectionsReport, static_cast<long long>(nconns));
  return true;
}

}  // namespace morv
