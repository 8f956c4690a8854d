#include "decompose/empty_subvolumes.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace morv;

namespace {

// Sub-volume s of depth d holds the children 8s .. 8s + 7 at depth d + 1,
// the first four in the lower half of z.
struct EmptyCase {
  const char* name;
  int64_t n_layer;
  std::function<bool(int64_t)> holds;          // leaves with elements
  std::function<bool(int64_t)> earlier_holds;  // of the blocks before; null: none
  int64_t empty;
  int64_t half_full_depth;
};

const std::vector<EmptyCase>& empty_cases() {
  static const std::vector<EmptyCase> cases = {
      {"EveryLeafHeld", 1, [](int64_t) { return true; }, nullptr, 0, 1},
      {"HalfTheLeavesHeld", 1, [](int64_t s) { return s < 4; }, nullptr, 4, 1},
      // A flat mesh: the lower z half of the lower z half.
      {"OneLayerOfLeaves", 2, [](int64_t s) { return s % 8 < 4 && s / 8 < 4; }, nullptr, 48, 1},
      {"OneLeafOfThree", 3, [](int64_t s) { return s == 300; }, nullptr, 511, 0},
      {"TwoLeavesInEveryOtherNode", 2, [](int64_t s) { return s % 16 < 2; }, nullptr, 56, 1},
      {"NoElement", 2, [](int64_t) { return false; }, nullptr, 64, -1},
      {"EarlierBlocksFillTheRest", 1, [](int64_t s) { return s < 2; }, [](int64_t s) { return s >= 2; }, 0, 1},
      {"EarlierBlocksInTheSameLeaves", 2, [](int64_t s) { return s < 8; }, [](int64_t s) { return s < 8; }, 56,
       0},
  };
  return cases;
}

class EmptySubvolumesCount : public ::testing::TestWithParam<size_t> {};

TEST_P(EmptySubvolumesCount, FollowsFromTheLeaves) {
  const EmptyCase& c = empty_cases()[GetParam()];
  const int64_t total = int64_t{1} << (3 * c.n_layer);
  std::vector<int32_t> elems(static_cast<size_t>(total));
  std::vector<int64_t> earlier;
  for (int64_t s = 0; s < total; ++s) {
    elems[s] = c.holds(s) ? 3 : 0;
    if (c.earlier_holds) earlier.push_back(c.earlier_holds(s) ? 2 : 0);
  }
  const EmptySubvolumes counted = count_empty_subvolumes(c.n_layer, elems, c.earlier_holds ? &earlier : nullptr);
  EXPECT_EQ(counted.total, total);
  EXPECT_EQ(counted.empty, c.empty);
  EXPECT_EQ(counted.half_full_depth, c.half_full_depth);
}

INSTANTIATE_TEST_SUITE_P(Cases, EmptySubvolumesCount, ::testing::Range<size_t>(0, empty_cases().size()),
                         [](const ::testing::TestParamInfo<size_t>& info) {
                           return std::string(empty_cases()[info.param].name);
                         });

}  // namespace
