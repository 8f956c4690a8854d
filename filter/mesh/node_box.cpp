/*
 * Finds the axis-aligned box of a mesh's nodes, stores and logs it, and separately looks for the
 * first node whose id breaks the sequence 1, 2, 3 and so on. Both scans run in parallel, yet their
 * results do not depend on the thread count.
 */
#include "mesh/node_box.h"

#include <algorithm>
#include <limits>
#include <vector>

#include "io/filter_message.h"
#include "mesh/log_texts.h"

namespace morv {

void node_box(const float* coords, int64_t nnodes, float min[3], float max[3]) {
  if (nnodes < 1) return;
  // From node 0's box on: a strict comparison keeps the first node with the
  // extreme value.
  for (int axis = 0; axis < 3; ++axis) min[axis] = max[axis] = coords[axis];
  // Node 0 is already in the box, so point i is node i + 1; a single node leaves a count of 0 and
  // a box of zero size.
  widen_box(nnodes - 1, [coords](int64_t i) { return coords + 3 * (i + 1); }, min, max);
}

void log_node_box(const char* prefix, const float min[3], const float max[3]) {
  filter_message(kRunLog, kNodeBoxMaxReport, prefix, max[0], max[1], max[2]);
  filter_message(kRunLog, kNodeBoxMinReport, prefix, min[0], min[1], min[2]);
}

void set_node_box(Mesh& mesh) {
  node_box(mesh.m_coords.data(), mesh.m_nnodes, mesh.m_min, mesh.m_max);
  log_node_box(kMeshNodeBoxPrefix, mesh.m_min, mesh.m_max);
}

int64_t first_unordered_node(const int32_t* ids, int64_t nnodes) {
  // The largest int64 means "none found" and never wins the min reduction: ids 1, 2, 4, 3 mismatch
  // at indices 2 and 3, and 2 is returned.
  int64_t first = std::numeric_limits<int64_t>::max();
#pragma omp parallel for schedule(static) reduction(min : first)
  for (int64_t i = 0; i < nnodes; ++i) {
    if (ids[i] != i + 1) first = std::min(first, i);
  }
  return first == std::numeric_limits<int64_t>::max() ? -1 : first;
}

void check_node_order(Mesh& mesh) {
  const int64_t first = first_unordered_node(mesh.m_ids.data(), mesh.m_nnodes);
  if (first < 0) return;
  mesh.nodesearch = true;
  filter_message(kRunLog, kUnorderedNodeReport, static_cast<long long>(first), mesh.m_ids[first]);
  filter_message(kRunLog, kNodeSearchReport, mesh.nodesearch);
}

}  // namespace morv
