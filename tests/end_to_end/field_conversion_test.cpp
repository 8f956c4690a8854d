// Whole conversions of AVS field data sets (structured grids) by the real
// binary, output checked byte for byte.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cfloat>
#include <vector>

#include "fld_fixture.h"
#include "index_file_decoder.h"
#include "test_support.h"

using namespace morv;

namespace {

// Puts the settings the tests share ahead of `extra` and runs the binary in `dir`, where the test
// has already written grid.fld and any files it names. The run is not judged here: callers check
// `error_log` first, because the output files mean nothing after a failed run. With out_prefix=f,
// the readers below find names such as f_coord.dat and f_00001_value.dat.
RunResult convert(const TempDir& dir, const std::vector<std::string>& extra) {
  mkdir((dir / "out").c_str(), 0755);
  std::vector<std::string> lines = {"field_file=grid.fld", "out_dir=out", "out_prefix=f",
                                    "file_type=2"};
  lines.insert(lines.end(), extra.begin(), extra.end());
  return run_with_params(dir.path(), lines);
}

// `/` binds tighter than `+`, so the name is appended to a path that already ends in "out/".
std::vector<float> floats(const TempDir& dir, const char* name) {
  return read_array<float>(dir / "out/" + name);
}
std::vector<uint32_t> uints(const TempDir& dir, const char* name) {
  return read_array<uint32_t>(dir / "out/" + name);
}

// A uniform 3 x 2 x 2 grid without extents: node (i, j, k) at (i, j, k), two
// hexahedra, one variable v = 10 * node + step.
FieldDataSet uniform_grid(int steps) {
  FieldDataSet set;
  set.header.dims[0] = 3;
  set.header.field = "uniform";
  // The outer index is the step and the next one the variable, so a test reaches step 1 of the
  // only variable as values[1][0].
  set.values.resize(steps);
  for (int s = 0; s < steps; ++s) {
    std::vector<float> v;
    for (int n = 0; n < 12; ++n) v.push_back(10.0f * n + s);
    // The braces make a list of one variable; its 12 values run from s to 110 + s.
    set.values[s] = {v};
  }
  return set;
}

TEST(FieldConversion, UniformGridInOneSubVolume) {
  TempDir dir;
  write_field_data_set(dir.path(), "grid.fld", uniform_grid(2));
  RunResult run = convert(dir, {"n_layer=0", "end_step=1"});
  ASSERT_EQ(run.error_log, "");
  std::vector<float> coords;
  for (int k = 0; k < 2; ++k)
    for (int j = 0; j < 2; ++j)
      for (int i = 0; i < 3; ++i) coords.insert(coords.end(), {float(i), float(j), float(k)});
  EXPECT_EQ(floats(dir, "f_coord.dat"), coords);
  // Node (i, j, k) has number i + 3j + 6k. The first cell goes round its lower face as 0, 1, 4, 3
  // and then round the upper face, 6 higher; the second cell is the same with 1 added.
  EXPECT_EQ(uints(dir, "f_connect.dat"),
            (std::vector<uint32_t>{0, 1, 4, 3, 6, 7, 10, 9, 1, 2, 5, 4, 7, 8, 11, 10}));
  EXPECT_EQ(floats(dir, "f_00001_value.dat"), uniform_grid(2).values[1][0]);
  const IndexFile index = decode_index_file(dir / "out/f.qvi");
  EXPECT_EQ(header_counts(index), (std::vector<int32_t>{12, 2, 7, 2, 0, 1, 0, 1, 1}));
  // The leaf box is the extent of the nodes; the value ranges follow.
  EXPECT_EQ(box_of(index, 0), (std::vector<float>{0, 0, 0, 2, 1, 1}));
  // A minimum and maximum for each step: 10 * 0 + s and 10 * 11 + s, so 0 to 110 and then 1 to
  // 111.
  EXPECT_EQ(index.ranges, (std::vector<float>{0, 110, 1, 111}));
}

TEST(FieldConversion, EmptySubVolumesGetTheEmptyBox) {
  TempDir dir;
  write_field_data_set(dir.path(), "grid.fld", uniform_grid(1));
  RunResult run = convert(dir, {"n_layer=1"});
  ASSERT_EQ(run.error_log, "");
  const IndexFile index = decode_index_file(dir / "out/f.qvi");
  // Both cells have their first corner at x <= 1, the midpoint: sub-volume 0.
  EXPECT_EQ(index.nodes, (std::vector<int32_t>{12, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(index.elements, (std::vector<int32_t>{2, 0, 0, 0, 0, 0, 0, 0}));
  // The box reaches x = 2, past the midpoint, because the second cell belongs here by its first
  // corner yet brings its far nodes along. A box is thus the extent of the nodes held, not the
  // octree's own region.
  EXPECT_EQ(box_of(index, 0), (std::vector<float>{0, 0, 0, 2, 1, 1}));
  for (int s = 1; s < 8; ++s) {
    // The minimum lies above the maximum, so a union with this box by min and max leaves the other
    // box unchanged.
    EXPECT_EQ(box_of(index, s), (std::vector<float>{FLT_MAX, FLT_MAX, FLT_MAX, -FLT_MAX, -FLT_MAX, -FLT_MAX}))
        << s;
  }
}

TEST(FieldConversion, RectilinearTwoDimensionalGrid) {
  TempDir dir;
  FieldDataSet set;
  set.header.ndim = 2;
  set.header.dims[0] = 3;
  set.header.nspace = 2;
  set.min_ext = {0, 0, 0};
  set.max_ext = {4, 1, 0};
  // One array per axis: three x positions and two y positions make the six nodes.
  set.coords = {{0, 1, 4}, {0, 0.5f}};
  set.values = {{{1, 2, 3, 4, 5, 6}}};
  write_field_data_set(dir.path(), "grid.fld", set);
  RunResult run = convert(dir, {"n_layer=0"});
  ASSERT_EQ(run.error_log, "");
  EXPECT_EQ(uints(dir, "f_connect.dat"), (std::vector<uint32_t>{0, 1, 4, 3, 1, 2, 5, 4}));
  // Each node gets three floats even in two dimensions, with z = 0. The y of the second row is
  // 0.5, from the axis array, although max_ext gives 1.
  EXPECT_EQ(floats(dir, "f_coord.dat"),
            (std::vector<float>{0, 0, 0, 1, 0, 0, 4, 0, 0, 0, 0.5f, 0, 1, 0.5f, 0, 4, 0.5f, 0}));
  EXPECT_EQ(decode_index_file(dir / "out/f.qvi").element_type, 3);
}

TEST(FieldConversion, IrregularGridDividesIndexSpace) {
  TempDir dir;
  FieldDataSet set;
  set.header.dims[0] = 3;
  set.header.field = "irregular";
  // Node n at x = 100 - n: the octree works on grid indices, so the first
  // cell still lands in the lower half although its x is large.
  std::vector<float> x, y, z;
  for (int n = 0; n < 12; ++n) {
    x.push_back(100.0f - n);
    // With x running fastest, n = 7 gives y = (7 / 3) % 2 = 0 and z = 7 / 6 = 1.
    y.push_back(float((n / 3) % 2));
    z.push_back(float(n / 6));
  }
  set.coords = {x, y, z};
  set.values = {{std::vector<float>(12, 1.0f)}};
  write_field_data_set(dir.path(), "grid.fld", set);
  RunResult run = convert(dir, {"n_layer=1"});
  ASSERT_EQ(run.error_log, "");
  const IndexFile index = decode_index_file(dir / "out/f.qvi");
  ASSERT_TRUE(index.whole);
  // Divided by coordinates, x would split at (89 + 100) / 2 = 94.5, and the first corners at x =
  // 100 and 99 would both fall in the upper half, leaving sub-volume 0 empty.
  EXPECT_EQ(index.nodes[0], 12);  // sub-volume 0 holds both cells
  std::vector<float> coords = floats(dir, "f_coord.dat");
  // Stops the test here on a short file, before the fixed indices below read past the end.
  ASSERT_EQ(coords.size(), 36u);
  EXPECT_EQ(coords[0], 100.0f);
  // Entry 33 = 3 * 11 is the x of the last node, 100 - 11.
  EXPECT_EQ(coords[33], 89.0f);
  EXPECT_EQ(box_of(index, 0), (std::vector<float>{89, 0, 0, 100, 1, 1}));
}

TEST(FieldConversion, GeometryFileAndPerStepVariableFiles) {
  TempDir dir;
  std::vector<float> xyz;
  for (int n = 0; n < 8; ++n) xyz.insert(xyz.end(), {float(n % 2), float((n / 2) % 2), float(n / 4)});
  write_file(dir / "grid.geo", ensight_geometry("cube", 2, 2, 2, xyz));
  // The header text names no coordinate or value files; those come from geom_file and in_prefix in
  // the parameters.
  write_file(dir / "grid.fld", fld_header_text(FldHeader{}) + "min_ext=0 0 0\nmax_ext= 1 1 1\n");
  for (int s = 3; s <= 4; ++s) {
    std::vector<float> v;
    for (int n = 0; n < 8; ++n) v.push_back(float(n * s));
    char name[32];
    // The step is padded to five digits, so the loop writes var00003.dat and var00004.dat. No
    // earlier step has a file, hence the start_step=3 below.
    std::snprintf(name, sizeof name, "var%05d.dat", s);
    write_file(dir / name, ensight_variable(v));
  }
  RunResult run = convert(dir, {"geom_file=grid.geo", "in_prefix=var", "in_suffix=.dat", "start_step=3",
                                "end_step=4", "n_layer=0"});
  ASSERT_EQ(run.error_log, "");
  EXPECT_EQ(floats(dir, "f_coord.dat"), xyz);
  // Values n * 4 under the name 00004 show that the output keeps the input's step number instead
  // of counting from 0.
  EXPECT_EQ(floats(dir, "f_00004_value.dat"), (std::vector<float>{0, 4, 8, 12, 16, 20, 24, 28}));
}

TEST(FieldConversion, RepeatBlockReadsStepsFromOneFile) {
  TempDir dir;
  // Two steps of a 2 x 2 x 2 grid back to back in one file, each after a
  // 4-byte record head.
  std::string values;
  for (int s = 0; s < 2; ++s) {
    values += std::string(4, '\0');
    std::vector<float> v;
    for (int n = 0; n < 8; ++n) v.push_back(float(100 * s + n));
    values += binary_of(v);
  }
  write_file(dir / "v.dat", values);
  // Both steps use the same variable line, so the second must go on where the first ended: 4 + 32
  // bytes in, at byte 36, with its values at byte 40 after another skip of 4.
  write_file(dir / "grid.fld", fld_header_text([] {
                                 FldHeader h;
                                 h.field = "uniform";
                                 return h;
                               }()) +
                                   "nstep=2\nDO\nvariable 1 file=v.dat filetype=binary skip=4 close=0\nEOT\nENDDO\n");
  RunResult run = convert(dir, {"n_layer=0", "end_step=1"});
  ASSERT_EQ(run.error_log, "");
  // Were the second record head not skipped, its zero bytes would be read as a leading 0 and push
  // 107 out.
  EXPECT_EQ(floats(dir, "f_00001_value.dat"), (std::vector<float>{100, 101, 102, 103, 104, 105, 106, 107}));
}

// The corners of every cell of a dim1 x dim2 (x dim3) grid in output order.
std::vector<uint32_t> grid_connectivity(int64_t ndim, const int64_t dims[3]) {
  std::vector<uint32_t> connect;
  // A flat grid still has one layer of cells, while dims[2] - 1 would give none for its dims[2] of
  // 1.
  const int64_t layers = ndim == 2 ? 1 : dims[2] - 1;
  const int64_t plane = dims[0] * dims[1];
  for (int64_t k = 0; k < layers; ++k)
    for (int64_t j = 0; j + 1 < dims[1]; ++j)
      for (int64_t i = 0; i + 1 < dims[0]; ++i) {
        const int64_t b = i + dims[0] * j + plane * k;
        // The corners go round the face, not row by row: in a grid 4 nodes wide, b = 0 gives 0, 1,
        // 5, 4.
        const int64_t face[4] = {b, b + 1, b + 1 + dims[0], b + dims[0]};
        for (int64_t c : face) connect.push_back(static_cast<uint32_t>(c));
        if (ndim == 3)
          for (int64_t c : face) connect.push_back(static_cast<uint32_t>(c + plane));
      }
  return connect;
}

TEST(FieldConversion, EveryGridKindInTwoAndThreeDimensions) {
  for (const char* kind : {"uniform", "rectilinear", "irregular"}) {
    for (int64_t ndim : {2, 3}) {
      // A new folder for each combination, so that no output of an earlier one can satisfy the
      // checks.
      TempDir dir;
      FieldDataSet set;
      set.header.ndim = ndim;
      set.header.dims[0] = 4;
      set.header.dims[1] = 3;
      set.header.dims[2] = ndim == 2 ? 1 : 2;
      set.header.nspace = ndim;
      set.header.field = kind;
      const int64_t nodes = set.header.dims[0] * set.header.dims[1] * set.header.dims[2];
      set.min_ext = {-1, -2, -3};
      set.max_ext = {5, 4, 3};
      // The kind is part of the loop condition, so a uniform grid gets no coordinate arrays and is
      // placed by its extents alone.
      for (int64_t a = 0; a < ndim && std::string(kind) != "uniform"; ++a) {
        // An irregular grid has a coordinate for each node on every axis, a rectilinear one only
        // for each grid line across that axis.
        const int64_t count = std::string(kind) == "irregular" ? nodes : set.header.dims[a];
        std::vector<float> values;
        // The squares space the positions unevenly, 0, 0.5, 2, 4.5 on the first axis, so even
        // spacing could not pass; subtracting `a` keeps the axes apart.
        for (int64_t i = 0; i < count; ++i) values.push_back(0.5f * float(i * i) - float(a));
        set.coords.push_back(values);
      }
      std::vector<float> v;
      // Multiples of a quarter are exact in a float, so the comparison below can ask for equality.
      for (int64_t n = 0; n < nodes; ++n) v.push_back(float(n) * 0.25f);
      set.values = {{v}};
      write_field_data_set(dir.path(), "grid.fld", set);
      RunResult run = convert(dir, {"n_layer=0"});
      ASSERT_EQ(run.error_log, "") << kind << " " << ndim;
      EXPECT_EQ(floats(dir, "f_coord.dat"), field_node_coords(set)) << kind << " " << ndim;
      EXPECT_EQ(uints(dir, "f_connect.dat"), grid_connectivity(ndim, set.header.dims)) << kind << " " << ndim;
      EXPECT_EQ(floats(dir, "f_00000_value.dat"), v) << kind << " " << ndim;
    }
  }
}

TEST(FieldConversion, StepsBeyondTheDescriptionFail) {
  TempDir dir;
  // The data set describes step 0 alone, while the run is asked for steps 0 and 1.
  write_field_data_set(dir.path(), "grid.fld", uniform_grid(1));
  RunResult run = convert(dir, {"end_step=1"});
  EXPECT_NE(run.error_log.find("read_filter_fld error.\n"), std::string::npos);
  // The missing index file matters as much as the error line: it keeps a failed run from passing
  // for a complete output set.
  EXPECT_FALSE(file_exists(dir / "out/f.qvi"));
}

}  // namespace
