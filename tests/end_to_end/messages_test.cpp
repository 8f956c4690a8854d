// The lines a user acts on, through the real binary: notices go to
// standard error (unless --quiet) and to the run log, never to the error
// log; errors go to the error log and standard error.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "test_support.h"

namespace {

// A flat square of 8 x 8 cells of two triangles each in z = 0, every
// triangle's first corner at its cell's lower corner: at depth 2 the
// surface fills the 16 sub-volumes of the lowest z layer.
std::string flat_ascii_stl() {
  std::string text = "solid flat\n";
  for (int j = 0; j < 8; ++j) {
    for (int i = 0; i < 8; ++i) {
      const std::string x0 = std::to_string(i), x1 = std::to_string(i + 1);
      const std::string y0 = std::to_string(j), y1 = std::to_string(j + 1);
      for (const std::string& other : {x1 + " " + y0, x0 + " " + y1}) {
        text += "facet normal 0 0 1\nouter loop\nvertex " + x0 + " " + y0 + " 0\nvertex " + x1 + " " + y1 +
                " 0\nvertex " + other + " 0\nendloop\nendfacet\n";
      }
    }
  }
  return text + "endsolid flat\n";
}

// Two facets, then `after` more bytes.
std::string binary_stl(size_t after) {
  std::string bytes = "binary test surface";
  bytes.resize(80, '\0');
  put(bytes, int32_t{2});
  const float corners[2][9] = {{0, 0, 0, 1, 0, 0, 0, 1, 0}, {1, 0, 0, 1, 1, 0, 0, 1, 1}};
  for (const auto& facet : corners) {
    for (int a = 0; a < 3; ++a) put(bytes, 0.0f);
    for (float v : facet) put(bytes, v);
    put(bytes, uint16_t{0});
  }
  return bytes + std::string(after, '\0');
}

// The start of a binary UCD file as AVS/Express writes it: the byte 7,
// then the counts (4 nodes, 1 cell, 1 node and 0 cell components) in
// either byte order. Big-endian counts below 256 make the first four bytes
// read as the marker 7 of the keyword layout.
std::string express_ucd(bool big_endian) {
  std::string bytes(1, '\7');
  for (int32_t count : {4, 1, 1, 0, 0, 4}) {
    for (int b = 0; b < 4; ++b) bytes += static_cast<char>(count >> 8 * (big_endian ? 3 - b : b) & 0xff);
  }
  return bytes + std::string(100, '\0');
}

enum Where { kNotice, kQuietNotice, kError, kNowhere };

struct MessageCase {
  const char* name;
  std::vector<std::pair<std::string, std::string>> files;  // name, bytes
  std::vector<std::string> params;                         // out_dir and out_prefix are added
  Where where;
  int status;
  std::string line;  // the whole line, or for kNowhere a part of it
};

const char kFlatEmpty[] =
    "48 of the 64 sub-volumes are empty; n_layer = 1 is the deepest octree at which at most half of the "
    "sub-volumes would be empty.\n";
const char kExpress[] =
    "can not read ./e_00000.inp: it is an AVS/Express binary UCD file, not the keyword layout that morv_filter "
    "reads.\n";

const std::vector<MessageCase>& message_cases() {
  static const std::vector<MessageCase> cases = {
      {"MostSubVolumesEmpty", {{"s.stl", flat_ascii_stl()}}, {"stl_ascii_file=s.stl", "n_layer=2"}, kNotice, 0,
       kFlatEmpty},
      {"MostSubVolumesEmptyQuiet", {{"s.stl", flat_ascii_stl()}}, {"stl_ascii_file=s.stl", "n_layer=2"},
       kQuietNotice, 0, kFlatEmpty},
      // Half of them empty is not more than half.
      {"HalfTheSubVolumesEmpty", {{"s.stl", flat_ascii_stl()}}, {"stl_ascii_file=s.stl", "n_layer=1"}, kNowhere, 0,
       "sub-volumes are empty"},
      {"BinaryStlLongerThanItsFacets", {{"s.stl", binary_stl(60)}}, {"stl_bin_file=s.stl"}, kNotice, 0,
       "./s.stl: its header counts 2 facets, which end at byte 184; the 60 bytes after them are ignored.\n"},
      {"BinaryStlOfItsFacets", {{"s.stl", binary_stl(0)}}, {"stl_bin_file=s.stl"}, kNowhere, 0, "ignored"},
      {"BinaryStlGivenAsAscii", {{"s.stl", binary_stl(1)}}, {"stl_ascii_file=s.stl"}, kError, 1,
       "can not read ./s.stl: it has 84 + 50 bytes for each of the 2 facets its header counts and bytes that are "
       "not text, so it is a binary STL file: give it as stl_bin_file.\n"},
      {"ExpressUcdLittleEndian", {{"e_00000.inp", express_ucd(false)}}, {"in_prefix=e_", "in_suffix=.inp"}, kError,
       1, kExpress},
      {"ExpressUcdBigEndian", {{"e_00000.inp", express_ucd(true)}}, {"in_prefix=e_", "in_suffix=.inp"}, kError, 1,
       kExpress},
  };
  return cases;
}

bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

class Messages : public ::testing::TestWithParam<size_t> {};

TEST_P(Messages, ReachTheirStreams) {
  const MessageCase& c = message_cases()[GetParam()];
  TempDir dir;
  for (const auto& file : c.files) write_file(dir / file.first, file.second);
  std::vector<std::string> params = c.params;
  params.push_back("out_dir=out");
  params.push_back("out_prefix=m");
  write_file(dir / "param.txt", joined_lines(params));
  const RunResult run =
      run_filter(dir.path(), c.where == kQuietNotice ? std::vector<std::string>{"--quiet", "param.txt"}
                                                     : std::vector<std::string>{"param.txt"});
  EXPECT_EQ(run.status, c.status) << run.error_log;
  switch (c.where) {
    case kNotice:
    case kQuietNotice:
      EXPECT_EQ(has(run.err, c.line), c.where == kNotice) << run.err;
      EXPECT_TRUE(has(run.run_log, " " + c.line));
      EXPECT_EQ(run.error_log, "");
      break;
    case kError:
      EXPECT_TRUE(has(run.error_log, " " + c.line)) << run.error_log;
      EXPECT_TRUE(has(run.err, c.line)) << run.err;
      break;
    case kNowhere:
      EXPECT_FALSE(has(run.err + run.run_log, c.line)) << run.err;
      EXPECT_EQ(run.error_log, "");
      break;
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, Messages, ::testing::Range<size_t>(0, message_cases().size()),
                         [](const ::testing::TestParamInfo<size_t>& info) {
                           return std::string(message_cases()[info.param].name);
                         });

}  // namespace
