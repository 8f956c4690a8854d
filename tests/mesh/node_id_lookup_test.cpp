/*
 * Compares NodeIdLookup with a plain linear search over the same ids, under both rules for
 * duplicates, and checks extreme ids and an empty mesh against fixed numbers.
 */
#include "mesh/node_id_lookup.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

using namespace morv;

namespace {

// The search as the node ids are meant: the first (or last) node whose id
// matches, counted from 1; 0 when none.
int32_t direct_search(const std::vector<int32_t>& ids, int32_t id, bool last) {
  int32_t found = 0;
  for (size_t i = 0; i < ids.size(); ++i) {
    if (ids[i] != id) continue;
    found = static_cast<int32_t>(i + 1);
    // Without the break each later match overwrites the earlier one: for ids {5, 5} and id 5 the
    // result is 1 with it and 2 without.
    if (!last) break;
  }
  return found;
}

TEST(NodeIdLookup, EqualsDirectSearchWithDuplicatesAndGaps) {
  std::mt19937 random(7);
  for (int round = 0; round < 20; ++round) {
    const int count = 1 + round * 37;
    std::uniform_int_distribution<int32_t> id_of(-5, count);  // duplicates, gaps, negatives
    std::vector<int32_t> ids(count);
    for (int32_t& id : ids) id = id_of(random);
    NodeIdLookup first(ids.data(), count, NodeIdLookup::kFirstWins);
    NodeIdLookup last(ids.data(), count, NodeIdLookup::kLastWins);
    // Runs from below the smallest id drawn to above the largest, so misses on both sides must
    // give 0.
    for (int32_t id = -8; id <= count + 3; ++id) {
      ASSERT_EQ(first.number(id), direct_search(ids, id, false)) << id;
      ASSERT_EQ(last.number(id), direct_search(ids, id, true)) << id;
    }
  }
}

TEST(NodeIdLookup, ExtremeIdsAndEmptyMesh) {
  // The distance between these two ids does not fit in int32_t.
  std::vector<int32_t> ids = {INT32_MAX, INT32_MIN, 10, 20, 30};
  NodeIdLookup lookup(ids.data(), 5, NodeIdLookup::kFirstWins);
  EXPECT_EQ(lookup.number(INT32_MAX), 1);
  EXPECT_EQ(lookup.number(INT32_MIN), 2);
  EXPECT_EQ(lookup.number(30), 5);
  EXPECT_EQ(lookup.number(0), 0);
  NodeIdLookup empty(nullptr, 0, NodeIdLookup::kLastWins);
  EXPECT_EQ(empty.number(1), 0);
}

}  // namespace
