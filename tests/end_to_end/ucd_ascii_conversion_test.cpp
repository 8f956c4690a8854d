// Whole conversions of AVS UCD ASCII files by the real binary.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <cstdio>
#include <numeric>
#include <string>
#include <vector>

#include "index_file_decoder.h"
#include "test_support.h"

namespace {

// Runs the real converter on small AVS UCD ASCII files composed in the tests, or on sample files,
// and checks its error log and its output. Most tests write an input into a fresh temporary
// folder, pass its name to convert, and read the arrays or the index file back from the out
// folder. The defaults ask for joined files and one undivided volume, and the extra lines follow
// them so that a test can replace a default. The thread test instead builds one large grid and
// compares two whole outputs.
RunResult convert(const TempDir& dir, const std::string& file, const std::vector<std::string>& extra) {
  mkdir((dir / "out").c_str(), 0755);
  std::vector<std::string> lines = {"ucd_inp=" + file, "out_dir=out", "out_prefix=a", "file_type=2",
                                    "n_layer=0"};
  lines.insert(lines.end(), extra.begin(), extra.end());
  return run_with_params(dir.path(), lines);
}

// The variable part of a block: p on the four nodes, e on the element.
std::string variables(float p, float e) {
  std::string text = "1 1\n1 1\np, Pa\n";
  // Node n gets p * n, so step 2 (p = 2) gives 2, 4, 6, 8 and each node stays recognisable in the
  // value file.
  for (int n = 1; n <= 4; ++n) text += std::to_string(n) + " " + std::to_string(p * n) + "\n";
  return text + "1 1\ne, J\n1 " + std::to_string(e) + "\n";
}

// Node ids here start at 1, while the connectivity written for this element is 0, 1, 2, 3.
const char* kMesh =
    "4 1\n"
    "1 0 0 0\n"
    "2 1 0 0\n"
    "3 0 1 0\n"
    "4 0 0 1\n"
    "1 7 tet 1 2 3 4\n";

TEST(UcdAsciiConversion, StepListModes) {
  for (const char* mode : {"data", "data_geom"}) {
    TempDir dir;
    const bool every = std::string(mode) == "data_geom";
    std::string text = std::string("# three steps\n3\n") + mode + "\n";
    for (int s = 1; s <= 3; ++s) {
      text += "step" + std::to_string(s) + "\n";
      // In "data" mode only step 1 carries the mesh and the later steps reuse it; in "data_geom"
      // mode it is repeated before the values of each step.
      if (s == 1 || every) text += kMesh;
      text += variables(float(s), 10.0f * s);
    }
    write_file(dir / "list.inp", text);
    RunResult run = convert(dir, "list.inp", {"start_step=1", "end_step=3"});
    ASSERT_EQ(run.error_log, "") << mode;
    EXPECT_EQ(read_array<float>(dir / "out/a_coord.dat"),
              (std::vector<float>{0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1}));
    EXPECT_EQ(read_array<uint32_t>(dir / "out/a_connect.dat"), (std::vector<uint32_t>{0, 1, 2, 3}));
    // The four p values come first, then e once per node: the element value 20 of step 2 is spread
    // onto its four corners.
    EXPECT_EQ(read_array<float>(dir / "out/a_00002_value.dat"),
              (std::vector<float>{2, 4, 6, 8, 20, 20, 20, 20}))
        << mode;
    EXPECT_EQ(read_array<float>(dir / "out/a_00003_value.dat"),
              (std::vector<float>{3, 6, 9, 12, 30, 30, 30, 30}))
        << mode;
  }
}

TEST(UcdAsciiConversion, NodeIdsTranslatedThroughTheNodeSearch) {
  TempDir dir;
  // Ids from 0, as some tools write them.
  write_file(dir / "classic.inp",
             "4 1 0 1 0\n"
             "0 0 0 0\n1 1 0 0\n2 0 1 0\n3 0 0 1\n"
             "5 1 tet 3 0 1 2\n"
             "1 1\ne, J\n5 4.5\n");
  RunResult run = convert(dir, "classic.inp", {});
  ASSERT_EQ(run.error_log, "");
  // The ids equal the positions 0 to 3, so the corners 3 0 1 2 must come out unchanged.
  // Subtracting one from each id would turn them into 2, -1, 0, 1.
  EXPECT_EQ(read_array<uint32_t>(dir / "out/a_connect.dat"), (std::vector<uint32_t>{3, 0, 1, 2}));
  EXPECT_EQ(read_array<float>(dir / "out/a_00000_value.dat"), (std::vector<float>{4.5f, 4.5f, 4.5f, 4.5f}));
}

TEST(UcdAsciiConversion, UnknownNodeIdStopsTheDecomposition) {
  TempDir dir;
  // The nodes listed are 1, 2 and 4, so corner 3 of the triangle names no node. The expected
  // message shows such a corner as node number 0, against a range that runs to the node count.
  write_file(dir / "classic.inp", "3 1 0 0 0\n1 0 0 0\n2 1 0 0\n4 0 1 0\n1 1 tri 1 2 3\n");
  RunResult run = convert(dir, "classic.inp", {});
  EXPECT_EQ(run.error_log,
            " element 1 uses the node number 0, which is not in 1..3.\n distribution_unstructure error.\n");
}

// A classic file of n x n x n hexahedra with two node values and one cell
// value, comments between its lines now and then.
std::string hexahedra(int n) {
  const int p = n + 1;
  std::string text = "# generated\n" + std::to_string(p * p * p) + " " + std::to_string(n * n * n) + " 2 1 0\n";
  char line[160];
  // Ids run on from 1 with x fastest; the corner formula below depends on this order.
  for (int k = 0, id = 1; k < p; ++k)
    for (int j = 0; j < p; ++j)
      for (int i = 0; i < p; ++i, ++id) {
        // The sine and cosine shifts are at most 0.01 against a spacing of 0.1, so the cells are
        // bent but keep their shape. Nine significant digits are enough to carry a float exactly.
        std::snprintf(line, sizeof line, "%d %.9g %.9g %.9g\n", id, 0.1 * i + 0.01 * std::sin(j), 0.1 * j,
                      0.1 * k + 0.01 * std::cos(i));
        text += line;
        if (id % 997 == 0) text += "# nodes\n";
      }
  for (int k = 0, id = 1; k < n; ++k)
    for (int j = 0; j < n; ++j)
      for (int i = 0; i < n; ++i, ++id) {
        // b is the id of the cell's lowest corner and up the distance to the next layer: with n =
        // 30, p is 31, up is 961, and cell (0, 0, 1) starts at node 962. The corners go round the
        // lower face, then round the upper one in the same order.
        const int b = 1 + i + p * (j + p * k), up = p * p;
        std::snprintf(line, sizeof line, "%d 1 hex %d %d %d %d %d %d %d %d\n", id, b, b + 1, b + 1 + p, b + p,
                      b + up, b + 1 + up, b + 1 + p + up, b + p + up);
        text += line;
      }
  text += "2 1 1\np, Pa\nq, K\n";
  for (int id = 1; id <= p * p * p; ++id) {
    // A tab parts the two values where blanks are used elsewhere, so both separators get read.
    std::snprintf(line, sizeof line, "%d %.9g\t%.9g\n", id, std::sin(0.01 * id), 1e5 * std::cos(0.02 * id));
    text += line;
  }
  text += "1 1\ne, J\n";
  for (int id = 1; id <= n * n * n; ++id) {
    std::snprintf(line, sizeof line, "%d %.9g\n", id, 0.5 * id);
    text += line;
  }
  return text;
}

TEST(UcdAsciiConversion, OneAndEightThreadsWriteTheSameBytes) {
  const std::string text = hexahedra(30);
  const std::vector<std::string> lines = {"ucd_inp=grid.inp", "out_prefix=a", "file_type=0", "n_layer=2"};
  const Conversion one = convert_file("grid.inp", text, lines, 1);
  const Conversion eight = convert_file("grid.inp", text, lines, 8);
  ASSERT_EQ(one.error_log, "");
  ASSERT_EQ(eight.error_log, "");
  // Two empty or cut-off outputs would also be equal, so the size is checked first.
  EXPECT_GT(one.output.size(), 1000000u);
  // Comparing inside EXPECT_TRUE keeps a failure from printing both large outputs.
  EXPECT_TRUE(one.output == eight.output);
}

// Every classic sample of one element type converts; the index file counts
// its nodes and cells. The shared samples when they are there, else the
// bundled ones. (The mixed samples are split by element type: see the
// element-type split tests.)
struct Sample {
  const char* name;
  int32_t nodes;  // 0: not pinned
  int32_t cells;
};

// GoogleTest finds this by argument-dependent lookup, and prints the sample's name instead of the
// raw bytes of the struct.
void PrintTo(const Sample& sample, std::ostream* os) { *os << sample.name; }

class UcdAsciiConversionSamples : public ::testing::TestWithParam<Sample> {};

TEST_P(UcdAsciiConversionSamples, Convert) {
  const Sample& sample = GetParam();
  const std::string folder = sample_folder("ucd", sample.name);
  if (folder.empty()) GTEST_SKIP() << missing_sample("ucd", sample.name);
  TempDir dir;
  write_file(dir / sample.name, read_file(folder + "/" + sample.name));
  RunResult run = convert(dir, sample.name, {"n_layer=1"});
  ASSERT_EQ(run.error_log, "");
  const IndexFile index = decode_index_file(dir / "out/a.qvi");
  if (sample.nodes > 0) {
    EXPECT_EQ(index.nnodes, sample.nodes);
  }
  EXPECT_EQ(index.nelements, sample.cells);
  // The counts of the sub-volumes must add up to the cell count: a cell lost or put into two of
  // them shows here.
  EXPECT_EQ(std::accumulate(index.elements.begin(), index.elements.end(), 0), sample.cells);
}

INSTANTIATE_TEST_SUITE_P(RealSamples, UcdAsciiConversionSamples,
                         ::testing::Values(Sample{"lagrit_hex8.inp", 27, 8}, Sample{"lagrit_tet216.inp", 83, 216},
                                           Sample{"lagrit_prism_stack.inp", 1000, 1368},
                                           Sample{"lagrit_points.inp", 0, 13}),
                         [](const ::testing::TestParamInfo<Sample>& info) {
                           // Test names may not hold a dot, so "lagrit_hex8.inp" becomes
                           // "lagrit_hex8".
                           const std::string name = info.param.name;
                           return name.substr(0, name.find('.'));
                         });

}  // namespace
