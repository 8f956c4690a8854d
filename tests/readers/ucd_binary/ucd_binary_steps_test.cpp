// read_ucdbin_data (the variables of a step) and both readers' answers to
// truncated files.
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cstdio>
#include <cstring>
#include <string>
#include <tuple>
#include <vector>

#include "mesh/incidence.h"
#include "ucd_pass.h"
#include "test_support.h"
#include "ucd_binary_fixture.h"

namespace {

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
  return 100.0f * (c + 1) + 10.0f * n + j + shift;
}
// Element value: A has 1 (+ j), B has 3 (+ j).
float element_value(int j, int e, float shift) { return (e == 0 ? 1.0f : 3.0f) + j + shift; }

// Node data: "p" (veclen 1) and "v" (veclen 2, null -5); element data "s"
// (veclen 1, null -999) and "t" (veclen 2, no null flag). Sparse sections
// list nodes 2 and 5 and element 12 only.
void add_step_data(UcdFixture& f, int node_dt, int elem_dt, float shift) {
  f.node_data.datatype = node_dt;
  f.node_data.components = {fixture_component("p", 1, 0, 0), fixture_component("v", 2, 1, -5)};
  for (int c = 0; c < 2; ++c) {
    UcdFixtureComponent& comp = f.node_data.components[c];
    const std::vector<int32_t> nodes =
        node_dt >= 3 ? std::vector<int32_t>{2, 5} : std::vector<int32_t>{1, 2, 3, 4, 5, 6};
    if (node_dt >= 3) comp.ids = nodes;
    for (int32_t id : nodes) {
      for (int j = 0; j < comp.veclen; ++j) comp.values.push_back(node_value(c, j, id - 1, shift));
    }
  }
  f.element_data.datatype = elem_dt;
  f.element_data.components = {fixture_component("s", 1, 1, -999), fixture_component("t", 2, 0, 0)};
  for (UcdFixtureComponent& comp : f.element_data.components) {
    const std::vector<int> elements = elem_dt >= 3 ? std::vector<int>{1} : std::vector<int>{0, 1};
    if (elem_dt >= 3) comp.ids = {12};
    for (int e : elements) {
      for (int j = 0; j < comp.veclen; ++j) comp.values.push_back(element_value(j, e, shift));
    }
  }
}

// The values the step must give, worked out from the mesh directly.
std::vector<float> expected_values(int node_dt, int elem_dt, float shift) {
  const int kinds = 6;
  std::vector<float> values(6 * kinds);
  const bool node_sparse = node_dt >= 3;
  for (int n = 0; n < 6; ++n) {
    const bool listed = !node_sparse || n == 1 || n == 4;
    values[n * kinds + 0] = listed ? node_value(0, 0, n, shift) : kSparseNull;
    values[n * kinds + 1] = listed ? node_value(1, 0, n, shift) : kSparseNull;
    values[n * kinds + 2] = listed ? node_value(1, 1, n, shift) : kSparseNull;
  }
  const bool elem_sparse = elem_dt >= 3;
  const std::vector<std::vector<int>> elements_at = {{0}, {0, 1}, {0, 1}, {0, 1}, {1}, {}};
  for (int n = 0; n < 6; ++n) {
    for (int k = 0; k < 3; ++k) {
      const int j = k == 0 ? 0 : k - 1;
      // Without values (sparse and not listed) an element is null and left out.
      double sum = 0;
      int count = 0;
      for (int e : elements_at[n]) {
        if (elem_sparse && e == 0) continue;
        sum += element_value(j, e, shift);
        ++count;
      }
      const float null_value = elem_sparse ? kSparseNull : (k == 0 ? -999.0f : 0.0f);
      values[n * kinds + 3 + k] = count == 0 ? null_value : static_cast<float>(sum / count);
    }
  }
  return values;
}

using DataCase = std::tuple<bool, int, int, int64_t>;  // markers, node dt, element dt, blocksize

class DataLayouts : public ::testing::TestWithParam<DataCase> {};

TEST_P(DataLayouts, FullFileThenDataFile) {
  const auto [markers, node_dt, elem_dt, blocksize] = GetParam();
  TempDir dir;
  LogsIn logs(dir.path());
  UcdLayout layout;
  layout.markers = markers;
  UcdFixture first = two_tets();
  add_step_data(first, node_dt, elem_dt, 0);
  save_ucd_binary(ucd_step_file(dir.path(), 0), first, layout);
  UcdFixture second = two_tets();
  add_step_data(second, node_dt, elem_dt, 0.5f);
  UcdLayout data_layout = layout;
  data_layout.data_file = true;
  save_ucd_binary(ucd_step_file(dir.path(), 1), second, data_layout);

  UcdPass ctx = ucd_pass_in(dir.path());
  ctx.param.blocksize = blocksize;
  ctx.param.end_step = 1;
  ASSERT_EQ(ctx.read_geom(), 0) << logs.error_log();
  ASSERT_EQ(ctx.variables.m_nkinds, 6);
  ASSERT_TRUE(ctx.prepare_steps(2));

  ASSERT_EQ(ctx.read_data(0), 0) << logs.error_log();
  EXPECT_EQ(ctx.variables.m_values, expected_values(node_dt, elem_dt, 0));
  ASSERT_EQ(ctx.read_data(1), 0) << logs.error_log();
  EXPECT_EQ(ctx.variables.m_values, expected_values(node_dt, elem_dt, 0.5f));
  EXPECT_EQ(logs.error_log(), "");
  EXPECT_EQ(ctx.mesh.m_coords, first.coords);

  // Ranges of step 1, row 1; kind 0 ("p") has no null flag.
  const std::vector<float> values = expected_values(node_dt, elem_dt, 0.5f);
  for (int k = 0; k < 6; ++k) {
    const bool has_null = ctx.variables.m_nullflags[k] != 0;
    float low = FLT_MAX, high = -FLT_MAX;
    for (int n = 0; n < 6; ++n) {
      const float v = values[n * 6 + k];
      if (has_null && v == ctx.variables.m_nulldatas[k]) continue;
      low = std::min(low, v);
      high = std::max(high, v);
    }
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

// A triangle with node data only, read as step 0.
struct NodeOnly {
  TempDir dir;
  LogsIn logs{dir.path()};
  UcdPass ctx = ucd_pass_in(dir.path());

  int read(const std::vector<UcdFixtureComponent>& components, int datatype = 1) {
    UcdFixture f = two_tets();
    f.node_ids = {1, 2, 3};
    f.coords.resize(9);
    f.element_ids = {1};
    f.materials = {1};
    f.types = {2};
    f.connectivity = {1, 2, 3};
    f.node_data.datatype = datatype;
    f.node_data.components = components;
    save_ucd_binary(ucd_step_file(dir.path(), 0), f, UcdLayout());
    if (ctx.read_geom() != 0 || !ctx.prepare_steps(1)) return 255;
    return ctx.read_data(0);
  }
};

TEST(DataRanges, NullValuesAreLeftOut) {
  NodeOnly run;
  ASSERT_EQ(run.read({with_values(fixture_component("a", 1, 1, -999), {-999, 2, 5}),
                      with_values(fixture_component("b", 1, 1, -999), {-999, -999, -999}),
                      with_values(fixture_component("c", 1, 1, 0), {-3, -1, -2}),
                      with_values(fixture_component("d", 1, 0, 4), {4, -1, 7})}),
            0)
      << run.logs.error_log();
  const UcdPass& ctx = run.ctx;
  EXPECT_EQ(ctx.variables.m_value_min, (std::vector<float>{2, FLT_MAX, -3, -1}));
  EXPECT_EQ(ctx.variables.m_value_max, (std::vector<float>{5, -FLT_MAX, -1, 7}));
  EXPECT_EQ(ctx.variables.mt_nullflag, (std::vector<int32_t>{1, 1, 1, 0}));
  EXPECT_EQ(ctx.variables.mt_nulldata, (std::vector<float>{-999, -999, 0, 4}));
}

TEST(DataSparse, UnlistedNodesKeepTheSparseNull) {
  for (int datatype : {3, 4}) {
    NodeOnly run;
    UcdFixtureComponent c = fixture_component("q", 2, 0, 0);
    c.ids = {3};
    c.values = {7, 8};
    ASSERT_EQ(run.read({c}, datatype), 0) << run.logs.error_log();
    EXPECT_EQ(run.ctx.variables.m_values,
              (std::vector<float>{kSparseNull, kSparseNull, kSparseNull, kSparseNull, 7, 8}));
    EXPECT_EQ(run.ctx.variables.m_nullflags, (std::vector<int32_t>{1, 1}));
    EXPECT_EQ(run.ctx.variables.m_value_min, (std::vector<float>{7, 8}));
  }
}

TEST(DataSparse, NodeOutsideTheMeshIsAnError) {
  for (int datatype : {3, 4}) {
    for (int32_t id : {0, 4, -1}) {
      NodeOnly run;
      UcdFixtureComponent c = fixture_component("q", 1, 0, 0);
      c.ids = {1, id};
      c.values = {7, 8};
      EXPECT_EQ(run.read({c}, datatype), 255);
      EXPECT_EQ(run.logs.error_log(), " can not read " + ucd_step_file(run.dir.path(), 0) +
                                          ": the node data name the node " + std::to_string(id) +
                                          ", which is not in 1..3.\n");
    }
  }
}

// Step 0 of two_tets with the element section replaced.
int read_elements(const TempDir& dir, UcdPass& ctx, UcdFixture f) {
  save_ucd_binary(ucd_step_file(dir.path(), 0), f, UcdLayout());
  if (ctx.read_geom() != 0 || !ctx.prepare_steps(1)) return 255;
  return ctx.read_data(0);
}

TEST(DataAveraging, MeanOfTheElementsAtEachNode) {
  TempDir dir;
  LogsIn logs(dir.path());
  UcdFixture f = two_tets();
  f.element_data.components = {with_values(fixture_component("s", 1, 0, -7), {1, 3})};
  UcdPass ctx = ucd_pass_in(dir.path());
  ASSERT_EQ(read_elements(dir, ctx, f), 0) << logs.error_log();
  // Node 6 has no element: it gets the null value, even without a null flag.
  EXPECT_EQ(ctx.variables.m_values, (std::vector<float>{1, 2, 2, 2, 3, -7}));
}

TEST(DataAveraging, NullElementsAreLeftOut) {
  TempDir dir;
  LogsIn logs(dir.path());
  UcdFixture f = two_tets();
  f.element_data.components = {with_values(fixture_component("s", 1, 1, -1), {-1, 4})};
  UcdPass ctx = ucd_pass_in(dir.path());
  ASSERT_EQ(read_elements(dir, ctx, f), 0) << logs.error_log();
  EXPECT_EQ(ctx.variables.m_values, (std::vector<float>{-1, 4, 4, 4, 4, -1}));
  EXPECT_EQ(ctx.variables.m_value_min[0], 4);
  EXPECT_EQ(ctx.variables.m_value_max[0], 4);
}

TEST(DataSparse, FirstElementWithTheIdTakesTheValues) {
  TempDir dir;
  LogsIn logs(dir.path());
  UcdFixture f = two_tets();
  f.element_ids = {11, 11};
  f.element_data.datatype = 3;
  UcdFixtureComponent c = fixture_component("s", 1, 0, 0);
  c.ids = {11};
  c.values = {5};
  f.element_data.components = {c};
  UcdPass ctx = ucd_pass_in(dir.path());
  ASSERT_EQ(read_elements(dir, ctx, f), 0) << logs.error_log();
  EXPECT_EQ(ctx.variables.m_values, (std::vector<float>{5, 5, 5, 5, kSparseNull, kSparseNull}));
}

TEST(DataSparse, ElementIdThatNoElementCarriesIsAnError) {
  for (int datatype : {3, 4}) {
    TempDir dir;
    LogsIn logs(dir.path());
    UcdFixture f = two_tets();
    f.element_data.datatype = datatype;
    UcdFixtureComponent c = fixture_component("s", 1, 0, 0);
    c.ids = {12, 99};
    c.values = {5, 6};
    f.element_data.components = {c};
    UcdPass ctx = ucd_pass_in(dir.path());
    EXPECT_EQ(read_elements(dir, ctx, f), 255);
    EXPECT_EQ(logs.error_log(),
              " can not read " + ucd_step_file(dir.path(), 0) +
                  ": the element data name the element id 99, which no element carries.\n");
  }
}

// Two steps of two_tets: step 0 as given, step 1 built by `second`.
struct TwoSteps {
  TempDir dir;
  LogsIn logs{dir.path()};
  UcdPass ctx = ucd_pass_in(dir.path());
  UcdFixture first = two_tets();

  TwoSteps() { add_step_data(first, 1, 2, 0); }

  int read(const UcdFixture& second, const UcdLayout& second_layout) {
    save_ucd_binary(ucd_step_file(dir.path(), 0), first, UcdLayout());
    save_ucd_binary(ucd_step_file(dir.path(), 1), second, second_layout);
    ctx.param.end_step = 1;
    if (ctx.read_geom() != 0 || !ctx.prepare_steps(2)) return 255;
    if (ctx.read_data(0) != 0) return 255;
    return ctx.read_data(1);
  }
};

TEST(DataFileKind, FileOfTheFirstSizeIsFull) {
  TwoSteps run;
  UcdFixture second = run.first;
  for (float& x : second.coords) x += 10;
  ASSERT_EQ(run.read(second, UcdLayout()), 0) << run.logs.error_log();
  EXPECT_EQ(run.ctx.mesh.m_coords, second.coords);
  EXPECT_EQ(run.ctx.mesh.m_min[0], 10);
  EXPECT_EQ(run.ctx.mesh.m_max[2], 15);
}

TEST(DataFileKind, OtherMarkerConventionIsFull) {
  TwoSteps run;
  UcdFixture second = run.first;
  second.coords[0] = -4;
  UcdLayout markers;
  markers.markers = true;
  ASSERT_EQ(run.read(second, markers), 0) << run.logs.error_log();
  EXPECT_EQ(run.ctx.mesh.m_coords, second.coords);
  EXPECT_EQ(run.ctx.mesh.m_min[0], -4);
}

TEST(DataFileKind, SmallerFileIsData) {
  TwoSteps run;
  UcdFixture second = run.first;
  add_step_data(second, 4, 3, 2);
  UcdLayout data;
  data.data_file = true;
  ASSERT_EQ(run.read(second, data), 0) << run.logs.error_log();
  EXPECT_EQ(run.ctx.mesh.m_coords, run.first.coords);
  EXPECT_EQ(run.ctx.variables.m_values, expected_values(4, 3, 2));
}

TEST(DataFileKind, ReorderedIdsInAFullFileSetNodesearch) {
  TwoSteps run;
  UcdFixture second = run.first;
  second.node_ids = {1, 2, 3, 4, 6, 5};
  ASSERT_EQ(run.read(second, UcdLayout()), 0) << run.logs.error_log();
  EXPECT_EQ(run.ctx.mesh.nodesearch, 1);
  EXPECT_NE(run.logs.run_log().find("   Fparam.nodesearch : 1\n"), std::string::npos);
}

TEST(DataMismatch, ComponentsMustMatchTheFirstFile) {
  struct Change {
    const char* name;
    void (*apply)(UcdFixture&);
  };
  const Change changes[] = {
      {"node veclen",
       [](UcdFixture& f) {
         f.node_data.components[1].veclen = 1;
         f.node_data.components[1].values.resize(6);
       }},
      {"node count", [](UcdFixture& f) { f.node_data.components.pop_back(); }},
      {"no node data", [](UcdFixture& f) { f.node_data.components.clear(); }},
      {"no element data", [](UcdFixture& f) { f.element_data.components.clear(); }},
      {"element veclen",
       [](UcdFixture& f) {
         f.element_data.components[1].veclen = 1;
         f.element_data.components[1].values.resize(2);
       }},
  };
  for (const Change& change : changes) {
    TwoSteps run;
    UcdFixture second = run.first;
    change.apply(second);
    UcdLayout data;
    data.data_file = true;
    EXPECT_EQ(run.read(second, data), 255) << change.name;
    EXPECT_NE(run.logs.error_log().find(
                  "do not have the components and vector lengths of the first step's file"),
              std::string::npos)
        << change.name << ": " << run.logs.error_log();
  }
}

TEST(DataMismatch, FullFileWithAnotherMeshIsAnError) {
  // Markers make the files full files whatever their size.
  UcdLayout markers;
  markers.markers = true;
  {
    TwoSteps run;
    UcdFixture second = run.first;
    second.node_ids.push_back(7);
    second.coords.insert(second.coords.end(), {0, 0, 0});
    EXPECT_EQ(run.read(second, markers), 255);
    EXPECT_NE(run.logs.error_log().find(
                  ": it has 7 nodes in layout 1, the first step's file 6 in layout 1.\n"),
              std::string::npos)
        << run.logs.error_log();
  }
  {
    TwoSteps run;
    UcdFixture second = run.first;
    second.element_ids.push_back(13);
    second.materials.push_back(1);
    second.types.push_back(4);
    second.connectivity.insert(second.connectivity.end(), {1, 2, 3, 6});
    EXPECT_EQ(run.read(second, markers), 255);
    EXPECT_NE(run.logs.error_log().find(": it has 3 elements, the first step's file 2.\n"),
              std::string::npos)
        << run.logs.error_log();
  }
}

TEST(DataBadCalls, MissingFile) {
  TwoSteps run;
  UcdLayout data;
  data.data_file = true;
  ASSERT_EQ(run.read(run.first, data), 0);
  EXPECT_EQ(run.ctx.read_data(2), 255);
  EXPECT_EQ(run.logs.error_log(), " can not open " + ucd_step_file(run.dir.path(), 2) + ".\n");
}

TEST(DataBadCallsDeathTest, UnpreparedArrays) {
  if (!kAssertsOn) GTEST_SKIP() << "asserts are off in this build";
  TwoSteps run;
  UcdLayout data;
  data.data_file = true;
  ASSERT_EQ(run.read(run.first, data), 0);
  run.ctx.variables.m_values.clear();
  EXPECT_DEATH(run.ctx.read_data(1), "step_arrays_ready");
}

TEST(DataRunLog, LinesOfADataFile) {
  TempDir dir;
  LogsIn logs(dir.path());
  UcdFixture f = two_tets();
  f.node_ids = {1, 2, 3};
  f.coords = {0, 0, 0, 1, 0, 0, 0, 1, 0};
  f.element_ids = {1};
  f.materials = {1};
  f.types = {2};
  f.connectivity = {1, 2, 3};
  f.node_data.components = {with_values(fixture_component("temp", 1, 0, 0), {1, 2, 3})};
  save_ucd_binary(ucd_step_file(dir.path(), 0), f, UcdLayout());
  f.step_no = 1;
  f.step_time = 2.5f;
  UcdLayout data;
  data.data_file = true;
  const std::string bytes = ucd_binary_bytes(f, data);
  write_file(ucd_step_file(dir.path(), 1), bytes);
  UcdPass ctx = ucd_pass_in(dir.path());
  ctx.param.end_step = 1;
  ASSERT_EQ(ctx.read_geom(), 0);
  ASSERT_TRUE(ctx.prepare_steps(2));
  const size_t before = logs.run_log().size();
  ASSERT_EQ(ctx.read_data(1), 0) << logs.error_log();
  int32_t first;
  std::memcpy(&first, bytes.data(), 4);
  char header[64];
  std::snprintf(header, sizeof header, " |||+ header            : %10d\n", first);
  char sizes[160];
  std::snprintf(sizes, sizeof sizes,
                " |||+ f_size            : %10lld\n |||+ m_filesize        : %10lld\n",
                static_cast<long long>(bytes.size()), static_cast<long long>(ctx.state().m_filesize));
  const std::string expected = std::string(header) +
                               " |||+ filename          : " + ucd_step_file(dir.path(), 1) +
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
  EXPECT_EQ(logs.run_log().substr(before), expected);
}

// ---- truncated files ----

// Cuts: every record end before the last, and the first, middle and last
// byte inside each record.
std::vector<size_t> cut_points(const std::vector<size_t>& ends) {
  std::vector<size_t> cuts = {0, 1, 3};
  size_t start = 0;
  for (size_t end : ends) {
    for (size_t cut : {start + 1, (start + end) / 2, end - 1, end}) {
      if (cut > start && cut < ends.back()) cuts.push_back(cut);
    }
    start = end;
  }
  std::sort(cuts.begin(), cuts.end());
  cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());
  return cuts;
}

using CutCase = std::tuple<bool, int, int>;  // markers, desc_type, first datatype

class Truncated : public ::testing::TestWithParam<CutCase> {};

TEST_P(Truncated, EveryCutIsReported) {
  const auto [markers, desc_type, datatype] = GetParam();
  TempDir dir;
  LogsIn logs(dir.path());
  UcdLayout layout;
  layout.markers = markers;
  layout.desc_type = desc_type;
  UcdFixture f = two_tets();
  add_step_data(f, datatype, datatype + 1, 0);
  std::vector<size_t> ends;
  const std::string full = ucd_binary_bytes(f, layout, &ends);
  UcdLayout data_layout = layout;
  data_layout.data_file = true;
  std::vector<size_t> data_ends;
  const std::string data = ucd_binary_bytes(f, data_layout, &data_ends);

  size_t errors = 0;
  auto expect_new_error = [&](const std::string& what, size_t cut) {
    const size_t now = logs.error_log().size();
    EXPECT_GT(now, errors) << what << " cut at " << cut;
    errors = now;
  };
  for (size_t cut : cut_points(ends)) {
    write_file(ucd_step_file(dir.path(), 0), full.substr(0, cut));
    UcdPass ctx = ucd_pass_in(dir.path());
    EXPECT_EQ(ctx.read_geom(), 255) << "geometry cut at " << cut;
    expect_new_error("geometry", cut);
  }

  // Steps of a mesh read from the whole first file.
  write_file(ucd_step_file(dir.path(), 0), full);
  UcdPass ctx = ucd_pass_in(dir.path());
  ctx.param.end_step = 1;
  ASSERT_EQ(ctx.read_geom(), 0) << logs.error_log();
  ASSERT_TRUE(ctx.prepare_steps(2));
  for (size_t cut : cut_points(data_ends)) {
    write_file(ucd_step_file(dir.path(), 1), data.substr(0, cut));
    EXPECT_EQ(ctx.read_data(1), 255) << "data file cut at " << cut;
    expect_new_error("data file", cut);
  }
  for (size_t cut : cut_points(ends)) {
    write_file(ucd_step_file(dir.path(), 0), full.substr(0, cut));
    EXPECT_EQ(ctx.read_data(0), 255) << "full file cut at " << cut;
    expect_new_error("full file", cut);
  }
}

INSTANTIATE_TEST_SUITE_P(Layouts, Truncated,
                         ::testing::Combine(::testing::Bool(), ::testing::Values(1, 2),
                                            ::testing::Values(1, 3)));

}  // namespace
