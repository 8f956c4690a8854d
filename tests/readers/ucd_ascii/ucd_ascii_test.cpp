/*
 * Runs UcdAsciiReader over UCD texts built here, as step lists or in the classic single-step
 * layout, and over sample files where they are present. The fixture follows the order the reader
 * needs: open the file, find step 1, read the mesh, take the layout of the variables with step -1,
 * rewind, then for each step find its block, pass over a mesh part and read the values. Mesh and
 * variables gather in the shared records ctx, which the tests compare with the numbers that went
 * into the text. Faulty files must stop this sequence with a message naming the fault, also on
 * several threads.
 */
#include "readers/ucd_ascii/ucd_ascii.h"

#include <gtest/gtest.h>
#include <omp.h>

#include <cfloat>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "mesh/incidence.h"
#include "number_texts.h"
#include "pass_records.h"
#include "reader_test.h"
#include "test_support.h"

using namespace morv;

namespace {

// The mesh of most cases: two triangles sharing the edge 2-3, and node 5
// that no element uses.
const char kMesh[] =
    "5 2\n"
    "1 0 0 0\n"
    "2 1 0 0\n"
    "3 0 1 0\n"
    "4 1 1 0\n"
    "5 2 2 2\n"
    "1 7 tri 1 2 3\n"
    "2 8 tri 2 3 4\n";

// Step s: node scalar "pressure" = 10 s + node number; element scalar
// "temperature" = s on element 1 and 3 s on element 2.
std::string variables(int s) {
  // The node part has a line with the two kind counts, a line with the component count and its
  // length, a label and one line per node; the element part follows without kind counts of its
  // own. For s = 2 node 3 has 23 and element 2 has 6, so a value tells which step and which line
  // it came from.
  std::string text = "1 1\n1 1\npressure, Pa\n";
  for (int n = 1; n <= 5; ++n) text += std::to_string(n) + " " + std::to_string(10 * s + n) + "\n";
  text += "1 1\ntemperature, K\n";
  text += "1 " + std::to_string(s) + "\n2 " + std::to_string(3 * s) + "\n";
  return text;
}

// A step list of `steps` blocks; with "data_geom" every block has the mesh,
// with "data" only the first.
std::string step_list(const std::string& mode, int steps) {
  std::string text = std::to_string(steps) + "\n" + mode + "\n";
  for (int s = 1; s <= steps; ++s) {
    text += "step" + std::to_string(s) + "\n";
    if (s == 1 || mode == "data_geom") text += kMesh;
    text += variables(s);
  }
  return text;
}

// A PassRecords on "dir/case.inp", driven the way the conversion driver
// drives the reader.
class UcdAscii : public ReaderTest<PassRecords> {
 protected:
  // Runs after the reader member is built, so the reader must take the path from ctx.param when it
  // opens the file.
  UcdAscii() { new_records(); }

  // Records of a new pass over the same file.
  void new_records() {
    // Assigning in place keeps ctx.param where the reader was given it. It also puts start_step
    // and end_step back to their defaults, so a test that needs other steps has to set them again
    // after this call.
    ctx = PassRecords();
    ctx.param.in_dir = dir_.path();
    ctx.param.ucd_inp = "case.inp";
  }
  std::string path() const { return in_dir("case.inp"); }
  void write(const std::string& text) { ReaderTest::write("case.inp", text); }

  // The start of a run and the mesh part of a pass.
  bool read_mesh() {
    // The order matters: the mesh read starts where the step search stopped, and the layout read
    // starts behind the mesh. Step -1 asks for kinds, names and units without values. The mesh
    // comes from step 1 whatever start_step is, and the first failure ends the chain.
    if (!reader.read_ucd_inp_file() || !reader.find_ucd_inp_step(1) || !reader.read_ucd_ascii_geom(ctx.mesh) ||
        !reader.read_ucd_ascii_value(-1, ctx.mesh, ctx.variables))
      return false;
    // Back to the start of the file, so that the step loop can search for its first block again.
    reader.rewind_ucd_inp_file();
    return true;
  }

  // The arrays the driver prepares for the step loop.
  void prepare_steps() {
    // The step count sizes the extreme and null arrays, which have one row of kinds per step.
    // m_values has room for a single step, so each step overwrites the one before.
    const int64_t nsteps = ctx.param.end_step - ctx.param.start_step + 1;
    ctx.variables.m_nsteps = static_cast<int32_t>(nsteps);
    // Filled with -1 so that a place the reader fails to write shows up, for example node 5, whose
    // element value must become 0.
    ctx.variables.m_values.assign(ctx.mesh.m_nnodes * ctx.variables.m_nkinds, -1.0f);
    ctx.variables.m_value_min.assign(nsteps * ctx.variables.m_nkinds, 0.0f);
    ctx.variables.m_value_max.assign(nsteps * ctx.variables.m_nkinds, 0.0f);
    ctx.variables.mt_nulldata.assign(nsteps * ctx.variables.m_nkinds, 0.0f);
    ctx.variables.mt_nullflag.assign(nsteps * ctx.variables.m_nkinds, 0);
    // Element values are spread to the nodes, which needs the list of elements at each node.
    // Without element components the list is not built.
    if (ctx.variables.m_nelemcomponents > 0) {
      ctx.mesh.m_elem_in_node_count.assign(ctx.mesh.m_nnodes, 0);
      ctx.mesh.m_elem_in_node_start.assign(ctx.mesh.m_nnodes, 0);
      EXPECT_TRUE(set_element_in_node(ctx.mesh)) << error_log();
    }
  }

  bool read_step(int32_t step) {
    if (!reader.find_ucd_inp_step(step)) return false;
    // Mode 1, data_geom, has a mesh in each block; mode 2, data, has it in the first block, so it
    // is passed over at start_step alone. The value read has to begin behind the mesh, or it would
    // take the mesh's count line for the kinds line.
    if (reader.mode() == 1 || (reader.mode() == 2 && step == ctx.param.start_step)) {
      if (!reader.skip_ucd_ascii_geom(ctx.mesh)) return false;
    }
    return reader.read_ucd_ascii_value(step, ctx.mesh, ctx.variables);
  }

  // Mesh, then every step from start_step to end_step, up to the first failure.
  bool convert() {
    // The mesh gives the counts that size the arrays, so prepare_steps cannot run before it.
    if (!read_mesh()) return false;
    prepare_steps();
    for (int64_t s = ctx.param.start_step; s <= ctx.param.end_step; ++s) {
      if (!read_step(static_cast<int32_t>(s))) return false;
    }
    return true;
  }

  // Picks one kind out of m_values, which holds the kinds of a node side by side: with two kinds,
  // node index 3 has its values at 6 and 7.
  std::vector<float> node_kind(int kind) const {
    std::vector<float> values;
    for (int64_t n = 0; n < ctx.mesh.m_nnodes; ++n) values.push_back(ctx.variables.m_values[n * ctx.variables.m_nkinds + kind]);
    return values;
  }

  // Stays the same object through new_records, so a second conversion also checks that opening a
  // file again clears what the first one left.
  UcdAsciiReader reader{ctx.param};
};

// Checks the mesh and the layout field by field, before any step is read. The other mesh tests
// look only at what differs from this one.
TEST_F(UcdAscii, ReadsTheMeshOfTheFirstBlock) {
  write(step_list("data", 1));
  ASSERT_TRUE(read_mesh()) << error_log();
  EXPECT_EQ(reader.step_count(), 1);
  EXPECT_EQ(reader.mode(), 2);
  EXPECT_EQ(ctx.mesh.m_nnodes, 5);
  EXPECT_EQ(ctx.mesh.m_nelements, 2);
  EXPECT_EQ(ctx.mesh.m_ids, (std::vector<int32_t>{1, 2, 3, 4, 5}));
  EXPECT_EQ(ctx.mesh.m_coords, (std::vector<float>{0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0, 2, 2, 2}));
  EXPECT_EQ(ctx.mesh.m_elemids, (std::vector<int32_t>{1, 2}));
  // Materials come from the second column of the element lines, the ids from the first.
  EXPECT_EQ(ctx.mesh.m_materials, (std::vector<int32_t>{7, 8}));
  EXPECT_EQ(ctx.mesh.m_elemtypes, (std::vector<int8_t>{kTriangle, kTriangle}));
  EXPECT_EQ(ctx.mesh.m_connections, (std::vector<int32_t>{1, 2, 3, 2, 3, 4}));
  EXPECT_EQ(ctx.mesh.m_connectsize, 6);
  EXPECT_EQ(ctx.mesh.m_element_type, kTriangle);
  EXPECT_EQ(ctx.mesh.m_elemcoms, 3);
  EXPECT_EQ(ctx.mesh.m_types[kTriangle], 2);
  EXPECT_EQ(ctx.mesh.mult_element_type, 0);
  EXPECT_EQ(ctx.mesh.nodesearch, 0);
  EXPECT_EQ(ctx.mesh.m_min[0], 0.0f);
  // Node 5 at (2 2 2) sets the maximum although no element uses it, so the extent covers nodes,
  // not just corners of elements.
  EXPECT_EQ(ctx.mesh.m_max[2], 2.0f);
  // The layout pass: two components of one kind each, no values stored.
  EXPECT_EQ(ctx.variables.m_nnodekinds, 1);
  EXPECT_EQ(ctx.variables.m_nelemkinds, 1);
  EXPECT_EQ(ctx.variables.m_nkinds, 2);
  EXPECT_EQ(ctx.variables.m_ncomponents, 2);
  EXPECT_EQ(ctx.variables.m_veclens, (std::vector<int32_t>{1, 1}));
  EXPECT_EQ(text16_string(ctx.variables.m_names[0]), "pressure");
  EXPECT_EQ(text16_string(ctx.variables.m_units[0]), "Pa");
  EXPECT_EQ(text16_string(ctx.variables.m_names[1]), "temperature");
  EXPECT_EQ(text16_string(ctx.variables.m_units[1]), "K");
  EXPECT_EQ(ctx.variables.m_nullflags, (std::vector<int32_t>{0, 0}));
  EXPECT_EQ(ctx.variables.m_nulldatas, (std::vector<float>{0, 0}));
  EXPECT_EQ(run_log(),
            " |||| max ->     2.00,     2.00,     2.00\n"
            " |||| min ->     0.00,     0.00,     0.00\n"
            " |||| m_nelements       :          2\n"
            " |||| m_connectsize     :          6\n" +
                element_type_count_lines({{kTriangle, 2}}));
  EXPECT_EQ(error_log(), "");
}

// Both modes give the mesh once and one set of values per step; data_geom
// blocks carry a mesh part that the step loop passes over.
class UcdAsciiModes : public UcdAscii, public ::testing::WithParamInterface<const char*> {};

// Runs the same steps in both modes and expects the same values, which fails if a repeated mesh
// part is read as values or a missing one is waited for.
TEST_P(UcdAsciiModes, ThreeStepsGiveThreeValueSets) {
  write(step_list(GetParam(), 3));
  ctx.param.start_step = 1;
  ctx.param.end_step = 3;
  ASSERT_TRUE(read_mesh()) << error_log();
  EXPECT_EQ(reader.step_count(), 3);
  EXPECT_EQ(reader.mode(), std::string(GetParam()) == "data" ? 2 : 1);
  prepare_steps();
  for (int s = 1; s <= 3; ++s) {
    ASSERT_TRUE(read_step(s)) << error_log();
    const float f = static_cast<float>(s);
    EXPECT_EQ(node_kind(0), (std::vector<float>{10 * f + 1, 10 * f + 2, 10 * f + 3, 10 * f + 4, 10 * f + 5}));
    // Element 1 holds s, element 2 holds 3 s: nodes 2 and 3 meet both.
    EXPECT_EQ(node_kind(1), (std::vector<float>{f, 2 * f, 2 * f, 3 * f, 0}));
    // Two kinds per step: step 3 starts at index 4, with the node kind first and the element kind
    // after it.
    const int at = (s - 1) * 2;
    EXPECT_EQ(ctx.variables.m_value_min[at], 10 * f + 1);
    EXPECT_EQ(ctx.variables.m_value_max[at], 10 * f + 5);
    // The minimum 0 comes from node 5, which no element touches. The smallest element value is s,
    // so the extremes are taken from the node values after spreading.
    EXPECT_EQ(ctx.variables.m_value_min[at + 1], 0.0f);
    EXPECT_EQ(ctx.variables.m_value_max[at + 1], 3 * f);
  }
  // Three steps of two kinds make six entries, none of them marked as having null data.
  EXPECT_EQ(ctx.variables.mt_nullflag, std::vector<int32_t>(6, 0));
  EXPECT_EQ(ctx.variables.mt_nulldata, std::vector<float>(6, 0.0f));
  EXPECT_EQ(error_log(), "");
}

INSTANTIATE_TEST_SUITE_P(Modes, UcdAsciiModes, ::testing::Values("data", "data_geom"));

// Files that must read exactly like the plain step list.
struct Variant {
  const char* name;
  std::function<std::string(const std::string&)> change;
};
void PrintTo(const Variant& v, std::ostream* os) { *os << v.name; }

// Goes on behind the inserted text, so the new text may contain the old one, as when a blank
// becomes three. The searched text must not be empty, since that would match at each position.
std::string replace_all(std::string text, const std::string& from, const std::string& to) {
  for (size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size())
    text.replace(at, from.size(), to);
  return text;
}

// Tabs between the fields of every line after the mesh count line.
std::string with_tabs(const std::string& text) {
  // The count line keeps its blank because the reader does not split that line at tabs; the
  // bad-input case TabsDoNotSeparateTheCountLine expects an error for it. The 4 is the length of
  // "5 2" with its newline.
  size_t count_line = text.find("5 2\n");
  std::string head = text.substr(0, count_line + 4);
  return head + replace_all(text.substr(count_line + 4), " ", "\t");
}

class UcdAsciiVariants : public UcdAscii, public ::testing::WithParamInterface<Variant> {};

// Reads the plain file first and uses its records as the expected result, so a variant needs no
// numbers of its own. The records are moved out, and new_records then gives the same reader fresh
// ones.
TEST_P(UcdAsciiVariants, ReadLikeThePlainFile) {
  const std::string plain = step_list("data", 2);
  ctx.param.start_step = 1;
  ctx.param.end_step = 2;
  write(plain);
  ASSERT_TRUE(convert()) << error_log();
  const PassRecords expected = std::move(ctx);

  new_records();
  // Set again, as new_records put the defaults back.
  ctx.param.start_step = 1;
  ctx.param.end_step = 2;
  write(GetParam().change(plain));
  ASSERT_TRUE(convert()) << error_log();
  EXPECT_EQ(ctx.mesh.m_coords, expected.mesh.m_coords);
  EXPECT_EQ(ctx.mesh.m_connections, expected.mesh.m_connections);
  EXPECT_EQ(ctx.mesh.m_elemtypes, expected.mesh.m_elemtypes);
  EXPECT_EQ(ctx.variables.m_values, expected.variables.m_values);
  EXPECT_EQ(ctx.variables.m_value_min, expected.variables.m_value_min);
  EXPECT_EQ(ctx.variables.m_value_max, expected.variables.m_value_max);
  EXPECT_EQ(text16_string(ctx.variables.m_names[1]), "temperature");
  EXPECT_EQ(text16_string(ctx.variables.m_units[1]), "K");
}

// ConnectivityAsReals has 2.0, 3.9 and 4.5, which are cut to 2, 3 and 4. StepWordInsideText puts
// step2 first into a comment, which must not count as the step line, and then into the middle of a
// line, which must. In CommentsAndEmptyLinesEverywhere no line directly follows another, so the
// reader has to pass over comments before each line it wants, the step line and the labels
// included.
INSTANTIATE_TEST_SUITE_P(
    Layouts, UcdAsciiVariants,
    ::testing::Values(
        Variant{"CommentsAndEmptyLinesEverywhere",
                [](const std::string& t) { return "# head\n\n" + replace_all(t, "\n", "\n# note\n\n"); }},
        Variant{"TabsBetweenFields", with_tabs},
        Variant{"CommentsLongerThanALine",
                [](const std::string& t) {
                  // A comment of over 700 characters is longer than the 511 allowed for a value
                  // line, yet it must be passed over in one go. If its rest were taken as a new
                  // line, it would no longer start with a comment sign.
                  const std::string comment = "# " + std::string(700, 'c') + "\n";
                  return comment + replace_all(t, "step2\n", comment + "step2\n" + comment);
                }},
        Variant{"RunsOfBlanks", [](const std::string& t) { return replace_all(t, " ", "   "); }},
        Variant{"CrLfLineEnds",
                [](const std::string& t) { return replace_all(t, "\n", "\r\n"); }},
        Variant{"CrLfEmptyLines", [](const std::string& t) { return replace_all(t, "\n", "\r\n\r\n"); }},
        Variant{"ConnectivityAsReals",
                [](const std::string& t) { return replace_all(t, "tri 2 3 4", "tri 2.0 3.9 4.5"); }},
        Variant{"StepWordInsideText",
                [](const std::string& t) { return replace_all(t, "step2\n", "# step2 follows\nnext step2 block\n"); }}),
    [](const ::testing::TestParamInfo<Variant>& info) { return std::string(info.param.name); });

struct KeywordCase {
  const char* keyword;
  int8_t code;
  int corners;
};

class UcdAsciiKeywords : public UcdAscii, public ::testing::WithParamInterface<KeywordCase> {};

// Writes one element on 20 nodes, enough for the largest cell. The corners run downwards from 20,
// so the first connection is 20 and not 1, which tells a corner that was read from one that was
// merely counted.
TEST_P(UcdAsciiKeywords, GiveCellTypeAndCorners) {
  const KeywordCase& c = GetParam();
  std::string text = "1\ndata\nstep1\n20 1\n";
  for (int n = 1; n <= 20; ++n) text += std::to_string(n) + " " + std::to_string(n) + " 0 0\n";
  text += std::string("1 1 ") + c.keyword;
  for (int j = 1; j <= c.corners; ++j) text += " " + std::to_string(21 - j);
  // A kinds line of two zeros: the block has no values, and neither component line nor labels
  // follow.
  text += "\n0 0\n";
  write(text);
  ASSERT_TRUE(read_mesh()) << error_log();
  EXPECT_EQ(ctx.mesh.m_elemtypes[0], c.code);
  EXPECT_EQ(ctx.mesh.m_element_type, c.code);
  EXPECT_EQ(ctx.mesh.m_elemcoms, c.corners);
  EXPECT_EQ(ctx.mesh.m_connectsize, c.corners);
  EXPECT_EQ(ctx.mesh.m_connections.size(), static_cast<size_t>(c.corners));
  EXPECT_EQ(ctx.mesh.m_connections.front(), 20);
  EXPECT_EQ(ctx.mesh.m_types[c.code], 1);
}

// The words ending in 2 have a further node on each edge: a tetrahedron has 4 corners and 6 edges
// and so takes 10 nodes, a hexahedron 8 + 12 = 20. The words pt and point mean the same cell.
INSTANTIATE_TEST_SUITE_P(
    Cells, UcdAsciiKeywords,
    ::testing::Values(KeywordCase{"pt", kPoint, 1}, KeywordCase{"point", kPoint, 1},
                      KeywordCase{"line", kLine, 2}, KeywordCase{"tri", kTriangle, 3},
                      KeywordCase{"quad", kQuadrilateral, 4}, KeywordCase{"tet", kTetrahedron, 4},
                      KeywordCase{"pyr", kPyramid, 5}, KeywordCase{"prism", kPrism, 6},
                      KeywordCase{"hex", kHexahedron, 8}, KeywordCase{"line2", kLine2, 3},
                      KeywordCase{"tri2", kTriangle2, 6}, KeywordCase{"quad2", kQuadrilateral2, 8},
                      KeywordCase{"tet2", kTetrahedron2, 10}, KeywordCase{"pyr2", kPyramid2, 13},
                      KeywordCase{"prism2", kPrism2, 15}, KeywordCase{"hex2", kHexahedron2, 20}),
    [](const ::testing::TestParamInfo<KeywordCase>& info) { return std::string(info.param.keyword); });

// The connections lie end to end without padding, 4 + 3 = 7 in all, so the triangle's corners
// start at index 4 and finding them needs the type of the element before.
TEST_F(UcdAscii, MixedCellsSetTheMultiTypeFlag) {
  write("1\ndata\nstep1\n5 2\n1 0 0 0\n2 1 0 0\n3 0 1 0\n4 0 0 1\n5 1 1 1\n"
        "1 1 tet 1 2 3 4\n2 1 tri 2 3 5\n0 0\n");
  ASSERT_TRUE(read_mesh()) << error_log();
  EXPECT_EQ(ctx.mesh.mult_element_type, 1);
  EXPECT_EQ(ctx.mesh.m_connectsize, 7);
  EXPECT_EQ(ctx.mesh.m_connections, (std::vector<int32_t>{1, 2, 3, 4, 2, 3, 5}));
  // The last element decides the type fields.
  EXPECT_EQ(ctx.mesh.m_element_type, kTriangle);
  EXPECT_EQ(ctx.mesh.m_elemcoms, 3);
  EXPECT_EQ(ctx.mesh.m_types[kTetrahedron], 1);
  EXPECT_EQ(ctx.mesh.m_types[kTriangle], 1);
}

// Cutting gives 12 and -3, where rounding would give 13 and -4. Neither is a node of this mesh;
// the read converts the ids and does not look them up.
TEST_F(UcdAscii, ConnectivityRealsAreTruncatedTowardZero) {
  write("1\ndata\nstep1\n2 1\n1 0 0 0\n2 1 0 0\n1 1 line 12.7 -3.7\n0 0\n");
  ASSERT_TRUE(read_mesh()) << error_log();
  EXPECT_EQ(ctx.mesh.m_connections, (std::vector<int32_t>{12, -3}));
}

// Eight texts for the eight corners of a hexahedron. Hexadecimal and exponent forms count, and
// reading stops at the first character that does not fit, so 12abc gives 12. The largest int32_t
// needs a double on the way, as a float would round 2147483647 up to 2147483648.
TEST_F(UcdAscii, ConnectivityTextsReadByTheAtofRule) {
  write("1\ndata\nstep1\n2 1\n1 0 0 0\n2 1 0 0\n"
        "1 1 hex 0x10 +3 -2147483648 2147483647 1e3 -0 12abc 2.9e1\n0 0\n");
  ASSERT_TRUE(read_mesh()) << error_log();
  EXPECT_EQ(ctx.mesh.m_connections,
            (std::vector<int32_t>{16, 3, INT32_MIN, INT32_MAX, 1000, 0, 12, 29}));
}

// The parameter asks for a search, but ids that run 1 to 5 make it needless, so the mesh has it
// switched off and the log has no line about ids.
TEST_F(UcdAscii, IdsInOrderClearTheNodeSearchSetByTheParameters) {
  write(step_list("data", 1));
  ctx.param.nodesearch = 1;
  ASSERT_TRUE(read_mesh()) << error_log();
  EXPECT_EQ(ctx.mesh.nodesearch, 0);
  EXPECT_EQ(run_log().find("mids"), std::string::npos);
}

// The first id is 10 where 1 would be in order, which is enough to switch the search on although
// the parameters did not ask for it.
TEST_F(UcdAscii, IdsOutOfOrderAskForTheNodeSearch) {
  write("1\ndata\nstep1\n3 1\n10 0 0 0\n20 1 0 0\n30 0 1 0\n1 1 tri 30 10 20\n0 0\n");
  ASSERT_TRUE(read_mesh()) << error_log();
  EXPECT_EQ(ctx.mesh.nodesearch, 1);
  EXPECT_EQ(ctx.mesh.m_ids, (std::vector<int32_t>{10, 20, 30}));
  // The connectivity keeps the ids; the driver's node search translates them.
  EXPECT_EQ(ctx.mesh.m_connections, (std::vector<int32_t>{30, 10, 20}));
  // Searching backwards from position 0 tests whether the log starts with these lines, so they
  // come before the extents.
  EXPECT_EQ(run_log().rfind("      mids[         0]        : 10\n      Fparam.nodesearch : 1\n", 0), 0u)
      << run_log();
}

// Two components of lengths 3 and 1 make the four kinds. Blanks around a name and its unit are
// dropped, a label without a comma has an empty unit, and a name is cut to 16 characters. The
// extremes are kept per kind, not per component, so the three parts of the velocity have their
// own.
TEST_F(UcdAscii, VectorComponentsAndLabelsWithoutUnits) {
  write("1\ndata\nstep1\n2 1\n1 0 0 0\n2 1 0 0\n1 1 line 1 2\n"
        "4 0\n2 3 1\n  velocity ,m/s  \nvery_long_component_name\n"
        "1 1 2 3 4\n2 5 6 7 8\n");
  ctx.param.start_step = ctx.param.end_step = 1;
  ASSERT_TRUE(convert()) << error_log();
  EXPECT_EQ(ctx.variables.m_ncomponents, 2);
  EXPECT_EQ(ctx.variables.m_nkinds, 4);
  EXPECT_EQ(ctx.variables.m_veclens, (std::vector<int32_t>{3, 1}));
  EXPECT_EQ(text16_string(ctx.variables.m_names[0]), "velocity");
  EXPECT_EQ(text16_string(ctx.variables.m_units[0]), "m/s");
  EXPECT_EQ(text16_string(ctx.variables.m_names[1]), "very_long_compon");
  EXPECT_EQ(text16_string(ctx.variables.m_units[1]), "");
  EXPECT_EQ(ctx.variables.m_values, (std::vector<float>{1, 2, 3, 4, 5, 6, 7, 8}));
  EXPECT_EQ(ctx.variables.m_value_min, (std::vector<float>{1, 2, 3, 4}));
  EXPECT_EQ(ctx.variables.m_value_max, (std::vector<float>{5, 6, 7, 8}));
}

// A line of blanks is not passed over like an empty one: it is taken as the mode line and leaves
// mode 0. The block still reads, since finding the step and reading the mesh in read_mesh do not
// depend on the mode.
TEST_F(UcdAscii, BlankOnlyModeLineLeavesTheModeUnset) {
  write("1\n   \nstep1\n" + std::string(kMesh) + variables(1));
  ASSERT_TRUE(read_mesh()) << error_log();
  EXPECT_EQ(reader.mode(), 0);
}

// A line that starts with its mode word is a step list of binary files.
class UcdAsciiBinaryLists : public UcdAscii, public ::testing::WithParamInterface<const char*> {};

// The comment and the empty line before the word show that the first real line decides. In an
// ASCII list the step count stands there and the mode word comes second.
TEST_P(UcdAsciiBinaryLists, AreRejected) {
  write(std::string("# list\n\n") + GetParam() + "\nstep1\nfile_00001.inp\n");
  EXPECT_FALSE(reader.read_ucd_inp_file());
  EXPECT_EQ(error_log(), " Not support ucd-binary by avsinp-file : " + path() + "\n");
  // The file is not kept open.
  EXPECT_FALSE(reader.find_ucd_inp_step(1));
}

INSTANTIATE_TEST_SUITE_P(FirstLines, UcdAsciiBinaryLists, ::testing::Values("data", "data_geom", "geom"));

// Calls the five functions in turn without a file. Each must log the same line and fail by itself,
// so none relies on the caller having looked at the result of the open.
TEST_F(UcdAscii, MissingFileAndUnopenedFile) {
  EXPECT_FALSE(reader.read_ucd_inp_file());
  EXPECT_FALSE(reader.find_ucd_inp_step(1));
  EXPECT_FALSE(reader.read_ucd_ascii_geom(ctx.mesh));
  EXPECT_FALSE(reader.skip_ucd_ascii_geom(ctx.mesh));
  EXPECT_FALSE(reader.read_ucd_ascii_value(0, ctx.mesh, ctx.variables));
  const std::string line = " Can't open file : " + path() + "\n";
  EXPECT_EQ(error_log(), line + line + line + line + line);
}

// Bad input: each case must fail with a message that names the fault.
struct BadCase {
  const char* name;
  std::string text;
  std::string message;  // a part of the error log
  // Stays 1 for faults in the first block. The cases about a second step set 2, so that the step
  // loop goes on to it.
  int64_t end_step = 1;
};
void PrintTo(const BadCase& c, std::ostream* os) { *os << c.name; }

class UcdAsciiBadInput : public UcdAscii, public ::testing::WithParamInterface<BadCase> {};

// Runs the whole conversion, as a fault may show up in the mesh read, in the layout read or in the
// step loop. The message is looked up as a part of the log, so lines around it do not matter.
TEST_P(UcdAsciiBadInput, FailsWithItsMessage) {
  const BadCase& c = GetParam();
  write(c.text);
  ctx.param.start_step = 1;
  ctx.param.end_step = c.end_step;
  EXPECT_FALSE(convert());
  EXPECT_NE(error_log().find(c.message), std::string::npos) << error_log();
}

// Changes the one-step list at each place where the text occurs. Cases therefore give enough
// context to match once, such as the newline before "4 14" or the label after "1 1", a line that
// occurs several times.
std::string block_with(const std::string& from, const std::string& to) {
  return replace_all(step_list("data", 1), from, to);
}

// Some numbers come from the text itself: 500000 nodes and 2 elements need 500002 lines, and a
// component count of 2147483647 needs one field more for the count itself, 2147483648, which no
// longer fits 32 bits. Removing the last 4 bytes takes away exactly the line "2 3", the second
// element value. StepWithOtherKinds and MeshBlockOfAnotherMesh hold blocks that are correct in
// themselves and fail because they differ from the first step, whose counts sized the arrays.
INSTANTIATE_TEST_SUITE_P(
    Cases, UcdAsciiBadInput,
    ::testing::Values(
        BadCase{"EmptyFile", "", "the file ends before the step count."},
        BadCase{"NoModeLine", "# only\n3\n", "the file ends before the mode line."},
        BadCase{"NoCountLine", "1\ndata\nstep1\n", "the file ends before the count line."},
        BadCase{"CountLineWithOneField", block_with("5 2\n", "5\n"),
                "line 4: the count line has 1 fields, 2 needed."},
        BadCase{"TabsDoNotSeparateTheCountLine", block_with("5 2\n", "5\t2\n"),
                "line 4: the count line has 1 fields, 2 needed."},
        BadCase{"NegativeNodeCount", block_with("5 2\n", "-5 2\n"), "line 4: the node count -5 is not in 0..2147483647."},
        BadCase{"NegativeElementCount", block_with("5 2\n", "5 -1\n"), "the element count -1 is not in 0..2147483647."},
        BadCase{"NodeCountAboveInt32", block_with("5 2\n", "2147483648 2\n"), "the node count 2147483648 is not in"},
        BadCase{"CountsBeyondTheFileSize", block_with("5 2\n", "500000 2\n"), "are too few for 500002 node and element lines."},
        BadCase{"ShortNodeLine", block_with("3 0 1 0\n", "3 0 1\n"), "line 7: node line 3 has 3 fields, 4 needed."},
        BadCase{"BlankOnlyLineIsANodeLine", block_with("3 0 1 0\n", "3 0 1 0\n   \n"),
                "line 8: node line 4 has 0 fields, 4 needed."},
        BadCase{"ShortElementLine", block_with("2 8 tri 2 3 4\n", "2 8 tri 2 3\n"),
                "line 11: element line 2 has 5 fields, 6 needed for its cell tri."},
        BadCase{"CornerBeyondInt32", block_with("tri 2 3 4", "tri 2 3 1e20"),
                "line 11: the node id 1e20 does not fit a 32-bit integer."},
        BadCase{"CornerJustBeyondInt32", block_with("tri 2 3 4", "tri 2 3 2147483648"),
                "line 11: the node id 2147483648 does not fit a 32-bit integer."},
        BadCase{"NodeIdBeyondInt32", block_with("\n5 2 2 2\n", "\n99999999999 2 2 2\n"),
                "line 9: 99999999999 does not fit a 32-bit integer."},
        BadCase{"FileEndsInsideTheNodes", "# " + std::string(100, '-') + "\n1\ndata\nstep1\n5 2\n1 0 0 0\n2 1 0 0\n",
                "the file ends before node line 3."},
        BadCase{"FileEndsBeforeTheKindsLine", "1\ndata\nstep1\n" + std::string(kMesh),
                "the file ends before the kinds line."},
        BadCase{"FileEndsInsideTheElementValues", step_list("data", 1).substr(0, step_list("data", 1).size() - 4),
                "the file ends before element value line 2."},
        BadCase{"ShortValueLine", block_with("\n4 14\n", "\n4\n"), "node value line 4 has 1 fields, 2 needed."},
        BadCase{"ValueLineLongerThanALine", block_with("\n4 14\n", "\n4" + std::string(600, ' ') + "14\n"),
                "line 18: node value line 4 is longer than 511 characters."},
        BadCase{"MoreKindsThanALineHolds", block_with("\n1 1\n1 1\npressure", "\n256 1\n1 256\npressure"),
                "line 12: the node kind count 256 is not in 0..255."},
        BadCase{"VeclensDoNotAddUp", block_with("1 1\npressure", "1 2\npressure"),
                "the node veclens add up to 2, the block has 1 node values."},
        BadCase{"NoComponents", block_with("1 1\npressure", "0\npressure"),
                "node component count 0 is not 1 or more."},
        BadCase{"ComponentCountBeyondTheLine", block_with("1 1\npressure", "2147483647 1\npressure"),
                "the node data header has 2 fields, 2147483648 needed."},
        BadCase{"StepMissing", step_list("data", 1), "no line holds step2.", 2},
        BadCase{"StepWithOtherKinds",
                step_list("data", 1) + "step2\n2 1\n2 1 1\na, b\nc, d\n1 1 1\n2 1 1\n3 1 1\n4 1 1\n5 1 1\n1 1\nt, K\n1 1\n2 1\n",
                "step 2 has 2 node and 1 element values, the first step 1 and 1.", 2},
        BadCase{"MeshBlockOfAnotherMesh",
                step_list("data_geom", 1) + "step2\n4 1\n1 0 0 0\n2 1 0 0\n3 0 1 0\n4 1 1 0\n1 1 tri 1 2 3\n" + variables(2),
                "the block has 4 nodes and 1 elements, the mesh 5 and 2.", 2}),
    [](const ::testing::TestParamInfo<BadCase>& info) { return std::string(info.param.name); });

// A step list of two steps large enough to be read in many chunks: nodes
// on a strip of triangles, coordinates and step 2's node values written as
// number texts of every form, with comments, CR LF ends and tabs between
// the lines here and there.
struct LargeList {
  // Lines without their newline; some end in a carriage return. Faults are put in by replacing
  // entries, which leaves the indexes below valid.
  std::vector<std::string> lines;
  // Kept as texts, not as numbers, so that the test can convert them with the C library and
  // compare the result with the reader's.
  std::vector<std::string> coordinates;  // x, y, z of each node
  std::vector<std::string> values;       // step 2's node value of each node
  std::vector<size_t> node_line;         // the line of each node, from 0
  std::vector<size_t> element_line;
  std::string text() const { return joined_lines(lines); }
};

// Triangle e joins nodes e, e + 1 and e + 2, so a strip of 40000 nodes has 39998 triangles. The
// fixed seed gives the same file in each run.
LargeList large_list(int64_t nodes) {
  std::mt19937_64 random(11);
  LargeList list;
  auto add = [&](const std::string& line) {
    // In about one call of fifty a comment goes in before the line, and in another one of fifty an
    // empty line. One call may thus add two lines.
    switch (random() % 50) {
      case 0: list.lines.push_back("# a comment"); break;
      case 1: list.lines.push_back(""); break;
    }
    list.lines.push_back(random() % 7 == 0 ? line + "\r" : line);
  };
  auto separator = [&]() { return random() % 5 == 0 ? "\t" : " "; };
  const int64_t elements = nodes - 2;
  add("2");
  add("data");
  for (int step = 1; step <= 2; ++step) {
    add("step" + std::to_string(step));
    if (step == 1) {
      // Joined with a plain blank and not with separator(), as a tab does not split the count
      // line.
      add(std::to_string(nodes) + " " + std::to_string(elements));
      for (int64_t n = 1; n <= nodes; ++n) {
        std::string line = std::to_string(n);
        for (int a = 0; a < 3; ++a) {
          list.coordinates.push_back(random_number_text(random));
          line += separator() + list.coordinates.back();
        }
        add(line);
        // Noted after the add and counted back by one, because add may have put a comment or an
        // empty line in front of the node line.
        list.node_line.push_back(list.lines.size() - 1);
      }
      for (int64_t e = 1; e <= elements; ++e) {
        add(std::to_string(e) + " 1 tri " + std::to_string(e) + separator() + std::to_string(e + 1) + " " +
            std::to_string(e + 2));
        list.element_line.push_back(list.lines.size() - 1);
      }
    }
    add("1 1");
    add("1 1");
    add("p, Pa");
    for (int64_t n = 1; n <= nodes; ++n) {
      // Step 1 has plain numbers and step 2 the random forms. The conversion ends with step 2 in
      // m_values, so those are the ones that can be compared.
      const std::string value = step == 2 ? random_number_text(random) : std::to_string(n);
      if (step == 2) list.values.push_back(value);
      add(std::to_string(n) + separator() + value);
    }
    add("1 1");
    add("e, K");
    // Small values that repeat every seven elements; nothing is noted for them, as the test
    // compares the element kind between the two runs only.
    for (int64_t e = 1; e <= elements; ++e) add(std::to_string(e) + " " + std::to_string(e % 7));
  }
  return list;
}

// The bits tell 0 from -0 and let equal NaNs compare equal. The copy through memcpy is the defined
// way to see them.
uint32_t float_bits(float value) {
  uint32_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

// The atof rule: the C library's double, rounded to float.
uint32_t atof_bits(const std::string& text) { return float_bits(static_cast<float>(std::strtod(text.c_str(), nullptr))); }

// Two checks in one: the runs on one and on eight threads must agree bit by bit, and the numbers
// must match the C library's reading of their texts. The first alone would let an error pass that
// both runs share.
TEST_F(UcdAscii, LargeFilesReadAlikeOnOneAndEightThreads) {
  const LargeList list = large_list(40000);
  write(list.text());
  ctx.param.start_step = 1;
  ctx.param.end_step = 2;
  omp_set_num_threads(1);
  ASSERT_TRUE(convert()) << error_log();
  const PassRecords one = std::move(ctx);
  new_records();
  ctx.param.start_step = 1;
  ctx.param.end_step = 2;
  omp_set_num_threads(8);
  ASSERT_TRUE(convert()) << error_log();
  omp_set_num_threads(3);
  EXPECT_EQ(ctx.mesh.m_ids, one.mesh.m_ids);
  EXPECT_EQ(ctx.mesh.m_connections, one.mesh.m_connections);
  EXPECT_EQ(ctx.mesh.m_elemtypes, one.mesh.m_elemtypes);
  // Three corners for each of the 39998 triangles, 119994 in all.
  EXPECT_EQ(ctx.mesh.m_connectsize, 3 * (40000 - 2));
  std::vector<uint32_t> coordinates, values, one_coordinates, one_values;
  for (float v : ctx.mesh.m_coords) coordinates.push_back(float_bits(v));
  for (float v : one.mesh.m_coords) one_coordinates.push_back(float_bits(v));
  for (float v : ctx.variables.m_values) values.push_back(float_bits(v));
  for (float v : one.variables.m_values) one_values.push_back(float_bits(v));
  EXPECT_EQ(coordinates, one_coordinates);
  EXPECT_EQ(values, one_values);
  // Every number as the atof rule reads its text.
  for (size_t i = 0; i < list.coordinates.size(); ++i)
    ASSERT_EQ(coordinates[i], atof_bits(list.coordinates[i])) << "coordinate " << i << ": " << list.coordinates[i];
  // Two kinds per node put the node value of index n at 2 * n; the place after it holds the value
  // spread from the elements.
  for (size_t n = 0; n < list.values.size(); ++n)
    ASSERT_EQ(values[2 * n], atof_bits(list.values[n])) << "value " << n << ": " << list.values[n];
}

// A fault far into a section, and a later one: the error is the first
// fault's, as when the lines are read one after the other.
struct LateFault {
  const char* name;
  std::function<void(LargeList&)> change;
  std::function<std::string(const LargeList&)> message;
};
void PrintTo(const LateFault& c, std::ostream* os) { *os << c.name; }

class UcdAsciiLateFaults : public UcdAscii, public ::testing::WithParamInterface<LateFault> {};

// Takes an index into the lines, which counts from 0, and writes the number as the reader does.
std::string at_line(size_t line, const std::string& text) {
  return "line " + std::to_string(line + 1) + text;  // lines counted from 1
}

// On eight threads a later part may meet its fault first, yet the message must be that of the
// earlier line. Both runs are held against the same text.
TEST_P(UcdAsciiLateFaults, GiveTheFirstFaultOnAnyThreadCount) {
  LargeList list = large_list(40000);
  GetParam().change(list);
  write(list.text());
  const std::string expected = GetParam().message(list);
  for (const int threads : {1, 8}) {
    omp_set_num_threads(threads);
    new_records();
    // Empties the log, since the message is searched for in all of it and the one left by the
    // first run would satisfy the second.
    write_file(dir_ / "err.log.0000", "");
    ctx.param.start_step = 1;
    ctx.param.end_step = 2;
    EXPECT_FALSE(convert());
    EXPECT_NE(error_log().find(expected), std::string::npos) << threads << " threads: " << error_log();
  }
  omp_set_num_threads(3);
}

// Index 30000 is node 30001. The first two cases have the same two kinds of fault in opposite
// order, which shows that the place in the file decides and not the kind of fault. Replacing or
// extending a line leaves the others where they are, so the message can be built from the indexes
// after the change.
INSTANTIATE_TEST_SUITE_P(
    Cases, UcdAsciiLateFaults,
    ::testing::Values(
        LateFault{"ShortNodeLineBeforeAnIdTooLarge",
                  [](LargeList& l) {
                    l.lines[l.node_line[30000]] = "30001 1 2";
                    l.lines[l.node_line[35000]] = "99999999999 1 2 3";
                  },
                  [](const LargeList& l) {
                    return at_line(l.node_line[30000], ": node line 30001 has 3 fields, 4 needed.");
                  }},
        LateFault{"IdTooLargeBeforeAShortNodeLine",
                  [](LargeList& l) {
                    l.lines[l.node_line[30000]] = "99999999999 1 2 3";
                    l.lines[l.node_line[35000]] = "35001 1 2";
                  },
                  [](const LargeList& l) {
                    return at_line(l.node_line[30000], ": 99999999999 does not fit a 32-bit integer.");
                  }},
        LateFault{"NulByteBeforeAShortNodeLine",
                  [](LargeList& l) {
                    // The bytes before the NUL still form a complete node line, so only a look at
                    // the raw bytes finds the fault.
                    l.lines[l.node_line[25000]] += std::string(1, '\0');
                    l.lines[l.node_line[35000]] = "35001 1 2";
                  },
                  [](const LargeList& l) { return at_line(l.node_line[25000], " holds a NUL byte."); }},
        LateFault{"NulByteAfterTheFirstPieceOfAnElementLine",
                  [](LargeList& l) {
                    // The 600 blanks put the NUL byte beyond 511 characters, so looking at the
                    // start of the line is not enough to find it.
                    l.lines[l.element_line[20000]] += std::string(600, ' ') + '\0';
                    l.lines[l.element_line[30000]] = "30001 1 tri 1 2";
                  },
                  [](const LargeList& l) { return at_line(l.element_line[20000], " holds a NUL byte."); }},
        LateFault{"ElementLineLongerThanAnyText",
                  [](LargeList& l) { l.lines[l.element_line[25000]] += std::string(LineReader::kMaxLineBytes, ' '); },
                  [](const LargeList& l) {
                    return at_line(l.element_line[25000], " is longer than 1048576 bytes.");
                  }},
        LateFault{"CornerTooLargeBeforeAShortElementLine",
                  [](LargeList& l) {
                    // The two faults are on neighbouring elements, so here the order has to hold
                    // within a small stretch of lines as well.
                    l.lines[l.element_line[20000]] = "20001 1 tri 1 2 1e20";
                    l.lines[l.element_line[20001]] = "20002 1 tri 1 2";
                  },
                  [](const LargeList& l) {
                    return at_line(l.element_line[20000], ": the node id 1e20 does not fit a 32-bit integer.");
                  }},
        LateFault{"FileEndsInsideTheNodes",
                  [](LargeList& l) { l.lines.resize(l.node_line[39000]); },
                  [](const LargeList&) { return std::string("the file ends before node line 39001."); }}),
    [](const ::testing::TestParamInfo<LateFault>& info) { return std::string(info.param.name); });

// The classic single-step layout: "nodes cells node-data cell-data model-data".
const char kClassic[] =
    "# AVS UCD File\n"
    "5 2 1 1 0\n"
    "1 0 0 0\n2 1 0 0\n3 0 1 0\n4 1 1 0\n5 2 2 2\n"
    "1 7 tri 1 2 3\n2 8 tri 2 3 4\n"
    "1 1\npressure, Pa\n1 11\n2 12\n3 13\n4 14\n5 15\n"
    "1 1\ntemperature, K\n1 1\n2 3\n";

// The values are those of variables(1), spread as in a step list: nodes 2 and 3 get (1 + 3) / 2 =
// 2.
TEST_F(UcdAscii, ClassicFileIsOneStepWithItsMesh) {
  write(kClassic);
  // The file has no step lines, so its one block serves whatever number is asked for, as long as
  // start and end are equal. The mesh pass asks for step 1 and the step loop for 7, and both must
  // find it.
  ctx.param.start_step = ctx.param.end_step = 7;
  ASSERT_TRUE(convert()) << error_log();
  EXPECT_EQ(reader.mode(), 2);
  EXPECT_EQ(reader.step_count(), 1);
  EXPECT_EQ(ctx.mesh.m_nnodes, 5);
  EXPECT_EQ(ctx.mesh.m_connections, (std::vector<int32_t>{1, 2, 3, 2, 3, 4}));
  EXPECT_EQ(ctx.variables.m_nkinds, 2);
  EXPECT_EQ(node_kind(0), (std::vector<float>{11, 12, 13, 14, 15}));
  EXPECT_EQ(node_kind(1), (std::vector<float>{1, 2, 2, 3, 0}));
  EXPECT_EQ(ctx.variables.m_value_min, (std::vector<float>{11, 0}));
  EXPECT_EQ(ctx.variables.m_value_max, (std::vector<float>{15, 3}));
  EXPECT_EQ(error_log(), "");
}

// Only values and connections are copied out, as new_records clears ctx. The second conversion
// runs on the default steps, which a classic file accepts because they are equal.
TEST_F(UcdAscii, ClassicFileReadsLikeTheSameStepList) {
  write(step_list("data", 1));
  ctx.param.start_step = ctx.param.end_step = 1;
  ASSERT_TRUE(convert()) << error_log();
  const std::vector<float> values = ctx.variables.m_values;
  const std::vector<int32_t> connections = ctx.mesh.m_connections;

  new_records();
  write(kClassic);
  ASSERT_TRUE(convert()) << error_log();
  EXPECT_EQ(ctx.mesh.m_connections, connections);
  EXPECT_EQ(ctx.variables.m_values, values);
}

// The fifth count announces two model values, whose block comes after the node values. It must not
// be read as element data, so one kind remains and no element components.
TEST_F(UcdAscii, ClassicFileWithModelDataAndNoCellData) {
  write("3 1 1 0 2\n1 0 0 0\n2 1 0 0\n3 0 1 0\n1 1 tri 1 2 3\n1 1\np, Pa\n1 4\n2 5\n3 6\n"
        "2 1 1\nmodel_a, x\nmodel_b, y\n1 9 9\n");
  ASSERT_TRUE(convert()) << error_log();
  EXPECT_EQ(ctx.variables.m_nkinds, 1);
  EXPECT_EQ(ctx.variables.m_nelemcomponents, 0);
  EXPECT_EQ(ctx.variables.m_values, (std::vector<float>{4, 5, 6}));
}

// No kinds at all: the value arrays have size 0 and the step loop must still succeed, as a file
// may hold just a mesh.
TEST_F(UcdAscii, ClassicFileWithoutData) {
  write("2 1 0 0 0\n1 0 0 0\n2 1 1 1\n1 1 line 1 2\n");
  ASSERT_TRUE(convert()) << error_log();
  EXPECT_EQ(ctx.variables.m_nkinds, 0);
  EXPECT_EQ(ctx.variables.m_ncomponents, 0);
  EXPECT_EQ(ctx.mesh.m_nnodes, 2);
}

// Refused when the file is opened, before mesh or values are read, since a second step could never
// be found.
TEST_F(UcdAscii, ClassicFileServesOneStepOnly) {
  write(kClassic);
  ctx.param.start_step = 0;
  ctx.param.end_step = 1;
  EXPECT_FALSE(reader.read_ucd_inp_file());
  EXPECT_EQ(error_log(), " can not read " + path() +
                             ": the file holds one step, so start_step (0) and end_step (1) must be equal.\n");
}

TEST_F(UcdAscii, ClassicFileWithNegativeDataCount) {
  write(replace_all(kClassic, "5 2 1 1 0", "5 2 -1 1 0"));
  EXPECT_FALSE(reader.read_ucd_inp_file());
  EXPECT_NE(error_log().find("line 2: the node data count -1 is not in 0..255."), std::string::npos)
      << error_log();
}

// The classic files of other mesh tools, with their counts.
struct SampleCase {
  // Expected counts of one sample. The triangles are listed apart from the cells, as a file may
  // mix cell types: of 480 cells in the triquad file 400 are triangles.
  const char* file;
  int64_t nodes;
  int64_t cells;
  int32_t node_components;
  int32_t cell_components;
  int64_t triangles;
  int8_t nodesearch;  // ids that are not 1..N
};
void PrintTo(const SampleCase& c, std::ostream* os) { *os << c.file; }

class UcdAsciiSamples : public ReaderTest<PassRecords>, public ::testing::WithParamInterface<SampleCase> {};

// Goes as far as the layout pass, like read_mesh of the fixture but without the rewind, as no
// steps are read. Step 1 has to be found although these files have no step lines. A missing sample
// skips the test.
TEST_P(UcdAsciiSamples, ReadWithTheirCounts) {
  const SampleCase& c = GetParam();
  const std::string folder = sample_folder("ucd", c.file);
  if (folder.empty()) GTEST_SKIP() << missing_sample("ucd", c.file);
  ctx.param.in_dir = folder;
  ctx.param.ucd_inp = c.file;
  UcdAsciiReader reader(ctx.param);
  ASSERT_TRUE(reader.read_ucd_inp_file()) << error_log();
  ASSERT_TRUE(reader.find_ucd_inp_step(1));
  ASSERT_TRUE(reader.read_ucd_ascii_geom(ctx.mesh)) << error_log();
  ASSERT_TRUE(reader.read_ucd_ascii_value(-1, ctx.mesh, ctx.variables)) << error_log();
  EXPECT_EQ(ctx.mesh.m_nnodes, c.nodes);
  EXPECT_EQ(ctx.mesh.m_nelements, c.cells);
  EXPECT_EQ(ctx.variables.m_nnodecomponents, c.node_components);
  EXPECT_EQ(ctx.variables.m_nelemcomponents, c.cell_components);
  EXPECT_EQ(ctx.mesh.m_types[kTriangle], c.triangles);
  EXPECT_EQ(ctx.mesh.nodesearch, c.nodesearch);
  EXPECT_EQ(error_log(), "");
}

INSTANTIATE_TEST_SUITE_P(
    Files, UcdAsciiSamples,
    ::testing::Values(SampleCase{"cellsnd_ascii.inp", 13, 12, 1, 2, 8, 1},
                      SampleCase{"lagrit_hextet.inp", 12, 2, 0, 0, 0, 0},
                      SampleCase{"lagrit_hex8.inp", 27, 8, 5, 1, 0, 0},
                      SampleCase{"lagrit_tet216.inp", 83, 216, 6, 1, 0, 0},
                      SampleCase{"lagrit_prism_stack.inp", 1000, 1368, 5, 1, 0, 0},
                      SampleCase{"lagrit_triquad_faces.inp", 282, 480, 6, 8, 400, 0},
                      SampleCase{"lagrit_points.inp", 13, 13, 14, 0, 0, 0}),
    [](const ::testing::TestParamInfo<SampleCase>& info) {
      // Cuts the ending at the first dot, which may not appear in a test name.
      std::string name = info.param.file;
      return name.substr(0, name.find('.'));
    });

}  // namespace
