// read_ucdbin_geom: the mesh and component descriptions of the first step's
// file, for every layout, and its answers to bad files.
#include <gtest/gtest.h>
#include <omp.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <tuple>
#include <vector>

#include "reader_test.h"
#include "test_support.h"
#include "ucd_binary_fixture.h"

using namespace morv;

namespace {

// The first step's file, the one read_ucdbin_geom reads.
class Geom : public UcdReaderTest {
 protected:
  std::string first_file() const { return step_file(0); }
};

// A number as a "%10lld" field of the run log.
std::string field10(long long value) {
  // The width of ten is a minimum, so 171 comes out with seven blanks in front and a longer number
  // widens the field. The longest long long takes 20 characters, which leaves room in the 32
  // bytes.
  char text[32];
  std::snprintf(text, sizeof text, "%10lld", value);
  return text;
}

// Fills in the description only; the ids and values stay empty until fill_values runs on the
// section that holds the component.
UcdFixtureComponent component(const std::string& name, const std::string& unit, int32_t veclen,
                              int32_t null_flag, float null_data) {
  UcdFixtureComponent c;
  c.name = name;
  c.unit = unit;
  c.veclen = veclen;
  c.null_flag = null_flag;
  c.null_data = null_data;
  return c;
}

// Dense values: entity e, vector element j gets base + 10 e + j; sparse
// components list `ids` only.
void fill_values(UcdFixtureSection& section, int datatype, size_t entities,
                 const std::vector<int32_t>& ids) {
  // Set even when the section has no components, since the loop below then does nothing.
  section.datatype = datatype;
  float base = 0;
  for (UcdFixtureComponent& c : section.components) {
    // Raised before use, so the first component starts at 1000 and the second at 2000. In a dense
    // section, element 2 of the second component for the fifth entity is 2000 + 40 + 2 = 2042.
    base += 1000;
    const bool sparse = datatype >= 3;
    if (sparse) c.ids = ids;
    // In a sparse section e counts the entries of the id list, not the entities: with ids {2, 5},
    // the values of node 5 are the second entry and start at base + 10. The entities argument is
    // then not used.
    const size_t count = sparse ? ids.size() : entities;
    c.values.clear();
    for (size_t e = 0; e < count; ++e) {
      // Vector lengths up to 10 keep the values of neighbouring entities apart; the longest one
      // filled here is 6.
      for (int32_t j = 0; j < c.veclen; ++j) c.values.push_back(base + 10.0f * e + j);
    }
  }
}

// Six nodes, a tetrahedron and a pyramid; pressure (1) and velocity (3) on
// the nodes, stress (6) on the elements: 3 components, 10 kinds.
UcdFixture mixed_mesh(int node_datatype, int elem_datatype) {
  UcdFixture f;
  f.title = "two cells";
  f.step_no = 0;
  f.step_time = 0.25f;
  f.node_ids = {1, 2, 3, 4, 5, 6};
  // The last node lies at (-2, 3, 0.5), so it alone sets the lowest x and the highest y of the box
  // that LoadMeshAndDescriptions expects.
  f.coords = {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 1, 1, 1, -2, 3, 0.5f};
  f.element_ids = {101, 102};
  f.materials = {7, 8};
  f.types = {4, 5};
  // Elements are stored back to back without separators: four nodes for type 4, then five (2, 3,
  // 5, 6, 4) for type 5. The ids are 1 to 6 in order, so they equal the node numbers.
  f.connectivity = {1, 2, 3, 4, 2, 3, 5, 6, 4};
  f.node_data.components = {component("pressure", "Pa", 1, 0, 0),
                            component("velocity", "m/s", 3, 1, -1)};
  f.element_data.components = {component("stress", "N/m2", 6, 1, -999)};
  // The id lists matter only for datatypes 3 and 4. Dense datatypes fill all six nodes and both
  // elements instead.
  fill_values(f.node_data, node_datatype, 6, {2, 5});
  fill_values(f.element_data, elem_datatype, 2, {102});
  return f;
}

// A triangle on three nodes with one node component.
UcdFixture triangle() {
  // Title, step number and step time keep the fixture's defaults; a test that checks them sets
  // them itself, as LinesAndOrder does with the step.
  UcdFixture f;
  f.node_ids = {1, 2, 3};
  f.coords = {0, 0, 0, 1, 0, 0, 0, 1, 0};
  f.element_ids = {1};
  f.materials = {1};
  f.types = {2};
  f.connectivity = {1, 2, 3};
  f.node_data.components = {component("temp", "K", 1, 0, 0)};
  fill_values(f.node_data, 1, 3, {});
  return f;
}

using LayoutCase =
    std::tuple<bool, int, int, int, int64_t>;  // markers, desc, node dt, elem dt, blocksize

class GeomLayouts : public Geom, public ::testing::WithParamInterface<LayoutCase> {};

// Writes the same mesh in each layout and expects the same result every time. Only the marker
// flag, the description type, the datatype and the null values may differ with the parameters; the
// block size may change nothing.
TEST_P(GeomLayouts, LoadMeshAndDescriptions) {
  const auto [markers, desc_type, node_dt, elem_dt, blocksize] = GetParam();
  UcdLayout layout;
  layout.markers = markers;
  layout.desc_type = desc_type;
  const UcdFixture f = mixed_mesh(node_dt, elem_dt);
  const std::string bytes = ucd_binary_bytes(f, layout);
  // The bytes are built first and kept, because their length is the file size expected at the end.
  write_file(first_file(), bytes);

  ctx.param.blocksize = blocksize;
  ASSERT_TRUE(ctx.read_geom()) << error_log();
  EXPECT_EQ(error_log(), "");

  EXPECT_EQ(ctx.state().m_headfoot, markers ? 1 : 0);
  EXPECT_EQ(ctx.state().m_desctype, desc_type);
  // Nine characters are copied by count, so this check does not depend on a terminator; the next
  // one looks for it separately.
  EXPECT_EQ(std::string(ctx.state().m_title, 9), "two cells");
  EXPECT_EQ(ctx.state().m_title[9], '\0');
  EXPECT_FLOAT_EQ(ctx.state().m_step_time, 0.25f);
  EXPECT_EQ(ctx.mesh.m_nnodes, 6);
  EXPECT_EQ(ctx.mesh.m_ids, f.node_ids);
  EXPECT_EQ(ctx.mesh.m_coords, f.coords);
  // Node 6 gives the lowest x and the highest y, and the other bounds come from the nodes at 0 and
  // 1. All of these are exact as floats, so plain equality works.
  const float expected_min[3] = {-2, 0, 0};
  const float expected_max[3] = {1, 3, 1};
  for (int a = 0; a < 3; ++a) {
    EXPECT_EQ(ctx.mesh.m_min[a], expected_min[a]);
    EXPECT_EQ(ctx.mesh.m_max[a], expected_max[a]);
  }
  EXPECT_EQ(ctx.mesh.m_nelements, 2);
  EXPECT_EQ(ctx.mesh.m_elemids, f.element_ids);
  EXPECT_EQ(ctx.mesh.m_materials, f.materials);
  EXPECT_EQ(ctx.mesh.m_elemtypes, f.types);
  // For the mixed mesh these two fields describe type 4, the type of the first element, with its
  // four nodes. The flag after them tells that other types follow, and the connection size is the
  // true sum, 4 + 5 = 9.
  EXPECT_EQ(ctx.mesh.m_element_type, 4);
  EXPECT_EQ(ctx.mesh.m_elemcoms, 4);
  EXPECT_EQ(ctx.mesh.mult_element_type, 1);
  EXPECT_EQ(ctx.mesh.m_connectsize, 9);
  EXPECT_EQ(ctx.mesh.m_connections, f.connectivity);
  // m_types is indexed by the type code and holds the number of elements of that type.
  EXPECT_EQ(ctx.mesh.m_types[4], 1);
  EXPECT_EQ(ctx.mesh.m_types[5], 1);
  EXPECT_EQ(ctx.mesh.nodesearch, 0);

  // A kind is one scalar of a component: pressure 1 and velocity 3 make 4 node kinds, stress makes
  // 6 element kinds, 10 in all.
  EXPECT_EQ(ctx.variables.m_nnodecomponents, 2);
  EXPECT_EQ(ctx.variables.m_nelemcomponents, 1);
  EXPECT_EQ(ctx.variables.m_ncomponents, 3);
  EXPECT_EQ(ctx.variables.m_nnodekinds, 4);
  EXPECT_EQ(ctx.variables.m_nelemkinds, 6);
  EXPECT_EQ(ctx.variables.m_nkinds, 10);
  // Both sections carry a datatype but the state has one field for it, and after the read it holds
  // that of the element section.
  EXPECT_EQ(ctx.state().m_datatype, elem_dt);
  // An assertion, not an expectation, because the lines below index the vector up to 2.
  ASSERT_EQ(ctx.variables.m_names.size(), 3u);
  EXPECT_EQ(text16_string(ctx.variables.m_names[0]), "pressure");
  EXPECT_EQ(text16_string(ctx.variables.m_names[1]), "velocity");
  EXPECT_EQ(text16_string(ctx.variables.m_names[2]), "stress");
  EXPECT_EQ(text16_string(ctx.variables.m_units[2]), "N/m2");
  EXPECT_EQ(ctx.variables.m_veclens, (std::vector<int32_t>{1, 3, 6}));
  // Flags and null values are kept per kind, so velocity's pair appears three times and stress's
  // six times. A dense section passes on what the file says: 0 and 0 for pressure, 1 and -1 for
  // velocity, 1 and -999 for stress. A sparse section gets flag 1 and -1.0e8 for each kind,
  // whatever the fixture holds.
  const bool node_sparse = node_dt >= 3;
  const bool elem_sparse = elem_dt >= 3;
  std::vector<int32_t> flags;
  std::vector<float> nulls;
  for (int k = 0; k < 4; ++k) {
    flags.push_back(node_sparse ? 1 : (k == 0 ? 0 : 1));
    nulls.push_back(node_sparse ? -1.0e8f : (k == 0 ? 0.0f : -1.0f));
  }
  for (int k = 0; k < 6; ++k) {
    flags.push_back(1);
    nulls.push_back(elem_sparse ? -1.0e8f : -999.0f);
  }
  EXPECT_EQ(ctx.variables.m_nullflags, flags);
  EXPECT_EQ(ctx.variables.m_nulldatas, nulls);
  EXPECT_EQ(ctx.state().m_filesize, static_cast<int64_t>(bytes.size()));
}

// Runs 2 * 2 * 4 * 4 * 5 = 320 combinations, so dense and sparse sections meet in every pairing.
// The block sizes include 1, 3, zero and a negative one, and the read must succeed with each.
INSTANTIATE_TEST_SUITE_P(AllLayouts, GeomLayouts,
                         ::testing::Combine(::testing::Bool(), ::testing::Values(1, 2),
                                            ::testing::Values(1, 2, 3, 4),
                                            ::testing::Values(1, 2, 3, 4),
                                            ::testing::Values(1024000, 1, 3, 0, -5)));

using GeomRunLog = Geom;

// Compares the whole log as one string, so an added, missing or moved line fails the test, as does
// a change in spacing or number format.
TEST_F(GeomRunLog, LinesAndOrder) {
  UcdFixture f = triangle();
  f.step_no = 3;
  f.step_time = 0.5f;
  UcdLayout layout;
  layout.markers = true;
  const std::string bytes = ucd_binary_bytes(f, layout);
  write_file(first_file(), bytes);
  ASSERT_TRUE(ctx.read_geom());
  // m_nelements and m_nelemkinds are each logged twice, and both lines belong here. The empty
  // element section logs its component count and goes straight on to the kinds, without a datatype
  // line.
  const std::string expected =
      " |||| headder           :          7\n"
      " |||| filename          : " +
      first_file() +
      "\n"
      " |||| m_headfoot        :          1\n"
      " |||| keyword           : AVS UCD\n"
      " |||| version           :      1.000\n"
      " |||| step_no           :          3\n"
      " |||| step_time         :      0.500\n"
      " |||| m_nnodes          :          3\n"
      " |||| m_desctype        :          1\n"
      " |||| max ->     1.00,     1.00,     0.00\n"
      " |||| min ->     0.00,     0.00,     0.00\n"
      " |||| m_nelements       :          1\n"
      " |||| element id read         \n"
      " |||| element material read   \n"
      " |||| element_type      :          2\n"
      " |||| m_element_type    :          2\n"
      " |||| m_elemcoms        :          3\n"
      " |||| m_nelements       :          1\n"
      " |||| m_connectsize     :          3\n" +
      element_type_count_lines({{2, 1}}) +
      " |||| m_nnodecomponents :          1\n"
      " ||||  m_datatype        :          1\n"
      " ||||  i  :  0\n"
      " ||||  component_name    : temp\n"
      " ||||  unit              : K\n"
      " ||||  veclen            :          1\n"
      " ||||  null_flag         :          0\n"
      " ||||  null_data         :    0.00000\n"
      " |||| m_nnodekinds      :          1\n"
      " |||| m_nelemcomponents :          0\n"
      " |||| m_nelemkinds      :          0\n"
      " |||| m_nelemkinds      :          0\n"
      " |||| m_ncomponents     :          1\n"
      " |||| m_nkinds          :          1\n"
      " |||| m_filesize        : " +
      field10(static_cast<long long>(bytes.size())) + "\n";
  EXPECT_EQ(run_log(), expected);
}

// The node ids of a file and what the reader makes of its connectivity.
struct NodeIdCase {
  // Also the name of the generated test, so it must be unique in the suite and hold only letters,
  // digits and underscores.
  const char* name;
  UcdFixture fixture;
  int8_t nodesearch = 0;  // the parameter, before the read
  // Compared only when the error is empty, that is, when the read must succeed; failing cases
  // leave it empty.
  std::vector<int32_t> connections;  // node numbers after the read
  // Searched for as plain text in the run log, and like the list after it checked for successful
  // and failed reads alike.
  std::vector<std::string> run_log_has;
  std::vector<std::string> run_log_lacks;
  // An empty text means that the read must succeed. Any other text must contain FILE, because the
  // test replaces the first place where it stands and std::string::replace throws if it is not
  // found.
  std::string error;  // the whole error log of a failed read, FILE for the file name
};

// GoogleTest finds this overload through the namespace of the type, so it must stay beside
// NodeIdCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const NodeIdCase& c, std::ostream* os) { *os << c.name; }

// Changes the copy it was given and leaves coordinates, types and data alone. The new lists
// therefore need the lengths of the old ones.
UcdFixture with_node_ids(UcdFixture f, std::vector<int32_t> ids, std::vector<int32_t> connectivity) {
  f.node_ids = std::move(ids);
  f.connectivity = std::move(connectivity);
  return f;
}

// Fits only triangle(): element 1 and the range 1..3 are fixed in the text. The reader gives two
// lines, one for the bad number and one for the file.
std::string outside_the_mesh(int32_t node) {
  return " element 1 uses the node number " + std::to_string(node) +
         ", which is not in 1..3.\n can not read FILE: its connectivity names nodes it does not have.\n";
}

class GeomNodeIds : public Geom, public ::testing::WithParamInterface<NodeIdCase> {};

TEST_P(GeomNodeIds, GiveNodeNumbersOrOneError) {
  const NodeIdCase& c = GetParam();
  save_ucd_binary(first_file(), c.fixture, UcdLayout());
  ctx.param.nodesearch = c.nodesearch;
  if (c.error.empty()) {
    ASSERT_TRUE(ctx.read_geom()) << error_log();
    EXPECT_EQ(ctx.mesh.m_connections, c.connections);
    // Translated here, so the driver has no node search left to do.
    EXPECT_EQ(ctx.mesh.nodesearch, 0);
    // Only the connections are translated; the node ids stay as the file gives them.
    EXPECT_EQ(ctx.mesh.m_ids, c.fixture.node_ids);
  } else {
    EXPECT_FALSE(ctx.read_geom());
    std::string error = c.error;
    error.replace(error.find("FILE"), 4, first_file());
    EXPECT_EQ(error_log(), error);
  }
  const std::string log = run_log();
  for (const std::string& line : c.run_log_has) EXPECT_NE(log.find(line), std::string::npos) << line;
  for (const std::string& text : c.run_log_lacks) EXPECT_EQ(log.find(text), std::string::npos) << text;
}

// With ids {10, 20, 30} the connectivity {30, 10, 20} becomes {3, 1, 2}, the positions of those
// ids counted from 1. With {7, 9, 7} the id 7 stands for node 3, not node 1. Ids that already run
// 1, 2, 3 log no mids[ line even with the parameter set, and a bad entry is then reported as a
// number outside 1..3, not as an unknown id. The id 45 is the last entry of the pyramid, so the
// error must name element 2 and its id 102.
INSTANTIATE_TEST_SUITE_P(
    Cases, GeomNodeIds,
    ::testing::Values(
        NodeIdCase{"TranslatedToNodeNumbers",
                   with_node_ids(triangle(), {10, 20, 30}, {30, 10, 20}),
                   0,
                   {3, 1, 2},
                   {" |||| max ->     1.00,     1.00,     0.00\n",
                    "      mids[         0]        : 10\n      Fparam.nodesearch : 1\n"},
                   {},
                   ""},
        NodeIdCase{"LaterNodeWinsAmongEqualIds", with_node_ids(triangle(), {7, 9, 7}, {7, 9, 7}), 0,
                   {3, 2, 3}, {}, {}, ""},
        NodeIdCase{"OrderedIdsWithTheParameterSetAreStillTranslated", triangle(), 1, {1, 2, 3}, {},
                   {"mids["}, ""},
        NodeIdCase{"IdThatNoNodeCarriesNamesTheElement",
                   with_node_ids(mixed_mesh(1, 1), {10, 20, 30, 40, 50, 60},
                                 {10, 20, 30, 40, 20, 30, 50, 60, 45}),
                   0,
                   {},
                   {},
                   {},
                   " can not read FILE: element 2 (id 102) uses the node id 45, which no node carries.\n"},
        NodeIdCase{"NodeNumberZeroIsAnError", with_node_ids(triangle(), {1, 2, 3}, {1, 0, 3}), 0, {},
                   {}, {}, outside_the_mesh(0)},
        NodeIdCase{"NodeNumberPastTheMeshIsAnError", with_node_ids(triangle(), {1, 2, 3}, {1, 4, 3}),
                   0, {}, {}, {}, outside_the_mesh(4)},
        NodeIdCase{"NegativeNodeNumberIsAnError", with_node_ids(triangle(), {1, 2, 3}, {1, -1, 3}), 0,
                   {}, {}, {}, outside_the_mesh(-1)}),
    [](const ::testing::TestParamInfo<NodeIdCase>& info) { return std::string(info.param.name); });

using GeomElements = Geom;

// Mixes two types in alternating order, so the counts cannot come from one run of equal types.
// There are no components at all, so every kind count must be 0.
TEST_F(GeomElements, TetrahedraAndHexahedra) {
  UcdFixture f;
  f.node_ids = {1, 2, 3, 4, 5, 6, 7, 8};
  f.coords.assign(24, 0);
  f.element_ids = {1, 2, 3, 4, 5};
  f.materials = {1, 1, 2, 2, 2};
  f.types = {4, 7, 4, 7, 7};
  const std::vector<int32_t> tet = {1, 2, 3, 4};
  const std::vector<int32_t> hex = {1, 2, 3, 4, 5, 6, 7, 8};
  // Appends the nodes in the order of the types, which keeps the connectivity in step with them:
  // 4, 8, 4, 8 and 8 entries, 32 in all.
  for (int8_t type : f.types) {
    const auto& cell = type == 4 ? tet : hex;
    f.connectivity.insert(f.connectivity.end(), cell.begin(), cell.end());
  }
  save_ucd_binary(first_file(), f, UcdLayout());
  ctx.mesh.m_types[4] = 5;  // counts of an earlier read are added to
  ASSERT_TRUE(ctx.read_geom()) << error_log();
  EXPECT_EQ(ctx.mesh.m_element_type, 4);
  EXPECT_EQ(ctx.mesh.m_elemcoms, 4);
  EXPECT_EQ(ctx.mesh.mult_element_type, 1);
  EXPECT_EQ(ctx.mesh.m_connectsize, 4 * 2 + 8 * 3);
  EXPECT_EQ(ctx.mesh.m_types[4], 5 + 2);
  EXPECT_EQ(ctx.mesh.m_types[7], 3);
  EXPECT_EQ(ctx.mesh.m_connections, f.connectivity);
  EXPECT_EQ(ctx.variables.m_nnodekinds, 0);
  EXPECT_EQ(ctx.variables.m_nkinds, 0);
  const std::string log = run_log();
  // The log shows the accumulated count, 5 + 2 = 7, not the two tetrahedra of this file.
  EXPECT_NE(log.find(" |||| Tetra   (type 4)  :          7\n"), std::string::npos);
  EXPECT_NE(log.find(" |||| Hexa    (type 7)  :          3\n"), std::string::npos);
}

TEST_F(GeomElements, SingleTypeMeshIsNotMixed) {
  save_ucd_binary(first_file(), triangle(), UcdLayout());
  // Starts from the opposite value, so the test passes only if the read itself sets the flag to 0.
  ctx.mesh.mult_element_type = 1;
  ASSERT_TRUE(ctx.read_geom());
  EXPECT_EQ(ctx.mesh.mult_element_type, 0);
  EXPECT_TRUE(ctx.mesh.m_conn_offsets.empty());
}

TEST_F(GeomElements, UnacceptedCellTypesAreRejected) {
  for (int code : {12, 0, 1, 8, 13, 15, -1}) {
    // Puts the bad type in the first element and then in the second, since a check of the first
    // type alone would miss the latter.
    for (int position : {0, 1}) {
      UcdFixture f = triangle();
      f.element_ids = {1, 2};
      f.materials = {1, 1};
      f.types = {2, 2};
      f.types[position] = static_cast<int8_t>(code);
      // Gives 20 entries for each of the two elements, all naming the existing node 1, so that the
      // type is the only thing wrong in the file.
      f.connectivity.assign(2 * 20, 1);
      save_ucd_binary(first_file(), f, UcdLayout());
      new_pass();
      // The log may still hold the errors of earlier rounds, so only the text added by this read
      // is compared.
      const size_t before = error_log().size();
      EXPECT_FALSE(ctx.read_geom());
      EXPECT_EQ(error_log_since(before), " Unkown element type : " + std::to_string(code) + "\n");
    }
  }
}

using GeomSections = Geom;

// A node section without components ends after its count, and the element section follows at once.
// A negative count must be read like 0, not refused.
TEST_F(GeomSections, EmptyNodeSectionReadsNoDatatype) {
  for (int32_t count : {0, -3}) {
    UcdFixture f = mixed_mesh(1, 2);
    f.node_data.components.clear();
    std::string bytes = ucd_binary_bytes(f, UcdLayout());
    if (count != 0) {
      // The node section's count is the first integer after the connectivity.
      const size_t at = 97 + 16 * 6 + 4 + 9 * 2 + 4 * 9;
      std::memcpy(&bytes[at], &count, 4);
    }
    write_file(first_file(), bytes);
    new_pass();
    ASSERT_TRUE(ctx.read_geom()) << error_log();
    EXPECT_EQ(ctx.variables.m_nnodecomponents, 0);
    EXPECT_EQ(ctx.variables.m_nnodekinds, 0);
    EXPECT_EQ(ctx.variables.m_nelemkinds, 6);
    EXPECT_EQ(ctx.variables.m_nkinds, 6);
    EXPECT_EQ(ctx.variables.m_veclens, (std::vector<int32_t>{6}));
    // The fixture was built with datatype 1 for the nodes and 2 for the elements, so a 2 can only
    // come from the element section.
    EXPECT_EQ(ctx.state().m_datatype, 2);
  }
}

// Strict comparisons keep the first node with the extreme value: +0 before
// -0 gives +0, and the other way round; the thread count changes nothing.
using GeomBox = Geom;

TEST_F(GeomBox, FirstExtremeNodeWinsForAnyThreadCount) {
  // The thread count set in the loop stays in force after it, so the old value is kept to be put
  // back at the end.
  const int default_threads = omp_get_max_threads();
  for (bool positive_first : {true, false}) {
    for (int threads : {1, 3, 8}) {
      UcdFixture f = triangle();
      const int nodes = 1000;
      f.node_ids.clear();
      f.coords.clear();
      for (int n = 0; n < nodes; ++n) {
        f.node_ids.push_back(n + 1);
        // x runs from 1 to 1000, y goes through -1 to -7 again and again, and z is 2 throughout.
        // Many nodes share the lowest y and all share z, so ties occur in the plain data too.
        f.coords.insert(f.coords.end(), {1.0f + n, -1.0f - n % 7, 2.0f});
      }
      // The two zeros are the only x values below 1, so one of them must be the minimum. They
      // stand far apart, at indices 10 and 900, so that different threads can meet them and the
      // merge of the partial results has to keep the node order.
      f.coords[3 * 10] = positive_first ? 0.0f : -0.0f;
      f.coords[3 * 900] = positive_first ? -0.0f : 0.0f;
      // Strict comparisons with NaN are false, so this node must leave both z bounds at 2.
      f.coords[3 * 500 + 2] = std::nanf("");
      // The triangle's values cover three nodes only; dropping the component saves filling it for
      // 1000.
      f.node_data.components.clear();
      save_ucd_binary(first_file(), f, UcdLayout());
      new_pass();
      omp_set_num_threads(threads);
      ASSERT_TRUE(ctx.read_geom()) << error_log();
      EXPECT_EQ(ctx.mesh.m_min[0], 0.0f);
      // The equality above holds for both zeros, since -0 equals +0; only the sign bit tells which
      // node won.
      EXPECT_EQ(std::signbit(ctx.mesh.m_min[0]), !positive_first) << threads;
      EXPECT_EQ(ctx.mesh.m_max[0], 1000.0f);
      EXPECT_EQ(ctx.mesh.m_min[1], -7.0f);
      EXPECT_EQ(ctx.mesh.m_min[2], 2.0f);
      EXPECT_EQ(ctx.mesh.m_max[2], 2.0f);
    }
  }
  omp_set_num_threads(default_threads);
}

// A file with one value replaced, and the error its reader must give.
struct BadFileCase {
  const char* name;
  size_t offset;  // where the int32 goes, in the file without markers
  int32_t value;
  // A fragment is enough for the search, but the test also requires the file name somewhere in the
  // error log.
  const char* error;  // part of the error-log line
};

void PrintTo(const BadFileCase& c, std::ostream* os) { *os << c.name; }

class GeomBadCounts : public Geom, public ::testing::WithParamInterface<BadFileCase> {};

// Offsets in the file of mixed_mesh(1, 3) without markers.
const size_t kNodes = 97;
// Each offset builds on the one before it, so a change to mixed_mesh moves all that follow. A node
// takes 16 bytes, which puts the element count at 97 + 96 = 193.
const size_t kElementCount = kNodes + 16 * 6;
// Skips the 4-byte element count and 9 bytes for each of the two elements, giving 215.
const size_t kConnectivity = kElementCount + 4 + 9 * 2;
const size_t kNodeSection = kConnectivity + 4 * 9;
// The component count and the datatype, 4 bytes each, come before the descriptions; the case
// UnknownDatatype overwrites the second of them.
const size_t kNodeDescriptions = kNodeSection + 8;
// A dense description takes 44 bytes, with the vector length at byte 32, so the second component's
// length lies at 44 + 32.
const size_t kNodeValues = kNodeDescriptions + 2 * 44;
// Dense node values: six nodes, 4 kinds, 4 bytes each, 96 bytes in all.
const size_t kElemSection = kNodeValues + 6 * 4 * 4;
// A sparse description is 36 bytes long and ends with the vector length; the 8 bytes that a dense
// one has after it are absent. The entry count of the sparse component comes next, and the last
// two cases overwrite it.
const size_t kElemValues = kElemSection + 8 + 36;

TEST_P(GeomBadCounts, GiveOneClearError) {
  const BadFileCase& c = GetParam();
  std::string bytes = ucd_binary_bytes(mixed_mesh(1, 3), UcdLayout());
  // Keeps the copy below inside the string, should an offset no longer fit the fixture.
  ASSERT_LE(c.offset + 4, bytes.size());
  std::memcpy(&bytes[c.offset], &c.value, 4);
  write_file(first_file(), bytes);
  EXPECT_FALSE(ctx.read_geom());
  const std::string errors = error_log();
  EXPECT_NE(errors.find(c.error), std::string::npos) << errors;
  EXPECT_NE(errors.find(first_file()), std::string::npos) << errors;
}

// The kinds of a section are summed before they are judged: pressure's 1 and a vector length of
// 1000000 give the 1000001 of the message, and 1 + 2147483647 no longer fits an int32. The element
// section has a single component, so its message names 1000000 itself.
INSTANTIATE_TEST_SUITE_P(
    Counts, GeomBadCounts,
    ::testing::Values(
        BadFileCase{"NegativeNodeCount", 89, -1, "the node count is negative (-1)"},
        BadFileCase{"NoNodes", 89, 0, "the mesh has no nodes"},
        BadFileCase{"NodeCountBeyondFile", 89, 2147483647,
                    "the node count (2147483647) is more than the rest of the file can hold"},
        BadFileCase{"NegativeElementCount", kElementCount, -7,
                    "the element count is negative (-7)"},
        BadFileCase{"NoElements", kElementCount, 0, "the mesh has no elements"},
        BadFileCase{"ElementCountBeyondFile", kElementCount, 100000,
                    "the element count (100000) is more than the rest of the file can hold"},
        BadFileCase{"ComponentCountBeyondFile", kNodeSection, 1000000,
                    "the number of components of the node data (1000000) is more than"},
        BadFileCase{"UnknownDatatype", kNodeSection + 4, 5,
                    "the node data have the unknown datatype 5"},
        BadFileCase{"ZeroVectorLength", kNodeDescriptions + 32, 0,
                    "component 1 of the node data has the vector length 0"},
        BadFileCase{"NegativeVectorLength", kNodeDescriptions + 44 + 32, -3,
                    "component 2 of the node data has the vector length -3"},
        BadFileCase{"VectorLengthBeyondFile", kNodeDescriptions + 44 + 32, 1000000,
                    "the node data have 1000001 kinds or more, more than the"},
        BadFileCase{"KindsBeyondInt32", kNodeDescriptions + 44 + 32, 2147483647,
                    "the node data have more kinds than an int32 counts"},
        // A sparse component without entries takes no values, only its description.
        BadFileCase{"SparseVectorLengthBeyondFile", kElemSection + 8 + 32, 1000000,
                    "the element data have 1000000 kinds or more, more than the"},
        BadFileCase{"NegativeSparseCount", kElemValues, -2,
                    "a sparse component of the element data is negative (-2)"},
        BadFileCase{"SparseCountBeyondFile", kElemValues, 2147483647,
                    "(2147483647) is more than the rest of the file can hold"}),
    [](const ::testing::TestParamInfo<BadFileCase>& info) { return std::string(info.param.name); });

using GeomBadFiles = Geom;

TEST_F(GeomBadFiles, MissingFile) {
  // No file has been written at this point, so opening it is what fails.
  EXPECT_FALSE(ctx.read_geom());
  EXPECT_EQ(error_log(), " can not open " + first_file() + " .\n");
}

TEST_F(GeomBadFiles, FileNameFollowsTheStepFormat) {
  // The name is prefix, formatted step and suffix joined: "run-", 7 through "%d" and ".dat". The
  // step comes from start_step, so a reader that took step 0 would not find the file.
  save_ucd_binary(in_dir("run-7.dat"), triangle(), UcdLayout());
  ctx.param.in_prefix = "run-";
  ctx.param.in_suffix = ".dat";
  ctx.param.format = "%d";
  ctx.param.start_step = 7;
  EXPECT_TRUE(ctx.read_geom()) << error_log();
}

// Other formats must be refused cleanly, whatever their bytes make of the
// counts; AVS/Express binary files are named as such.
class GeomOtherFormats : public Geom, public ::testing::WithParamInterface<const char*> {};

TEST_P(GeomOtherFormats, AreRefused) {
  const std::string name = GetParam();
  const std::string folder = sample_folder("ucd", name);
  // A sample that is not there skips the test and says which one, so a checkout without samples
  // does not fail.
  if (folder.empty()) GTEST_SKIP() << missing_sample("ucd", name);
  write_file(first_file(), read_file(folder + "/" + name));
  EXPECT_FALSE(ctx.read_geom());
  const bool express = name.find("expressbin") != std::string::npos;
  // Compares two truth values: the message must open the error log exactly when the sample's name
  // holds "expressbin". For the other samples the text of the error is left open and only the
  // refusal counts.
  EXPECT_EQ(error_log().find(" can not read " + first_file() +
                             ": it is an AVS/Express binary UCD file, not the keyword layout that morv_filter "
                             "reads.\n") == 0,
            express)
      << error_log();
}

INSTANTIATE_TEST_SUITE_P(Samples, GeomOtherFormats,
                         ::testing::Values("cellsnd_expressbin_le.inp", "ucd2d_expressbin_be_00000.inp",
                                           "cellsnd_ascii.inp", "lagrit_hex8.inp"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                           // Test names may not contain dots, so the name is cut at the first one:
                           // "lagrit_hex8.inp" becomes "lagrit_hex8". Samples that differ only
                           // after the dot would clash.
                           const std::string name = info.param;
                           return name.substr(0, name.find('.'));
                         });

}  // namespace
