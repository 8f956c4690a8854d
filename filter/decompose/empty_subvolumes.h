// The sub-volumes that no element is assigned to. Each element goes to the
// leaf of one point of its own, and an octree of any smaller depth over the
// same box divides it by the same planes, so an octree node holds an
// element exactly when one of its children does: the empty sub-volumes of
// every smaller depth follow from the leaves'.
#pragma once

#include <cstdint>
#include <vector>

#include "decompose/decomposition.h"

namespace morv {

struct EmptySubvolumes {
  int64_t empty = 0;  // leaves without an element
  int64_t total = 0;  // 8^n_layer
  // The deepest depth at which at most half of the sub-volumes would be
  // empty: n_layer itself when at most half are; -1 when no leaf holds an
  // element.
  int64_t half_full_depth = -1;
};

// From the element count of every leaf of an octree of depth n_layer (in
// sub-volume order), and `earlier` when not null: the element counts of
// the blocks converted before into the same sub-volumes.
EmptySubvolumes count_empty_subvolumes(int64_t n_layer, const std::vector<int32_t>& elems,
                                       const std::vector<int64_t>* earlier);

// The notice of a decomposition that leaves more than half of its
// sub-volumes empty: how many, and the deepest n_layer that would not.
void report_empty_subvolumes(const Decomposition& dec, const std::vector<int64_t>* earlier);

}  // namespace morv
