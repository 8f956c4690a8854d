/*
 * Tests how elements and grid cells are assigned to the leaves of the octree. Each test builds a
 * small mesh with single_type_mesh, grid or by hand, lets prepare build the tree and size the
 * arrays, and then runs distribution_unstructure or distribution_structure. The results are read
 * back through list_of and subvolume_of. The later tests spoil a prepared mesh and compare the
 * whole error log, so both the wording and the choice of the first reported problem are fixed
 * here.
 */
#include "decompose/distribution.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "decompose/octree.h"
#include "pass_records.h"
#include "test_support.h"

using namespace morv;

namespace {

// A mesh of one element type; node n (from 1) at coords[3n-3 .. 3n-1].
PassRecords single_type_mesh(const std::vector<float>& coords, int8_t type,
                               const std::vector<int32_t>& conn) {
  PassRecords ctx;
  ctx.mesh.m_coords = coords;
  ctx.mesh.m_nnodes = static_cast<int64_t>(coords.size() / 3);
  ctx.mesh.m_element_type = type;
  // The element count follows from the connectivity length: 12 entries of triangles make 4
  // elements.
  ctx.mesh.m_elemcoms = kUcdNodeCounts[type];
  ctx.mesh.m_connections = conn;
  ctx.mesh.m_connectsize = static_cast<int64_t>(conn.size());
  ctx.mesh.m_nelements = ctx.mesh.m_connectsize / ctx.mesh.m_elemcoms;
  return ctx;
}

// A structured grid with node (i, j, k) at (i, j, k) * spacing.
PassRecords grid(int64_t ndim, int64_t d1, int64_t d2, int64_t d3, float spacing) {
  PassRecords ctx;
  ctx.mesh.struct_grid = true;
  ctx.mesh.grid.ndim = ndim;
  ctx.mesh.grid.dim1 = d1;
  ctx.mesh.grid.dim2 = d2;
  ctx.mesh.grid.dim3 = d3;
  ctx.mesh.m_nnodes = d1 * d2 * d3;
  // Nodes are appended with i running fastest, then j, then k, which is the order the expected
  // cell origins rely on.
  for (int64_t k = 0; k < d3; ++k) {
    for (int64_t j = 0; j < d2; ++j) {
      for (int64_t i = 0; i < d1; ++i) {
        for (int64_t c : {i, j, k}) ctx.mesh.m_coords.push_back(static_cast<float>(c) * spacing);
      }
    }
  }
  // A 3-D grid with a single layer of nodes gets 0 cells, because d3 - 1 is 0. A 2-D grid ignores
  // d3 here.
  ctx.mesh.m_nelements = ndim == 2 ? (d1 - 1) * (d2 - 1) : (d1 - 1) * (d2 - 1) * (d3 - 1);
  return ctx;
}

// The driver's set-up: the tree over `box` and the arrays it allocates.
void prepare(PassRecords& ctx, int64_t depth, const float box_min[3], const float box_max[3]) {
  for (int a = 0; a < 3; ++a) {
    ctx.mesh.m_min[a] = box_min[a];
    ctx.mesh.m_max[a] = box_max[a];
  }
  ctx.dec.n_layer = depth;
  // Every level splits into eight, so depth 1 has 8 leaves and depth 2 has 64.
  ctx.dec.m_nvolumes = 1 << (3 * depth);
  // A failed ASSERT returns from prepare only; the calling test would go on.
  ASSERT_TRUE(create_tree_struct(depth, ctx.mesh.m_min, ctx.mesh.m_max, ctx.dec.m_octree_nodes, ctx.dec.m_octree));
  ctx.dec.m_elem_leaf.assign(ctx.mesh.m_nelements, 0);
  ctx.dec.m_elems_per_subvolume.assign(ctx.dec.m_nvolumes, 0);
  if (ctx.mesh.struct_grid) ctx.dec.m_cell_origin.assign(ctx.mesh.m_nelements, 0);
}

// With this box the dividing planes of a tree of depth 1 lie at 4 on each axis.
const float kOrigin[3] = {0, 0, 0};
const float kEight[3] = {8, 8, 8};

// The start array has one entry more than there are sub-volumes, so s + 1 is valid for the last
// one too, and an empty sub-volume gives an empty list.
std::vector<int32_t> list_of(const PassRecords& ctx, int64_t s) {
  return std::vector<int32_t>(ctx.dec.m_subvolume_elist.begin() + ctx.dec.m_subvolume_elist_start[s],
                              ctx.dec.m_subvolume_elist.begin() + ctx.dec.m_subvolume_elist_start[s + 1]);
}

// The leaves are the last m_nvolumes nodes of the tree. At depth 1 the tree has 9 nodes, so tree
// node 6 is sub-volume 6 - (9 - 8) = 5.
int64_t subvolume_of(const PassRecords& ctx, int64_t e) {
  return ctx.dec.m_elem_leaf[e] - (ctx.dec.m_octree_nodes - ctx.dec.m_nvolumes);
}

TEST(Distribution, DepthZeroListsEveryElement) {
  PassRecords ctx = single_type_mesh({0, 0, 0, 5, 1, 2, 8, 8, 8, 3, 3, 3}, kTriangle,
                                       {1, 2, 3, 4, 3, 2, 2, 4, 1, 3, 1, 4});
  // At depth 0 the root is the only leaf, so tree node 0 and sub-volume 0 coincide wherever the
  // nodes lie.
  prepare(ctx, 0, kOrigin, kEight);
  ASSERT_TRUE(distribution_unstructure(ctx.mesh, ctx.dec));
  EXPECT_EQ(ctx.dec.m_elems_per_subvolume, (std::vector<int32_t>{4}));
  EXPECT_EQ(list_of(ctx, 0), (std::vector<int32_t>{0, 1, 2, 3}));
  EXPECT_EQ(ctx.dec.m_elem_leaf, (std::vector<int32_t>{0, 0, 0, 0}));
}

// Node 1 lies in the lowest octant, every other node in another one: the
// elements that start at node 1 all go where node 1 is, the one that starts
// at node 4 where node 4 is.
TEST(Distribution, TheFirstNodeDecides) {
  PassRecords ctx = single_type_mesh({1, 1, 1, 7, 1, 1, 1, 7, 1, 7, 7, 7, 1, 1, 7},
                                       kTetrahedron, {1, 2, 3, 4, 4, 1, 2, 3, 1, 5, 4, 2});
  prepare(ctx, 1, kOrigin, kEight);
  ASSERT_TRUE(distribution_unstructure(ctx.mesh, ctx.dec));
  EXPECT_EQ(subvolume_of(ctx, 0), 0);
  EXPECT_EQ(subvolume_of(ctx, 2), 0);
  EXPECT_EQ(subvolume_of(ctx, 1), 5);  // (7, 7, 7): octant (1, 1, 1) is child 5
  EXPECT_EQ(list_of(ctx, 0), (std::vector<int32_t>{0, 2}));
  EXPECT_EQ(list_of(ctx, 5), (std::vector<int32_t>{1}));
  for (int64_t s : {1, 2, 3, 4, 6, 7}) {
    EXPECT_EQ(ctx.dec.m_elems_per_subvolume[s], 0);
    EXPECT_TRUE(list_of(ctx, s).empty());
  }
}

TEST(Distribution, HexahedronOnADividingPlaneGoesLow) {
  std::vector<float> coords;
  for (int corner = 0; corner < 8; ++corner) {
    // The corners go round the lower face and then the upper one: corner 2 is (1, 1, 0) and lands
    // at (6, 6, 4).
    const int x = corner == 1 || corner == 2 || corner == 5 || corner == 6;
    const int y = corner == 2 || corner == 3 || corner == 6 || corner == 7;
    const int z = corner >= 4;
    // Corner 0 falls on (4, 4, 4), on all three dividing planes, while the other corners reach up
    // to 6.
    for (int c : {x, y, z}) coords.push_back(4.0f + 2 * c);
  }
  coords.insert(coords.end(), {0, 0, 0, 8, 8, 8});  // nodes that open the box
  PassRecords ctx = single_type_mesh(coords, kHexahedron, {1, 2, 3, 4, 5, 6, 7, 8});
  prepare(ctx, 1, kOrigin, kEight);
  ASSERT_TRUE(distribution_unstructure(ctx.mesh, ctx.dec));
  EXPECT_EQ(subvolume_of(ctx, 0), 0);

  // The same on a grid: cell (1, 1, 1) of a 3 x 3 x 3 grid over [0, 8]
  // starts at the middle node (4, 4, 4).
  PassRecords cells = grid(3, 3, 3, 3, 4.0f);
  prepare(cells, 1, kOrigin, kEight);
  ASSERT_TRUE(distribution_structure(cells.mesh, cells.dec));
  // The grid has two cells along each axis, so cell (1, 1, 1) is number 1 + 2 + 4 = 7. All first
  // corners lie at 0 or 4, hence all eight cells go to sub-volume 0.
  EXPECT_EQ(subvolume_of(cells, 7), 0);
  EXPECT_EQ(cells.dec.m_elems_per_subvolume, (std::vector<int32_t>{8, 0, 0, 0, 0, 0, 0, 0}));
}

TEST(Distribution, CellsInAscendingOrderWithTheirFirstCorners) {
  PassRecords ctx = grid(3, 4, 3, 3, 1.0f);
  const float box_max[3] = {3, 2, 2};
  prepare(ctx, 1, kOrigin, box_max);
  ASSERT_TRUE(distribution_structure(ctx.mesh, ctx.dec));
  ASSERT_EQ(ctx.dec.m_cell_origin.size(), 12u);
  for (int64_t k = 0; k < 2; ++k) {
    for (int64_t j = 0; j < 2; ++j) {
      for (int64_t i = 0; i < 3; ++i) {
        // Cells are counted over 3 x 2 x 2, nodes over 4 x 3 x 3. Cell (2, 1, 1) is number 11 and
        // starts at node 2 + 4 + 12 + 1 = 19.
        EXPECT_EQ(ctx.dec.m_cell_origin[i + 3 * j + 6 * k], i + 4 * j + 12 * k + 1);
      }
    }
  }
  // x > 1.5 only for i = 2; y and z split at 1, which the first corners of
  // j = 1 and k = 1 lie on.
  EXPECT_EQ(list_of(ctx, 0), (std::vector<int32_t>{0, 1, 3, 4, 6, 7, 9, 10}));
  EXPECT_EQ(list_of(ctx, 1), (std::vector<int32_t>{2, 5, 8, 11}));
}

// A quadrilateral grid still carries z: the second cell's first corner is
// raised above the box middle.
TEST(Distribution, FlatGridLocatesWithZ) {
  PassRecords ctx = grid(2, 3, 2, 1, 1.0f);
  // This is the z of node (1, 0). Its x = 1 lies on the middle of 0 to 2 and stays low, so z alone
  // moves the second cell.
  ctx.mesh.m_coords[3 * 1 + 2] = 1;
  const float box_max[3] = {2, 1, 1};
  prepare(ctx, 1, kOrigin, box_max);
  ASSERT_TRUE(distribution_structure(ctx.mesh, ctx.dec));
  EXPECT_EQ(ctx.dec.m_cell_origin, (std::vector<int32_t>{1, 2}));
  EXPECT_EQ(subvolume_of(ctx, 0), 0);
  EXPECT_EQ(subvolume_of(ctx, 1), 7);  // octant (0, 0, 1) is child 7
}

TEST(Distribution, GridOfOneLayerHasNoCells) {
  PassRecords ctx = grid(3, 4, 4, 1, 1.0f);
  ASSERT_EQ(ctx.mesh.m_nelements, 0);
  prepare(ctx, 1, kOrigin, kEight);
  ASSERT_TRUE(distribution_structure(ctx.mesh, ctx.dec));
  EXPECT_EQ(ctx.dec.m_elems_per_subvolume, std::vector<int32_t>(8, 0));
  // Even without cells there are nine starts, one per sub-volume and the closing one.
  EXPECT_EQ(ctx.dec.m_subvolume_elist_start, std::vector<int64_t>(9, 0));
  EXPECT_TRUE(ctx.dec.m_subvolume_elist.empty());

  TempDir dir;
  LogsIn logs(dir.path());
  PassRecords wrong = grid(3, 4, 4, 1, 1.0f);
  wrong.mesh.m_nelements = 9;
  // The count is changed before prepare, so the per-element arrays are sized for 9 elements and
  // only the grid and the mesh disagree.
  prepare(wrong, 1, kOrigin, kEight);
  EXPECT_FALSE(distribution_structure(wrong.mesh, wrong.dec));
  EXPECT_EQ(logs.error_log(), " the grid has 0 cells, the mesh 9 elements.\n");
}

// A tetrahedron in the lowest octant, then a hexahedron whose first node
// (connectivity entry 4) lies in the highest one. The element starts are
// not built beforehand: the distribution builds them.
TEST(Distribution, MixedMeshWalksTheConnectivityByType) {
  PassRecords ctx;
  ctx.mesh.mult_element_type = true;
  ctx.mesh.m_coords = {1, 1, 1, 2, 1, 1, 1, 2, 1, 1, 1, 2, 7, 7, 7, 0, 0, 0, 8, 8, 8};
  ctx.mesh.m_nnodes = 7;
  ctx.mesh.m_elemtypes = {kTetrahedron, kHexahedron};
  // The tetrahedron uses entries 0 to 3, so the hexahedron starts at entry 4 with node 5, which
  // lies at (7, 7, 7).
  ctx.mesh.m_connections = {1, 2, 3, 4, 5, 1, 2, 3, 4, 6, 7, 1};
  ctx.mesh.m_connectsize = 12;
  ctx.mesh.m_nelements = 2;
  prepare(ctx, 1, kOrigin, kEight);
  ASSERT_TRUE(distribution_unstructure(ctx.mesh, ctx.dec));
  EXPECT_EQ(subvolume_of(ctx, 0), 0);
  EXPECT_EQ(subvolume_of(ctx, 1), 5);
  EXPECT_EQ(list_of(ctx, 5), (std::vector<int32_t>{1}));
}

// `spoil` damages one thing in an otherwise good, prepared mesh, and `message` is the complete
// error log expected from it.
struct BadMesh {
  const char* name;
  std::function<void(PassRecords&)> spoil;
  const char* message;
};

TEST(Distribution, BadMeshesAreReportedNotUsed) {
  // Messages count elements from 1: entry 4 belongs to the second triangle, entry 8 to the third.
  // The oversized element count also lacks connectivity, so its message shows that the range is
  // checked first.
  const BadMesh cases[] = {
      {"node number 0", [](PassRecords& c) { c.mesh.m_connections[4] = 0; },
       " element 2 uses the node number 0, which is not in 1..5.\n"},
      {"node number past the last", [](PassRecords& c) { c.mesh.m_connections[8] = 6; },
       " element 3 uses the node number 6, which is not in 1..5.\n"},
      {"negative node number", [](PassRecords& c) { c.mesh.m_connections[1] = -2147483647 - 1; },
       " element 1 uses the node number -2147483648, which is not in 1..5.\n"},
      {"short connectivity", [](PassRecords& c) { c.mesh.m_connections.resize(7); },
       " the elements need 9 connectivity entries, the mesh has 7.\n"},
      {"short coordinates", [](PassRecords& c) { c.mesh.m_coords.resize(12); },
       " the mesh has 5 nodes but coordinates for 4.\n"},
      {"element count above int32", [](PassRecords& c) { c.mesh.m_nelements = int64_t{1} << 31; },
       " the mesh has 2147483648 elements, not 0 to 2147483647.\n"},
      {"tree of another depth", [](PassRecords& c) { c.dec.n_layer = 2; },
       " the octree of 9 nodes does not fit depth 2 with 8 sub-volumes.\n"},
      {"mixed mesh without types",
       [](PassRecords& c) {
         c.mesh.mult_element_type = true;
         c.mesh.m_elemtypes = {kTriangle, kTriangle};
       },
       " the mesh has 3 elements but types for 2.\n"},
      {"element without nodes",
       [](PassRecords& c) {
         c.mesh.mult_element_type = true;
         // The first two types are usable, so the check has to reach the last element and name it
         // as 3.
         c.mesh.m_elemtypes = {kTriangle, kTriangle, 15};
       },
       " element 3 has no nodes.\n"},
  };
  for (const BadMesh& bad : cases) {
    SCOPED_TRACE(bad.name);
    TempDir dir;
    LogsIn logs(dir.path());
    PassRecords ctx = single_type_mesh({0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 1, 1, 1}, kTriangle,
                                         {1, 2, 3, 2, 3, 4, 3, 4, 5});
    prepare(ctx, 1, kOrigin, kEight);
    // Spoiling comes after prepare. The tree and arrays therefore still belong to the good mesh,
    // which is how the depth case gets 9 tree nodes against depth 2.
    bad.spoil(ctx);
    EXPECT_FALSE(distribution_unstructure(ctx.mesh, ctx.dec));
    EXPECT_EQ(logs.error_log(), bad.message);
  }
}

TEST(Distribution, GridDimensionsMustFitTheNodes) {
  struct Case {
    // 70000 x 70000 is 4,900,000,000 nodes, beyond int32, so the product has to be formed in 64
    // bits to be refused.
    int64_t d1, d2, d3, nnodes;
    const char* message;
  } cases[] = {
      {3, 3, 3, 20, " the grid of 27 nodes does not fit the 20 nodes of the mesh.\n"},
      {3, 0, 3, 27, " the grid of 3 x 0 x 3 nodes is not 1 to 2147483647 nodes.\n"},
      {70000, 70000, 1, 27, " the grid of 70000 x 70000 x 1 nodes is not 1 to 2147483647 nodes.\n"},
  };
  for (const Case& c : cases) {
    TempDir dir;
    LogsIn logs(dir.path());
    PassRecords ctx = grid(3, 3, 3, 3, 1.0f);
    prepare(ctx, 0, kOrigin, kEight);
    // The dimensions are replaced after the set-up, so the coordinates, cell count and tree still
    // describe the 3 x 3 x 3 grid.
    ctx.mesh.grid.dim1 = c.d1;
    ctx.mesh.grid.dim2 = c.d2;
    ctx.mesh.grid.dim3 = c.d3;
    ctx.mesh.m_nnodes = c.nnodes;
    EXPECT_FALSE(distribution_structure(ctx.mesh, ctx.dec));
    EXPECT_EQ(logs.error_log(), c.message);
  }
}

}  // namespace
