// The sub-volume decomposition of a pass: the octree, the element list of
// every sub-volume and its node set with the local numbering.
#pragma once

#include <cstdint>
#include <vector>

namespace morv {

// One octree node: upper corner first, then lower corner.
struct tree_node {
  float max[3];
  float min[3];
  int32_t nchild;
  int32_t child[8];
  int32_t parent;
};

struct Decomposition {
  int64_t n_layer = 0;     // depth of the octree
  int32_t m_nvolumes = 0;  // 8^n_layer sub-volumes, the leaves of the tree
  int64_t m_octree_nodes = 0;
  std::vector<tree_node> m_octree;

  std::vector<int32_t> m_elem_leaf;  // octree leaf of each element
  std::vector<int32_t> m_elems_per_subvolume;
  // Element list of every sub-volume, in ascending element order: list s is
  // m_subvolume_elist[m_subvolume_elist_start[s] .. m_subvolume_elist_start[s+1]).
  std::vector<int32_t> m_subvolume_elist;
  std::vector<int64_t> m_subvolume_elist_start;
  std::vector<int32_t> m_cell_origin;  // first corner (from 1) of each grid cell

  std::vector<int32_t> m_nodes_per_subvolume;
  std::vector<int32_t> m_conns_per_subvolume;
  std::vector<int32_t> m_subvolume_nodes;  // node index (from 0), sub-volume after sub-volume
  std::vector<int32_t> m_subvolume_trans;  // local number (from 1) of each entry
  std::vector<int32_t> m_subvolume_elems;  // element index (from 0), sub-volume after sub-volume
  int64_t prov_len = 0;
  int64_t prov_len_e = 0;

  // Index in m_octree of the leaf of sub-volume 0.
  int64_t first_leaf() const { return m_octree_nodes - m_nvolumes; }
};

}  // namespace morv
