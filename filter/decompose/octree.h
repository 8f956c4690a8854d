// The complete octree of sub-volumes over the mesh bounding box.
#pragma once

#include <cstdint>
#include <vector>

#include "decompose/decomposition.h"

namespace morv {

// Deepest tree: 8^8 sub-volumes, 19,173,961 nodes (about 1.2 GB).
const int64_t kMaxOctreeDepth = 8;

// Octant (x, y, z halves, 0 lower and 1 upper) of child k of a node.
extern const int kChildOctant[8][3];

// Nodes of the tree of depth n_layer (0 to 8; negative is 0):
// 1 + 8 + ... + 8^n_layer.
int64_t octree_node_count(int64_t n_layer);

// Builds the breadth-first complete octree of depth n_layer (0 to 8; a
// negative depth is depth 0) over the box [min, max]: node i has the
// children 8i+1 .. 8i+8, the leaves are the last 8^n_layer nodes. `total`
// receives the node count before anything is allocated. False after
// "can not allocate memory(tree).\n" (or a message on a depth above 8).
[[nodiscard]] bool create_tree_struct(int64_t n_layer, const float min[3], const float max[3], int64_t& total,
                                      std::vector<tree_node>& tree);

// Midpoint of an axis of a node's box: the sum rounded to float32, halved.
// Construction and location both use this, so a point on a dividing plane
// always goes to the same side.
inline float octree_mid(float lo, float hi) {
  float sum = lo + hi;
  return sum * 0.5f;
}

// Point location in an octree built by create_tree_struct with the same
// depth, equal to the walk down the tree. The interval of a node on one
// axis depends only on the choices made on that axis above it, so each axis
// is a binary tree of its own 2^n - 1 midpoints. Read in order these are
// sorted (a float32 midpoint lies within its interval), and then the strict
// comparisons of the walk pick, on each
// axis, the slot after the last midpoint below the coordinate: found from
// a guess in one or two steps at any depth. The leaf index is then put
// together from the three slot numbers, level by level.
class OctreeLocator {
 public:
  OctreeLocator(const std::vector<tree_node>& tree, int64_t n_layer);
  // Index in the tree of the leaf that holds the point. On every axis a
  // coordinate above the midpoint goes to the upper half, one on it or a NaN
  // to the lower half; a point outside the box lands in the nearest
  // boundary leaf.
  int32_t leaf_of(float x, float y, float z) const {
    if (!sorted_) return walk_down(x, y, z);
    const uint32_t octants = spread_[slot(0, x)] | spread_[slot(1, y)] << 1 | spread_[slot(2, z)] << 2;
    return first_leaf_ + (child_digits_[octants & 4095] | child_digits_[octants >> 12] << 12);
  }

 private:
  static const int kSlots = 1 << kMaxOctreeDepth;

  // Number of midpoints of axis a that the coordinate lies above: a guess
  // from the box, then moved until it is exact (a NaN lies above none).
  int32_t slot(int a, float v) const {
    const float* mid = sorted_mid_[a];
    const double t = (static_cast<double>(v) - lo_[a]) * scale_[a];
    int32_t s = t > 0 ? (t < last_slot_ ? static_cast<int32_t>(t) : last_slot_) : 0;
    while (s > 0 && !(v > mid[s - 1])) --s;
    while (s < last_slot_ && v > mid[s]) ++s;
    return s;
  }
  // The walk itself, from the midpoints in heap order: for boxes whose
  // midpoints are not sorted (min above max, NaN bounds).
  int32_t walk_down(float x, float y, float z) const;

  int depth_ = 0;
  int32_t last_slot_ = 0;  // 2^depth - 1
  int32_t first_leaf_ = 0;
  bool sorted_ = true;
  // heap_mid_[a][h]: midpoint on axis a at heap position h (the root is 1,
  // the halves of h are 2h and 2h+1); sorted_mid_[a]: the same in order.
  float heap_mid_[3][kSlots] = {};
  float sorted_mid_[3][kSlots] = {};
  double lo_[3] = {};
  double scale_[3] = {};
  // Slot number with bit b moved to bit 3b; and four octants (x + 2y + 4z
  // in each 3-bit digit) as the four child numbers.
  uint32_t spread_[kSlots] = {};
  uint16_t child_digits_[4096] = {};
};

}  // namespace morv
