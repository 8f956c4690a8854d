// The complete octree of sub-volumes over the mesh bounding box.
#pragma once

#include <cstdint>
#include <vector>

#include "conversion_state.h"

// Builds the breadth-first complete octree of depth n_layer (0 to 8) over
// the box [min, max]: node i has the children 8i+1 .. 8i+8, the leaves are
// the last 8^n_layer nodes. `total` receives the node count before anything
// is allocated. Returns 0, or 255 after "can not allocate memory(tree).\n".
int create_tree_struct(int64_t n_layer, const float min[3], const float max[3], int64_t& total,
                       std::vector<tree_node>& tree);

// Midpoint of an axis of a node's box: the sum rounded to float32, halved.
// Construction and location both use this, so a point on a dividing plane
// always goes to the same side.
inline float octree_mid(float lo, float hi) {
  float sum = lo + hi;
  return sum * 0.5f;
}

// Point location in an octree built by create_tree_struct.
class OctreeLocator {
 public:
  OctreeLocator(const std::vector<tree_node>& tree, int64_t n_layer);
  // Index in the tree of the leaf that holds the point. On every axis a
  // coordinate above the midpoint goes to the upper half, one on it or a NaN
  // to the lower half; a point outside the box lands in the nearest
  // boundary leaf.
  int32_t leaf_of(float x, float y, float z) const;
};
