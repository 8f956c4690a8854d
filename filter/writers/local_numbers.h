// The local numbers of a sub-volume's nodes in its geometry: 1 + the
// node's place in the sub-volume's node list, looked up by mesh node index.
#pragma once

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "decompose/decomposition.h"
#include "decompose/subvolumes.h"

namespace morv {

// How the geometry writers of a pass look the numbers up, chosen from the
// node lists once:
//  - shared: no node is in two sub-volumes (every cell corner a node of its
//    own), so one table of all mesh nodes serves every thread;
//  - bitmap: every list is ascending and dense (its node range at most 64
//    times its length), so a bitmap over the range, counted, gives each
//    node's place, and no thread needs a table of all mesh nodes;
//  - table: otherwise each thread keeps a table of all mesh nodes, and the
//    tables together take no more than the mesh's coordinates and
//    connectivity, which bounds the threads.
class NodeNumbering {
 public:
  enum class Kind { kShared, kBitmap, kTable };

  // False after the allocation message.
  bool plan(const Decomposition& dec, const std::vector<SubVolume>& volumes, int64_t nnodes,
            int64_t connectsize, int most_threads);

  Kind kind() const { return kind_; }
  int threads() const { return threads_; }
  int64_t nnodes() const { return nnodes_; }
  std::vector<int32_t>& shared_table() { return shared_; }

 private:
  Kind kind_ = Kind::kTable;
  int threads_ = 1;
  int64_t nnodes_ = 0;
  std::vector<int32_t> shared_;
};

// One thread's numbering of the sub-volume it writes.
class LocalNumbers {
 public:
  explicit LocalNumbers(NodeNumbering& numbering) : numbering_(numbering) {}

  // Numbers the nodes of sub-volume v. False after the error line.
  bool set(const Decomposition& dec, const SubVolume& v);

  // The local number of mesh node `node` (from 0), which must be a node of
  // the sub-volume set last.
  int32_t operator[](int64_t node) const {
    if (table_ != nullptr) return table_[node];
    const int64_t at = node - low_;
    assert(at >= 0 && static_cast<size_t>(at >> 6) < bits_.size());
    const uint64_t below = bits_[static_cast<size_t>(at >> 6)] & ((uint64_t{1} << (at & 63)) - 1);
    return counted_[static_cast<size_t>(at >> 6)] + __builtin_popcountll(below) + 1;
  }

 private:
  NodeNumbering& numbering_;
  const int32_t* table_ = nullptr;  // the shared table or own_table_
  std::vector<int32_t> own_table_;
  int64_t low_ = 0;               // the first node of the sub-volume
  std::vector<uint64_t> bits_;    // the nodes, from low_ on
  std::vector<int32_t> counted_;  // the nodes in the words before each
};

}  // namespace morv
