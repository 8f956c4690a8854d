// The bitmap numbering of dense node lists gives every node the number
// that the table of all mesh nodes gives it.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "decompose/decomposition.h"
#include "decompose/node_sets.h"
#include "writers/local_numbers.h"

namespace {

// Sub-volumes of ascending node lists over `nnodes` mesh nodes, each list
// drawn with density `keep` from a window of the mesh.
Decomposition random_lists(std::mt19937& random, int64_t nnodes, int32_t lists, double keep,
                           std::vector<SubVolume>& volumes) {
  Decomposition dec;
  std::uniform_int_distribution<int64_t> start(0, nnodes - 1);
  std::bernoulli_distribution kept(keep);
  for (int32_t s = 0; s < lists; ++s) {
    SubVolume v{s, s, 0, 0, 0, static_cast<int64_t>(dec.m_subvolume_nodes.size()), 0};
    const int64_t first = start(random);
    for (int64_t node = first; node < nnodes && node < first + 5000; ++node) {
      if (!kept(random)) continue;
      dec.m_subvolume_nodes.push_back(static_cast<int32_t>(node));
      dec.m_subvolume_trans.push_back(static_cast<int32_t>(++v.nodes));
    }
    volumes.push_back(v);
  }
  return dec;
}

TEST(LocalNumbers, BitmapAndTableGiveEveryNodeTheSameNumber) {
  std::mt19937 random(7);
  const int64_t nnodes = 200000;
  for (double keep : {1.0, 0.5, 0.05, 0.002}) {
    std::vector<SubVolume> volumes;
    const Decomposition dec = random_lists(random, nnodes, 40, keep, volumes);
    volumes.push_back(SubVolume{40, 40, 0, 0, 0, static_cast<int64_t>(dec.m_subvolume_nodes.size()), 0});
    const bool dense = node_lists_are_dense(dec, volumes);
    EXPECT_EQ(dense, keep > 0.01) << keep;
    LocalNumbers bitmap(true, nnodes);
    LocalNumbers table(false, nnodes);
    for (const SubVolume& v : volumes) {
      if (dense) {
        ASSERT_TRUE(bitmap.set(dec, v));
      }
      ASSERT_TRUE(table.set(dec, v));
      for (int64_t i = 0; i < v.nodes; ++i) {
        const int32_t node = dec.m_subvolume_nodes[v.node_offset + i];
        ASSERT_EQ(table[node], i + 1);
        if (dense) {
          ASSERT_EQ(bitmap[node], i + 1) << "keep " << keep << ", node " << node;
        }
      }
    }
  }
}

TEST(LocalNumbers, ListsOutOfOrderOrOutsideTheEntriesNeedTheTable) {
  Decomposition dec;
  dec.m_subvolume_nodes = {3, 4, 2, 5};
  dec.m_subvolume_trans = {1, 2, 3, 4};
  EXPECT_TRUE(node_lists_are_dense(dec, {SubVolume{0, 0, 2, 1, 2, 0, 0}, SubVolume{1, 1, 2, 1, 2, 2, 0}}));
  EXPECT_FALSE(node_lists_are_dense(dec, {SubVolume{0, 0, 4, 1, 4, 0, 0}}));
  EXPECT_FALSE(node_lists_are_dense(dec, {SubVolume{0, 0, 3, 1, 3, 2, 0}}));
}

}  // namespace
