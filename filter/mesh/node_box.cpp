#include "mesh/node_box.h"

#include <algorithm>
#include <limits>
#include <vector>

#include "io/filter_message.h"

namespace {

struct Box {
  float min[3];
  float max[3];
};

void fold(Box& box, const float* low, const float* high) {
  for (int axis = 0; axis < 3; ++axis) {
    if (low[axis] < box.min[axis]) box.min[axis] = low[axis];
    if (high[axis] > box.max[axis]) box.max[axis] = high[axis];
  }
}

}  // namespace

void node_box(const float* coords, int64_t nnodes, float min[3], float max[3]) {
  if (nnodes < 1) return;
  // Every part folds its consecutive nodes from node 0's box on, and the
  // parts are folded in order: a strict comparison keeps the first node
  // with the extreme value, so the box is exactly that of one pass over all
  // nodes, whatever the number of threads.
  const int64_t kParts = 64;
  Box start;
  for (int axis = 0; axis < 3; ++axis) start.min[axis] = start.max[axis] = coords[axis];
  std::vector<Box> parts(kParts, start);
  const int64_t rest = nnodes - 1;
#pragma omp parallel for schedule(static)
  for (int64_t p = 0; p < kParts; ++p) {
    const int64_t end = 1 + rest * (p + 1) / kParts;
    for (int64_t i = 1 + rest * p / kParts; i < end; ++i) fold(parts[p], coords + 3 * i, coords + 3 * i);
  }
  Box box = start;
  for (const Box& part : parts) fold(box, part.min, part.max);
  for (int axis = 0; axis < 3; ++axis) {
    min[axis] = box.min[axis];
    max[axis] = box.max[axis];
  }
}

void log_node_box(const char* prefix, const float min[3], const float max[3]) {
  filter_message(kRunLog, "%s max -> %8.2f, %8.2f, %8.2f\n", prefix, max[0], max[1], max[2]);
  filter_message(kRunLog, "%s min -> %8.2f, %8.2f, %8.2f\n", prefix, min[0], min[1], min[2]);
}

void set_node_box(Mesh& mesh) {
  node_box(mesh.m_coords.data(), mesh.m_nnodes, mesh.m_min, mesh.m_max);
  log_node_box("||||", mesh.m_min, mesh.m_max);
}

int64_t first_unordered_node(const int32_t* ids, int64_t nnodes) {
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
  mesh.nodesearch = 1;
  filter_message(kRunLog, "     mids[%10lld]        : %d\n", static_cast<long long>(first), mesh.m_ids[first]);
  filter_message(kRunLog, "     Fparam.nodesearch : %d\n", mesh.nodesearch);
}
