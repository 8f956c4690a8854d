// Translation of node ids (as an input file numbers its nodes) into node
// numbers (position in the node list, from 1), in n log n instead of a
// search over all nodes per connectivity entry.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

namespace morv {

class NodeIdLookup {
 public:
  // Which node an id names when several nodes carry it.
  enum Duplicates { kFirstWins, kLastWins };

  // Throws std::bad_alloc when the table does not fit.
  NodeIdLookup(const int32_t* ids, int64_t count, Duplicates rule);

  // The number (from 1) of the node with this id, or 0 when none has it.
  int32_t number(int32_t id) const;

 private:
  std::vector<std::pair<int32_t, int32_t>> by_id_;  // (id, number), ascending ids
};

}  // namespace morv
