// Whole conversions of STL surfaces by the real binary.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <strings.h>

#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <vector>

#include "index_file_decoder.h"
#include "test_support.h"

namespace {

// Runs the binary on an STL file the test has already written into `dir`, with `key` choosing the
// ASCII or the binary input. The `extra` lines go after the defaults, so a key given twice appears
// with the extra value last: RealSamples sends n_layer=0 and then n_layer=1.
RunResult convert(const TempDir& dir, const std::string& key, const std::string& file,
                  const std::vector<std::string>& extra = {}) {
  mkdir((dir / "out").c_str(), 0755);
  std::vector<std::string> lines = {key + "=" + file, "out_dir=out", "out_prefix=s", "file_type=2",
                                    "n_layer=0"};
  lines.insert(lines.end(), extra.begin(), extra.end());
  return run_with_params(dir.path(), lines);
}

// The corners of an ASCII STL as its vertex lines give them, in file order.
std::vector<float> ascii_corners(const std::string& text) {
  std::vector<float> corners;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    const char* p = line.c_str();
    while (*p == ' ' || *p == '\t') ++p;
    // Only the first six characters are compared, in either case, so "VERTEX 1 0 0" counts too,
    // while facet, loop and solid lines are passed over.
    if (strncasecmp(p, "vertex", 6) != 0) continue;
    p += 6;
    for (int a = 0; a < 3; ++a) {
      char* end = nullptr;
      // strtof leaves `end` just past the number it read, where the next turn starts. With no
      // number it returns 0 and stays put, so each vertex line adds exactly three floats and the
      // list stays a multiple of three.
      corners.push_back(std::strtof(p, &end));
      p = end;
    }
  }
  return corners;
}

// The corners of a binary STL: 36 bytes after each facet's normal.
std::vector<float> binary_corners(const std::string& bytes) {
  // The count follows the 80-byte header and is read in the host's byte order. The caller must
  // pass a complete file, at least 84 + 50 * count bytes long.
  int32_t count = 0;
  std::memcpy(&count, bytes.data() + 80, 4);
  std::vector<float> corners(9 * static_cast<size_t>(count));
  // Facets are 50 bytes apart from byte 84, so facet 1 has its corners at 84 + 50 + 12 = 146. The
  // two bytes after the nine floats are skipped.
  for (int32_t f = 0; f < count; ++f) std::memcpy(&corners[9 * f], bytes.data() + 84 + 50 * f + 12, 36);
  return corners;
}

// Ordering by x, then y, then z lets two lists be compared whatever order their points came in.
// Duplicates stay, so a corner lost or written twice still shows.
std::vector<std::array<float, 3>> sorted_points(const std::vector<float>& xyz) {
  std::vector<std::array<float, 3>> points(xyz.size() / 3);
  for (size_t i = 0; i < points.size(); ++i) points[i] = {xyz[3 * i], xyz[3 * i + 1], xyz[3 * i + 2]};
  std::sort(points.begin(), points.end());
  return points;
}

// The connectivity when no corner is shared: fan(6) is 0 to 5, triangles 0-1-2 and 3-4-5.
std::vector<uint32_t> fan(size_t nodes) {
  std::vector<uint32_t> connect(nodes);
  for (size_t i = 0; i < nodes; ++i) connect[i] = static_cast<uint32_t>(i);
  return connect;
}

// The facets have (1,0,0) and (0,1,0) in common, yet 2 * 3 = 6 nodes are expected, not 4: equal
// corners are not merged.
TEST(StlConversion, TwoFacetsSharingAnEdgeGiveSixNodes) {
  TempDir dir;
  write_file(dir / "two.stl",
             "solid two\n"
             "  facet normal 0 0 1\n    outer loop\n      vertex 0 0 0\n      vertex 1 0 0\n"
             "      vertex 0 1 0\n    endloop\n  endfacet\n"
             "  facet normal 0 0 1\n    outer loop\n      vertex 1 0 0\n      vertex 1 1 0\n"
             "      vertex 0 1 0\n    endloop\n  endfacet\n"
             "endsolid two\n");
  RunResult run = convert(dir, "stl_ascii_file", "two.stl", {"end_step=1"});
  ASSERT_EQ(run.error_log, "");
  EXPECT_EQ(read_array<float>(dir / "out/s_coord.dat"),
            (std::vector<float>{0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0}));
  EXPECT_EQ(read_array<uint32_t>(dir / "out/s_connect.dat"), fan(6));
  // Every step gives the one scalar the smallest positive normal float.
  for (const char* name : {"out/s_00000_value.dat", "out/s_00001_value.dat"})
    EXPECT_EQ(read_array<float>(dir / name), std::vector<float>(6, FLT_MIN)) << name;
  const IndexFile index = decode_index_file(dir / "out/s.qvi");
  EXPECT_EQ((std::vector<int32_t>{index.nnodes, index.nelements, index.element_type}),
            (std::vector<int32_t>{6, 2, 2}));
  EXPECT_NE(run.run_log.find(" INPUT IS STL ASCII.\n"), std::string::npos);
  EXPECT_NE(run.run_log.find(" ENTER STL BRANCH.\n"), std::string::npos);
}

// The count promises two facets, 184 bytes in all, but the file ends after one, at 134. The run
// must log the error and leave no index file.
TEST(StlConversion, BinaryFileTooShortForItsCount) {
  TempDir dir;
  std::string bytes(80, ' ');
  put<int32_t>(bytes, 2);
  bytes += std::string(50, '\0');
  write_file(dir / "short.stl", bytes);
  RunResult run = convert(dir, "stl_bin_file", "short.stl");
  EXPECT_NE(run.error_log.find("stl_bin_read_geom error in filter_convert .\n"), std::string::npos);
  EXPECT_FALSE(file_exists(dir / "out/s.qvi"));
}

TEST(StlConversion, OneAndEightThreadsWriteTheSameBytes) {
  std::string text = "solid waves\n";
  char line[200];
  for (int f = 0; f < 20000; ++f) {
    // Facets lie in rows of 150: f = 151 is column 1 of row 1, so x and y are both 0.01.
    const double x = 0.01 * (f % 150), y = 0.01 * (f / 150);
    text += "  facet normal 0 0 1\n    outer loop\n";
    for (int c = 0; c < 3; ++c) {
      // Corner 1 moves along x and corner 2 along y, giving each facet three distinct corners.
      // Nine significant digits are enough to carry a float through text unchanged.
      std::snprintf(line, sizeof line, "      vertex %.9g %.9g %.9g\n", x + 0.01 * (c == 1), y + 0.01 * (c == 2),
                    std::sin(x * y + c));
      text += line;
    }
    text += "    endloop\n  endfacet\n";
  }
  text += "endsolid waves\n";
  const std::vector<std::string> lines = {"stl_ascii_file=waves.stl", "out_prefix=s", "file_type=0", "n_layer=2"};
  const Conversion one = convert_file("waves.stl", text, lines, 1);
  const Conversion eight = convert_file("waves.stl", text, lines, 8);
  ASSERT_EQ(one.error_log, "");
  ASSERT_EQ(eight.error_log, "");
  // Keeps the comparison below from passing on two empty or tiny outputs.
  EXPECT_GT(one.output.size(), 1000000u);
  // A plain true/false check, since EXPECT_EQ would print both outputs, over a megabyte each, on a
  // mismatch.
  EXPECT_TRUE(one.output == eight.output);
}

// Every real STL sample converts, each facet with its own corners: the
// shared samples when they are there, else the few bundled with the tests.
TEST(StlConversion, RealSamples) {
  const std::string samples = samples_folder("stl");
  for (const std::string& name : list_dir(samples)) {
    TempDir dir;
    // The file name alone picks the reader and the matching corner parser: without "_ascii" a
    // sample is taken as binary.
    const bool ascii = name.find("_ascii") != std::string::npos;
    std::string bytes = read_file(samples + "/" + name);
    write_file(dir / name, bytes);
    RunResult run = convert(dir, ascii ? "stl_ascii_file" : "stl_bin_file", name, {"n_layer=1"});
    ASSERT_EQ(run.error_log, "") << name;
    std::vector<float> corners = ascii ? ascii_corners(bytes) : binary_corners(bytes);
    const IndexFile index = decode_index_file(dir / "out/s.qvi");
    // Nine floats make a facet and three a node, so 90 floats mean 30 nodes and 10 elements.
    EXPECT_EQ(index.nnodes, static_cast<int32_t>(corners.size() / 3)) << name;
    EXPECT_EQ(index.nelements, static_cast<int32_t>(corners.size() / 9)) << name;
    // Sub-volumes hold whole facets with their own corners: together they
    // hold every corner once.
    EXPECT_EQ(sorted_points(read_array<float>(dir / "out/s_coord.dat")), sorted_points(corners)) << name;
  }
}

}  // namespace
