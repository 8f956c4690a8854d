// Every way of numbering a sub-volume's nodes gives each node 1 + its place
// in the sub-volume's node list, and the lists choose the way.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "decompose/decomposition.h"
#include "writers/local_numbers.h"

using namespace morv;

namespace {

// With the 40 lists used below, separate windows span 200000 / 40 = 5000 nodes, the same width as
// the overlapping ones, so the two sorts of case differ in overlap and not in window size.
const int64_t kNodes = 200000;

// Ascending node lists, each drawn with density `keep` from a window of the
// mesh nodes; with `apart`, the windows do not overlap, else each list is
// also the list of a second sub-volume.
Decomposition random_lists(std::mt19937& random, int32_t lists, double keep, bool apart,
                           std::vector<SubVolume>& volumes) {
  Decomposition dec;
  std::uniform_int_distribution<int64_t> start(0, kNodes - 1);
  std::bernoulli_distribution kept(keep);
  const int64_t window = apart ? kNodes / lists : 5000;
  for (int32_t s = 0; s < lists; ++s) {
    // The list starts at the current end of the shared node array; its node count starts at 0 and
    // grows as nodes are drawn.
    SubVolume v{s, s, 0, 0, 0, static_cast<int64_t>(dec.m_subvolume_nodes.size()), 0};
    const int64_t first = apart ? s * window : start(random);
    // A random start near the end of the mesh gives a window cut short at kNodes.
    for (int64_t node = first; node < kNodes && node < first + window; ++node) {
      if (!kept(random)) continue;
      dec.m_subvolume_nodes.push_back(static_cast<int32_t>(node));
      // The increment yields both the node's place counted from 1 and, after the last node, the
      // list's length.
      dec.m_subvolume_trans.push_back(static_cast<int32_t>(++v.nodes));
    }
    volumes.push_back(v);
    if (apart) continue;
    // The twin repeats the same nodes at an offset of its own, so every node drawn here belongs to
    // at least two lists.
    SubVolume twin = v;
    twin.node_offset = static_cast<int64_t>(dec.m_subvolume_nodes.size());
    // Reading by index holds up when push_back reallocates the array being read.
    for (int64_t i = 0; i < v.nodes; ++i) {
      dec.m_subvolume_nodes.push_back(dec.m_subvolume_nodes[v.node_offset + i]);
      dec.m_subvolume_trans.push_back(static_cast<int32_t>(i + 1));
    }
    volumes.push_back(twin);
  }
  // A sub-volume without nodes.
  const int32_t last = static_cast<int32_t>(volumes.size());
  volumes.push_back(SubVolume{last, last, 0, 0, 0, static_cast<int64_t>(dec.m_subvolume_nodes.size()), 0});
  return dec;
}

// A density and overlap of the lists, with the way of numbering that plan must choose for them.
struct Case {
  double keep;
  bool apart;
  NodeNumbering::Kind kind;
};

TEST(LocalNumbers, EveryWayGivesEveryNodeItsPlaceInTheList) {
  std::mt19937 random(7);
  // Separate lists share one numbering at either density. Overlapping ones depend on density: 0.05
  // keeps about 250 of 5000 nodes and takes the bitmap, 0.002 keeps about 10 and takes the table.
  const Case cases[] = {
      {1.0, true, NodeNumbering::Kind::kShared},  {0.002, true, NodeNumbering::Kind::kShared},
      {1.0, false, NodeNumbering::Kind::kBitmap}, {0.05, false, NodeNumbering::Kind::kBitmap},
      {0.5, false, NodeNumbering::Kind::kBitmap}, {0.002, false, NodeNumbering::Kind::kTable},
  };
  for (const Case& c : cases) {
    std::vector<SubVolume> volumes;
    const Decomposition dec = random_lists(random, 40, c.keep, c.apart, volumes);
    NodeNumbering numbering;
    ASSERT_TRUE(numbering.plan(dec, volumes, kNodes, 8 * kNodes, 15));
    EXPECT_EQ(numbering.kind(), c.kind) << c.keep;
    // Of the 15 threads asked for, the table is expected to use 11, the other ways all 15.
    EXPECT_EQ(numbering.threads(), c.kind == NodeNumbering::Kind::kTable ? 11 : 15);
    // One object serves all the sub-volumes in turn, so numbers left over from an earlier list
    // would show up in a later one.
    LocalNumbers numbers(numbering);
    for (const SubVolume& v : volumes) {
      ASSERT_TRUE(numbers.set(dec, v));
      for (int64_t i = 0; i < v.nodes; ++i) {
        const int32_t node = dec.m_subvolume_nodes[v.node_offset + i];
        ASSERT_EQ(numbers[node], i + 1) << "keep " << c.keep << ", node " << node;
      }
    }
  }
}

TEST(LocalNumbers, ListsOutOfOrderOrSharingNodesTakeTheTable) {
  Decomposition dec;
  dec.m_subvolume_nodes = {3, 4, 2, 5, 3};
  dec.m_subvolume_trans = {1, 2, 3, 4, 5};
  NodeNumbering numbering;
  // 3, 4 and 2, 5: apart.
  ASSERT_TRUE(numbering.plan(dec, {SubVolume{0, 0, 2, 1, 2, 0, 0}, SubVolume{1, 1, 2, 1, 2, 2, 0}}, 6, 8, 4));
  // The ranges 3 to 4 and 2 to 5 overlap, but no node is in both lists, and that is enough for
  // sharing.
  EXPECT_EQ(numbering.kind(), NodeNumbering::Kind::kShared);
  // 3, 4, 2, 5: out of order.
  ASSERT_TRUE(numbering.plan(dec, {SubVolume{0, 0, 4, 1, 4, 0, 0}, SubVolume{1, 1, 1, 1, 1, 4, 0}}, 6, 8, 4));
  EXPECT_EQ(numbering.kind(), NodeNumbering::Kind::kTable);
  // 3, 4 and 5, 3: node 3 twice.
  ASSERT_TRUE(numbering.plan(dec, {SubVolume{0, 0, 2, 1, 2, 0, 0}, SubVolume{1, 1, 2, 1, 2, 3, 0}}, 6, 8, 4));
  EXPECT_EQ(numbering.kind(), NodeNumbering::Kind::kTable);
  // Entries past the lists.
  ASSERT_TRUE(numbering.plan(dec, {SubVolume{0, 0, 3, 1, 3, 4, 0}}, 6, 8, 4));
  EXPECT_EQ(numbering.kind(), NodeNumbering::Kind::kTable);
  LocalNumbers numbers(numbering);
  // Entries 4 to 6 are asked of a list of 5. Planning still succeeds; it is set that reports the
  // failure.
  EXPECT_FALSE(numbers.set(dec, SubVolume{0, 0, 3, 1, 3, 4, 0}));
}

}  // namespace
