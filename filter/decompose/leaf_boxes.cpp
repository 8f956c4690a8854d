/*
 * Shrinks or widens each octree leaf's box to the coordinates of its sub-volume's nodes, so the
 * node lists must be filled first.
 */
#include "decompose/leaf_boxes.h"

#include <cfloat>
#include <cstring>

#include "decompose/subvolumes.h"

namespace morv {

void set_structured_leaf_boxes(const Mesh& mesh, Decomposition& dec) {
  SubVolumeWalk walk(dec);
  for (int32_t s = 0; s < dec.m_nvolumes; ++s) {
    SubVolume v = walk.next();
    // Inverted limits let the first node set both ends on each axis.
    float low[3] = {FLT_MAX, FLT_MAX, FLT_MAX};
    float high[3] = {-FLT_MAX, -FLT_MAX, -FLT_MAX};
    for (int64_t i = 0; i < v.nodes; ++i) {
      // Widened before use, since three times a node index can exceed an int32.
      const float* xyz = &mesh.m_coords[3 * static_cast<int64_t>(dec.m_subvolume_nodes[v.node_offset + i])];
      for (int a = 0; a < 3; ++a) {
        if (xyz[a] < low[a]) low[a] = xyz[a];
        if (xyz[a] > high[a]) high[a] = xyz[a];
      }
    }
    tree_node& leaf = dec.m_octree[v.leaf];
    std::memcpy(leaf.min, low, sizeof low);
    std::memcpy(leaf.max, high, sizeof high);
  }
}

}  // namespace morv
