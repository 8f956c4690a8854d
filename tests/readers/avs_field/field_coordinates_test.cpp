/*
 * Checks the node coordinates that a field description leads to, whether computed from extents,
 * read from coordinate files or taken from a separate geometry file. A test writes its data files
 * into a temporary folder, passes the description text to describe, which fills the shared
 * context, and then calls read_grid, which fills the mesh in that context. The description has to
 * be read first, and parameters such as blocksize must be set before read_grid. Results are
 * compared with coordinates built node by node in the same order, failures with the text of the
 * error log.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "readers/avs_field/avs_field.h"
#include "fld_fixture.h"
#include "pass_records.h"
#include "reader_test.h"
#include "test_support.h"

using namespace morv;

namespace {

using Floats = std::vector<float>;

// Completes the descriptions with a variable. The tests write no v.dat, as they read coordinates
// only.
const std::string kValues = "variable 1 file=v.dat\n";

class FldCoords : public ReaderTest<FieldPass> {
 protected:
  // Reads the description; the context then holds zeroed coordinates.
  void describe(const std::string& text) {
    // A failure here returns from describe alone; the calling test goes on to its next line.
    ASSERT_TRUE(read_field_description(ctx, dir_.path(), text)) << error_log();
  }
  bool read_grid() { return ctx.reader.read_struct_grid(ctx.mesh); }
  Floats extent() const {
    return {ctx.mesh.m_min[0], ctx.mesh.m_min[1], ctx.mesh.m_min[2],
            ctx.mesh.m_max[0], ctx.mesh.m_max[1], ctx.mesh.m_max[2]};
  }
};

// Node-major coordinates of a grid given per node by a function of (i, j, k).
template <class F>
Floats grid_coords(int ni, int nj, int nk, F xyz) {
  // The index i runs fastest, so node (i, j, k) is number i + ni * (j + nj * k) and its x, y, z
  // start at three times that: in a 3 x 2 x 2 grid, node (1, 1, 0) is number 4 and starts at 12.
  // The function must return three values.
  Floats out;
  for (int k = 0; k < nk; ++k) {
    for (int j = 0; j < nj; ++j) {
      for (int i = 0; i < ni; ++i) {
        Floats p = xyz(i, j, k);
        out.insert(out.end(), p.begin(), p.end());
      }
    }
  }
  return out;
}

TEST_F(FldCoords, UniformGridWithoutExtentsIsItsIndices) {
  describe("ndim=3\ndim1=3\ndim2=2\ndim3=2\nfield=uniform\n" + kValues);
  const std::string log_before = run_log();
  ASSERT_TRUE(read_grid());
  EXPECT_EQ(ctx.mesh.m_coords, grid_coords(3, 2, 2, [](int i, int j, int k) {
              return Floats{float(i), float(j), float(k)};
            }));
  // Extents that the description leaves out come back filled in, from 0 to one less than the
  // number of points: 2, 1, 1 for 3 x 2 x 2.
  const FieldDescription& p = ctx.fld();
  EXPECT_EQ(Floats(p.min_ext, p.min_ext + 3), Floats({0, 0, 0}));
  EXPECT_EQ(Floats(p.max_ext, p.max_ext + 3), Floats({2, 1, 1}));
  EXPECT_EQ(run_log(), log_before);  // nothing logged for a computed grid
}

// One number other than 0 is enough for the extents to count as given, zeros included. So x has a
// spacing of 4 / (3 - 1) = 2, while y and z are 0 at every node instead of following their
// indices.
TEST_F(FldCoords, UniformGridUsesAnyGivenExtentAsItStands) {
  describe("ndim=3\ndim1=3\ndim2=2\ndim3=2\nfield=uniform\nmax_ext= 4 0 0\n" + kValues);
  ASSERT_TRUE(read_grid());
  EXPECT_EQ(ctx.mesh.m_coords, grid_coords(3, 2, 2, [](int i, int, int) {
              return Floats{2.0f * float(i), 0, 0};
            }));
}

TEST_F(FldCoords, UniformGridIsComputedInFloat32InTheWrittenOrder) {
  describe(
      "ndim=3\ndim1=7\ndim2=5\ndim3=3\nfield=uniform\nmin_ext=0.1 -0.3 1e-3\nmax_ext= 0.7 2.9 "
      "0.5\n" +
      kValues);
  ASSERT_TRUE(read_grid());
  FieldDataSet set;
  set.header.dims[0] = 7;
  set.header.dims[1] = 5;
  set.header.dims[2] = 3;
  set.header.field = "uniform";
  set.min_ext = {0.1f, -0.3f, 1e-3f};
  set.max_ext = {0.7f, 2.9f, 0.5f};
  const Floats expected = field_node_coords(set);
  ASSERT_EQ(ctx.mesh.m_coords.size(), expected.size());
  // Compares bits, since a different order of the float32 operations can change the last one. The
  // sizes were asserted equal first, so memcmp stays within both arrays.
  EXPECT_EQ(std::memcmp(ctx.mesh.m_coords.data(), expected.data(), expected.size() * sizeof(float)), 0);
}

// With one point there is no interval to divide the extent by; x must be 5, with the 9 unused.
TEST_F(FldCoords, UniformAxisOfOnePointLiesAtMinExt) {
  describe("ndim=3\ndim1=1\ndim2=3\ndim3=2\nfield=uniform\nmin_ext=5 0 0\nmax_ext= 9 2 1\n" +
           kValues);
  ASSERT_TRUE(read_grid());
  EXPECT_EQ(ctx.mesh.m_coords, grid_coords(1, 3, 2, [](int, int j, int k) {
              return Floats{5, float(j), float(k)};
            }));
}

// With ndim=2 the dim3=4 does not count: 6 nodes are expected, not 24, all at z = 0.
TEST_F(FldCoords, UniformTwoDimensionalGridIsFlat) {
  describe("ndim=2\ndim1=2\ndim2=3\ndim3=4\nfield=uniform\n" + kValues);
  ASSERT_TRUE(read_grid());
  EXPECT_EQ(ctx.mesh.m_coords, grid_coords(2, 3, 1, [](int i, int j, int) {
              return Floats{float(i), float(j), 0};
            }));
  EXPECT_EQ(ctx.fld().max_ext[2], 0.0f);
}

// The same interleaved x, y, z read through either path.
struct InterleavedCase {
  const char* name;
  const char* data;
  // Must agree with data, as it decides both how the file is written and the skip of each
  // component.
  int size;  // bytes per value in the file
  const char* filetype;
  int64_t blocksize;
};

void PrintTo(const InterleavedCase& c, std::ostream* os) { *os << c.name; }

class FldInterleaved : public FldCoords, public ::testing::WithParamInterface<InterleavedCase> {};

TEST_P(FldInterleaved, GivesTheFileCoordinatesNodeByNode) {
  const InterleavedCase& c = GetParam();
  // Each axis has values of its own, so swapped components would show, and z falls as k rises, so
  // its minimum is not at the first node. All the values are exact in float32 and in double, so
  // both kinds of file must give identical results.
  const Floats xyz = grid_coords(3, 2, 2, [](int i, int j, int k) {
    return Floats{0.5f * float(i) - 1.0f, float(j * j) + 0.25f, 3.0f - float(k)};
  });
  if (c.size == 4) {
    write("xyz.dat", binary_of(xyz));
  } else {
    write("xyz.dat", binary_of(std::vector<double>(xyz.begin(), xyz.end())));
  }
  std::string text =
      "ndim=3\ndim1=3\ndim2=2\ndim3=2\nnspace=3\nfield=irregular\ndata=" + std::string(c.data) +
      "\n";
  // The skip counts bytes and the stride counts values: components start at 0, 4, 8 for floats and
  // at 0, 8, 16 for doubles, and each takes every third value.
  for (int n = 0; n < 3; ++n) {
    text += "coord " + std::to_string(n + 1) + " file=xyz.dat filetype=" + c.filetype +
            " skip=" + std::to_string(n * c.size) + " stride=3\n";
  }
  ctx.param.blocksize = c.blocksize;
  describe(text + kValues);
  ASSERT_TRUE(read_grid()) << error_log();
  EXPECT_EQ(ctx.mesh.m_coords, xyz);
  EXPECT_EQ(extent(), Floats({-1.0f, 0.25f, 2.0f, 0.0f, 1.25f, 3.0f}));
}

// The block size must never change the result. The file holds 12 nodes or 36 values, and 5 and 7
// divide neither, so the last block is a partial one; 0 and negative sizes have to work as well.
const InterleavedCase kInterleaved[] = {
    {"FastPath", "float", 4, "binary", 1024000},
    {"FastPathInBlocksOfFive", "float", 4, "binary", 5},
    {"FastPathInOneBlock", "float", 4, "binary", 0},
    {"FastPathNegativeBlocksize", "float", 4, "binary", -2},
    {"DoubleSkipsZeroEightSixteen", "double", 8, "binary", 1024000},
    {"DoubleInBlocksOfTwo", "double", 8, "binary", 2},
    {"FloatWithoutBinaryFiletype", "float", 4, "raw", 7},
    {"FloatWithoutBinaryFiletypeInBlocksOfOne", "float", 4, "raw", 1},
};
INSTANTIATE_TEST_SUITE_P(Paths, FldInterleaved, ::testing::ValuesIn(kInterleaved),
                         [](const auto& info) { return std::string(info.param.name); });

// Rectilinear axes in every data type: x -3 0 100, y 7 -8, z 1 2.
struct TypeCase {
  const char* data;
  std::string x, y, z;
};

void PrintTo(const TypeCase& c, std::ostream* os) { *os << c.data; }

class FldCoordTypes : public FldCoords, public ::testing::WithParamInterface<TypeCase> {};

// The values fit the narrowest type, a signed byte, so one expected grid serves all five. The
// negative ones show that bytes are read as signed: -3 must not turn into 253.
TEST_P(FldCoordTypes, ConvertToFloat32) {
  const TypeCase& c = GetParam();
  write("x.dat", c.x);
  write("y.dat", c.y);
  write("z.dat", c.z);
  describe(
      "ndim=3\ndim1=3\ndim2=2\ndim3=2\nnspace=3\nfield=rectilinear\ndata=" + std::string(c.data) +
      "\ncoord 1 file=x.dat\ncoord 2 file=y.dat\ncoord 3 file=z.dat\n" + kValues);
  ASSERT_TRUE(read_grid()) << error_log();
  const Floats x = {-3, 0, 100}, y = {7, -8}, z = {1, 2};
  EXPECT_EQ(ctx.mesh.m_coords, grid_coords(3, 2, 2, [&](int i, int j, int k) {
              return Floats{x[i], y[j], z[k]};
            }));
}

// The caller names T, which fixes the width in the file; a bare braced list gives the compiler
// nothing to deduce it from.
template <class T>
std::string values_of(std::vector<T> values) {
  return binary_of(values);
}

const TypeCase kTypes[] = {
    {"byte", values_of<int8_t>({-3, 0, 100}), values_of<int8_t>({7, -8}),
     values_of<int8_t>({1, 2})},
    {"short", values_of<int16_t>({-3, 0, 100}), values_of<int16_t>({7, -8}),
     values_of<int16_t>({1, 2})},
    {"integer", values_of<int32_t>({-3, 0, 100}), values_of<int32_t>({7, -8}),
     values_of<int32_t>({1, 2})},
    {"float", values_of<float>({-3, 0, 100}), values_of<float>({7, -8}), values_of<float>({1, 2})},
    {"double", values_of<double>({-3, 0, 100}), values_of<double>({7, -8}),
     values_of<double>({1, 2})},
};
INSTANTIATE_TEST_SUITE_P(Coordinates, FldCoordTypes, ::testing::ValuesIn(kTypes),
                         [](const auto& info) { return std::string(info.param.data); });

// 16777217 is 2^24 + 1, halfway between two float32 values, and goes to the even one, 16777216;
// -2147483647 goes to -2^31. Elements 0 and 3 are the x of the first two nodes, so the file can
// serve as y too.
TEST_F(FldCoords, IntegersAndDoublesRoundToNearestFloat32) {
  write("x.dat", values_of<int32_t>({16777217, -2147483647}));
  write("y.dat", values_of<double>({0.1, 1e300}));
  describe(
      "ndim=2\ndim1=2\ndim2=2\nnspace=2\nfield=rectilinear\ndata=integer\n"
      "coord 1 file=x.dat\ncoord 2 file=x.dat\n" +
      kValues);
  ASSERT_TRUE(read_grid()) << error_log();
  EXPECT_EQ(ctx.mesh.m_coords[0], 16777216.0f);
  EXPECT_EQ(ctx.mesh.m_coords[3], -2147483648.0f);

  // A second context, as ctx already holds the integer description. This text has no field line,
  // yet two values per coordinate are enough for 2 x 2 nodes, so they are read one per axis point.
  // 1e300 is beyond float32 and becomes infinity.
  FieldPass doubles;
  ASSERT_TRUE(read_field_description(doubles, dir_.path(),
                                   "ndim=2\ndim1=2\ndim2=2\nnspace=2\ndata=double\n"
                                   "coord 1 file=y.dat\ncoord 2 file=y.dat\n" +
                                       kValues));
  ASSERT_TRUE(doubles.reader.read_struct_grid(doubles.mesh));
  EXPECT_EQ(doubles.mesh.m_coords[0], 0.1f);
  EXPECT_EQ(doubles.mesh.m_coords[3], INFINITY);
}

// Counted in floats, x starts at 1 and takes 1, 3 and 5, giving 0, 1, 2; y starts at byte 24,
// number 6, and z at byte 32, number 8. A wrong skip or stride for x would bring in a -9.
TEST_F(FldCoords, RectilinearGridTakesOneValuePerAxisPoint) {
  // x every second value after a 4-byte skip; y and z follow in the same file.
  write("axes.dat", binary_of(Floats{-9, 0, -9, 1, -9, 2, 10, 20, 100, 200}));
  ctx.param.blocksize = 2;
  describe(
      "ndim=3\ndim1=3\ndim2=2\ndim3=2\nnspace=3\nfield=rectilinear\ndata=float\n"
      "coord 1 file=axes.dat skip=4 stride=2\ncoord 2 file=axes.dat skip=24\n"
      "coord 3 file=axes.dat skip=32\n" +
      kValues);
  ASSERT_TRUE(read_grid()) << error_log();
  EXPECT_EQ(ctx.mesh.m_coords, grid_coords(3, 2, 2, [](int i, int j, int k) {
              return Floats{float(i), 10.0f * float(j + 1), 100.0f * float(k + 1)};
            }));
  EXPECT_EQ(extent(), Floats({0, 10, 100, 2, 20, 200}));
  const std::string log = run_log();
  EXPECT_NE(log.find(" |||| read geom data start.\n"
                     "   max ->     2.00,    20.00,   200.00\n"
                     "   min ->     0.00,    10.00,   100.00\n"
                     " |||| read geom data end.\n"),
            std::string::npos)
      << log;
}

// An irregular grid needs one value per node and component, here 6 each for x and y; nspace=2
// supplies no z.
TEST_F(FldCoords, IrregularTwoDimensionalGridKeepsZAtZero) {
  const Floats x = {0, 1, 2, 0.5f, 1.5f, 2.5f}, y = {0, 0.1f, 0.2f, 1, 1.1f, 1.2f};
  write("x.dat", binary_of(x));
  write("y.dat", binary_of(y));
  describe(
      "ndim=2\ndim1=3\ndim2=2\nnspace=2\nfield=irregular\ndata=float\n"
      "coord 1 file=x.dat\ncoord 2 file=y.dat\n" +
      kValues);
  ASSERT_TRUE(read_grid()) << error_log();
  Floats expected;
  for (size_t n = 0; n < x.size(); ++n) expected.insert(expected.end(), {x[n], y[n], 0.0f});
  EXPECT_EQ(ctx.mesh.m_coords, expected);
}

// Coordinate files that do not hold what the description says.
struct BadCoordCase {
  const char* name;
  std::string description;
  std::string file;  // written as c.dat
  std::string error;
};

void PrintTo(const BadCoordCase& c, std::ostream* os) { *os << c.name; }

class FldBadCoords : public FldCoords, public ::testing::WithParamInterface<BadCoordCase> {};

TEST_P(FldBadCoords, FailWithTheirMessage) {
  const BadCoordCase& c = GetParam();
  write("c.dat", c.file);
  describe(c.description + kValues);
  EXPECT_FALSE(read_grid());
  EXPECT_EQ(error_log_with_dir(), c.error);
}

// With nspace=1 a single coord line is complete, and dim1=3 makes it need 3 values. This string
// and the next must stay above kBadCoords, which is built from them at start-up.
const std::string kRect =
    "ndim=3\ndim1=3\ndim2=2\ndim3=2\nnspace=1\nfield=rectilinear\ndata=float\n";
const std::string kInterleave =
    "ndim=3\ndim1=2\ndim2=1\ndim3=1\nnspace=3\nfield=irregular\ndata=float\n"
    "coord 1 file=c.dat filetype=binary skip=0 stride=3\n"
    "coord 2 file=c.dat filetype=binary skip=4 stride=3\n"
    "coord 3 file=c.dat filetype=binary skip=8 stride=3\n";

// In the stride case the values needed are numbers 0, 2 and 4 of a file that ends at 3; in the
// skip case 8 bytes pass over two of four floats and leave 2 of 3. The interleaved file has 5 of 6
// values, and its message names the coordinates as a whole, not one component. DIR stands for the
// temporary folder.
const BadCoordCase kBadCoords[] = {
    {"RectilinearOneValueShort", kRect + "coord 1 file=c.dat\n", binary_of(Floats{1, 2}),
     " can not read DIR/c.dat: the file ends before the values of coord 1.\n filter_binary "
     "error.\n"},
    {"StrideReachesPastTheEnd", kRect + "coord 1 file=c.dat stride=2\n",
     binary_of(Floats{1, 2, 3, 4}),
     " can not read DIR/c.dat: the file ends before the values of coord 1.\n filter_binary "
     "error.\n"},
    {"SkipPastTheEnd", kRect + "coord 1 file=c.dat skip=8\n", binary_of(Floats{1, 2, 3, 4}),
     " can not read DIR/c.dat: the file ends before the values of coord 1.\n filter_binary "
     "error.\n"},
    {"InterleavedOneValueShort", kInterleave, binary_of(Floats{1, 2, 3, 4, 5}),
     " can not read DIR/c.dat: the file ends before the coordinates.\n filter_binary error.\n"},
    {"MissingFile", kRect + "coord 1 file=none.dat\n", "",
     " can not open DIR/none.dat.\n filter_binary error.\n"},
    {"ComponentWithoutFile",
     "ndim=3\ndim1=1\ndim2=1\ndim3=1\nnspace=2\ndata=float\ncoord 1 file=c.dat\n",
     binary_of(Floats{1}), " the description gives no file for coord 2.\n filter_binary error.\n"},
    {"UnknownDataWord", "ndim=3\ndim1=1\ndim2=1\ndim3=1\nnspace=1\ndata=real\ncoord 1 file=c.dat\n",
     binary_of(Floats{1}),
     " data = real is not byte, short, integer, float or double.\n filter_binary error.\n"},
};
INSTANTIATE_TEST_SUITE_P(BadInput, FldBadCoords, ::testing::ValuesIn(kBadCoords),
                         [](const auto& info) { return std::string(info.param.name); });

// Geometry file: 2 x 2 x 2 nodes, x = i, y = 10 j, z = 100 k.
class FldGeometryFile : public FldCoords {
 protected:
  // Names the geometry file but does not write it: each test supplies its own, and
  // AMissingFileFails relies on its absence.
  void SetUp() override {
    ctx.param.geom_file = "grid.geo";
    describe("ndim=3\ndim1=2\ndim2=2\ndim3=2\nfield=irregular\n" + kValues);
    xyz_ = grid_coords(2, 2, 2, [](int i, int j, int k) {
      return Floats{float(i), 10.0f * float(j), 100.0f * float(k)};
    });
  }
  Floats xyz_;
};

TEST_F(FldGeometryFile, GivesCoordinates) {
  write("grid.geo", ensight_geometry("the title", 2, 2, 2, xyz_));
  ctx.param.blocksize = 3;
  ASSERT_TRUE(read_grid()) << error_log();
  EXPECT_EQ(ctx.mesh.m_coords, xyz_);
  EXPECT_EQ(extent(), Floats({0, 0, 0, 1, 10, 100}));
}

// The description decides how many coordinates are read, always 8 nodes here, while the counts in
// the file decide how many of them enter the extent. Counts of 2, 1, 1 cover the first two nodes,
// so only x has a width. A negative product gives an extent of zeros. A product of 2^90 must be
// held to the 8 nodes; wrapped to 64 bits it would be 0.
TEST_F(FldGeometryFile, PointCountsOfTheFileBoundTheExtent) {
  write("grid.geo", ensight_geometry("t", 2, 1, 1, xyz_));
  ASSERT_TRUE(read_grid()) << error_log();
  EXPECT_EQ(ctx.mesh.m_coords, xyz_);
  EXPECT_EQ(extent(), Floats({0, 0, 0, 1, 0, 0}));

  write("grid.geo", ensight_geometry("t", 1000, 1000, -5, xyz_));
  ASSERT_TRUE(read_grid()) << error_log();
  EXPECT_EQ(extent(), Floats({0, 0, 0, 0, 0, 0}));

  write("grid.geo", ensight_geometry("t", 1 << 30, 1 << 30, 1 << 30, xyz_));
  ASSERT_TRUE(read_grid()) << error_log();
  EXPECT_EQ(extent(), Floats({0, 0, 0, 1, 10, 100}));
}

TEST_F(FldGeometryFile, AShortFileFails) {
  std::string bytes = ensight_geometry("t", 2, 2, 2, xyz_);
  write("grid.geo", bytes.substr(0, bytes.size() - 4));
  EXPECT_FALSE(read_grid());
  EXPECT_EQ(error_log(),
            " can not read " + (dir_ / "grid.geo") +
                ": the file ends before the coordinates.\n filter_binary error.\n");

  // Empties the log, so that the comparison below sees the second message alone. The 600 bytes
  // then end inside the header, where the first cut took only the last z.
  truncate((dir_ / "err.log.0000").c_str(), 0);
  write("grid.geo", bytes.substr(0, 600));
  EXPECT_FALSE(read_grid());
  EXPECT_EQ(error_log(),
            " can not read " + (dir_ / "grid.geo") +
                ": the file ends before the geometry header.\n filter_binary error.\n");
}

TEST_F(FldGeometryFile, AMissingFileFails) {
  EXPECT_FALSE(read_grid());
  EXPECT_EQ(error_log(),
            " can not open " + (dir_ / "grid.geo") + ".\n filter_binary error.\n");
}

}  // namespace
