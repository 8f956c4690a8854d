/*
 * NodeNumbering::plan tests the node lists, picks one of three lookups and bounds the threads; it
 * has to run before LocalNumbers::set, which follows its choice. With a table, set has the numbers
 * filled in and keeps a pointer to it for operator[]. With the bitmap, set builds bits and running
 * counts from which operator[] computes a number. The shared table is written by several threads
 * at once, which works because disjoint lists touch different entries.
 */
#include "writers/local_numbers.h"

#include <omp.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <new>

#include "decompose/node_sets.h"
#include "decompose/log_texts.h"
#include "io/allocation.h"
#include "io/filter_message.h"
#include "writers/log_texts.h"

namespace morv {

namespace {

// A list's bitmap and counts stay within 12 bytes per node of the list.
constexpr int64_t kDenseRange = 64;

bool within_entries(const Decomposition& dec, const SubVolume& v) {
  return v.node_offset >= 0 && v.nodes >= 0 &&
         v.node_offset + v.nodes <= static_cast<int64_t>(dec.m_subvolume_nodes.size());
}

bool dense_and_ascending(const int32_t* nodes, int64_t count) {
  if (count == 0) return true;
  // The two ends alone reject a sparse list: 10 nodes may span at most 640. Ends in descending
  // order pass here and are left to the loop.
  if (int64_t{nodes[count - 1]} - nodes[0] + 1 > kDenseRange * count) return false;
  for (int64_t i = 1; i < count; ++i) {
    // Equal neighbours fail too: a repeated node would set one bit for two places, and the numbers
    // after it would come out one short.
    if (nodes[i] <= nodes[i - 1]) return false;
  }
  return true;
}

bool lists_are_dense(const Decomposition& dec, const std::vector<SubVolume>& volumes) {
  const int64_t count = static_cast<int64_t>(volumes.size());
  int dense = 1;
#pragma omp parallel for schedule(dynamic, 1) reduction(min : dense) if (count > 1)
  for (int64_t s = 0; s < count; ++s) {
    const SubVolume& v = volumes[static_cast<size_t>(s)];
    if (!dense_and_ascending(dec.m_subvolume_nodes.data() + v.node_offset, v.nodes)) dense = 0;
  }
  return dense == 1;
}

// Whether no mesh node is in two of the lists (all of them valid node
// indices): a bit per node, set by whichever list has it first.
bool lists_are_disjoint(const Decomposition& dec, const std::vector<SubVolume>& volumes, int64_t nnodes) {
  int64_t entries = 0;
  for (const SubVolume& v : volumes) entries += v.nodes;
  if (entries > nnodes) return false;
  const size_t words = static_cast<size_t>((nnodes + 63) / 64);
  std::unique_ptr<std::atomic<uint64_t>[]> seen;
  try {
    seen.reset(new std::atomic<uint64_t>[words]);
  } catch (const std::bad_alloc&) {
    return false;  // then the tables of the other ways
  }
  for (size_t w = 0; w < words; ++w) seen[w].store(0, std::memory_order_relaxed);
  const int64_t count = static_cast<int64_t>(volumes.size());
  int disjoint = 1;
#pragma omp parallel for schedule(dynamic, 1) reduction(min : disjoint) if (count > 1)
  for (int64_t s = 0; s < count; ++s) {
    const SubVolume& v = volumes[static_cast<size_t>(s)];
    const int32_t* nodes = dec.m_subvolume_nodes.data() + v.node_offset;
    for (int64_t i = 0; i < v.nodes; ++i) {
      const uint64_t bit = uint64_t{1} << (nodes[i] & 63);
      // The range test comes first, so that an index outside the mesh never reaches seen. A node
      // repeated within one list also ends the search.
      if (nodes[i] < 0 || nodes[i] >= nnodes ||
          (seen[static_cast<size_t>(nodes[i] >> 6)].fetch_or(bit, std::memory_order_relaxed) & bit) != 0) {
        disjoint = 0;
        break;
      }
    }
  }
  return disjoint == 1;
}

}  // namespace

bool NodeNumbering::plan(const Decomposition& dec, const std::vector<SubVolume>& volumes, int64_t nnodes,
                         int64_t connectsize, int most_threads) {
  nnodes_ = nnodes;
  shared_ = {};
  const bool valid = std::all_of(volumes.begin(), volumes.end(),
                                 [&](const SubVolume& v) { return within_entries(dec, v); });
  if (valid && lists_are_disjoint(dec, volumes, nnodes)) {
    kind_ = Kind::kShared;
    threads_ = most_threads;
    return allocate_array(shared_, nnodes, kNodesTransAllocation);
  }
  if (valid && lists_are_dense(dec, volumes)) {
    kind_ = Kind::kBitmap;
    threads_ = most_threads;
    return true;
  }
  kind_ = Kind::kTable;
  // With 1,000,000 nodes and 8,000,000 connectivity entries this gives 3 + 8 = 11 tables, so 16
  // threads become 11. A mesh without nodes gets one, which avoids dividing by zero.
  const int64_t tables = nnodes > 0 ? 3 + connectsize / nnodes : 1;
  threads_ = static_cast<int>(std::min<int64_t>(most_threads, tables));
  return true;
}

bool LocalNumbers::set(const Decomposition& dec, const SubVolume& v) {
  switch (numbering_.kind()) {
    case NodeNumbering::Kind::kShared:
    case NodeNumbering::Kind::kTable: {
      std::vector<int32_t>* table = &numbering_.shared_table();
      if (numbering_.kind() == NodeNumbering::Kind::kTable) {
        table = &own_table_;
        // Allocated at the thread's first sub-volume and kept for its later ones.
        if (table->empty() && !allocate_array(*table, numbering_.nnodes(), kNodesTransAllocation)) return false;
      }
      table_ = table->data();
      if (!set_node_in_subvolume(dec, v.nodes, v.node_offset, *table)) {
        filter_message(kErrorLog, kSetNodeInSubvolumeError);
        return false;
      }
      return true;
    }
    case NodeNumbering::Kind::kBitmap:
      break;
  }
  if (v.nodes < 1) return true;
  const int32_t* nodes = dec.m_subvolume_nodes.data() + v.node_offset;
  low_ = nodes[0];
  const size_t words = static_cast<size_t>((int64_t{nodes[v.nodes - 1]} - low_) / 64 + 1);
  try {
    // The bits of the previous sub-volume must go; counted_ needs no clearing, since the last loop
    // fills every word.
    bits_.assign(words, 0);
    counted_.resize(words);
  } catch (const std::bad_alloc&) {
    report_allocation_failure(kNodesTransAllocation);
    return false;
  }
  for (int64_t i = 0; i < v.nodes; ++i) {
    const int64_t at = nodes[i] - low_;
    bits_[static_cast<size_t>(at >> 6)] |= uint64_t{1} << (at & 63);
  }
  // Nodes 100, 103 and 170 give low_ 100, bits 0 and 3 in word 0 and bit 6 in word 1. counted_
  // becomes 0 and 2, so node 170 gets 2 + 0 + 1 = 3.
  int32_t before = 0;
  for (size_t w = 0; w < words; ++w) {
    counted_[w] = before;
    before += __builtin_popcountll(bits_[w]);
  }
  return true;
}

}  // namespace morv
