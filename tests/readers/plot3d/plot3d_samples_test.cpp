// The public PLOT3D samples in the shared data folder, read through the
// reader and checked against a plain decoding of the same bytes.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <sstream>

#include "plot3d_test.h"

using namespace morv;

namespace {

const std::string kSamples = std::string(MORV_SHARED_DATA) + "/plot3d";

// Reals of the file from byte `offset` on.
std::vector<double> raw_reals(const std::string& bytes, size_t offset, size_t count, bool big_endian, bool doubles) {
  std::vector<double> values;
  const size_t size = doubles ? 8 : 4;
  for (size_t n = 0; n < count; ++n) {
    // Goes through a small buffer because the element may lie at an unaligned offset. The caller
    // must keep offset + count * size within the bytes, as nothing here checks it.
    char element[8];
    std::memcpy(element, bytes.data() + offset + n * size, size);
    if (big_endian) std::reverse(element, element + size);
    if (doubles) {
      double value;
      std::memcpy(&value, element, 8);
      values.push_back(value);
    } else {
      float value;
      std::memcpy(&value, element, 4);
      // Widening a float to double is exact, so as_floats later gives back the very same float for
      // comparison.
      values.push_back(value);
    }
  }
  return values;
}

// Every white-space separated number of a text file.
std::vector<double> text_numbers(const std::string& text) {
  std::istringstream in(text);
  std::vector<double> numbers;
  // Stops at the end or at the first word that is not a number, so a damaged sample would give a
  // shorter list.
  for (double number; in >> number;) numbers.push_back(number);
  return numbers;
}

// Adds to the conversion fixture what the samples need: links to the shared files, text for the
// configuration sections, and views of mesh_ and variables_ as one array per axis or kind. Those
// views show the block converted or read last.
class Plot3dSamplesTest : public Plot3dConversionTest {
 protected:
  void SetUp() override {
    // Skipping in SetUp keeps the test body from running, so a machine without the samples reports
    // skipped tests, not failures. One file stands for the whole folder.
    if (!file_exists(kSamples + "/multi-bin.xyz")) GTEST_SKIP() << "no PLOT3D samples in " << kSamples;
  }
  // Links the sample into the test folder.
  void link(const std::string& name) {
    // symlink fails when the name already exists, so a test may link each sample only once.
    ASSERT_EQ(symlink((kSamples + "/" + name).c_str(), (dir_ / name).c_str()), 0) << name;
  }
  static std::string section(const std::string& name, const std::string& file, const std::string& settings) {
    // Splits at the last dot, so multi-bin.xyz gives the prefix multi-bin and the suffix xyz. The
    // name must contain a dot, and the settings passed in must already carry the section's name.
    const size_t dot = file.rfind('.');
    return name + "_file_prefix=" + file.substr(0, dot) + "\n" + name + "_file_suffix=" + file.substr(dot + 1) + "\n" +
           settings;
  }
  // Settings lines of a section: "read_mode=binary\n..." with the section's name in front.
  static std::string settings(const std::string& name, const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += name + "_" + line + "\n";
    return text;
  }
  // Coordinates of the current block, as read.
  std::vector<float> axis(int a) const {
    std::vector<float> values;
    // Coordinates are stored as x, y, z per node, so axis a of node n is at 3 * n + a. Gathering
    // one axis gives the order of the file, which holds a whole axis at a time.
    for (int64_t n = 0; n < mesh_.m_nnodes; ++n) values.push_back(mesh_.m_coords[3 * n + a]);
    return values;
  }
  std::vector<float> kind(int k) const {
    std::vector<float> values;
    for (int64_t n = 0; n < mesh_.m_nnodes; ++n) values.push_back(value(n, k));
    return values;
  }
};

// Narrows the doubles of the plain decoding to float, the type the reader delivers, so the results
// can be compared exactly. The range first to first + count must lie within values.
std::vector<float> as_floats(const std::vector<double>& values, size_t first, size_t count) {
  std::vector<float> out;
  for (size_t n = first; n < first + count; ++n) out.push_back(static_cast<float>(values[n]));
  return out;
}

// Leaves out mode_usebytecount and so relies on byte counts being on by default.
const std::vector<std::string> kLittleDoubleCounts = {"read_mode=binary", "mode_precision=double",
                                                      "mode_endian=little"};
const std::vector<std::string> kLittleDoublePlain = {"read_mode=binary", "mode_precision=double", "mode_endian=little",
                                                     "mode_usebytecount=0"};
// The block count setting has to stay last: ASingleGridQFileReadAsIfItHadABlockCount removes it
// with pop_back.
const std::vector<std::string> kBigFloatSingleGrid = {"read_mode=binary", "mode_precision=float", "mode_endian=big",
                                                      "mode_usebytecount=0", "mode_useblockcount=0"};

TEST_F(Plot3dSamplesTest, MultiBinWithQAndFunctionFiles) {
  for (const char* name : {"multi-bin.xyz", "multi-bin.q", "multi-bin.f"}) link(name);
  config(section("coordinate", "multi-bin.xyz", settings("coordinate", kLittleDoubleCounts)) +
         section("solution", "multi-bin.q", settings("solution", kLittleDoubleCounts)) +
         section("function", "multi-bin.f", settings("function", kLittleDoubleCounts)));
  const std::string grid = read_file(dir_ / "multi-bin.xyz");
  const std::string q = read_file(dir_ / "multi-bin.q");
  const std::string f = read_file(dir_ / "multi-bin.f");
  std::unique_ptr<Plot3dReader> reader = prepared();
  ASSERT_EQ(reader->block_count(), 2);
  const size_t n = 8 * 12 * 12;
  for (int32_t b = 0; b < 2; ++b) {
    convert_block(*reader, b);
    EXPECT_EQ(mesh_.grid.dim1, 8);
    EXPECT_EQ(mesh_.grid.dim2, 12);
    EXPECT_EQ(mesh_.grid.dim3, 12);
    // Five Q variables plus two functions. The functions follow the Q variables, so function v is
    // kind 5 + v.
    ASSERT_EQ(variables_.m_nkinds, 7);
    // The block count record takes 4 + 8 = 12 bytes and the dimensions record 2 * 3 * 4 + 8 = 32.
    // Each block is one record of 3 * n doubles with 8 bytes of counts, and the last 4 steps over
    // its leading count. Block 0 therefore starts at byte 48 and block 1 at 27704.
    const std::vector<double> xyz = raw_reals(grid, 12 + 32 + b * (3 * n * 8 + 8) + 4, 3 * n, false, true);
    for (int a = 0; a < 3; ++a) EXPECT_EQ(axis(a), as_floats(xyz, a * n, n)) << "block " << b << " axis " << a;
    // The block has to be converted first, since read_step is handed the mesh_ that convert_block
    // filled.
    ASSERT_TRUE(reader->read_step(0, mesh_, variables_));
    // Each block has two records here: four doubles, 32 + 8 = 40 bytes with their counts, and then
    // the 5 * n values. That makes (4 + 5 * n) * 8 + 16 bytes per block, with the first value of
    // block 0 at byte 88.
    const std::vector<double> qs = raw_reals(q, 44 + b * ((4 + 5 * n) * 8 + 16) + 40 + 4, 5 * n, false, true);
    for (int v = 0; v < 5; ++v) EXPECT_EQ(kind(v), as_floats(qs, v * n, n)) << "block " << b << " q" << v;
    // The dimensions record holds four integers per block, the fourth being the number of
    // functions, so it takes 2 * 4 * 4 + 8 = 40 bytes. Block 0 starts at 12 + 40 + 4 = 56.
    const std::vector<double> fs = raw_reals(f, 12 + 40 + b * (2 * n * 8 + 8) + 4, 2 * n, false, true);
    for (int v = 0; v < 2; ++v) EXPECT_EQ(kind(5 + v), as_floats(fs, v * n, n)) << "block " << b << " f" << v;
    const std::vector<float> q1 = kind(0), f2 = kind(6);
    EXPECT_EQ(variables_.m_value_min[0], *std::min_element(q1.begin(), q1.end()));
    EXPECT_EQ(variables_.m_value_max[6], *std::max_element(f2.begin(), f2.end()));
  }
  EXPECT_EQ(error_log(), "");
}

TEST_F(Plot3dSamplesTest, MultiBinCWithoutByteCountsReadsTheSameAsMultiBin) {
  for (const char* name : {"multi-bin.xyz", "multi-bin.q", "multi-bin-c.xyz", "multi-bin-c.q"}) link(name);
  std::vector<std::vector<float>> with_counts;
  // The pass with byte counts must come first, because it fills with_counts for the second pass:
  // coordinates of block b at 2 * b and its values at 2 * b + 1.
  for (bool counts : {true, false}) {
    const std::vector<std::string>& s = counts ? kLittleDoubleCounts : kLittleDoublePlain;
    config(section("coordinate", counts ? "multi-bin.xyz" : "multi-bin-c.xyz", settings("coordinate", s)) +
           section("solution", counts ? "multi-bin.q" : "multi-bin-c.q", settings("solution", s)));
    std::unique_ptr<Plot3dReader> reader = prepared();
    ASSERT_EQ(reader->block_count(), 2);
    for (int32_t b = 0; b < 2; ++b) {
      convert_block(*reader, b);
      ASSERT_TRUE(reader->read_step(0, mesh_, variables_));
      if (counts) {
        with_counts.push_back(mesh_.m_coords);
        with_counts.push_back(variables_.m_values);
      } else {
        EXPECT_EQ(mesh_.m_coords, with_counts[2 * b]) << b;
        EXPECT_EQ(variables_.m_values, with_counts[2 * b + 1]) << b;
      }
    }
  }
}

TEST_F(Plot3dSamplesTest, TextMultiBlockSetsAgreeWithTheirBinaryTwin) {
  for (const char* name : {"multi-bin.xyz", "multi-bin.q", "multi-ascii.xyz", "multi-ascii.q"}) link(name);
  std::vector<std::vector<float>> binary;
  for (bool text : {false, true}) {
    const std::vector<std::string> s = text ? std::vector<std::string>{"read_mode=ascii"} : kLittleDoubleCounts;
    config(section("coordinate", text ? "multi-ascii.xyz" : "multi-bin.xyz", settings("coordinate", s)) +
           section("solution", text ? "multi-ascii.q" : "multi-bin.q", settings("solution", s)));
    std::unique_ptr<Plot3dReader> reader = prepared();
    ASSERT_EQ(reader->block_count(), 2);
    // Block 1 first: the text file is read past block 0 to reach it.
    for (int32_t b = 1; b >= 0; --b) {
      convert_block(*reader, b);
      ASSERT_TRUE(reader->read_step(0, mesh_, variables_));
      if (!text) {
        binary.push_back(mesh_.m_coords);
        binary.push_back(variables_.m_values);
        continue;
      }
      // The text files hold six decimals.
      const std::vector<float>& coords = binary[2 * (1 - b)];
      const std::vector<float>& values = binary[2 * (1 - b) + 1];
      ASSERT_EQ(mesh_.m_coords.size(), coords.size());
      for (size_t i = 0; i < coords.size(); ++i) ASSERT_NEAR(mesh_.m_coords[i], coords[i], 1e-6) << i;
      ASSERT_EQ(variables_.m_values.size(), values.size());
      for (size_t i = 0; i < values.size(); ++i)
        ASSERT_NEAR(variables_.m_values[i], values[i], 1e-6 * std::max(1.0f, std::fabs(values[i]))) << i;
    }
  }
  EXPECT_EQ(error_log(), "");
  // A text word that does not convert ends a buffer with only a warning and a true return, so the
  // error log alone would not show a set cut short.
  EXPECT_EQ(run_log().find("WARN"), std::string::npos);
}

TEST_F(Plot3dSamplesTest, TheTextWaveletSetOfThreeBlocks) {
  for (const char* name : {"mbwavelet-ascii.xyz", "mbwavelet-ascii.q"}) link(name);
  // Sections without further settings are read as text, the default mode.
  config(section("coordinate", "mbwavelet-ascii.xyz", "") + section("solution", "mbwavelet-ascii.q", ""));
  const std::vector<double> xyz = text_numbers(read_file(dir_ / "mbwavelet-ascii.xyz"));
  const std::vector<double> q = text_numbers(read_file(dir_ / "mbwavelet-ascii.q"));
  std::unique_ptr<Plot3dReader> reader = prepared();
  ASSERT_EQ(reader->block_count(), 3);
  const size_t n = 4 * 11 * 11;
  for (int32_t b = 0; b < 3; ++b) {
    convert_block(*reader, b);
    ASSERT_EQ(mesh_.m_nnodes, static_cast<int64_t>(n));
    // Ten numbers come first: the block count and three dimensions for each of the three blocks.
    // With n = 484 a block has 1452 coordinates, so block 1 starts at index 1462.
    for (int a = 0; a < 3; ++a) EXPECT_EQ(axis(a), as_floats(xyz, 10 + b * 3 * n + a * n, n)) << b << " " << a;
    ASSERT_TRUE(reader->read_step(0, mesh_, variables_));
    for (int v = 0; v < 5; ++v)
      EXPECT_EQ(kind(v), as_floats(q, 10 + b * (4 + 5 * n) + 4 + v * n, n)) << b << " q" << v;
  }
  EXPECT_EQ(error_log(), "");
}

// One grid file with its Q file, the dimensions expected from it, and whether iblanks must be
// switched on to read the grid.
struct SingleGrid {
  const char* grid;
  const char* q;
  int32_t dims[3];
  bool iblanks;
};

const SingleGrid kSingleGrids[] = {
    {"combxyz.bin", "combq.bin", {57, 33, 25}, false},
    {"bluntfinxyz.bin", "bluntfinq.bin", {40, 32, 32}, false},
    {"postxyz.bin", "postq.bin", {38, 76, 38}, true},
};

TEST_F(Plot3dSamplesTest, SingleGridsWithTheirQFiles) {
  for (const SingleGrid& g : kSingleGrids) {
    SCOPED_TRACE(g.grid);
    link(g.grid);
    link(g.q);
    // Works on a copy, so that the iblank setting of one grid does not reach the next one.
    std::vector<std::string> grid_settings = kBigFloatSingleGrid;
    if (g.iblanks) grid_settings.push_back("mode_iblanks=1");
    config(section("coordinate", g.grid, settings("coordinate", grid_settings)) +
           section("solution", g.q, settings("solution", kBigFloatSingleGrid)));
    std::unique_ptr<Plot3dReader> reader = prepared();
    ASSERT_EQ(reader->block_count(), 1);
    convert_block(*reader, 0);
    EXPECT_EQ(mesh_.grid.dim1, g.dims[0]);
    EXPECT_EQ(mesh_.grid.dim2, g.dims[1]);
    EXPECT_EQ(mesh_.grid.dim3, g.dims[2]);
    const size_t n = static_cast<size_t>(g.dims[0]) * g.dims[1] * g.dims[2];
    // With neither block count nor byte counts, the three dimensions take 12 bytes and the
    // coordinates follow at once. The offset also holds for the grid with iblanks, which do not
    // come before the coordinates.
    const std::vector<double> xyz = raw_reals(read_file(dir_ / g.grid), 12, 3 * n, true, false);
    for (int a = 0; a < 3; ++a) EXPECT_EQ(axis(a), as_floats(xyz, a * n, n)) << a;
    ASSERT_TRUE(reader->read_step(0, mesh_, variables_));
    ASSERT_EQ(variables_.m_nkinds, 5);
    // Four floats, 16 bytes, stand between the dimensions and the values, so the first value is at
    // byte 28.
    const std::vector<double> q = raw_reals(read_file(dir_ / g.q), 12 + 16, 5 * n, true, false);
    for (int v = 0; v < 5; ++v) EXPECT_EQ(kind(v), as_floats(q, v * n, n)) << v;
  }
  EXPECT_EQ(error_log(), "");
}

TEST_F(Plot3dSamplesTest, SingleGridsWithoutTheirQFiles) {
  for (const SingleGrid& g : kSingleGrids) {
    SCOPED_TRACE(g.grid);
    link(g.grid);
    std::vector<std::string> grid_settings = kBigFloatSingleGrid;
    if (g.iblanks) grid_settings.push_back("mode_iblanks=1");
    config(section("coordinate", g.grid, settings("coordinate", grid_settings)));
    std::unique_ptr<Plot3dReader> reader = prepared();
    convert_block(*reader, 0);
    // Without a solution section there are no variables, and the grid converts on its own.
    EXPECT_EQ(variables_.m_nkinds, 0);
    const size_t n = static_cast<size_t>(g.dims[0]) * g.dims[1] * g.dims[2];
    const std::vector<double> xyz = raw_reals(read_file(dir_ / g.grid), 12, 3 * n, true, false);
    // The last axis is enough here: it lies behind 2 * n other reals, so a wrong size or start of
    // x or y would shift it.
    EXPECT_EQ(axis(2), as_floats(xyz, 2 * n, n));
  }
}

TEST_F(Plot3dSamplesTest, ASingleGridQFileReadAsIfItHadABlockCount) {
  link("combxyz.bin");
  link("combq.bin");
  std::vector<std::string> q_settings = kBigFloatSingleGrid;
  // Without the setting the first integer of the Q file, its dimension 57, is taken for the number
  // of blocks. The grid has one block, which gives the 1 != 57 in the message.
  q_settings.pop_back();  // mode_useblockcount=0
  config(section("coordinate", "combxyz.bin", settings("coordinate", kBigFloatSingleGrid)) +
         section("solution", "combq.bin", settings("solution", q_settings)));
  std::unique_ptr<Reader> reader = make_plot3d_reader(param_);
  // prepare() is called on the reader directly because its false return is the result under test.
  EXPECT_FALSE(reader->prepare());
  EXPECT_EQ(error_log(), " ERROR: Number of blocks not matching: 1 != 57 \n");
}

TEST_F(Plot3dSamplesTest, FilesOfOtherLayoutsEndTheRunCleanly) {
  for (const char* name : {"multi-bin-2d.xyz", "multi-bin.xyz", "multi-bin-oflow.q"}) link(name);
  // A 2-D grid read as 3-D.
  config(section("coordinate", "multi-bin-2d.xyz", settings("coordinate", kLittleDoublePlain)));
  // Without byte counts there is no record size to compare, so the wrong layout has to be noticed
  // from what the header leads the reader to expect.
  EXPECT_FALSE(make_plot3d_reader(param_)->prepare());
  EXPECT_NE(error_log().find(" ##!! Error: "), std::string::npos);
  // An OVERFLOW Q file: its dimensions record also holds nq and nqc.
  config(section("coordinate", "multi-bin.xyz", settings("coordinate", kLittleDoubleCounts)) +
         section("solution", "multi-bin-oflow.q", settings("solution", kLittleDoubleCounts)));
  // Two blocks of three dimensions need a record of 24 bytes. The extra integers make its leading
  // count larger, so the record is refused before its contents are used.
  EXPECT_FALSE(make_plot3d_reader(param_)->prepare());
  EXPECT_NE(error_log().find(" ##!! Error: Incorrect FBLOCK size, verify _mode_usebytecount settings. !!##"),
            std::string::npos);
  // Little-endian doubles with byte counts read as big-endian.
  config(section("coordinate", "multi-bin.xyz", "coordinate_read_mode=binary\ncoordinate_mode_endian=big\n"));
  // The first record holds one integer, so its leading count is 4. Read in the wrong byte order
  // that is 67108864, which cannot match.
  EXPECT_FALSE(make_plot3d_reader(param_)->prepare());
}

}  // namespace
