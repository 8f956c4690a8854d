// The local numbers of a sub-volume's nodes in its geometry: 1 + the
// node's place in the sub-volume's node list, looked up by mesh node index.
#pragma once

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "decompose/decomposition.h"
#include "decompose/subvolumes.h"

// Whether every sub-volume's node list is ascending and dense (its node
// range at most 64 times its length), so that LocalNumbers needs no table
// of all mesh nodes: a bitmap over the range, counted, gives each node's
// place.
bool node_lists_are_dense(const Decomposition& dec, const std::vector<SubVolume>& volumes);

class LocalNumbers {
 public:
  // `dense`: node_lists_are_dense held; otherwise a table of all
  // `nnodes` mesh nodes is kept.
  LocalNumbers(bool dense, int64_t nnodes) : dense_(dense), nnodes_(nnodes) {}

  // Numbers the nodes of sub-volume v. False after the error line.
  bool set(const Decomposition& dec, const SubVolume& v);

  // The local number of mesh node `node` (from 0), which must be a node of
  // the sub-volume set last.
  int32_t operator[](int64_t node) const {
    if (!dense_) return table_[static_cast<size_t>(node)];
    const int64_t at = node - low_;
    assert(at >= 0 && static_cast<size_t>(at >> 6) < bits_.size());
    const uint64_t below = bits_[static_cast<size_t>(at >> 6)] & ((uint64_t{1} << (at & 63)) - 1);
    return counted_[static_cast<size_t>(at >> 6)] + __builtin_popcountll(below) + 1;
  }

 private:
  bool dense_;
  int64_t nnodes_;
  std::vector<int32_t> table_;  // by mesh node, when not dense
  int64_t low_ = 0;             // the first node of the sub-volume
  std::vector<uint64_t> bits_;  // the nodes, from low_ on
  std::vector<int32_t> counted_;  // the nodes in the words before each
};
