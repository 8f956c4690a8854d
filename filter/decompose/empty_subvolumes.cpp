/*
 * Counts the octree leaves without an element and, when they exceed half, folds leaf occupancy
 * upwards, eight children to a parent, until at most half of a depth's sub-volumes are empty. The
 * report runs this on the element counts that the distribution has filled in. It writes its notice
 * only when such a shallower depth is found.
 */
#include "decompose/empty_subvolumes.h"

#include <cassert>
#include <cstddef>

#include "io/notice.h"
#include "decompose/log_texts.h"

namespace morv {

namespace {

// Exactly half still passes: 4 empty of 8 does, 5 does not.
bool at_most_half_empty(int64_t empty, int64_t total) { return 2 * empty <= total; }

}  // namespace

EmptySubvolumes count_empty_subvolumes(int64_t n_layer, const std::vector<int32_t>& elems,
                                       const std::vector<int64_t>* earlier) {
  const int64_t total = static_cast<int64_t>(elems.size());
  assert(n_layer >= 0 && total == int64_t{1} << (3 * n_layer));
  assert(earlier == nullptr || earlier->empty() || earlier->size() == elems.size());
  const bool with_earlier = earlier != nullptr && !earlier->empty();
  // A leaf that only earlier blocks filled counts as occupied.
  auto holds = [&](int64_t s) { return elems[s] > 0 || (with_earlier && (*earlier)[s] > 0); };
  int64_t empty = 0;
#pragma omp parallel for schedule(static) reduction(+ : empty)
  for (int64_t s = 0; s < total; ++s) empty += holds(s) ? 0 : 1;

  EmptySubvolumes result{empty, total, n_layer};
  if (at_most_half_empty(empty, total)) return result;
  // Sub-volume s of depth d - 1 has the children 8s .. 8s + 7 at depth d;
  // `occupied` holds the depth d - 1 of the loop, folded in place.
  result.half_full_depth = -1;
  std::vector<uint8_t> occupied(static_cast<size_t>(total / 8));
  for (int64_t s = 0; s < total; ++s) occupied[s / 8] |= holds(s) ? 1 : 0;
  for (int64_t depth = n_layer - 1, volumes = total / 8; depth >= 0; --depth, volumes /= 8) {
    // The first pass already has its depth. Later folds are safe in place because parent s is
    // written after its children are read, and later parents read only higher entries.
    if (depth < n_layer - 1) {
      for (int64_t s = 0; s < volumes; ++s) {
        uint8_t any = 0;
        for (int64_t child = 8 * s; child < 8 * s + 8; ++child) any |= occupied[child];
        occupied[s] = any;
      }
    }
    int64_t held = 0;
    for (int64_t s = 0; s < volumes; ++s) held += occupied[s];
    // With 20 of 64 leaves held, spread over 4 octants, depth 2 fails (88 > 64) and depth 1 passes
    // (8 <= 8).
    if (held > 0 && at_most_half_empty(volumes - held, volumes)) {
      result.half_full_depth = depth;
      break;
    }
  }
  return result;
}

void report_empty_subvolumes(const Decomposition& dec, const std::vector<int64_t>* earlier) {
  const EmptySubvolumes counted = count_empty_subvolumes(dec.n_layer, dec.m_elems_per_subvolume, earlier);
  if (at_most_half_empty(counted.empty, counted.total) || counted.half_full_depth < 0) return;
  filter_notice(kEmptySubvolumesNotice, static_cast<long long>(counted.empty), static_cast<long long>(counted.total),
                static_cast<long long>(counted.half_full_depth));
}

}  // namespace morv
