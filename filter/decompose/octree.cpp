#include "decompose/octree.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "io/filter_message.h"
#include "io/allocation.h"
#include "decompose/log_texts.h"

namespace morv {

// The lower layer follows the corners of a hexahedron's base; the upper
// layer runs the other way round.
const int kChildOctant[8][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0},
                                {0, 1, 1}, {1, 1, 1}, {1, 0, 1}, {0, 0, 1}};

namespace {

// Child k whose octant is (x, y, z), indexed by x + 2y + 4z.
const int kChildOfOctant[8] = {0, 1, 3, 2, 7, 6, 4, 5};

void set_child_box(const tree_node& parent, int k, tree_node& child) {
  for (int a = 0; a < 3; ++a) {
    const float mid = octree_mid(parent.min[a], parent.max[a]);
    child.min[a] = kChildOctant[k][a] ? mid : parent.min[a];
    child.max[a] = kChildOctant[k][a] ? parent.max[a] : mid;
  }
}

}  // namespace

int64_t octree_node_count(int64_t n_layer) {
  int64_t level_nodes = 1;
  int64_t total = 1;
  for (int64_t d = 0; d < std::min(n_layer, kMaxOctreeDepth); ++d) {
    level_nodes *= 8;
    total += level_nodes;
  }
  return total;
}

bool create_tree_struct(int64_t n_layer, const float min[3], const float max[3], int64_t& total,
                        std::vector<tree_node>& tree) {
  const int64_t depth = std::max<int64_t>(n_layer, 0);
  std::vector<tree_node>().swap(tree);  // never hold the old tree and the new one at once
  if (depth > kMaxOctreeDepth) {
    total = 0;
    filter_message(kErrorLog, kOctreeDepthError,
                   static_cast<long long>(n_layer), static_cast<long long>(kMaxOctreeDepth));
    return false;
  }
  total = octree_node_count(depth);
  try {
    tree.resize(static_cast<size_t>(total));
  } catch (const std::bad_alloc&) {
    report_allocation_failure(kTreeAllocation);
    return false;
  }

  tree_node& root = tree[0];
  for (int a = 0; a < 3; ++a) {
    root.min[a] = min[a];
    root.max[a] = max[a];
  }
  root.parent = -1;
  // Level by level: the parents of a level are complete before their
  // children are made, and each child is written by one iteration only.
  int64_t level_first = 0;
  int64_t level_nodes = 1;
  for (int64_t d = 0; d < depth; ++d) {
    const int64_t first = level_first;
    const int64_t count = level_nodes;
#pragma omp parallel for schedule(static)
    for (int64_t p = first; p < first + count; ++p) {
      tree_node& parent = tree[p];
      parent.nchild = 8;
      for (int k = 0; k < 8; ++k) {
        const int32_t c = static_cast<int32_t>(8 * p + 1 + k);
        tree_node& child = tree[c];
        parent.child[k] = c;
        child.parent = static_cast<int32_t>(p);
        child.nchild = 0;
        set_child_box(parent, k, child);
      }
    }
    level_first += level_nodes;
    level_nodes *= 8;
  }
  return true;
}

OctreeLocator::OctreeLocator(const std::vector<tree_node>& tree, int64_t n_layer)
    : depth_(static_cast<int>(std::min(std::max<int64_t>(n_layer, 0), kMaxOctreeDepth))),
      last_slot_((1 << depth_) - 1),
      first_leaf_(static_cast<int32_t>(octree_node_count(depth_) - (int64_t{1} << (3 * depth_)))) {
  for (int a = 0; a < 3; ++a) {
    // The interval at heap position h of axis a is the box, on that axis,
    // of any tree node reached by the same choices on a (here: lower halves
    // on the other two axes).
    for (int d = 0; d < depth_; ++d) {
      for (int path = 0; path < (1 << d); ++path) {
        int64_t node = 0;
        for (int level = 0; level < d; ++level) {
          const int upper = (path >> (d - 1 - level)) & 1;
          node = 8 * node + 1 + kChildOfOctant[upper << a];
        }
        heap_mid_[a][(1 << d) | path] = octree_mid(tree[node].min[a], tree[node].max[a]);
      }
    }
    // In-order: heap position h at depth d holds the slot boundary
    // (2 * path + 1) << (depth - 1 - d).
    for (int h = 1; h <= last_slot_; ++h) {
      int d = 0;
      while ((h >> (d + 1)) != 0) ++d;
      const int path = h - (1 << d);
      sorted_mid_[a][((2 * path + 1) << (depth_ - 1 - d)) - 1] = heap_mid_[a][h];
    }
    for (int s = 1; s < last_slot_; ++s) {
      if (!(sorted_mid_[a][s - 1] <= sorted_mid_[a][s])) sorted_ = false;
    }
    lo_[a] = tree[0].min[a];
    const double width = static_cast<double>(tree[0].max[a]) - lo_[a];
    scale_[a] = width > 0 && std::isfinite(width) ? (last_slot_ + 1) / width : 0;
  }
  for (int s = 0; s < kSlots; ++s) {
    for (int b = 0; b < kMaxOctreeDepth; ++b) spread_[s] |= static_cast<uint32_t>((s >> b) & 1) << (3 * b);
  }
  for (int octants = 0; octants < 4096; ++octants) {
    for (int digit = 0; digit < 4; ++digit) {
      const int child = kChildOfOctant[(octants >> (3 * digit)) & 7];
      child_digits_[octants] = static_cast<uint16_t>(child_digits_[octants] | child << (3 * digit));
    }
  }
}

int32_t OctreeLocator::walk_down(float x, float y, float z) const {
  int32_t hx = 1;
  int32_t hy = 1;
  int32_t hz = 1;
  int32_t leaf = 0;
  for (int d = 0; d < depth_; ++d) {
    // Strict comparisons: a coordinate on the plane, or a NaN, goes low.
    const int ux = x > heap_mid_[0][hx];
    const int uy = y > heap_mid_[1][hy];
    const int uz = z > heap_mid_[2][hz];
    hx = 2 * hx + ux;
    hy = 2 * hy + uy;
    hz = 2 * hz + uz;
    leaf = 8 * leaf + 1 + kChildOfOctant[ux | uy << 1 | uz << 2];
  }
  return leaf;
}

}  // namespace morv
