// read_ucdbin_data (the variables of a step), write_ucdbin (the
// single-type subset) and both readers' answers to truncated files.
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cstdio>
#include <cstring>
#include <string>
#include <tuple>
#include <vector>

#include "decompose/node_sets.h"
#include "test_support.h"
#include "readers/ucd_binary/ucd_binary.h"
#include "ucd_binary_fixture.h"

namespace {

const float kSparseNull = -1.0e8f;

FilterContext context_in(const TempDir& dir) {
  FilterContext ctx;
  ctx.Fparam.in_dir = dir.path();
  ctx.Fparam.in_prefix = "case";
  ctx.Fparam.in_suffix = ".bin";
  return ctx;
}

std::string step_file(const TempDir& dir, int step) {
  char name[32];
  std::snprintf(name, sizeof name, "case%05d.bin", step);
  return dir / name;
}

// What the driver sets up between the geometry and the steps.
void prepare_steps(FilterContext& ctx, int32_t nsteps) {
  ctx.m_nsteps = nsteps;
  const size_t rows = static_cast<size_t>(nsteps) * ctx.m_nkinds;
  ctx.m_value_min.assign(rows, 0);
  ctx.m_value_max.assign(rows, 0);
  ctx.mt_nulldata.assign(rows, 0);
  ctx.mt_nullflag.assign(rows, 0);
  ctx.m_values.assign(static_cast<size_t>(ctx.m_nnodes) * ctx.m_nkinds, 0);
  if (ctx.m_nelemcomponents > 0) {
    ctx.m_elem_in_node_count.assign(ctx.m_nnodes, 0);
    ctx.m_elem_in_node_start.assign(ctx.m_nnodes, 0);
    ASSERT_EQ(set_element_in_node(ctx), 0);
  }
}

UcdFixtureComponent component(const std::string& name, int32_t veclen, int32_t null_flag,
                              float null_data) {
  UcdFixtureComponent c;
  c.name = name;
  c.unit = "u";
  c.veclen = veclen;
  c.null_flag = null_flag;
  c.null_data = null_data;
  return c;
}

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
  f.node_data.components = {component("p", 1, 0, 0), component("v", 2, 1, -5)};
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
  f.element_data.components = {component("s", 1, 1, -999), component("t", 2, 0, 0)};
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
  save_ucd_binary(step_file(dir, 0), first, layout);
  UcdFixture second = two_tets();
  add_step_data(second, node_dt, elem_dt, 0.5f);
  UcdLayout data_layout = layout;
  data_layout.data_file = true;
  save_ucd_binary(step_file(dir, 1), second, data_layout);

  FilterContext ctx = context_in(dir);
  ctx.Fparam.blocksize = blocksize;
  ctx.Fparam.end_step = 1;
  ASSERT_EQ(read_ucdbin_geom(ctx), 0) << logs.error_log();
  ASSERT_EQ(ctx.m_nkinds, 6);
  prepare_steps(ctx, 2);

  ASSERT_EQ(read_ucdbin_data(ctx, 0), 0) << logs.error_log();
  EXPECT_EQ(ctx.m_values, expected_values(node_dt, elem_dt, 0));
  ASSERT_EQ(read_ucdbin_data(ctx, 1), 0) << logs.error_log();
  EXPECT_EQ(ctx.m_values, expected_values(node_dt, elem_dt, 0.5f));
  EXPECT_EQ(logs.error_log(), "");
  EXPECT_EQ(ctx.m_coords, first.coords);

  // Ranges of step 1, row 1; kind 0 ("p") has no null flag.
  const std::vector<float> values = expected_values(node_dt, elem_dt, 0.5f);
  for (int k = 0; k < 6; ++k) {
    const bool has_null = ctx.m_nullflags[k] != 0;
    float low = FLT_MAX, high = -FLT_MAX;
    for (int n = 0; n < 6; ++n) {
      const float v = values[n * 6 + k];
      if (has_null && v == ctx.m_nulldatas[k]) continue;
      low = std::min(low, v);
      high = std::max(high, v);
    }
    EXPECT_EQ(ctx.m_value_min[6 + k], low) << k;
    EXPECT_EQ(ctx.m_value_max[6 + k], high) << k;
    EXPECT_EQ(ctx.mt_nullflag[6 + k], ctx.m_nullflags[k]);
    EXPECT_EQ(ctx.mt_nulldata[6 + k], ctx.m_nulldatas[k]);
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
  FilterContext ctx = context_in(dir);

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
    save_ucd_binary(step_file(dir, 0), f, UcdLayout());
    if (read_ucdbin_geom(ctx) != 0) return 255;
    prepare_steps(ctx, 1);
    return read_ucdbin_data(ctx, 0);
  }
};

UcdFixtureComponent with_values(UcdFixtureComponent c, std::vector<float> values) {
  c.values = std::move(values);
  return c;
}

TEST(DataRanges, NullValuesAreLeftOut) {
  NodeOnly run;
  ASSERT_EQ(run.read({with_values(component("a", 1, 1, -999), {-999, 2, 5}),
                      with_values(component("b", 1, 1, -999), {-999, -999, -999}),
                      with_values(component("c", 1, 1, 0), {-3, -1, -2}),
                      with_values(component("d", 1, 0, 4), {4, -1, 7})}),
            0)
      << run.logs.error_log();
  const FilterContext& ctx = run.ctx;
  EXPECT_EQ(ctx.m_value_min, (std::vector<float>{2, FLT_MAX, -3, -1}));
  EXPECT_EQ(ctx.m_value_max, (std::vector<float>{5, -FLT_MAX, -1, 7}));
  EXPECT_EQ(ctx.mt_nullflag, (std::vector<int32_t>{1, 1, 1, 0}));
  EXPECT_EQ(ctx.mt_nulldata, (std::vector<float>{-999, -999, 0, 4}));
}

TEST(DataSparse, UnlistedNodesKeepTheSparseNull) {
  for (int datatype : {3, 4}) {
    NodeOnly run;
    UcdFixtureComponent c = component("q", 2, 0, 0);
    c.ids = {3};
    c.values = {7, 8};
    ASSERT_EQ(run.read({c}, datatype), 0) << run.logs.error_log();
    EXPECT_EQ(run.ctx.m_values,
              (std::vector<float>{kSparseNull, kSparseNull, kSparseNull, kSparseNull, 7, 8}));
    EXPECT_EQ(run.ctx.m_nullflags, (std::vector<int32_t>{1, 1}));
    EXPECT_EQ(run.ctx.m_value_min, (std::vector<float>{7, 8}));
  }
}

TEST(DataSparse, NodeOutsideTheMeshIsAnError) {
  for (int datatype : {3, 4}) {
    for (int32_t id : {0, 4, -1}) {
      NodeOnly run;
      UcdFixtureComponent c = component("q", 1, 0, 0);
      c.ids = {1, id};
      c.values = {7, 8};
      EXPECT_EQ(run.read({c}, datatype), 255);
      EXPECT_EQ(run.logs.error_log(), " can not read " + step_file(run.dir, 0) +
                                          ": the node data name the node " + std::to_string(id) +
                                          ", which is not in 1..3.\n");
    }
  }
}

// Step 0 of two_tets with the element section replaced.
int read_elements(const TempDir& dir, FilterContext& ctx, UcdFixture f) {
  save_ucd_binary(step_file(dir, 0), f, UcdLayout());
  if (read_ucdbin_geom(ctx) != 0) return 255;
  prepare_steps(ctx, 1);
  return read_ucdbin_data(ctx, 0);
}

TEST(DataAveraging, MeanOfTheElementsAtEachNode) {
  TempDir dir;
  LogsIn logs(dir.path());
  UcdFixture f = two_tets();
  f.element_data.components = {with_values(component("s", 1, 0, -7), {1, 3})};
  FilterContext ctx = context_in(dir);
  ASSERT_EQ(read_elements(dir, ctx, f), 0) << logs.error_log();
  // Node 6 has no element: it gets the null value, even without a null flag.
  EXPECT_EQ(ctx.m_values, (std::vector<float>{1, 2, 2, 2, 3, -7}));
}

TEST(DataAveraging, NullElementsAreLeftOut) {
  TempDir dir;
  LogsIn logs(dir.path());
  UcdFixture f = two_tets();
  f.element_data.components = {with_values(component("s", 1, 1, -1), {-1, 4})};
  FilterContext ctx = context_in(dir);
  ASSERT_EQ(read_elements(dir, ctx, f), 0) << logs.error_log();
  EXPECT_EQ(ctx.m_values, (std::vector<float>{-1, 4, 4, 4, 4, -1}));
  EXPECT_EQ(ctx.m_value_min[0], 4);
  EXPECT_EQ(ctx.m_value_max[0], 4);
}

TEST(DataSparse, FirstElementWithTheIdTakesTheValues) {
  TempDir dir;
  LogsIn logs(dir.path());
  UcdFixture f = two_tets();
  f.element_ids = {11, 11};
  f.element_data.datatype = 3;
  UcdFixtureComponent c = component("s", 1, 0, 0);
  c.ids = {11};
  c.values = {5};
  f.element_data.components = {c};
  FilterContext ctx = context_in(dir);
  ASSERT_EQ(read_elements(dir, ctx, f), 0) << logs.error_log();
  EXPECT_EQ(ctx.m_values, (std::vector<float>{5, 5, 5, 5, kSparseNull, kSparseNull}));
}

TEST(DataSparse, ElementIdThatNoElementCarriesIsAnError) {
  for (int datatype : {3, 4}) {
    TempDir dir;
    LogsIn logs(dir.path());
    UcdFixture f = two_tets();
    f.element_data.datatype = datatype;
    UcdFixtureComponent c = component("s", 1, 0, 0);
    c.ids = {12, 99};
    c.values = {5, 6};
    f.element_data.components = {c};
    FilterContext ctx = context_in(dir);
    EXPECT_EQ(read_elements(dir, ctx, f), 255);
    EXPECT_EQ(logs.error_log(),
              " can not read " + step_file(dir, 0) +
                  ": the element data name the element id 99, which no element carries.\n");
  }
}

// Two steps of two_tets: step 0 as given, step 1 built by `second`.
struct TwoSteps {
  TempDir dir;
  LogsIn logs{dir.path()};
  FilterContext ctx = context_in(dir);
  UcdFixture first = two_tets();

  TwoSteps() { add_step_data(first, 1, 2, 0); }

  int read(const UcdFixture& second, const UcdLayout& second_layout) {
    save_ucd_binary(step_file(dir, 0), first, UcdLayout());
    save_ucd_binary(step_file(dir, 1), second, second_layout);
    ctx.Fparam.end_step = 1;
    if (read_ucdbin_geom(ctx) != 0) return 255;
    prepare_steps(ctx, 2);
    if (read_ucdbin_data(ctx, 0) != 0) return 255;
    return read_ucdbin_data(ctx, 1);
  }
};

TEST(DataFileKind, FileOfTheFirstSizeIsFull) {
  TwoSteps run;
  UcdFixture second = run.first;
  for (float& x : second.coords) x += 10;
  ASSERT_EQ(run.read(second, UcdLayout()), 0) << run.logs.error_log();
  EXPECT_EQ(run.ctx.m_coords, second.coords);
  EXPECT_EQ(run.ctx.m_min[0], 10);
  EXPECT_EQ(run.ctx.m_max[2], 15);
}

TEST(DataFileKind, OtherMarkerConventionIsFull) {
  TwoSteps run;
  UcdFixture second = run.first;
  second.coords[0] = -4;
  UcdLayout markers;
  markers.markers = true;
  ASSERT_EQ(run.read(second, markers), 0) << run.logs.error_log();
  EXPECT_EQ(run.ctx.m_coords, second.coords);
  EXPECT_EQ(run.ctx.m_min[0], -4);
}

TEST(DataFileKind, SmallerFileIsData) {
  TwoSteps run;
  UcdFixture second = run.first;
  add_step_data(second, 4, 3, 2);
  UcdLayout data;
  data.data_file = true;
  ASSERT_EQ(run.read(second, data), 0) << run.logs.error_log();
  EXPECT_EQ(run.ctx.m_coords, run.first.coords);
  EXPECT_EQ(run.ctx.m_values, expected_values(4, 3, 2));
}

TEST(DataFileKind, ReorderedIdsInAFullFileSetNodesearch) {
  TwoSteps run;
  UcdFixture second = run.first;
  second.node_ids = {1, 2, 3, 4, 6, 5};
  ASSERT_EQ(run.read(second, UcdLayout()), 0) << run.logs.error_log();
  EXPECT_EQ(run.ctx.Fparam.nodesearch, 1);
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

TEST(DataBadCalls, MissingFileAndUnpreparedArrays) {
  TwoSteps run;
  UcdLayout data;
  data.data_file = true;
  ASSERT_EQ(run.read(run.first, data), 0);
  EXPECT_EQ(read_ucdbin_data(run.ctx, 2), 255);
  EXPECT_EQ(run.logs.error_log(), " can not open " + step_file(run.dir, 2) + ".\n");
  run.ctx.m_values.clear();
  EXPECT_EQ(read_ucdbin_data(run.ctx, 1), 255);
  EXPECT_NE(run.logs.error_log().find("the value arrays of step 1 are not prepared"),
            std::string::npos);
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
  f.node_data.components = {with_values(component("temp", 1, 0, 0), {1, 2, 3})};
  save_ucd_binary(step_file(dir, 0), f, UcdLayout());
  f.step_no = 1;
  f.step_time = 2.5f;
  UcdLayout data;
  data.data_file = true;
  const std::string bytes = ucd_binary_bytes(f, data);
  write_file(step_file(dir, 1), bytes);
  FilterContext ctx = context_in(dir);
  ctx.Fparam.end_step = 1;
  ASSERT_EQ(read_ucdbin_geom(ctx), 0);
  prepare_steps(ctx, 2);
  const size_t before = logs.run_log().size();
  ASSERT_EQ(read_ucdbin_data(ctx, 1), 0) << logs.error_log();
  int32_t first;
  std::memcpy(&first, bytes.data(), 4);
  char header[64];
  std::snprintf(header, sizeof header, " |||+ header            : %10d\n", first);
  char sizes[160];
  std::snprintf(sizes, sizeof sizes,
                " |||+ f_size            : %10lld\n |||+ m_filesize        : %10lld\n",
                static_cast<long long>(bytes.size()), static_cast<long long>(ctx.m_filesize));
  const std::string expected = std::string(header) +
                               " |||+ filename          : " + step_file(dir, 1) +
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

// ---- write_ucdbin ----

// Tetrahedron, hexahedron, tetrahedron on 12 nodes; the hexahedron uses
// nodes 3 5 7 9 11 2 4 12, so its subset numbers them 2 4 5 6 7 1 3 8.
struct MixedMesh {
  TempDir dir;
  LogsIn logs{dir.path()};
  FilterContext ctx = context_in(dir);
  UcdFixture mesh;
  const std::vector<int32_t> hex_nodes = {3, 5, 7, 9, 11, 2, 4, 12};
  const std::vector<int32_t> subset = {2, 3, 4, 5, 7, 9, 11, 12};  // ascending, from 1

  MixedMesh() {
    mesh.title = "mixed";
    mesh.step_time = 1.5f;
    for (int n = 1; n <= 12; ++n) {
      mesh.node_ids.push_back(n);
      mesh.coords.insert(mesh.coords.end(), {n * 1.0f, n * 2.0f, -n * 1.0f});
    }
    mesh.element_ids = {21, 22, 23};
    mesh.materials = {4, 5, 6};
    mesh.types = {4, 7, 4};
    mesh.connectivity = {1, 6, 8, 10};
    mesh.connectivity.insert(mesh.connectivity.end(), hex_nodes.begin(), hex_nodes.end());
    mesh.connectivity.insert(mesh.connectivity.end(), {1, 2, 3, 4});
    mesh.node_data.components = {component("p", 1, 0, 0), component("v", 3, 1, -9)};
    for (int n = 0; n < 12; ++n) {
      mesh.node_data.components[0].values.push_back(n * 0.5f);
      for (int j = 0; j < 3; ++j) mesh.node_data.components[1].values.push_back(n + j * 0.25f);
    }
    mesh.element_data.components = {with_values(component("s", 1, 1, -7), {1, 2, 3})};
    save_ucd_binary(step_file(dir, 0), mesh, UcdLayout());
    ctx.Fparam.out_dir = dir.path();
    ctx.Fparam.out_prefix = "out";
    ctx.Fparam.in_suffix = ".bin";
  }

  // Reads the mesh and step 0 and numbers the hexahedron's nodes.
  void load() {
    ASSERT_EQ(read_ucdbin_geom(ctx), 0) << logs.error_log();
    prepare_steps(ctx, 1);
    ASSERT_EQ(read_ucdbin_data(ctx, 0), 0) << logs.error_log();
    ctx.m_subvolume_nodes.clear();
    ctx.m_nodes_trans.assign(12, 0);
    for (size_t i = 0; i < subset.size(); ++i) {
      ctx.m_subvolume_nodes.push_back(subset[i] - 1);
      ctx.m_nodes_trans[subset[i] - 1] = static_cast<int32_t>(i + 1);
    }
  }

  // The file the subset must give, written by the test's own writer.
  UcdFixture expected_subset() const {
    UcdFixture f;
    f.title = "mixed";
    f.step_no = 0;
    f.step_time = 1.5f;
    for (size_t i = 0; i < subset.size(); ++i) {
      f.node_ids.push_back(static_cast<int32_t>(i + 1));
      const int32_t n = subset[i] - 1;
      f.coords.insert(f.coords.end(), &mesh.coords[3 * n], &mesh.coords[3 * n] + 3);
    }
    f.element_ids = {1};
    f.materials = {5};
    f.types = {7};
    f.connectivity = {2, 4, 5, 6, 7, 1, 3, 8};
    if (ctx.m_nkinds == 0) return f;
    f.node_data.components = {component("p", 1, 0, 0), component("v", 3, 1, -9),
                              component("s", 1, 1, -7)};
    for (size_t i = 0; i < subset.size(); ++i) {
      const int32_t n = subset[i] - 1;
      f.node_data.components[0].values.push_back(ctx.m_values[n * 5]);
      for (int j = 0; j < 3; ++j)
        f.node_data.components[1].values.push_back(ctx.m_values[n * 5 + 1 + j]);
      f.node_data.components[2].values.push_back(ctx.m_values[n * 5 + 4]);
    }
    return f;
  }
};

TEST(WriteUcdbin, SubsetFileAndItsReadBack) {
  MixedMesh run;
  run.load();
  ASSERT_EQ(write_ucdbin(run.ctx, 0, 7, 1, 8, 0), 0) << run.logs.error_log();
  const std::string path = run.dir / "07-out00000.bin";
  const UcdFixture expected = run.expected_subset();
  EXPECT_EQ(read_file(path), ucd_binary_bytes(expected, UcdLayout()));
  EXPECT_NE(run.logs.run_log().find(" |||| filename          : " + path + "\n"), std::string::npos);

  // The split's passes read the file back under in_prefix "07-out".
  FilterContext back;
  back.Fparam.in_dir = run.dir.path();
  back.Fparam.in_prefix = "07-out";
  back.Fparam.in_suffix = ".bin";
  ASSERT_EQ(read_ucdbin_geom(back), 0) << run.logs.error_log();
  EXPECT_EQ(back.m_headfoot, 0);
  EXPECT_EQ(back.m_desctype, 1);
  EXPECT_EQ(back.m_ids, (std::vector<int32_t>{1, 2, 3, 4, 5, 6, 7, 8}));
  EXPECT_EQ(back.Fparam.mult_element_type, 0);
  EXPECT_EQ(back.m_element_type, 7);
  EXPECT_EQ(back.m_datatype, 1);
  EXPECT_EQ(back.m_nnodekinds, 5);
  EXPECT_EQ(back.m_nelemcomponents, 0);
  prepare_steps(back, 1);
  ASSERT_EQ(read_ucdbin_data(back, 0), 0) << run.logs.error_log();
  std::vector<float> values;
  for (size_t i = 0; i < run.subset.size(); ++i) {
    const int32_t n = run.subset[i] - 1;
    values.insert(values.end(), &run.ctx.m_values[n * 5], &run.ctx.m_values[n * 5] + 5);
  }
  EXPECT_EQ(back.m_values, values);
}

TEST(WriteUcdbin, WithoutComponentsTheNodeSectionIsOnlyItsCount) {
  MixedMesh run;
  run.mesh.node_data.components.clear();
  run.mesh.element_data.components.clear();
  save_ucd_binary(step_file(run.dir, 0), run.mesh, UcdLayout());
  run.load();
  ASSERT_EQ(write_ucdbin(run.ctx, 0, 7, 1, 8, 0), 0) << run.logs.error_log();
  const UcdFixture expected = run.expected_subset();
  EXPECT_EQ(read_file(run.dir / "07-out00000.bin"), ucd_binary_bytes(expected, UcdLayout()));
}

TEST(WriteUcdbin, InconsistentSubsetWritesNothing) {
  MixedMesh run;
  run.load();
  run.ctx.m_nodes_trans[11] = 0;  // node 12 of the hexahedron left out
  EXPECT_EQ(write_ucdbin(run.ctx, 0, 7, 1, 8, 0), 255);
  EXPECT_NE(run.logs.error_log().find("element 2 has no node number in the subset of type 7"),
            std::string::npos);
  EXPECT_EQ(write_ucdbin(run.ctx, 0, 4, 2, 8, 0), 255);  // the tetrahedra are not numbered
  EXPECT_FALSE(file_exists(run.dir / "07-out00000.bin"));
  EXPECT_FALSE(file_exists(run.dir / "04-out00000.bin"));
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
    write_file(step_file(dir, 0), full.substr(0, cut));
    FilterContext ctx = context_in(dir);
    EXPECT_EQ(read_ucdbin_geom(ctx), 255) << "geometry cut at " << cut;
    expect_new_error("geometry", cut);
  }

  // Steps of a mesh read from the whole first file.
  write_file(step_file(dir, 0), full);
  FilterContext ctx = context_in(dir);
  ctx.Fparam.end_step = 1;
  ASSERT_EQ(read_ucdbin_geom(ctx), 0) << logs.error_log();
  prepare_steps(ctx, 2);
  for (size_t cut : cut_points(data_ends)) {
    write_file(step_file(dir, 1), data.substr(0, cut));
    EXPECT_EQ(read_ucdbin_data(ctx, 1), 255) << "data file cut at " << cut;
    expect_new_error("data file", cut);
  }
  for (size_t cut : cut_points(ends)) {
    write_file(step_file(dir, 0), full.substr(0, cut));
    EXPECT_EQ(read_ucdbin_data(ctx, 0), 255) << "full file cut at " << cut;
    expect_new_error("full file", cut);
  }
}

INSTANTIATE_TEST_SUITE_P(Layouts, Truncated,
                         ::testing::Combine(::testing::Bool(), ::testing::Values(1, 2),
                                            ::testing::Values(1, 3)));

}  // namespace
