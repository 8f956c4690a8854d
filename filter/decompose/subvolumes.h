// The sub-volumes of a decomposition with their places in the shared node
// and element lists.
#pragma once

#include <omp.h>

#include <cstdint>

#include "decompose/decomposition.h"

namespace morv {

// Loops over the nodes or elements of one sub-volume run in parallel only
// from this many iterations on: below it, waking the threads costs more than
// the loop (a deep octree has hundreds of thousands of small sub-volumes).
const int64_t kParallelMinimum = 1 << 14;

// body(i) for i < n: on all threads from kParallelMinimum iterations on,
// unless already on one thread of many; else in this thread, without
// entering the OpenMP runtime at all (a deep octree calls this hundreds
// of thousands of times).
template <class Body>
void for_each_index(int64_t n, Body body) {
  if (n >= kParallelMinimum && !omp_in_parallel()) {
#pragma omp parallel for schedule(static)
    for (int64_t i = 0; i < n; ++i) body(i);
  } else {
    for (int64_t i = 0; i < n; ++i) body(i);
  }
}

struct SubVolume {
  int32_t index;  // from 0; its number in file names is index + 1
  int32_t leaf;   // its leaf in the octree
  int64_t nodes;
  int64_t elems;
  int64_t conns;
  int64_t node_offset;  // where its entries start in m_subvolume_nodes
  int64_t elem_offset;  // and in m_subvolume_elems
};

// Walks the sub-volumes in ascending order with running offsets.
class SubVolumeWalk {
 public:
  explicit SubVolumeWalk(const Decomposition& dec) : dec_(dec) {}
  SubVolume next() {
    SubVolume v;
    v.index = index_;
    v.leaf = static_cast<int32_t>(dec_.first_leaf() + index_);
    v.nodes = dec_.m_nodes_per_subvolume[index_];
    v.elems = dec_.m_elems_per_subvolume[index_];
    v.conns = dec_.m_conns_per_subvolume[index_];
    v.node_offset = node_offset_;
    v.elem_offset = elem_offset_;
    node_offset_ += v.nodes;
    elem_offset_ += v.elems;
    ++index_;
    return v;
  }

 private:
  const Decomposition& dec_;
  int32_t index_ = 0;
  int64_t node_offset_ = 0;
  int64_t elem_offset_ = 0;
};

}  // namespace morv
