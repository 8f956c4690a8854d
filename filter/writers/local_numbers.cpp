#include "writers/local_numbers.h"

#include <omp.h>

#include <algorithm>
#include <new>

#include "decompose/node_sets.h"
#include "io/allocation.h"
#include "io/filter_message.h"

namespace {

// The bitmap of a list stays within a quarter of a table entry per node of
// the list, per word one 64-bit word and one count.
constexpr int64_t kDenseRange = 64;

bool dense_and_ascending(const int32_t* nodes, int64_t count) {
  if (count == 0) return true;
  if (int64_t{nodes[count - 1]} - nodes[0] + 1 > kDenseRange * count) return false;
  for (int64_t i = 1; i < count; ++i) {
    if (nodes[i] <= nodes[i - 1]) return false;
  }
  return true;
}

}  // namespace

bool node_lists_are_dense(const Decomposition& dec, const std::vector<SubVolume>& volumes) {
  const int64_t count = static_cast<int64_t>(volumes.size());
  int dense = 1;
#pragma omp parallel for schedule(dynamic, 1) reduction(min : dense) if (count > 1)
  for (int64_t s = 0; s < count; ++s) {
    const SubVolume& v = volumes[static_cast<size_t>(s)];
    if (v.node_offset < 0 || v.node_offset + v.nodes > static_cast<int64_t>(dec.m_subvolume_nodes.size()) ||
        !dense_and_ascending(dec.m_subvolume_nodes.data() + v.node_offset, v.nodes))
      dense = 0;
  }
  return dense == 1;
}

bool LocalNumbers::set(const Decomposition& dec, const SubVolume& v) {
  if (!dense_) {
    if (table_.empty() && !allocate_array(table_, nnodes_, "m_nodes_trans")) return false;
    if (set_node_in_subvolume(dec, v.nodes, v.node_offset, table_) != 0) {
      filter_message(kErrorLog, "set_node_in_subvolume error.\n");
      return false;
    }
    return true;
  }
  if (v.nodes < 1) return true;
  const int32_t* nodes = dec.m_subvolume_nodes.data() + v.node_offset;
  low_ = nodes[0];
  const size_t words = static_cast<size_t>((int64_t{nodes[v.nodes - 1]} - low_) / 64 + 1);
  try {
    bits_.assign(words, 0);
    counted_.resize(words);
  } catch (const std::bad_alloc&) {
    report_allocation_failure("m_nodes_trans");
    return false;
  }
  for (int64_t i = 0; i < v.nodes; ++i) {
    const int64_t at = nodes[i] - low_;
    bits_[static_cast<size_t>(at >> 6)] |= uint64_t{1} << (at & 63);
  }
  int32_t before = 0;
  for (size_t w = 0; w < words; ++w) {
    counted_[w] = before;
    before += __builtin_popcountll(bits_[w]);
  }
  return true;
}
