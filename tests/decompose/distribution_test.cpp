#include "decompose/distribution.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "decompose/octree.h"
#include "test_support.h"

namespace {

// A mesh of one element type; node n (from 1) at coords[3n-3 .. 3n-1].
FilterContext single_type_mesh(const std::vector<float>& coords, int8_t type,
                               const std::vector<int32_t>& conn) {
  FilterContext ctx;
  ctx.m_coords = coords;
  ctx.m_nnodes = static_cast<int64_t>(coords.size() / 3);
  ctx.m_element_type = type;
  ctx.m_elemcoms = kUcdNodeCounts[type];
  ctx.m_connections = conn;
  ctx.m_connectsize = static_cast<int64_t>(conn.size());
  ctx.m_nelements = ctx.m_connectsize / ctx.m_elemcoms;
  return ctx;
}

// A structured grid with node (i, j, k) at (i, j, k) * spacing.
FilterContext grid(int64_t ndim, int64_t d1, int64_t d2, int64_t d3, float spacing) {
  FilterContext ctx;
  ctx.Fparam.struct_grid = 1;
  ctx.Fparam.ndim = ndim;
  ctx.Fparam.dim1 = d1;
  ctx.Fparam.dim2 = d2;
  ctx.Fparam.dim3 = d3;
  ctx.m_nnodes = d1 * d2 * d3;
  for (int64_t k = 0; k < d3; ++k) {
    for (int64_t j = 0; j < d2; ++j) {
      for (int64_t i = 0; i < d1; ++i) {
        for (int64_t c : {i, j, k}) ctx.m_coords.push_back(static_cast<float>(c) * spacing);
      }
    }
  }
  ctx.m_nelements = ndim == 2 ? (d1 - 1) * (d2 - 1) : (d1 - 1) * (d2 - 1) * (d3 - 1);
  return ctx;
}

// The driver's set-up: the tree over `box` and the arrays it allocates.
void prepare(FilterContext& ctx, int64_t depth, const float box_min[3], const float box_max[3]) {
  for (int a = 0; a < 3; ++a) {
    ctx.m_min[a] = box_min[a];
    ctx.m_max[a] = box_max[a];
  }
  ctx.Fparam.n_layer = depth;
  ctx.m_nvolumes = 1 << (3 * depth);
  ASSERT_EQ(create_tree_struct(depth, ctx.m_min, ctx.m_max, ctx.m_octree_nodes, ctx.m_octree), 0);
  ctx.m_elem_leaf.assign(ctx.m_nelements, 0);
  ctx.m_elems_per_subvolume.assign(ctx.m_nvolumes, 0);
  if (ctx.Fparam.struct_grid) ctx.m_cell_origin.assign(ctx.m_nelements, 0);
}

const float kOrigin[3] = {0, 0, 0};
const float kEight[3] = {8, 8, 8};

std::vector<int32_t> list_of(const FilterContext& ctx, int64_t s) {
  return std::vector<int32_t>(ctx.m_subvolume_elist.begin() + ctx.m_subvolume_elist_start[s],
                              ctx.m_subvolume_elist.begin() + ctx.m_subvolume_elist_start[s + 1]);
}

int64_t subvolume_of(const FilterContext& ctx, int64_t e) {
  return ctx.m_elem_leaf[e] - (ctx.m_octree_nodes - ctx.m_nvolumes);
}

TEST(Distribution, DepthZeroListsEveryElement) {
  FilterContext ctx = single_type_mesh({0, 0, 0, 5, 1, 2, 8, 8, 8, 3, 3, 3}, kTriangle,
                                       {1, 2, 3, 4, 3, 2, 2, 4, 1, 3, 1, 4});
  prepare(ctx, 0, kOrigin, kEight);
  ASSERT_EQ(distribution_unstructure(ctx), 0);
  EXPECT_EQ(ctx.m_elems_per_subvolume, (std::vector<int32_t>{4}));
  EXPECT_EQ(list_of(ctx, 0), (std::vector<int32_t>{0, 1, 2, 3}));
  EXPECT_EQ(ctx.m_elem_leaf, (std::vector<int32_t>{0, 0, 0, 0}));
}

// Node 1 lies in the lowest octant, every other node in another one: the
// elements that start at node 1 all go where node 1 is, the one that starts
// at node 4 where node 4 is.
TEST(Distribution, TheFirstNodeDecides) {
  FilterContext ctx = single_type_mesh({1, 1, 1, 7, 1, 1, 1, 7, 1, 7, 7, 7, 1, 1, 7},
                                       kTetrahedron, {1, 2, 3, 4, 4, 1, 2, 3, 1, 5, 4, 2});
  prepare(ctx, 1, kOrigin, kEight);
  ASSERT_EQ(distribution_unstructure(ctx), 0);
  EXPECT_EQ(subvolume_of(ctx, 0), 0);
  EXPECT_EQ(subvolume_of(ctx, 2), 0);
  EXPECT_EQ(subvolume_of(ctx, 1), 5);  // (7, 7, 7): octant (1, 1, 1) is child 5
  EXPECT_EQ(list_of(ctx, 0), (std::vector<int32_t>{0, 2}));
  EXPECT_EQ(list_of(ctx, 5), (std::vector<int32_t>{1}));
  for (int64_t s : {1, 2, 3, 4, 6, 7}) {
    EXPECT_EQ(ctx.m_elems_per_subvolume[s], 0);
    EXPECT_TRUE(list_of(ctx, s).empty());
  }
}

TEST(Distribution, HexahedronOnADividingPlaneGoesLow) {
  std::vector<float> coords;
  for (int corner = 0; corner < 8; ++corner) {
    const int x = corner == 1 || corner == 2 || corner == 5 || corner == 6;
    const int y = corner == 2 || corner == 3 || corner == 6 || corner == 7;
    const int z = corner >= 4;
    for (int c : {x, y, z}) coords.push_back(4.0f + 2 * c);
  }
  coords.insert(coords.end(), {0, 0, 0, 8, 8, 8});  // nodes that open the box
  FilterContext ctx = single_type_mesh(coords, kHexahedron, {1, 2, 3, 4, 5, 6, 7, 8});
  prepare(ctx, 1, kOrigin, kEight);
  ASSERT_EQ(distribution_unstructure(ctx), 0);
  EXPECT_EQ(subvolume_of(ctx, 0), 0);

  // The same on a grid: cell (1, 1, 1) of a 3 x 3 x 3 grid over [0, 8]
  // starts at the middle node (4, 4, 4).
  FilterContext cells = grid(3, 3, 3, 3, 4.0f);
  prepare(cells, 1, kOrigin, kEight);
  ASSERT_EQ(distribution_structure(cells), 0);
  EXPECT_EQ(subvolume_of(cells, 7), 0);
  EXPECT_EQ(cells.m_elems_per_subvolume, (std::vector<int32_t>{8, 0, 0, 0, 0, 0, 0, 0}));
}

TEST(Distribution, CellsInAscendingOrderWithTheirFirstCorners) {
  FilterContext ctx = grid(3, 4, 3, 3, 1.0f);
  const float box_max[3] = {3, 2, 2};
  prepare(ctx, 1, kOrigin, box_max);
  ASSERT_EQ(distribution_structure(ctx), 0);
  ASSERT_EQ(ctx.m_cell_origin.size(), 12u);
  for (int64_t k = 0; k < 2; ++k) {
    for (int64_t j = 0; j < 2; ++j) {
      for (int64_t i = 0; i < 3; ++i) {
        EXPECT_EQ(ctx.m_cell_origin[i + 3 * j + 6 * k], i + 4 * j + 12 * k + 1);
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
  FilterContext ctx = grid(2, 3, 2, 1, 1.0f);
  ctx.m_coords[3 * 1 + 2] = 1;
  const float box_max[3] = {2, 1, 1};
  prepare(ctx, 1, kOrigin, box_max);
  ASSERT_EQ(distribution_structure(ctx), 0);
  EXPECT_EQ(ctx.m_cell_origin, (std::vector<int32_t>{1, 2}));
  EXPECT_EQ(subvolume_of(ctx, 0), 0);
  EXPECT_EQ(subvolume_of(ctx, 1), 7);  // octant (0, 0, 1) is child 7
}

TEST(Distribution, GridOfOneLayerHasNoCells) {
  FilterContext ctx = grid(3, 4, 4, 1, 1.0f);
  ASSERT_EQ(ctx.m_nelements, 0);
  prepare(ctx, 1, kOrigin, kEight);
  ASSERT_EQ(distribution_structure(ctx), 0);
  EXPECT_EQ(ctx.m_elems_per_subvolume, std::vector<int32_t>(8, 0));
  EXPECT_EQ(ctx.m_subvolume_elist_start, std::vector<int64_t>(9, 0));
  EXPECT_TRUE(ctx.m_subvolume_elist.empty());

  TempDir dir;
  LogsIn logs(dir.path());
  FilterContext wrong = grid(3, 4, 4, 1, 1.0f);
  wrong.m_nelements = 9;
  prepare(wrong, 1, kOrigin, kEight);
  EXPECT_EQ(distribution_structure(wrong), 255);
  EXPECT_EQ(logs.error_log(), " the grid has 0 cells, the mesh 9 elements.\n");
}

// A tetrahedron in the lowest octant, then a hexahedron whose first node
// (connectivity entry 4) lies in the highest one. The element starts are
// not built beforehand: the distribution builds them.
TEST(Distribution, MixedMeshWalksTheConnectivityByType) {
  FilterContext ctx;
  ctx.Fparam.mult_element_type = 1;
  ctx.m_coords = {1, 1, 1, 2, 1, 1, 1, 2, 1, 1, 1, 2, 7, 7, 7, 0, 0, 0, 8, 8, 8};
  ctx.m_nnodes = 7;
  ctx.m_elemtypes = {kTetrahedron, kHexahedron};
  ctx.m_connections = {1, 2, 3, 4, 5, 1, 2, 3, 4, 6, 7, 1};
  ctx.m_connectsize = 12;
  ctx.m_nelements = 2;
  prepare(ctx, 1, kOrigin, kEight);
  ASSERT_EQ(distribution_unstructure(ctx), 0);
  EXPECT_EQ(subvolume_of(ctx, 0), 0);
  EXPECT_EQ(subvolume_of(ctx, 1), 5);
  EXPECT_EQ(list_of(ctx, 5), (std::vector<int32_t>{1}));
}

struct BadMesh {
  const char* name;
  std::function<void(FilterContext&)> spoil;
  const char* message;
};

TEST(Distribution, BadMeshesAreReportedNotUsed) {
  const BadMesh cases[] = {
      {"node number 0", [](FilterContext& c) { c.m_connections[4] = 0; },
       " element 2 uses the node number 0, which is not in 1..5.\n"},
      {"node number past the last", [](FilterContext& c) { c.m_connections[8] = 6; },
       " element 3 uses the node number 6, which is not in 1..5.\n"},
      {"negative node number", [](FilterContext& c) { c.m_connections[1] = -2147483647 - 1; },
       " element 1 uses the node number -2147483648, which is not in 1..5.\n"},
      {"short connectivity", [](FilterContext& c) { c.m_connections.resize(7); },
       " the elements need 9 connectivity entries, the mesh has 7.\n"},
      {"short coordinates", [](FilterContext& c) { c.m_coords.resize(12); },
       " the mesh has 5 nodes but coordinates for 4.\n"},
      {"element count above int32", [](FilterContext& c) { c.m_nelements = int64_t{1} << 31; },
       " the mesh has 2147483648 elements, not 0 to 2147483647.\n"},
      {"tree of another depth", [](FilterContext& c) { c.Fparam.n_layer = 2; },
       " the octree of 9 nodes does not fit depth 2 with 8 sub-volumes.\n"},
      {"mixed mesh without types",
       [](FilterContext& c) {
         c.Fparam.mult_element_type = 1;
         c.m_elemtypes = {kTriangle, kTriangle};
       },
       " the mesh has 3 elements but types for 2.\n"},
      {"element without nodes",
       [](FilterContext& c) {
         c.Fparam.mult_element_type = 1;
         c.m_elemtypes = {kTriangle, kTriangle, 15};
       },
       " element 3 has no nodes.\n"},
  };
  for (const BadMesh& bad : cases) {
    SCOPED_TRACE(bad.name);
    TempDir dir;
    LogsIn logs(dir.path());
    FilterContext ctx = single_type_mesh({0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 1, 1, 1}, kTriangle,
                                         {1, 2, 3, 2, 3, 4, 3, 4, 5});
    prepare(ctx, 1, kOrigin, kEight);
    bad.spoil(ctx);
    EXPECT_EQ(distribution_unstructure(ctx), 255);
    EXPECT_EQ(logs.error_log(), bad.message);
  }
}

TEST(Distribution, GridDimensionsMustFitTheNodes) {
  struct Case {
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
    FilterContext ctx = grid(3, 3, 3, 3, 1.0f);
    prepare(ctx, 0, kOrigin, kEight);
    ctx.Fparam.dim1 = c.d1;
    ctx.Fparam.dim2 = c.d2;
    ctx.Fparam.dim3 = c.d3;
    ctx.m_nnodes = c.nnodes;
    EXPECT_EQ(distribution_structure(ctx), 255);
    EXPECT_EQ(logs.error_log(), c.message);
  }
}

TEST(Distribution, SetEtcGivesGridsTheirUcdTables) {
  FilterContext ctx;
  ctx.Fparam.avsucd = 1;
  ctx.Fparam.veclen = 3;
  ctx.m_nelements = 3;
  ctx.m_elemtypes.assign(3, 0);
  ctx.m_materials.assign(3, 0);
  ctx.m_ncomponents = 2;
  ctx.m_veclens.assign(2, 0);
  ctx.m_nullflags.assign(6, 1);
  ctx.m_nulldatas.assign(6, 9.0f);
  ctx.m_names.resize(2);
  ctx.m_units.resize(2);
  ASSERT_EQ(set_etc(ctx), 0);
  EXPECT_EQ(ctx.m_elemtypes, std::vector<int8_t>(3, kHexahedron));
  EXPECT_EQ(ctx.m_materials, std::vector<int32_t>(3, 1));
  EXPECT_EQ(ctx.m_veclens, (std::vector<int32_t>{3, 3}));
  EXPECT_EQ(ctx.m_nullflags, (std::vector<int32_t>{0, 0, 1, 1, 1, 1}));
  EXPECT_EQ(ctx.m_nulldatas, (std::vector<float>{0, 0, 9, 9, 9, 9}));
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(std::string(ctx.m_names[i].data(), 16), "VARIABLES       ");
    EXPECT_EQ(std::string(ctx.m_units[i].data(), 16), "variables       ");
  }

  FilterContext plain;
  plain.m_nelements = 2;
  plain.m_elemtypes.assign(2, kTriangle);
  ASSERT_EQ(set_etc(plain), 0);
  EXPECT_EQ(plain.m_elemtypes, std::vector<int8_t>(2, kTriangle));
}

}  // namespace
