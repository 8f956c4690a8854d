// read_ucdbin_data (the variables of a step) and both readers' answers to
// truncated files.
#include <gtest/gtest.h>
#include <omp.h>

#include <algorithm>
#include <cfloat>
#include <cstdio>
#include <cstring>
#include <string>
#include <tuple>
#include <vector>

#include "mesh/incidence.h"
#include "reader_test.h"
#include "test_support.h"
#include "ucd_binary_fixture.h"

using namespace morv;

namespace {

// Writes UCD binary files from in-memory fixtures, reads them back as steps of one data set, and
// compares values, null flags, ranges, mesh and logs with results worked out here. A test builds a
// mesh, fills in node and element data, saves the step files, then calls read_geom, prepare_steps
// and read_data in that order, because the first file fixes the mesh and the kinds that later
// steps are held to. Node data come back as written, while element data come back as means at the
// nodes. Nodes that a sparse section leaves without a value get the constant below. The last tests
// cut the files at record boundaries and inside records and expect a logged failure for each cut.
const float kSparseNull = -1.0e8f;

// Six nodes; tetrahedron A (id 11) on nodes 1-4, tetrahedron B (id 12) on
// nodes 2-5; node 6 belongs to no element.
UcdFixture two_tets() {
  UcdFixture f;
  f.title = "two tets";
  f.node_ids = {1, 2, 3, 4, 5, 6};
  f.coords = {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 1, 1, 1, 5, 5, 5};
  f.element_ids = {11, 12};
  f.materials = {1, 2};
  f.types = {4, 4};
  f.connectivity = {1, 2, 3, 4, 2, 3, 4, 5};
  return f;
}

// Node value of component c, vector element j, at node n (from 0) in a
// step with `shift`.
float node_value(int c, int j, int n, float shift) {
  // Component, node and vector element go into different digits, so a misplaced value shows up as
  // a wrong number: c = 1, j = 1, n = 4 and shift 0.5 give 200 + 40 + 1 + 0.5 = 241.5. These sums
  // are exact in float, which lets the tests compare with ==.
  return 100.0f * (c + 1) + 10.0f * n + j + shift;
}
// Element value: A has 1 (+ j), B has 3 (+ j).
float element_value(int j, int e, float shift) { return (e == 0 ? 1.0f : 3.0f) + j + shift; }

// Node data: "p" (veclen 1) and "v" (veclen 2, null -5); element data "s"
// (veclen 1, null -999) and "t" (veclen 2, no null flag). Sparse sections
// list nodes 2 and 5 and element 12 only.
void add_step_data(UcdFixture& f, int node_dt, int elem_dt, float shift) {
  // Datatypes 1 and 2 are dense here, with a value for each node or element in mesh order; 3 and 4
  // are sparse and carry an id list beside the values. expected_values makes the same split and
  // must change with this one.
  f.node_data.datatype = node_dt;
  f.node_data.components = {fixture_component("p", 1, 0, 0), fixture_component("v", 2, 1, -5)};
  for (int c = 0; c < 2; ++c) {
    UcdFixtureComponent& comp = f.node_data.components[c];
    const std::vector<int32_t> nodes =
        node_dt >= 3 ? std::vector<int32_t>{2, 5} : std::vector<int32_t>{1, 2, 3, 4, 5, 6};
    // Dense components keep an empty id list; only the sparse ones name their nodes.
    if (node_dt >= 3) comp.ids = nodes;
    for (int32_t id : nodes) {
      // Ids count from 1 and node_value counts from 0, hence id - 1. The elements of one node's
      // vector are stored together, so "v" begins v0 and v1 of node 1, then v0 and v1 of node 2.
      for (int j = 0; j < comp.veclen; ++j) comp.values.push_back(node_value(c, j, id - 1, shift));
    }
  }
  f.element_data.datatype = elem_dt;
  f.element_data.components = {fixture_component("s", 1, 1, -999), fixture_component("t", 2, 0, 0)};
  for (UcdFixtureComponent& comp : f.element_data.components) {
    // These are indices into the mesh, not ids: index 1 is tetrahedron B, which the sparse section
    // names by its id 12.
    const std::vector<int> elements = elem_dt >= 3 ? std::vector<int>{1} : std::vector<int>{0, 1};
    if (elem_dt >= 3) comp.ids = {12};
    for (int e : elements) {
      for (int j = 0; j < comp.veclen; ++j) comp.values.push_back(element_value(j, e, shift));
    }
  }
}

// The values the step must give, worked out from the mesh directly.
std::vector<float> expected_values(int node_dt, int elem_dt, float shift) {
  // One row per node, with the kinds in file order: p, v0, v1, then s, t0, t1. Vector components
  // are split into one kind per element.
  const int kinds = 6;
  std::vector<float> values(6 * kinds);
  const bool node_sparse = node_dt >= 3;
  for (int n = 0; n < 6; ++n) {
    // Indices 1 and 4 are nodes 2 and 5, the ones add_step_data lists.
    const bool listed = !node_sparse || n == 1 || n == 4;
    values[n * kinds + 0] = listed ? node_value(0, 0, n, shift) : kSparseNull;
    values[n * kinds + 1] = listed ? node_value(1, 0, n, shift) : kSparseNull;
    values[n * kinds + 2] = listed ? node_value(1, 1, n, shift) : kSparseNull;
  }
  const bool elem_sparse = elem_dt >= 3;
  // Written out by hand from the connectivity of two_tets, so it does not depend on the incidence
  // code of the reader. It must be kept in step with that mesh.
  const std::vector<std::vector<int>> elements_at = {{0}, {0, 1}, {0, 1}, {0, 1}, {1}, {}};
  for (int n = 0; n < 6; ++n) {
    for (int k = 0; k < 3; ++k) {
      // Kind 0 is s, kinds 1 and 2 are elements 0 and 1 of t.
      const int j = k == 0 ? 0 : k - 1;
      // Without values (sparse and not listed) an element is null and left out.
      double sum = 0;
      int count = 0;
      for (int e : elements_at[n]) {
        if (elem_sparse && e == 0) continue;
        sum += element_value(j, e, shift);
        ++count;
      }
      // A sparse section replaces the null value of the component itself, so s gives -999 at an
      // empty node only when it is dense. t has no null flag, but its null value 0 still fills the
      // empty node.
      const float null_value = elem_sparse ? kSparseNull : (k == 0 ? -999.0f : 0.0f);
      // Dense t1 at node 2 is the mean of A = 2 and B = 4, so 3. With sparse data only B counts
      // and the result is 4; node 1, which has only A, then becomes null like node 6.
      values[n * kinds + 3 + k] = count == 0 ? null_value : static_cast<float>(sum / count);
    }
  }
  return values;
}

// The steps of the data set dir/case<step>.bin.
class Data : public UcdReaderTest {
 protected:
  // Step 0 as `f` gives it: the mesh, then its values.
  bool read_first_step(const UcdFixture& f) {
    save_ucd_binary(step_file(0), f, UcdLayout());
    // The chain stops at the first call that fails, so a false result may come from any of the
    // three; the error log tells which. The arrays must be prepared after the geometry is known
    // and before any values are read.
    return ctx.read_geom() && ctx.prepare_steps(1) && ctx.read_data(0);
  }

  // Step 0 of a triangle with node data only.
  bool read_node_data(const std::vector<UcdFixtureComponent>& components, int datatype = 1) {
    UcdFixture f = two_tets();
    f.node_ids = {1, 2, 3};
    // Keeps the coordinates of the first three nodes, which form the single triangle; the lists
    // below are cut down to match, so node ids run from 1 to 3.
    f.coords.resize(9);
    f.element_ids = {1};
    f.materials = {1};
    f.types = {2};
    f.connectivity = {1, 2, 3};
    f.node_data.datatype = datatype;
    f.node_data.components = components;
    return read_first_step(f);
  }

  // Step 0 as `first` has it, then step 1 as `second` in its layout.
  bool read_two_steps(const UcdFixture& second, const UcdLayout& second_layout) {
    save_ucd_binary(step_file(0), first, UcdLayout());
    save_ucd_binary(step_file(1), second, second_layout);
    // Set before read_geom so that the run covers steps 0 and 1; prepare_steps(2) then makes room
    // for two rows of ranges.
    ctx.param.end_step = 1;
    return ctx.read_geom() && ctx.prepare_steps(2) && ctx.read_data(0) && ctx.read_data(1);
  }

  // A copy for each test, with dense data (node datatype 1, element datatype 2) and shift 0. Tests
  // derive step 1 by copying this and changing the copy.
  UcdFixture first = first_step();

 private:
  static UcdFixture first_step() {
    UcdFixture f = two_tets();
    add_step_data(f, 1, 2, 0);
    return f;
  }
};

using DataCase = std::tuple<bool, int, int, int64_t>;  // markers, node dt, element dt, blocksize

class DataLayouts : public Data, public ::testing::WithParamInterface<DataCase> {};

// Step 0 brings the mesh and step 1 only data, so the second read must reuse the mesh of the
// first. The result has to be the same whatever the block size, markers and datatypes.
TEST_P(DataLayouts, FullFileThenDataFile) {
  const auto [markers, node_dt, elem_dt, blocksize] = GetParam();
  UcdLayout layout;
  layout.markers = markers;
  UcdFixture step0 = two_tets();
  add_step_data(step0, node_dt, elem_dt, 0);
  save_ucd_binary(step_file(0), step0, layout);
  UcdFixture step1 = two_tets();
  // The shift of 0.5 makes each listed value differ from step 0, so values left over from the
  // first read would be noticed.
  add_step_data(step1, node_dt, elem_dt, 0.5f);
  UcdLayout data_layout = layout;
  data_layout.data_file = true;
  save_ucd_binary(step_file(1), step1, data_layout);

  ctx.param.blocksize = blocksize;
  ctx.param.end_step = 1;
  ASSERT_TRUE(ctx.read_geom()) << error_log();
  // The kinds are already counted after read_geom, before any values are read: 1 + 2 from the node
  // data and 1 + 2 from the element data.
  ASSERT_EQ(ctx.variables.m_nkinds, 6);
  ASSERT_TRUE(ctx.prepare_steps(2));

  ASSERT_TRUE(ctx.read_data(0)) << error_log();
  EXPECT_EQ(ctx.variables.m_values, expected_values(node_dt, elem_dt, 0));
  ASSERT_TRUE(ctx.read_data(1)) << error_log();
  EXPECT_EQ(ctx.variables.m_values, expected_values(node_dt, elem_dt, 0.5f));
  EXPECT_EQ(error_log(), "");
  EXPECT_EQ(ctx.mesh.m_coords, step0.coords);

  // Ranges of step 1, row 1; kind 0 ("p") has no null flag.
  const std::vector<float> values = expected_values(node_dt, elem_dt, 0.5f);
  for (int k = 0; k < 6; ++k) {
    const bool has_null = ctx.variables.m_nullflags[k] != 0;
    float low = FLT_MAX, high = -FLT_MAX;
    for (int n = 0; n < 6; ++n) {
      const float v = values[n * 6 + k];
      // Only a kind with its flag set leaves out its null value. For dense data at step 1, s skips
      // the -999 of node 6 and ranges from 1.5 to 3.5, while t0, without a flag, counts the 0 of
      // node 6 and has 0 as its minimum.
      if (has_null && v == ctx.variables.m_nulldatas[k]) continue;
      low = std::min(low, v);
      high = std::max(high, v);
    }
    // Ranges and null settings are kept per step, six kinds to a row, so step 1 starts at index 6.
    EXPECT_EQ(ctx.variables.m_value_min[6 + k], low) << k;
    EXPECT_EQ(ctx.variables.m_value_max[6 + k], high) << k;
    EXPECT_EQ(ctx.variables.mt_nullflag[6 + k], ctx.variables.m_nullflags[k]);
    EXPECT_EQ(ctx.variables.mt_nulldata[6 + k], ctx.variables.m_nulldatas[k]);
  }
}

INSTANTIATE_TEST_SUITE_P(AllDatatypes, DataLayouts,
                         ::testing::Combine(::testing::Bool(), ::testing::Values(1, 2, 3, 4),
                                            ::testing::Values(1, 2, 3, 4),
                                            ::testing::Values(1024000, 1, 0)));

// Records of megabytes are read in pieces on all threads, each piece's
// entries put in their places: nodes and values of a grid of 65^3 nodes in
// every node layout and dense datatype, with and without markers.
using LargeCase = std::tuple<bool, int, int>;  // markers, desc_type, node datatype

class DataLargeRecords : public Data, public ::testing::WithParamInterface<LargeCase> {};

// Checks that pieces read in parallel land at the right nodes, for ids, coordinates and values
// alike.
TEST_P(DataLargeRecords, ReadOnAllThreadsAreTheFileBytes) {
  const auto [markers, desc_type, datatype] = GetParam();
  UcdFixture f = ucd_hexa_grid(64, 64, 64);
  const size_t nodes = f.node_ids.size();
  f.node_data.datatype = datatype;
  f.node_data.components = {fixture_component("p", 1, 0, 0), fixture_component("v", 3, 0, 0)};
  std::vector<float> expected(nodes * 4);
  for (size_t n = 0; n < nodes; ++n) {
    for (int k = 0; k < 4; ++k) {
      // Exact in float: the largest n is 274624, half of it is 137312, and steps of 0.5 still fit
      // at that size. The comparison below can therefore ask for equality.
      const float value = 0.5f * static_cast<float>(n) - static_cast<float>(k);
      // k = 0 goes to p, k = 1 to 3 are the three vector elements of v. The file holds the two
      // components one after the other, while the reader returns four values per node side by
      // side.
      f.node_data.components[k == 0 ? 0 : 1].values.push_back(value);
      expected[n * 4 + k] = value;
    }
  }
  UcdLayout layout;
  layout.markers = markers;
  layout.desc_type = desc_type;
  save_ucd_binary(step_file(0), f, layout);
  // 274625 nodes do not divide by 7, so an even split among the threads is impossible and uneven
  // pieces get exercised.
  omp_set_num_threads(7);
  ASSERT_TRUE(ctx.read_geom()) << error_log();
  ASSERT_TRUE(ctx.prepare_steps(1));
  ASSERT_TRUE(ctx.read_data(0)) << error_log();
  EXPECT_EQ(ctx.mesh.m_ids, f.node_ids);
  EXPECT_EQ(ctx.mesh.m_coords, f.coords);
  EXPECT_EQ(ctx.variables.m_values, expected);
  EXPECT_EQ(error_log(), "");
}

INSTANTIATE_TEST_SUITE_P(Layouts, DataLargeRecords,
                         ::testing::Combine(::testing::Bool(), ::testing::Values(1, 2), ::testing::Values(1, 2)));

using DataRanges = Data;

// Four kinds with one difficulty each: a has one null among real values, b has nothing but nulls,
// c is all negative and contains no null, d has a null value but no flag.
TEST_F(DataRanges, NullValuesAreLeftOut) {
  ASSERT_TRUE(read_node_data({with_values(fixture_component("a", 1, 1, -999), {-999, 2, 5}),
                              with_values(fixture_component("b", 1, 1, -999), {-999, -999, -999}),
                              with_values(fixture_component("c", 1, 1, 0), {-3, -1, -2}),
                              with_values(fixture_component("d", 1, 0, 4), {4, -1, 7})}))
      << error_log();
  // With no value left, b keeps the starting pair FLT_MAX and -FLT_MAX, so its minimum is above
  // its maximum. The maximum -1 of c would be lost if the search started from 0.
  EXPECT_EQ(ctx.variables.m_value_min, (std::vector<float>{2, FLT_MAX, -3, -1}));
  EXPECT_EQ(ctx.variables.m_value_max, (std::vector<float>{5, -FLT_MAX, -1, 7}));
  EXPECT_EQ(ctx.variables.mt_nullflag, (std::vector<int32_t>{1, 1, 1, 0}));
  // The null value 4 of d is recorded even though its flag is 0.
  EXPECT_EQ(ctx.variables.mt_nulldata, (std::vector<float>{-999, -999, 0, 4}));
}

using DataSparse = Data;

TEST_F(DataSparse, UnlistedNodesKeepTheSparseNull) {
  for (int datatype : {3, 4}) {
    // Several data sets are read in one test body, so each round starts with new_pass.
    new_pass();
    UcdFixtureComponent c = fixture_component("q", 2, 0, 0);
    c.ids = {3};
    c.values = {7, 8};
    ASSERT_TRUE(read_node_data({c}, datatype)) << error_log();
    // Only node 3 is listed, so its pair 7, 8 fills places 4 and 5 of the six.
    EXPECT_EQ(ctx.variables.m_values,
              (std::vector<float>{kSparseNull, kSparseNull, kSparseNull, kSparseNull, 7, 8}));
    // The component was written with null flag 0. Sparse data turn the flag on, because unlisted
    // nodes need a null, and this keeps kSparseNull out of the ranges below.
    EXPECT_EQ(ctx.variables.m_nullflags, (std::vector<int32_t>{1, 1}));
    EXPECT_EQ(ctx.variables.m_value_min, (std::vector<float>{7, 8}));
  }
}

TEST_F(DataSparse, NodeOutsideTheMeshIsAnError) {
  for (int datatype : {3, 4}) {
    // The ids just below and just above 1..3, and a negative one. A valid id comes first in the
    // list, so checking only the first entry would not be enough.
    for (int32_t id : {0, 4, -1}) {
      new_pass();
      UcdFixtureComponent c = fixture_component("q", 1, 0, 0);
      c.ids = {1, id};
      c.values = {7, 8};
      // The log grows over the rounds; its length beforehand lets error_log_since return the text
      // of this round alone.
      const size_t before = error_log().size();
      EXPECT_FALSE(read_node_data({c}, datatype));
      EXPECT_EQ(error_log_since(before), " can not read " + step_file(0) +
                                             ": the node data name the node " + std::to_string(id) +
                                             ", which is not in 1..3.\n");
    }
  }
}

using DataAveraging = Data;

TEST_F(DataAveraging, MeanOfTheElementsAtEachNode) {
  UcdFixture f = two_tets();
  // A has 1 and B has 3, so node 1 gets 1, nodes 2 to 4 share both and get 2, and node 5 gets 3.
  f.element_data.components = {with_values(fixture_component("s", 1, 0, -7), {1, 3})};
  ASSERT_TRUE(read_first_step(f)) << error_log();
  // Node 6 has no element: it gets the null value, even without a null flag.
  EXPECT_EQ(ctx.variables.m_values, (std::vector<float>{1, 2, 2, 2, 3, -7}));
}

TEST_F(DataAveraging, NullElementsAreLeftOut) {
  UcdFixture f = two_tets();
  f.element_data.components = {with_values(fixture_component("s", 1, 1, -1), {-1, 4})};
  ASSERT_TRUE(read_first_step(f)) << error_log();
  // A holds the null value -1. Counting it would give nodes 2 to 4 the mean 1.5; leaving it out
  // gives 4, and node 1, which has only A, becomes null.
  EXPECT_EQ(ctx.variables.m_values, (std::vector<float>{-1, 4, 4, 4, 4, -1}));
  EXPECT_EQ(ctx.variables.m_value_min[0], 4);
  EXPECT_EQ(ctx.variables.m_value_max[0], 4);
}

TEST_F(DataSparse, FirstElementWithTheIdTakesTheValues) {
  UcdFixture f = two_tets();
  // Both tetrahedra carry id 11. The one value goes to the first, so nodes 1 to 4 get 5. The
  // second has no value and is left out of the means, which leaves node 5 null.
  f.element_ids = {11, 11};
  f.element_data.datatype = 3;
  UcdFixtureComponent c = fixture_component("s", 1, 0, 0);
  c.ids = {11};
  c.values = {5};
  f.element_data.components = {c};
  ASSERT_TRUE(read_first_step(f)) << error_log();
  EXPECT_EQ(ctx.variables.m_values, (std::vector<float>{5, 5, 5, 5, kSparseNull, kSparseNull}));
}

TEST_F(DataSparse, ElementIdThatNoElementCarriesIsAnError) {
  for (int datatype : {3, 4}) {
    new_pass();
    UcdFixture f = two_tets();
    f.element_data.datatype = datatype;
    UcdFixtureComponent c = fixture_component("s", 1, 0, 0);
    // Id 12 exists and 99 does not; one unknown id is enough to refuse the whole step.
    c.ids = {12, 99};
    c.values = {5, 6};
    f.element_data.components = {c};
    const size_t before = error_log().size();
    EXPECT_FALSE(read_first_step(f));
    EXPECT_EQ(error_log_since(before),
              " can not read " + step_file(0) +
                  ": the element data name the element id 99, which no element carries.\n");
  }
}

// Step 1 as a full file or a data file, told apart by its size against the
// first step's file unless markers make it full.
struct FileKindCase {
  const char* name;
  void (*change)(UcdFixture&);  // step 1 made from step 0
  UcdLayout layout;             // of step 1
  bool full;                    // step 1's mesh replaces step 0's
  float min[3], max[3];         // the box after step 1
  int8_t nodesearch;            // asked of the driver after step 1
  std::vector<float> values;    // after step 1; empty where the case does not pin them
};

// googletest finds this by argument type and prints the case name in place of the raw bytes of the
// struct.
void PrintTo(const FileKindCase& c, std::ostream* os) { *os << c.name; }

UcdLayout with_markers() {
  UcdLayout layout;
  layout.markers = true;
  return layout;
}

UcdLayout data_file() {
  UcdLayout layout;
  layout.data_file = true;
  return layout;
}

class DataFileKind : public Data, public ::testing::WithParamInterface<FileKindCase> {};

TEST_P(DataFileKind, DecidesWhereTheMeshComesFrom) {
  const FileKindCase& c = GetParam();
  // The case changes a copy, so first still holds step 0 for the comparison of coordinates.
  UcdFixture second = first;
  c.change(second);
  ASSERT_TRUE(read_two_steps(second, c.layout)) << error_log();
  EXPECT_EQ(ctx.mesh.m_coords, c.full ? second.coords : first.coords);
  for (int a = 0; a < 3; ++a) {
    EXPECT_EQ(ctx.mesh.m_min[a], c.min[a]) << a;
    EXPECT_EQ(ctx.mesh.m_max[a], c.max[a]) << a;
  }
  EXPECT_EQ(ctx.mesh.nodesearch, c.nodesearch);
  // The log line must appear exactly when nodesearch was asked for, so both its presence and its
  // absence are checked.
  EXPECT_EQ(run_log().find("   Fparam.nodesearch : 1\n") != std::string::npos, c.nodesearch == 1);
  if (!c.values.empty()) {
    EXPECT_EQ(ctx.variables.m_values, c.values);
  }
}

// Each case pairs a change of step 1 with the layout it is written in. The first keeps the size of
// step 0 by only moving coordinates, the second is full because of its markers, and the third is a
// data file that also goes from dense to sparse data. The last swaps two node ids and leaves the
// values unpinned.
INSTANTIATE_TEST_SUITE_P(
    Cases, DataFileKind,
    ::testing::Values(
        FileKindCase{"FileOfTheFirstSizeIsFull",
                     [](UcdFixture& f) {
                       // Moves the whole mesh by 10, so the box goes from 0..5 to 10..15 without
                       // altering the file size.
                       for (float& x : f.coords) x += 10;
                     },
                     UcdLayout(), true, {10, 10, 10}, {15, 15, 15}, 0, expected_values(1, 2, 0)},
        FileKindCase{"OtherMarkerConventionIsFull", [](UcdFixture& f) { f.coords[0] = -4; },
                     with_markers(), true, {-4, 0, 0}, {5, 5, 5}, 0, expected_values(1, 2, 0)},
        FileKindCase{"SmallerFileIsData", [](UcdFixture& f) { add_step_data(f, 4, 3, 2); }, data_file(),
                     false, {0, 0, 0}, {5, 5, 5}, 0, expected_values(4, 3, 2)},
        FileKindCase{"ReorderedIdsInAFullFileSetNodesearch",
                     [](UcdFixture& f) { f.node_ids = {1, 2, 3, 4, 6, 5}; }, UcdLayout(), true,
                     {0, 0, 0}, {5, 5, 5}, 1, {}}),
    [](const ::testing::TestParamInfo<FileKindCase>& info) { return std::string(info.param.name); });

// A change of step 1 that the reader must refuse, and a part of its message.
struct Mismatch {
  const char* name;
  void (*apply)(UcdFixture&);
  const char* message;
};

class DataMismatch : public Data {
 protected:
  // Step 1 changed as the case says must be refused with its message.
  void expect_refused(const Mismatch& change, const UcdLayout& layout) {
    new_pass();
    // Starts again from first each time, so changes do not add up over the cases of one test.
    UcdFixture second = first;
    change.apply(second);
    const size_t before = error_log().size();
    EXPECT_FALSE(read_two_steps(second, layout)) << change.name;
    const std::string errors = error_log_since(before);
    // Searches for a part of the message only, because the full text also names the file.
    EXPECT_NE(errors.find(change.message), std::string::npos) << change.name << ": " << errors;
  }
};

TEST_F(DataMismatch, ComponentsMustMatchTheFirstFile) {
  const char* message = "do not have the components and vector lengths of the first step's file";
  const Mismatch changes[] = {
      {"node veclen",
       [](UcdFixture& f) {
         // The values are cut to one per node to match the new vector length, so the section is
         // consistent in itself and differs from step 0 only in its shape.
         f.node_data.components[1].veclen = 1;
         f.node_data.components[1].values.resize(6);
       },
       message},
      {"node count", [](UcdFixture& f) { f.node_data.components.pop_back(); }, message},
      {"no node data", [](UcdFixture& f) { f.node_data.components.clear(); }, message},
      {"no element data", [](UcdFixture& f) { f.element_data.components.clear(); }, message},
      {"element veclen",
       [](UcdFixture& f) {
         f.element_data.components[1].veclen = 1;
         // One value for each of the two elements, to match the shortened vector.
         f.element_data.components[1].values.resize(2);
       },
       message},
  };
  for (const Mismatch& change : changes) expect_refused(change, data_file());
}

TEST_F(DataMismatch, FullFileWithAnotherMeshIsAnError) {
  // Markers make the files full files whatever their size.
  const Mismatch changes[] = {
      {"one node more",
       [](UcdFixture& f) {
         // A node needs its id and three coordinates, so both lists grow together.
         f.node_ids.push_back(7);
         f.coords.insert(f.coords.end(), {0, 0, 0});
       },
       ": it has 7 nodes in layout 1, the first step's file 6 in layout 1.\n"},
      {"one element more",
       [](UcdFixture& f) {
         // An element adds to four lists: id, material, type and the four nodes of a tetrahedron.
         f.element_ids.push_back(13);
         f.materials.push_back(1);
         f.types.push_back(4);
         f.connectivity.insert(f.connectivity.end(), {1, 2, 3, 6});
       },
       ": it has 3 elements, the first step's file 2.\n"},
  };
  for (const Mismatch& change : changes) expect_refused(change, with_markers());
}

using DataBadCalls = Data;

TEST_F(DataBadCalls, MissingFile) {
  ASSERT_TRUE(read_two_steps(first, data_file()));
  EXPECT_FALSE(ctx.read_data(2));
  // The whole log is compared, so the two steps read before must not have logged any error.
  EXPECT_EQ(error_log(), " can not open " + step_file(2) + ".\n");
}

using DataBadCallsDeathTest = Data;

TEST_F(DataBadCallsDeathTest, UnpreparedArrays) {
  // The check under test is an assert, which does nothing in a build without asserts; there the
  // call would not die.
  if (!kAssertsOn) GTEST_SKIP() << "asserts are off in this build";
  ASSERT_TRUE(read_two_steps(first, data_file()));
  // Empties an array that prepare_steps had filled out, so the size check at the start of the
  // values read has to stop the process. The death happens in a child process, and its message
  // must contain the name given.
  ctx.variables.m_values.clear();
  EXPECT_DEATH(ctx.read_data(1), "step_arrays_ready");
}

using DataRunLog = Data;

TEST_F(DataRunLog, LinesOfADataFile) {
  UcdFixture f = two_tets();
  f.node_ids = {1, 2, 3};
  f.coords = {0, 0, 0, 1, 0, 0, 0, 1, 0};
  f.element_ids = {1};
  f.materials = {1};
  f.types = {2};
  f.connectivity = {1, 2, 3};
  f.node_data.components = {with_values(fixture_component("temp", 1, 0, 0), {1, 2, 3})};
  save_ucd_binary(step_file(0), f, UcdLayout());
  // Set after step 0 is saved, so only the file of step 1 carries this number and time.
  f.step_no = 1;
  f.step_time = 2.5f;
  // The bytes are kept in memory as well, because the expected log needs the size of the file and
  // its first four bytes.
  const std::string bytes = ucd_binary_bytes(f, data_file());
  write_file(step_file(1), bytes);
  ctx.param.end_step = 1;
  ASSERT_TRUE(ctx.read_geom());
  ASSERT_TRUE(ctx.prepare_steps(2));
  // Only what read_data writes is compared, not the lines from reading the geometry.
  const size_t before = run_log().size();
  ASSERT_TRUE(ctx.read_data(1)) << error_log();
  int32_t first;
  // The log prints the first four bytes of the file as an integer, so the expected number is taken
  // from the bytes themselves in the byte order of the machine. The local name hides the fixture
  // member first.
  std::memcpy(&first, bytes.data(), 4);
  char header[64];
  std::snprintf(header, sizeof header, " |||+ header            : %10d\n", first);
  char sizes[160];
  std::snprintf(sizes, sizeof sizes,
                " |||+ f_size            : %10lld\n |||+ m_filesize        : %10lld\n",
                static_cast<long long>(bytes.size()), static_cast<long long>(ctx.state().m_filesize));
  // With no element data the log still gives the element count and zero kinds, but has no datatype
  // or component name line for that section.
  const std::string expected = std::string(header) +
                               " |||+ filename          : " + step_file(1) +
                               "\n"
                               " |||+ m_headfoot        :          0\n"
                               " |||+ headfoot          :          0\n" +
                               sizes +
                               " |||+ geom_size         :         81\n"
                               " |||+ keyword           : AVS UCD\n"
                               " |||+ version           :      1.000\n"
                               " |||+ step_no           :          1\n"
                               " |||+ step_time         :      2.500\n"
                               " |||+ ncomponents       :          1\n"
                               " |||+ m_nnodes          :          3\n"
                               " |||+ m_nnodekinds      :          1\n"
                               " |||+ datatype          :          1\n"
                               " ||||  component_name    : temp\n"
                               " |||+ ncomponents       :          0\n"
                               " |||+ m_nelements       :          1\n"
                               " |||+ m_nelemkinds      :          0\n";
  EXPECT_EQ(run_log().substr(before), expected);
}

// ---- truncated files ----

// Cuts: every record end before the last, and the first, middle and last
// byte inside each record.
std::vector<size_t> cut_points(const std::vector<size_t>& ends) {
  // An empty file and files too short for the first four-byte integer are added whatever the
  // records are.
  std::vector<size_t> cuts = {0, 1, 3};
  size_t start = 0;
  for (size_t end : ends) {
    for (size_t cut : {start + 1, (start + end) / 2, end - 1, end}) {
      // In very short records the middle or last byte can fall on the start, which belongs to the
      // record before; such cuts are dropped.
      if (cut > start && cut < ends.back()) cuts.push_back(cut);
    }
    start = end;
  }
  std::sort(cuts.begin(), cuts.end());
  // unique removes only neighbours that are equal, so the sort has to come first.
  cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());
  return cuts;
}

using CutCase = std::tuple<bool, int, int>;  // markers, desc_type, first datatype

class Truncated : public Data, public ::testing::WithParamInterface<CutCase> {};

TEST_P(Truncated, EveryCutIsReported) {
  const auto [markers, desc_type, datatype] = GetParam();
  UcdLayout layout;
  layout.markers = markers;
  layout.desc_type = desc_type;
  UcdFixture f = two_tets();
  // Element data use the next datatype, so the parameter 1 gives the dense pair 1 and 2, and 3
  // gives the sparse pair 3 and 4.
  add_step_data(f, datatype, datatype + 1, 0);
  std::vector<size_t> ends;
  const std::string full = ucd_binary_bytes(f, layout, &ends);
  UcdLayout data_layout = layout;
  data_layout.data_file = true;
  std::vector<size_t> data_ends;
  const std::string data = ucd_binary_bytes(f, data_layout, &data_ends);

  // Length of the error log after the last check. Each cut must make the log longer, so a read
  // that fails without a message is caught too.
  size_t errors = 0;
  auto expect_new_error = [&](const std::string& what, size_t cut) {
    const size_t now = error_log().size();
    EXPECT_GT(now, errors) << what << " cut at " << cut;
    errors = now;
  };
  for (size_t cut : cut_points(ends)) {
    write_file(step_file(0), full.substr(0, cut));
    new_pass();
    // The cuts run over the whole file, so read_geom must also fail when the mesh is complete and
    // only the data records are short.
    EXPECT_FALSE(ctx.read_geom()) << "geometry cut at " << cut;
    expect_new_error("geometry", cut);
  }

  // Steps of a mesh read from the whole first file.
  write_file(step_file(0), full);
  new_pass();
  ctx.param.end_step = 1;
  ASSERT_TRUE(ctx.read_geom()) << error_log();
  ASSERT_TRUE(ctx.prepare_steps(2));
  for (size_t cut : cut_points(data_ends)) {
    write_file(step_file(1), data.substr(0, cut));
    // The same prepared reader is used for all cuts, so a failed read must leave it able to try
    // the next file.
    EXPECT_FALSE(ctx.read_data(1)) << "data file cut at " << cut;
    expect_new_error("data file", cut);
  }
  for (size_t cut : cut_points(ends)) {
    // Step 0 is replaced after its geometry was read. Without markers, the shortened file no
    // longer has the size that identifies a full file, and it must still be refused.
    write_file(step_file(0), full.substr(0, cut));
    EXPECT_FALSE(ctx.read_data(0)) << "full file cut at " << cut;
    expect_new_error("full file", cut);
  }
}

INSTANTIATE_TEST_SUITE_P(Layouts, Truncated,
                         ::testing::Combine(::testing::Bool(), ::testing::Values(1, 2),
                                            ::testing::Values(1, 3)));

}  // namespace
