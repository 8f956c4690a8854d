#include "decompose/octree.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <random>
#include <string>

#include "test_support.h"

using namespace morv;

namespace {

// Octant of child k: 0 the lower, 1 the upper half of x, y, z.
const int kOctant[8][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0},
                           {0, 1, 1}, {1, 1, 1}, {1, 0, 1}, {0, 0, 1}};

const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInf = std::numeric_limits<float>::infinity();

struct Box {
  float min[3];
  float max[3];
};

std::vector<tree_node> build(int64_t depth, const Box& box) {
  std::vector<tree_node> tree;
  int64_t total = -1;
  EXPECT_TRUE(create_tree_struct(depth, box.min, box.max, total, tree));
  EXPECT_EQ(total, static_cast<int64_t>(tree.size()));
  return tree;
}

// The plain walk: at every node the three midpoints of its own box, strict
// "greater than", and the child of that octant from the node's child array.
int32_t walk_down(const std::vector<tree_node>& tree, int64_t depth, const float p[3]) {
  int32_t node = 0;
  for (int64_t d = 0; d < depth; ++d) {
    const tree_node& t = tree[node];
    int upper[3];
    for (int a = 0; a < 3; ++a) upper[a] = p[a] > octree_mid(t.min[a], t.max[a]);
    for (int k = 0; k < 8; ++k) {
      if (kOctant[k][0] == upper[0] && kOctant[k][1] == upper[1] && kOctant[k][2] == upper[2]) {
        node = t.child[k];
        break;
      }
    }
  }
  return node;
}

int64_t first_leaf(int64_t depth) { return octree_node_count(depth) - (int64_t{1} << (3 * depth)); }

TEST(Octree, NodeCountsAndFirstLeafPerDepth) {
  struct Row {
    int64_t depth, nodes, first_leaf;
  };
  const Row rows[] = {{0, 1, 0},       {1, 9, 1},         {2, 73, 9},          {3, 585, 73},
                      {4, 4681, 585},  {5, 37449, 4681},  {6, 299593, 37449},  {7, 2396745, 299593},
                      {8, 19173961, 2396745}};
  for (const Row& row : rows) {
    EXPECT_EQ(octree_node_count(row.depth), row.nodes) << row.depth;
    EXPECT_EQ(first_leaf(row.depth), row.first_leaf) << row.depth;
  }
}

TEST(Octree, NegativeDepthIsDepthZero) {
  const Box box = {{0, 0, 0}, {1, 1, 1}};
  std::vector<tree_node> tree = build(-3, box);
  ASSERT_EQ(tree.size(), 1u);
  EXPECT_EQ(OctreeLocator(tree, -3).leaf_of(0.7f, 0.2f, 0.9f), 0);
}

TEST(Octree, DepthAboveEightIsRefused) {
  TempDir dir;
  LogsIn logs(dir.path());
  const Box box = {{0, 0, 0}, {1, 1, 1}};
  std::vector<tree_node> tree(3);
  int64_t total = -1;
  EXPECT_FALSE(create_tree_struct(9, box.min, box.max, total, tree));
  EXPECT_EQ(logs.error_log(), " the octree depth 9 is not in 0..8.\n");
  EXPECT_TRUE(tree.empty());
  EXPECT_EQ(total, 0);
}

// Every node: breadth-first numbering, parent links, child boxes halved by
// the float32 midpoint along the octant table; leaves are the last 8^n.
TEST(Octree, TreeStructureAtEveryDepth) {
  const Box box = {{-1.5f, 0.25f, 3.0f}, {7.0f, 0.3f, 1000.0f}};
  for (int64_t depth = 0; depth <= 5; ++depth) {
    std::vector<tree_node> tree = build(depth, box);
    const int64_t leaves_from = first_leaf(depth);
    EXPECT_EQ(tree[0].parent, -1);
    for (int a = 0; a < 3; ++a) {
      EXPECT_EQ(tree[0].min[a], box.min[a]);
      EXPECT_EQ(tree[0].max[a], box.max[a]);
    }
    for (int64_t p = 0; p < static_cast<int64_t>(tree.size()); ++p) {
      const tree_node& node = tree[p];
      if (p >= leaves_from) {
        ASSERT_EQ(node.nchild, 0) << p;
        continue;
      }
      ASSERT_EQ(node.nchild, 8) << p;
      for (int k = 0; k < 8; ++k) {
        ASSERT_EQ(node.child[k], 8 * p + 1 + k);
        const tree_node& child = tree[node.child[k]];
        ASSERT_EQ(child.parent, p);
        for (int a = 0; a < 3; ++a) {
          const float sum = node.min[a] + node.max[a];
          const float mid = sum * 0.5f;
          ASSERT_EQ(child.min[a], kOctant[k][a] ? mid : node.min[a]);
          ASSERT_EQ(child.max[a], kOctant[k][a] ? node.max[a] : mid);
        }
      }
    }
  }
}

TEST(Octree, UpperCornerComesFirstInTheRecord) {
  EXPECT_EQ(offsetof(tree_node, max), 0u);
  EXPECT_EQ(offsetof(tree_node, min), 12u);
  EXPECT_EQ(offsetof(tree_node, nchild), 24u);
  EXPECT_EQ(offsetof(tree_node, child), 28u);
  EXPECT_EQ(offsetof(tree_node, parent), 60u);
}

TEST(Octree, PointInBoxZeroToEightAtDepthOne) {
  const Box box = {{0, 0, 0}, {8, 8, 8}};
  std::vector<tree_node> tree = build(1, box);
  const int32_t leaf = OctreeLocator(tree, 1).leaf_of(6, 1, 5);
  EXPECT_EQ(leaf, 7);
  EXPECT_EQ(leaf - first_leaf(1), 6);
  EXPECT_EQ(tree[leaf].min[0], 4);
  EXPECT_EQ(tree[leaf].max[1], 4);
  EXPECT_EQ(tree[leaf].min[2], 4);
}

TEST(Octree, DepthZeroLocatesEverythingAtTheRoot) {
  const Box box = {{0, 0, 0}, {1, 1, 1}};
  std::vector<tree_node> tree = build(0, box);
  const OctreeLocator locator(tree, 0);
  EXPECT_EQ(locator.leaf_of(0.5f, 0.5f, 0.5f), 0);
  EXPECT_EQ(locator.leaf_of(-100, kNaN, 100), 0);
}

// With [0, 8] at depth 3 the planes lie at 4, then 2 and 6, then 1, 3, 5, 7:
// a coordinate on a plane always takes the lower side, so its leaf ends
// at that coordinate.
TEST(Octree, PointOnAPlaneGoesToTheLowerSideAtEveryLevel) {
  const Box box = {{0, 0, 0}, {8, 8, 8}};
  std::vector<tree_node> tree = build(3, box);
  const OctreeLocator locator(tree, 3);
  struct Row {
    float value, leaf_min, leaf_max;
  };
  const Row rows[] = {{4, 3, 4}, {2, 1, 2}, {6, 5, 6}, {1, 0, 1}, {7, 6, 7},
                      {8, 7, 8}, {0, 0, 1}, {4.5f, 4, 5}, {3, 2, 3}};
  for (const Row& row : rows) {
    for (int a = 0; a < 3; ++a) {
      float p[3] = {0.5f, 0.5f, 0.5f};
      p[a] = row.value;
      const tree_node& leaf = tree[locator.leaf_of(p[0], p[1], p[2])];
      EXPECT_EQ(leaf.min[a], row.leaf_min) << "axis " << a << " at " << row.value;
      EXPECT_EQ(leaf.max[a], row.leaf_max) << "axis " << a << " at " << row.value;
    }
  }
}

// The midpoint is the float32 sum halved: on [1+e, 1+2e] (e = 2^-23) the
// sum 2+3e rounds to 2+4e, so the midpoint is the upper bound itself and a
// point there goes low (a double midpoint, 1+1.5e, would send it high).
TEST(Octree, MidpointIsTheSingleSumHalved) {
  const float e = std::ldexp(1.0f, -23);
  const Box box = {{1 + e, 0, 0}, {1 + 2 * e, 1, 1}};
  std::vector<tree_node> tree = build(1, box);
  const int32_t leaf = OctreeLocator(tree, 1).leaf_of(1 + 2 * e, 0, 0);
  EXPECT_EQ(leaf, 1);  // child 0: the lower half on every axis
  EXPECT_EQ(tree[1].max[0], 1 + 2 * e);
}

TEST(Octree, PointsOutsideLandInTheNearestBoundaryLeaf) {
  const Box box = {{0, 0, 0}, {8, 8, 8}};
  std::vector<tree_node> tree = build(2, box);
  const OctreeLocator locator(tree, 2);
  const float below[] = {-0.001f, -1e30f, -kInf, kNaN};
  const float above[] = {8.001f, 1e30f, kInf};
  for (int a = 0; a < 3; ++a) {
    for (float v : below) {
      float p[3] = {3, 5, 7};
      p[a] = v;
      EXPECT_EQ(tree[locator.leaf_of(p[0], p[1], p[2])].min[a], 0) << a << " " << v;
    }
    for (float v : above) {
      float p[3] = {3, 5, 7};
      p[a] = v;
      EXPECT_EQ(tree[locator.leaf_of(p[0], p[1], p[2])].max[a], 8) << a << " " << v;
    }
  }
}

TEST(Octree, FlatBoxSendsItsCoordinateToTheLowerHalf) {
  const Box box = {{0, 0, 2.5f}, {8, 8, 2.5f}};
  std::vector<tree_node> tree = build(3, box);
  const OctreeLocator locator(tree, 3);
  for (float x : {0.0f, 3.0f, 7.9f}) {
    const int32_t leaf = locator.leaf_of(x, 1, 2.5f);
    EXPECT_EQ(tree[leaf].min[2], 2.5f);
    EXPECT_EQ(tree[leaf].max[2], 2.5f);
    // z took the lower half at every level: the octant digits have z = 0.
    for (int32_t node = leaf; node != 0; node = tree[node].parent) {
      EXPECT_EQ(kOctant[(node - 1) % 8][2], 0);
    }
  }
}

// Coordinates drawn to hit the planes of the tree often: uniform values,
// exact midpoints of random nodes, their float neighbours, the box bounds,
// values outside, NaN and infinities.
std::vector<std::array<float, 3>> probe_points(const std::vector<tree_node>& tree, const Box& box,
                                               int count, uint32_t seed) {
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> kind(0, 9);
  std::uniform_int_distribution<size_t> any_node(0, tree.size() - 1);
  std::uniform_real_distribution<float> unit(-0.25f, 1.25f);
  std::vector<std::array<float, 3>> points(static_cast<size_t>(count));
  for (auto& point : points) {
    for (int a = 0; a < 3; ++a) {
      const tree_node& node = tree[any_node(random)];
      const float mid = octree_mid(node.min[a], node.max[a]);
      switch (kind(random)) {
        case 0: case 1: case 2:
          point[a] = box.min[a] + unit(random) * (box.max[a] - box.min[a]);
          break;
        case 3: case 4:
          point[a] = mid;
          break;
        case 5:
          point[a] = std::nextafter(mid, kInf);
          break;
        case 6:
          point[a] = std::nextafter(mid, -kInf);
          break;
        case 7:
          point[a] = random() % 2 ? box.min[a] : box.max[a];
          break;
        case 8:
          point[a] = kNaN;
          break;
        default:
          point[a] = random() % 2 ? kInf : -kInf;
      }
    }
  }
  return points;
}

void expect_locator_equals_walk(int64_t depth, const Box& box, int count, uint32_t seed) {
  std::vector<tree_node> tree = build(depth, box);
  const OctreeLocator locator(tree, depth);
  for (const auto& p : probe_points(tree, box, count, seed)) {
    ASSERT_EQ(locator.leaf_of(p[0], p[1], p[2]), walk_down(tree, depth, p.data()))
        << "depth " << depth << " point " << p[0] << " " << p[1] << " " << p[2];
  }
}

TEST(Octree, LocatorEqualsTheWalkDownTheTree) {
  const Box boxes[] = {
      {{0, 0, 0}, {8, 8, 8}},
      {{-3.7f, 1e-3f, -1e6f}, {12.1f, 2e-3f, 1e6f}},
      {{0.1f, 0.2f, 0.3f}, {0.1f, 0.7f, 0.3f}},         // flat on x and z
      {{-3e38f, -1e-30f, 5}, {3e38f, 1e-30f, 5.0001f}},  // huge and tiny spans
      {{2e38f, 0, 0}, {3e38f, 1, 1}},                    // a sum that overflows to infinity
      {{5, 1, 0}, {1, 0, 0}},                            // min above max: midpoints out of order
      {{kNaN, 0, -1}, {1, kNaN, 1}},                     // NaN bounds
      {{1, 1, 1}, {1.0000005f, 1.000001f, 1.000002f}},   // a few floats wide
  };
  uint32_t seed = 1;
  for (const Box& box : boxes) {
    for (int64_t depth = 0; depth <= 7; ++depth) {
      expect_locator_equals_walk(depth, box, depth == 7 ? 20000 : 5000, seed++);
    }
  }
}

// The deepest tree holds 19,173,961 nodes (about 1.2 GB).
TEST(Octree, DepthEightLocatorEqualsTheWalk) {
  const Box box = {{-2, 0, 10}, {6, 1, 13}};
  expect_locator_equals_walk(8, box, 100000, 99);
}

#if !defined(__SANITIZE_ADDRESS__)
// Virtual memory in use now, from /proc/self/status.
rlim_t current_address_space() {
  std::ifstream status("/proc/self/status");
  std::string key;
  while (status >> key) {
    if (key == "VmSize:") {
      rlim_t kilobytes = 0;
      status >> kilobytes;
      return kilobytes * 1024;
    }
    status.ignore(std::numeric_limits<std::streamsize>::max(), '\n');
  }
  return 0;
}

// In a child process whose address space leaves 256 MB: the depth-8 tree
// (1.2 GB) does not fit. Exits 0 when that was reported as it should be.
void build_depth_eight_in_little_memory(const std::string& dir) {
  LogsIn logs(dir);
  rlimit limit;
  limit.rlim_cur = limit.rlim_max = current_address_space() + (rlim_t{256} << 20);
  setrlimit(RLIMIT_AS, &limit);
  const Box box = {{0, 0, 0}, {1, 1, 1}};
  std::vector<tree_node> tree;
  int64_t total = 0;
  const bool built = create_tree_struct(8, box.min, box.max, total, tree);
  const bool reported = logs.error_log() == " can not allocate memory(tree).\n";
  std::exit(!built && total == 19173961 && tree.empty() && reported ? 0 : 1);
}

TEST(OctreeDeathTest, FailedAllocationIsReportedWithTheNodeCountSet) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  TempDir dir;
  EXPECT_EXIT(build_depth_eight_in_little_memory(dir.path()), ::testing::ExitedWithCode(0), "");
}
#endif

}  // namespace
