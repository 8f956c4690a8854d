/*
 * Checks StlReader against surfaces whose corners are known, against broken files, and against
 * sample files where they are present. Facets become text or bytes through ascii_stl or
 * binary_stl, a case may change the result, and the fixture writes it as surface.stl in its own
 * folder. A read function then fills the coordinates and the facet count, and setup_stl_geom,
 * which has to come after it, adds ids, elements and extents. The tests compare the mesh arrays
 * with the input and the logs with expected text. A generated file of 30000 facets is read on one
 * and on eight threads, which must agree.
 */
#include "readers/stl/stl_reader.h"

#include <gtest/gtest.h>
#include <omp.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "number_texts.h"
#include "pass_records.h"
#include "reader_test.h"
#include "test_support.h"

using namespace morv;

namespace {

// Nine floats in file order: axis a of corner c is at 3 * c + a, so corner 1 takes places 3 to 5.
// The mesh keeps its coordinates in the same order, which lets corners_of join facets and compare
// them with m_coords directly.
struct Facet {
  float corner[9];
};

// Two facets that share the edge (1 0 0)-(0 1 0).
const std::vector<Facet> kTwoFacets = {{{0, 0, 0, 1, 0, 0, 0, 1, 0}},
                                       {{1, 0, 0, 1.5f, 1.25f, -2, 0, 1, 0}}};

// Nine significant digits are enough for a float to come back unchanged when its text is read, so
// the tests can compare coordinates with == and need no tolerance. The longest such text, like
// -1.17549435e-38, fits the 32 bytes easily.
std::string number(float v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.9g", v);
  return text;
}

// The layout of the format as most writers use it: keywords from column 0.
std::string ascii_stl(const std::vector<Facet>& facets, bool endsolid = true) {
  std::string text = "solid test\n";
  for (const Facet& f : facets) {
    text += "facet normal 0 0 1\nouter loop\n";
    for (int c = 0; c < 3; ++c) {
      text += "vertex";
      for (int a = 0; a < 3; ++a) text += " " + number(f.corner[3 * c + a]);
      text += "\n";
    }
    text += "endloop\nendfacet\n";
  }
  // Without this line the text is a cut file, which the reader must refuse.
  if (endsolid) text += "endsolid test\n";
  return text;
}

// Lays out 80 header bytes, a 4-byte count and 50 bytes per facet: 12 for the normal, 36 for the
// corners and 2 for the attribute. Two facets give 84 + 2 * 50 = 184 bytes, the size that the
// messages of the bad binary cases quote.
std::string binary_stl(const std::vector<Facet>& facets, const std::string& header) {
  std::string bytes = header;
  // Pads a short header with NUL bytes and cuts a long one, so the count lands at offset 80 for
  // whatever header a test passes.
  bytes.resize(80, '\0');
  put(bytes, static_cast<int32_t>(facets.size()));
  for (const Facet& f : facets) {
    // No corner in these tests has the value 9, so a reader that took the normal for a corner
    // would fail the comparison.
    for (int a = 0; a < 3; ++a) put(bytes, 9.0f);  // normal, not used
    for (float v : f.corner) put(bytes, v);
    // The cast fixes the width at two bytes. A reader that did not step over them would take the
    // second facet from the wrong offset.
    put(bytes, static_cast<uint16_t>(0xFFFF));
  }
  return bytes;
}

// The coordinates expected in the mesh: nine values per facet in file order, with corners that two
// facets share listed twice.
std::vector<float> corners_of(const std::vector<Facet>& facets) {
  std::vector<float> values;
  for (const Facet& f : facets) values.insert(values.end(), f.corner, f.corner + 9);
  return values;
}

// Fixture with one reader on one file, surface.stl. The test's records come from the base as ctx,
// and both the ASCII and the binary tests use them.
class Stl : public ReaderTest<PassRecords> {
 protected:
  // This body runs after the reader member is built, so the tests count on the reader looking up
  // the folder and the file name when it reads, not when it is constructed.
  Stl() {
    ctx.param.in_dir = dir_.path();
    ctx.param.geom_file = "surface.stl";
  }
  std::string path() const { return in_dir("surface.stl"); }
  // Hides the base's two-argument write, so the base has to be named in the call.
  void write(const std::string& bytes) { ReaderTest::write("surface.stl", bytes); }

  // The flag is the one StlSamples sets from its ascii field. The binary tests use this reader as
  // well and call stl_bin_read_geom on it, so there the function called decides the format, not
  // the flag.
  StlReader reader{ctx.param, true};
};

// Covers the whole result of the two calls for the smallest surface, field by field, with the
// complete run log. Later tests look only at what differs from this one.
TEST_F(Stl, OneFacetIsOneTriangleOnNodesOneTwoThree) {
  write(ascii_stl({kTwoFacets[0]}));
  ASSERT_TRUE(reader.stl_ascii_read_geom(ctx.mesh)) << error_log();
  ASSERT_TRUE(reader.setup_stl_geom(ctx.mesh, ctx.variables)) << error_log();
  EXPECT_EQ(reader.facet_count(), 1);
  EXPECT_EQ(ctx.mesh.m_coords, corners_of({kTwoFacets[0]}));
  EXPECT_EQ(ctx.mesh.m_nnodes, 3);
  EXPECT_EQ(ctx.mesh.m_nelements, 1);
  EXPECT_EQ(ctx.mesh.m_connectsize, 3);
  // Node ids count from 1 and element ids from 0. The connections hold node ids, so they start at
  // 1 as well.
  EXPECT_EQ(ctx.mesh.m_ids, (std::vector<int32_t>{1, 2, 3}));
  EXPECT_EQ(ctx.mesh.m_elemids, (std::vector<int32_t>{0}));
  EXPECT_EQ(ctx.mesh.m_elemtypes, (std::vector<int8_t>{kTriangle}));
  EXPECT_EQ(ctx.mesh.m_connections, (std::vector<int32_t>{1, 2, 3}));
  EXPECT_EQ(ctx.mesh.m_element_type, kTriangle);
  EXPECT_EQ(ctx.mesh.m_elemcoms, 3);
  EXPECT_EQ(ctx.mesh.m_types[kTriangle], 1);
  // A surface gets one variable kind although the facets carry no values, and the null flag and
  // null value arrays have one entry to match it.
  EXPECT_EQ(ctx.variables.m_nkinds, 1);
  EXPECT_EQ(ctx.mesh.m_materials.size(), 1u);
  EXPECT_EQ(ctx.variables.m_nullflags.size(), 1u);
  EXPECT_EQ(ctx.variables.m_nulldatas.size(), 1u);
  EXPECT_EQ(run_log(),
            " Preliminary facet Count :1   .\n"
            " Extracted 1 facets 1 .\n"
            " Try to allocate 3 (m_ids).\n"
            " NUMBER OF FACETS: 1\n"
            " |||| max ->     1.00,     1.00,     0.00\n"
            " |||| min ->     0.00,     0.00,     0.00\n"
            " |||| m_nelements       :          1\n"
            " |||| m_connectsize     :          3\n" +
                element_type_count_lines({{kTriangle, 1}}));
  EXPECT_EQ(error_log(), "");
}

// The facets have (1 0 0) and (0 1 0) in common, so merging equal corners would leave four nodes.
// The reader keeps three nodes per facet, six here, which makes the connections simply 1 to 6.
TEST_F(Stl, SharedCornersStayNodesOfTheirOwn) {
  write(ascii_stl(kTwoFacets));
  // Asks for a node search in the parameters to show that the mesh still ends with nodesearch 0,
  // as the ids run from 1 without gaps.
  ctx.param.nodesearch = 1;
  ASSERT_TRUE(reader.stl_ascii_read_geom(ctx.mesh)) << error_log();
  ASSERT_TRUE(reader.setup_stl_geom(ctx.mesh, ctx.variables)) << error_log();
  EXPECT_EQ(ctx.mesh.m_nnodes, 6);
  EXPECT_EQ(ctx.mesh.m_ids, (std::vector<int32_t>{1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(ctx.mesh.m_elemids, (std::vector<int32_t>{0, 1}));
  EXPECT_EQ(ctx.mesh.m_connections, (std::vector<int32_t>{1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(ctx.mesh.nodesearch, 0);
  // These extremes belong to the second facet's corner (1.5 1.25 -2), so they show that the extent
  // goes beyond the first facet.
  EXPECT_EQ(ctx.mesh.m_min[2], -2.0f);
  EXPECT_EQ(ctx.mesh.m_max[0], 1.5f);
  EXPECT_EQ(ctx.mesh.m_max[1], 1.25f);
}

// Layouts of real files and of the plain format, all giving the same corners.
struct Layout {
  // The name becomes the last part of the test's name. The change gets the plain ASCII text of
  // kTwoFacets and returns the layout to be read.
  const char* name;
  std::function<std::string(const std::string&)> change;
};
// GoogleTest finds this by argument-dependent lookup and prints the case by name. Without it a
// failure would show the bytes of the struct.
void PrintTo(const Layout& l, std::ostream* os) { *os << l.name; }

// Hands f one line at a time without its newline and puts the newline back. What f returns may
// hold newlines itself, which is how cases insert lines. The text has to end with a newline, as
// that of ascii_stl does, since the next line starts one past the newline found.
std::string each_line(const std::string& text, const std::function<std::string(const std::string&)>& f) {
  std::string out;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    out += f(text.substr(start, end - start)) + "\n";
    start = end + 1;
  }
  return out;
}

// A search backwards from position 0 can match at the start only, so the rest of the line is not
// scanned. "facet" therefore does not match a line that starts with "endfacet".
bool starts_with(const std::string& line, const char* word) { return line.rfind(word, 0) == 0; }

class StlLayouts : public Stl, public ::testing::WithParamInterface<Layout> {};

// Checks the read alone, since the layout of the file can affect nothing but the corners and the
// count. The empty error log shows that odd layouts are accepted without a complaint.
TEST_P(StlLayouts, ReadTheSameCorners) {
  write(GetParam().change(ascii_stl(kTwoFacets)));
  ASSERT_TRUE(reader.stl_ascii_read_geom(ctx.mesh)) << error_log();
  EXPECT_EQ(reader.facet_count(), 2);
  EXPECT_EQ(ctx.mesh.m_coords, corners_of(kTwoFacets));
  EXPECT_EQ(error_log(), "");
}

// The last argument turns the case name into the test name, so names must differ and may hold no
// blanks or punctuation. Two cases lie close to an error: "color 1 2 3" after "outer loop" is
// passed over, while StlBadInput has the same word between facets, where it fails.
INSTANTIATE_TEST_SUITE_P(
    Files, StlLayouts,
    ::testing::Values(
        Layout{"KeywordsFromColumnZero", [](const std::string& t) { return t; }},
        Layout{"IndentedVertexLines",
               [](const std::string& t) {
                 return each_line(t, [](const std::string& l) {
                   if (starts_with(l, "vertex")) return "    " + l;
                   if (starts_with(l, "outer") || starts_with(l, "endloop")) return "  " + l;
                   return l;
                 });
               }},
        Layout{"EveryLineIndentedWithBlanksAndTabs",
               [](const std::string& t) { return each_line(t, [](const std::string& l) { return " \t " + l; }); }},
        Layout{"CrLfLineEnds", [](const std::string& t) { return each_line(t, [](const std::string& l) { return l + "\r"; }); }},
        Layout{"UpperCaseKeywords",
               [](const std::string& t) {
                 std::string upper = t;
                 // The cast to unsigned char is needed because toupper is undefined for negative
                 // values other than EOF.
                 for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
                 return upper;
               }},
        Layout{"TabsBetweenNumbers",
               [](const std::string& t) {
                 return each_line(t, [](const std::string& l) {
                   std::string out = l;
                   // Vertex lines alone get tabs; the keyword lines keep their blanks.
                   if (starts_with(l, "vertex"))
                     for (char& c : out) c = c == ' ' ? '\t' : c;
                   return out;
                 });
               }},
        Layout{"CommentsAndEmptyLinesBetweenFacets",
               [](const std::string& t) {
                 return each_line(t, [](const std::string& l) {
                   // Adds four lines after a facet: a comment, an empty line, a line of blanks
                   // and, with the newline that each_line appends, a line that holds just a
                   // carriage return.
                   return starts_with(l, "endfacet") ? l + "\n# next\n\n  \n\r" : l;
                 });
               }},
        Layout{"SolidNameLongerThanALine",
               [](const std::string& t) { return "solid " + std::string(900, 'n') + t.substr(t.find('\n')); }},
        Layout{"TextInsideAFacetIsPassedOver",
               [](const std::string& t) {
                 return each_line(t, [](const std::string& l) {
                   return starts_with(l, "outer") ? l + "\ncolor 1 2 3" : l;
                 });
               }}),
    [](const ::testing::TestParamInfo<Layout>& info) { return std::string(info.param.name); });

// Two solids in one file have two facet lines but an endsolid after the first facet. The log shows
// both numbers, 1 extracted and 2 counted, and the coordinates must shrink from the counted 18
// values to the 9 read, or setup_stl_geom would get nodes without corners.
TEST_F(Stl, EndsolidBeforeTheLastCountedFacetEndsTheSurface) {
  std::string text = ascii_stl({kTwoFacets[0]}) + ascii_stl({kTwoFacets[1]});
  write(text);
  ASSERT_TRUE(reader.stl_ascii_read_geom(ctx.mesh)) << error_log();
  EXPECT_NE(run_log().find(" Extracted 1 facets 2 .\n"), std::string::npos);
  EXPECT_EQ(reader.facet_count(), 1);
  EXPECT_EQ(ctx.mesh.m_coords, corners_of({kTwoFacets[0]}));
  ASSERT_TRUE(reader.setup_stl_geom(ctx.mesh, ctx.variables));
  EXPECT_EQ(ctx.mesh.m_nnodes, 3);
}

// Bad input: the specific message, then the reader's closing line with the
// number of corner values stored.
struct BadStl {
  const char* name;
  std::function<std::string(const std::string&)> change;
  // FILE stands for the path, which is known only once the fixture has made its folder.
  std::string message;
  // Counts the values of complete facets before the fault: 9 for a fault in facet 2, even when
  // some of its vertices were read, and 0 for one in facet 1.
  int stored;
};
void PrintTo(const BadStl& c, std::ostream* os) { *os << c.name; }

class StlBadInput : public Stl, public ::testing::WithParamInterface<BadStl> {};

// Compares the whole error log, so a second message for the same fault would fail the test too.
TEST_P(StlBadInput, FailsWithItsMessage) {
  const BadStl& c = GetParam();
  write(c.change(ascii_stl(kTwoFacets)));
  EXPECT_FALSE(reader.stl_ascii_read_geom(ctx.mesh));
  std::string message = c.message;
  size_t at = message.find("FILE");
  if (at != std::string::npos) message.replace(at, 4, path());
  EXPECT_EQ(error_log(), message + " ERROR: The stl_ascii_read function did not execute correctly:" +
                             std::to_string(c.stored) + "   .\n");
}

// The last "facet normal" belongs to facet 2, and the cut falls before the first vertex after it.
// The text thus ends behind the "outer loop" line with facet 2 still open, so an "endsolid"
// appended to it lies inside a facet.
std::string cut_after_second_facet_line(const std::string& t) {
  return t.substr(0, t.find("vertex", t.rfind("facet normal")));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StlBadInput,
    ::testing::Values(
        BadStl{"FileEndsInsideAFacet", cut_after_second_facet_line, " Unexpected end of file\n", 9},
        BadStl{"EndsolidInsideAFacet",
               [](const std::string& t) { return cut_after_second_facet_line(t) + "endsolid\n"; },
               " Unexpected 'endsolid'\n", 9},
        BadStl{"TextBetweenFacets",
               [](const std::string& t) { return each_line(t, [](const std::string& l) { return starts_with(l, "endfacet") ? l + "\ncolor" : l; }); },
               " can not read FILE: line 9 is not an STL line.\n", 9},
        BadStl{"FourVertexLines",
               [](const std::string& t) {
                 // Puts a fourth vertex before each endloop. The first facet already fails, hence
                 // 0 values stored.
                 return each_line(t, [](const std::string& l) { return starts_with(l, "endloop") ? "vertex 0 0 0\n" + l : l; });
               },
               " can not read FILE: facet 1 has more than three vertex lines.\n", 0},
        BadStl{"TwoVertexLines",
               [](const std::string& t) {
                 // Drops the last vertex line of facet 2 and goes on with its endloop line, so the
                 // facet closes with two vertices.
                 size_t last = t.rfind("vertex");
                 return t.substr(0, last) + t.substr(t.find('\n', last) + 1);
               },
               " can not read FILE: facet 2 has 2 vertex lines, not three.\n", 9},
        BadStl{"VertexWithTwoNumbers",
               [](const std::string& t) {
                 size_t first = t.find("vertex");
                 return t.substr(0, first) + "vertex 1 2\n" + t.substr(t.find('\n', first) + 1);
               },
               " can not read FILE: line 4: a vertex needs three numbers.\n", 0}),
    [](const ::testing::TestParamInfo<BadStl>& info) { return std::string(info.param.name); });

// Nothing is written first, so both opens fail. The ASCII read adds its closing line with 0
// values, while the binary read logs one line only.
TEST_F(Stl, MissingFiles) {
  EXPECT_FALSE(reader.stl_ascii_read_geom(ctx.mesh));
  EXPECT_FALSE(reader.stl_bin_read_geom(ctx.mesh));
  EXPECT_EQ(error_log(), " ERROR: Can't open the STL ASCII input file: " + path() +
                             "\n ERROR: The stl_ascii_read function did not execute correctly:0   .\n"
                             " Can't STL Binary input: " +
                             path() + "\n");
}

// The header starts with "solid" like an ASCII file, and the binary read must take it as plain
// header text. The log shows it up to the first padding NUL.
TEST_F(Stl, BinaryFileOfNFacetsIs84Plus50NBytes) {
  const std::string bytes = binary_stl(kTwoFacets, "solid made by a test");
  // Checks the helper before the reader, so that a wrong layout in binary_stl is not taken for a
  // reader fault.
  ASSERT_EQ(bytes.size(), 84u + 50u * 2);
  write(bytes);
  ASSERT_TRUE(reader.stl_bin_read_geom(ctx.mesh)) << error_log();
  EXPECT_EQ(reader.facet_count(), 2);
  EXPECT_EQ(ctx.mesh.m_coords, corners_of(kTwoFacets));
  EXPECT_EQ(run_log(), " Header : solid made by a test\n Number of facets : 2 \n");
  ASSERT_TRUE(reader.setup_stl_geom(ctx.mesh, ctx.variables));
  EXPECT_EQ(ctx.mesh.m_connections, (std::vector<int32_t>{1, 2, 3, 4, 5, 6}));
}

// Eighty characters leave no NUL in the header, so the log line must stop by length and not run on
// into the count. It also shows that a binary file of no facets reads with success, whereas an
// ASCII file without facets is an error.
TEST_F(Stl, BinaryHeaderOfEightyCharactersIsLoggedWhole) {
  write(binary_stl({}, std::string(80, 'h')));
  ASSERT_TRUE(reader.stl_bin_read_geom(ctx.mesh)) << error_log();
  EXPECT_EQ(run_log(), " Header : " + std::string(80, 'h') + "\n Number of facets : 0 \n");
}

// One byte more than the 184 needed is accepted; one byte less is the OneByteShort case and fails.
TEST_F(Stl, BinaryFileLongerThanItsFacetsIsRead) {
  write(binary_stl(kTwoFacets, "x") + "\n");
  ASSERT_TRUE(reader.stl_bin_read_geom(ctx.mesh)) << error_log();
  EXPECT_EQ(ctx.mesh.m_coords, corners_of(kTwoFacets));
}

struct BadBinary {
  const char* name;
  std::function<std::string(std::string)> change;
  std::string message;
};
void PrintTo(const BadBinary& c, std::ostream* os) { *os << c.name; }

class StlBadBinary : public Stl, public ::testing::WithParamInterface<BadBinary> {};

// The coordinates must still be empty after the failure: the count is checked against the file
// size before memory is taken, so a wild count cannot ask for gigabytes.
TEST_P(StlBadBinary, FailsBeforeAllocating) {
  const BadBinary& c = GetParam();
  write(c.change(binary_stl(kTwoFacets, "h")));
  EXPECT_FALSE(reader.stl_bin_read_geom(ctx.mesh));
  std::string message = c.message;
  message.replace(message.find("FILE"), 4, path());
  EXPECT_NE(error_log().find(message), std::string::npos) << error_log();
  EXPECT_TRUE(ctx.mesh.m_coords.empty());
}

// Overwrites the four count bytes behind the 80-byte header in its own copy and leaves the facets
// as they are.
std::string with_count(std::string bytes, int32_t count) {
  std::memcpy(&bytes[80], &count, 4);
  return bytes;
}

// The count 100000000 needs 84 + 50 * 100000000 = 5000000084 bytes, more than 32 bits hold, so the
// size has to be worked out in 64 bits. The upper bound 715827882 times three nodes is 2147483646,
// which still fits an int32_t node id. Cutting at 82 bytes leaves two of the four count bytes.
INSTANTIATE_TEST_SUITE_P(
    Cases, StlBadBinary,
    ::testing::Values(
        BadBinary{"OneByteShort", [](std::string b) { return b.substr(0, b.size() - 1); },
                  "can not read FILE: 2 facets need 184 bytes, the file has 183.\n"},
        BadBinary{"CountBeyondTheFile", [](std::string b) { return with_count(b, 100000000); },
                  "can not read FILE: 100000000 facets need 5000000084 bytes, the file has 184.\n"},
        BadBinary{"NegativeCount", [](std::string b) { return with_count(b, -1); },
                  "can not read FILE: -1 facets, only 0..715827882 can be read.\n"},
        BadBinary{"NoFacetCount", [](std::string b) { return b.substr(0, 82); },
                  "can not read FILE: the file ends before the facet count.\n"}),
    [](const ::testing::TestParamInfo<BadBinary>& info) { return std::string(info.param.name); });

// Files that end before their endsolid line, or hold no facet, would pass
// for a smaller or an empty surface.
TEST_F(Stl, CutOrEmptyFilesAreErrors) {
  const struct {
    const char* name;
    std::string text;
    const char* message;
  } cases[] = {
      {"no endsolid", ascii_stl(kTwoFacets, false), "it ends before its endsolid line"},
      {"cut between facets", ascii_stl(kTwoFacets).substr(0, ascii_stl(kTwoFacets).find("facet", 20)),
       "it ends before its endsolid line"},
      {"solid alone", "solid x\n", "it ends before its endsolid line"},
      {"empty file", "", "it ends before its endsolid line"},
      {"no facet", "solid x\nendsolid x\n", "it holds no facet"},
  };
  for (const auto& c : cases) {
    write(c.text);
    EXPECT_FALSE(reader.stl_ascii_read_geom(ctx.mesh)) << c.name;
    EXPECT_NE(error_log().find(c.message), std::string::npos) << c.name << ": " << error_log();
  }
}

// An ASCII STL large enough to be read in many chunks, its corners written
// as number texts of every form that strtof reads, indented, with CR LF
// ends and comments here and there.
struct LargeStl {
  std::vector<std::string> lines;
  std::vector<float> corners;  // as strtof reads them
  // Taken when the facet line is added. From there +1 is "outer loop", +2 to +4 are the vertices,
  // +5 is "endloop" and +6 is "endfacet"; the late faults use these offsets to hit a chosen line.
  std::vector<size_t> facet_line;  // the "facet normal" line of each facet, from 0
  std::string text() const { return joined_lines(lines); }
};

// The fixed seed gives the same text in each run, so a failure can be repeated. About one line in
// seven ends in CR LF, and about one facet in forty has a comment before it.
LargeStl large_stl(int facets) {
  std::mt19937_64 random(5);
  LargeStl stl;
  auto add = [&](const std::string& line) { stl.lines.push_back(random() % 7 == 0 ? line + "\r" : line); };
  add("solid large");
  for (int f = 0; f < facets; ++f) {
    // The comment holds the word "facet", so a count that overlooked the comment sign would come
    // out too high. It goes in before facet_line is noted, which keeps the offsets within a facet
    // fixed.
    if (random() % 40 == 0) add("# facet " + std::to_string(f + 1));
    stl.facet_line.push_back(stl.lines.size());
    add("  facet normal 0 0 1");
    add("    outer loop");
    for (int c = 0; c < 3; ++c) {
      std::string line = "      vertex";
      for (int a = 0; a < 3; ++a) {
        std::string number;
        char* end = nullptr;
        float value = 0;
        // Draws again until strtof uses up the whole text. A text that it reads only in part, or
        // not at all, gives no clear value to expect.
        do {
          number = random_number_text(random);
          value = std::strtof(number.c_str(), &end);
        } while (end == number.c_str() || *end != '\0');  // a number that ends where its text ends
        stl.corners.push_back(value);
        line += (random() % 5 == 0 ? "\t" : " ") + number;
      }
      add(line);
    }
    add("    endloop");
    add("  endfacet");
  }
  add("endsolid large");
  return stl;
}

// Comparing bits tells 0 from -0 and lets a NaN equal itself, neither of which == on floats does.
// The check for empty keeps null pointers away from memcpy.
std::vector<uint32_t> bits_of(const std::vector<float>& values) {
  std::vector<uint32_t> bits(values.size());
  if (!values.empty()) std::memcpy(bits.data(), values.data(), values.size() * sizeof(float));
  return bits;
}

TEST_F(Stl, LargeFilesReadAlikeOnOneAndEightThreads) {
  const LargeStl stl = large_stl(30000);
  write(stl.text());
  for (const int threads : {1, 8}) {
    omp_set_num_threads(threads);
    // New records and a new reader for each thread count, so that no result of the first read can
    // pass for one of the second.
    PassRecords records;
    records.param = ctx.param;
    StlReader reader(records.param, true);
    ASSERT_TRUE(reader.stl_ascii_read_geom(records.mesh)) << error_log();
    EXPECT_EQ(reader.facet_count(), 30000);
    EXPECT_EQ(bits_of(records.mesh.m_coords), bits_of(stl.corners)) << threads << " threads";
  }
  // The thread count outlives the test, so it is set to a fixed number for those that follow.
  omp_set_num_threads(3);
}

// A fault far into the file, and a later one: the error is the first
// fault's, as when the lines are read one after the other.
struct LateStlFault {
  const char* name;
  std::function<void(LargeStl&)> change;
  // Gets the changed file, since line numbers depend on where the random comments fell.
  std::function<std::string(const LargeStl&)> message;  // the whole error log, FILE for the file
};
void PrintTo(const LateStlFault& c, std::ostream* os) { *os << c.name; }

class StlLateFaults : public Stl, public ::testing::WithParamInterface<LateStlFault> {};

// With eight threads a later part of the file may meet its fault before an earlier part does. The
// expected text is the same for both counts, so the reader has to pick the fault by its place in
// the file, not by time.
TEST_P(StlLateFaults, GiveTheFirstFaultOnAnyThreadCount) {
  LargeStl stl = large_stl(30000);
  GetParam().change(stl);
  write(stl.text());
  std::string expected = GetParam().message(stl);
  const size_t file = expected.find("FILE");
  if (file != std::string::npos) expected.replace(file, 4, path());
  for (const int threads : {1, 8}) {
    omp_set_num_threads(threads);
    // Empties the log between the runs, as the comparison is with the whole log and the first
    // run's lines would otherwise still be in it.
    write_file(dir_ / "err.log.0000", "");
    PassRecords records;
    records.param = ctx.param;
    EXPECT_FALSE(StlReader(records.param, true).stl_ascii_read_geom(records.mesh));
    EXPECT_EQ(error_log(), expected) << threads << " threads";
  }
  omp_set_num_threads(3);
}

std::string line_of(size_t line) { return std::to_string(line + 1); }  // lines counted from 1

INSTANTIATE_TEST_SUITE_P(
    Cases, StlLateFaults,
    ::testing::Values(
        LateStlFault{"VertexWithTwoNumbersBeforeTextBetweenFacets",
                     [](LargeStl& s) {
                       // Breaks the second vertex of facet 20001 and, 5000 facets later, a facet
                       // line. The first must be reported, with 20000 * 9 = 180000 values stored.
                       s.lines[s.facet_line[20000] + 3] = "vertex 1 2";
                       s.lines[s.facet_line[25000]] = "color 1";
                     },
                     [](const LargeStl& s) {
                       return " can not read FILE: line " + line_of(s.facet_line[20000] + 3) +
                              ": a vertex needs three numbers.\n ERROR: The stl_ascii_read function did not "
                              "execute correctly:180000   .\n";
                     }},
        LateStlFault{"EndsolidInsideAFacet",
                     [](LargeStl& s) { s.lines[s.facet_line[22000] + 2] = "endsolid"; },
                     [](const LargeStl&) {
                       return std::string(" Unexpected 'endsolid'\n ERROR: The stl_ascii_read function did not "
                                          "execute correctly:198000   .\n");
                     }},
        LateStlFault{"NulByteAfterTheLastFacet",
                     [](LargeStl& s) { s.lines.back() += std::string(1, '\0'); },
                     [](const LargeStl& s) {
                       // The stored count is 0 here although 30000 complete facets come before the
                       // NUL byte, unlike the other faults, which count nine values for each facet
                       // before them.
                       return " can not read FILE: line " + line_of(s.lines.size() - 1) +
                              " holds a NUL byte.\n ERROR: The stl_ascii_read function did not execute "
                              "correctly:0   .\n";
                     }},
        LateStlFault{"FourVertexLinesFarIn",
                     [](LargeStl& s) { s.lines[s.facet_line[29000] + 5] = "vertex 0 0 0"; },
                     [](const LargeStl&) {
                       // Index 29000 is facet 29001 in the message, which counts from 1, and 29000
                       // * 9 = 261000 values come before it. The changed line was its endloop, so
                       // the fourth vertex directly follows the third.
                       return std::string(" can not read FILE: facet 29001 has more than three vertex lines.\n"
                                          " ERROR: The stl_ascii_read function did not execute "
                                          "correctly:261000   .\n");
                     }}),
    [](const ::testing::TestParamInfo<LateStlFault>& info) { return std::string(info.param.name); });

// The real files, with their facet counts.
struct SampleStl {
  const char* file;
  bool ascii;
  int32_t facets;
};
void PrintTo(const SampleStl& c, std::ostream* os) { *os << c.file; }

class StlSamples : public ReaderTest<PassRecords>, public ::testing::WithParamInterface<SampleStl> {};

// Skips when the sample folder does not have the file, so the suite also runs without the samples.
// The node count of three per facet confirms that corners are not merged in real models either.
TEST_P(StlSamples, ReadWithTheirFacetCounts) {
  const SampleStl& c = GetParam();
  const std::string folder = sample_folder("stl", c.file);
  if (folder.empty()) GTEST_SKIP() << missing_sample("stl", c.file);
  ctx.param.in_dir = folder;
  ctx.param.geom_file = c.file;
  StlReader reader(ctx.param, c.ascii);
  ASSERT_TRUE(c.ascii ? reader.stl_ascii_read_geom(ctx.mesh) : reader.stl_bin_read_geom(ctx.mesh))
      << error_log();
  EXPECT_EQ(reader.facet_count(), c.facets);
  ASSERT_TRUE(reader.setup_stl_geom(ctx.mesh, ctx.variables)) << error_log();
  EXPECT_EQ(ctx.mesh.m_nnodes, 3 * c.facets);
  EXPECT_EQ(error_log(), "");
}

INSTANTIATE_TEST_SUITE_P(
    Files, StlSamples,
    ::testing::Values(SampleStl{"interpolating_crlf_ascii.stl", true, 5131},
                      SampleStl{"cube_pro2stl_crlf_ascii.stl", true, 12},
                      SampleStl{"halfdonut_ascii.stl", true, 288},
                      SampleStl{"moon_ascii.stl", true, 116},
                      SampleStl{"star_ascii.stl", true, 68},
                      SampleStl{"idgh_bin.stl", false, 11036},
                      SampleStl{"vase_bin.stl", false, 10910},
                      SampleStl{"gebco55_colorhdr_bin.stl", false, 4998},
                      SampleStl{"gebco49_bin.stl", false, 3108},
                      SampleStl{"greatwhite_bin.stl", false, 6264},
                      SampleStl{"cube_bin.stl", false, 12},
                      SampleStl{"halfdonut_solidhdr_bin.stl", false, 288},
                      SampleStl{"moon_bin.stl", false, 116},
                      SampleStl{"star_bin.stl", false, 68},
                      SampleStl{"star_emptyhdr_bin.stl", false, 68},
                      SampleStl{"rearcase_solidhdr_bin.stl", false, 18808}),
    [](const ::testing::TestParamInfo<SampleStl>& info) {
      // Cuts at the first dot, as a test name may not contain one.
      std::string name = info.param.file;
      return name.substr(0, name.find('.'));
    });

// The ASCII and binary files of one model hold the same surface.
class StlSamplePairs : public ReaderTest<PassRecords>, public ::testing::WithParamInterface<const char*> {};

// The ASCII name uses the model up to its first underscore: "halfdonut_solidhdr" pairs
// halfdonut_ascii.stl with halfdonut_solidhdr_bin.stl, while "star" has no underscore and is used
// whole.
TEST_P(StlSamplePairs, AsciiAndBinaryFilesAgree) {
  const std::string model = GetParam();
  PassRecords ascii;
  ascii.param.geom_file = model.substr(0, model.find('_')) + "_ascii.stl";
  PassRecords binary;
  binary.param.geom_file = model + "_bin.stl";
  for (PassRecords* records : {&ascii, &binary}) {
    records->param.in_dir = sample_folder("stl", records->param.geom_file);
    if (records->param.in_dir.empty()) GTEST_SKIP() << missing_sample("stl", records->param.geom_file);
  }
  ASSERT_TRUE(StlReader(ascii.param, true).stl_ascii_read_geom(ascii.mesh)) << error_log();
  ASSERT_TRUE(StlReader(binary.param, false).stl_bin_read_geom(binary.mesh)) << error_log();
  ASSERT_EQ(ascii.mesh.m_coords.size(), binary.mesh.m_coords.size());
  // Values are compared place by place, so both files must list facets and corners in the same
  // order. The tolerance allows for the decimal digits of the ASCII file.
  for (size_t i = 0; i < ascii.mesh.m_coords.size(); ++i)
    ASSERT_NEAR(ascii.mesh.m_coords[i], binary.mesh.m_coords[i], 1e-5f) << "value " << i;
}

INSTANTIATE_TEST_SUITE_P(Models, StlSamplePairs, ::testing::Values("star", "moon", "halfdonut_solidhdr"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

}  // namespace
