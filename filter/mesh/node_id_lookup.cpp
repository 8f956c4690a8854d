#include "mesh/node_id_lookup.h"

#include <algorithm>

namespace morv {

NodeIdLookup::NodeIdLookup(const int32_t* ids, int64_t count, Duplicates rule) {
  by_id_.resize(static_cast<size_t>(count));
  for (int64_t i = 0; i < count; ++i) by_id_[i] = {ids[i], static_cast<int32_t>(i + 1)};
  std::sort(by_id_.begin(), by_id_.end());
  // Among equal ids the numbers ascend: keep the first or the last of each run.
  size_t kept = 0;
  // Ids 7, 3, 7 sort to (3,2), (7,1), (7,3); kFirstWins keeps (7,1) and kLastWins keeps (7,3).
  for (size_t i = 0; i < by_id_.size(); ++i) {
    bool starts_run = kept == 0 || by_id_[kept - 1].first != by_id_[i].first;
    if (starts_run) by_id_[kept++] = by_id_[i];
    else if (rule == kLastWins) by_id_[kept - 1] = by_id_[i];
  }
  by_id_.resize(kept);
}

int32_t NodeIdLookup::number(int32_t id) const {
  // INT32_MIN sorts before every stored number, so the search lands on the pair of this id if
  // there is one.
  auto it = std::lower_bound(by_id_.begin(), by_id_.end(), std::make_pair(id, INT32_MIN));
  return it != by_id_.end() && it->first == id ? it->second : 0;
}

}  // namespace morv
