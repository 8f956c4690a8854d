// The box around the nodes of a mesh, and the node-id order check.
#pragma once

#include <cstdint>
#include <vector>

#include "mesh/mesh.h"

namespace morv {

// Widens the box min / max by the points point(i), i < count (each x, y,
// z), with strict comparisons: parts of the points are folded in order, so
// the box is that of one pass over them, down to the sign of a zero, for
// any number of threads.
template <class Point>
void widen_box(int64_t count, Point point, float min[3], float max[3]) {
  struct Box {
    float min[3];
    float max[3];
  };
  auto fold = [](Box& box, const float* low, const float* high) {
    for (int axis = 0; axis < 3; ++axis) {
      if (low[axis] < box.min[axis]) box.min[axis] = low[axis];
      if (high[axis] > box.max[axis]) box.max[axis] = high[axis];
    }
  };
  const int64_t kParts = 64;
  Box start;
  for (int axis = 0; axis < 3; ++axis) {
    start.min[axis] = min[axis];
    start.max[axis] = max[axis];
  }
  std::vector<Box> parts(kParts, start);
#pragma omp parallel for schedule(static)
  for (int64_t p = 0; p < kParts; ++p) {
    const int64_t end = count * (p + 1) / kParts;
    for (int64_t i = count * p / kParts; i < end; ++i) {
      const float* xyz = point(i);
      fold(parts[p], xyz, xyz);
    }
  }
  Box box = start;
  for (const Box& part : parts) fold(box, part.min, part.max);
  for (int axis = 0; axis < 3; ++axis) {
    min[axis] = box.min[axis];
    max[axis] = box.max[axis];
  }
}

// Box of the first `nnodes` nodes of `coords` (x, y, z per node): from node
// 0 on, a strictly smaller or larger coordinate moves a side. Leaves min and
// max as they are when there are no nodes. The same box, down to the sign
// of a zero, for any number of threads.
void node_box(const float* coords, int64_t nnodes, float min[3], float max[3]);

// "<prefix> max -> x, y, z" and "<prefix> min -> x, y, z" in the run log.
void log_node_box(const char* prefix, const float min[3], const float max[3]);

// m_min / m_max over all nodes, logged with the prefix "||||".
void set_node_box(Mesh& mesh);

// Index of the first node whose id is not its position + 1, or -1.
int64_t first_unordered_node(const int32_t* ids, int64_t nnodes);

// The node-id check of the mesh readers: at the first node whose id is not
// its position + 1, sets mesh.nodesearch and logs that node. Ids 1..N in
// order leave mesh.nodesearch as it is.
void check_node_order(Mesh& mesh);

}  // namespace morv
