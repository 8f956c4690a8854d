// The writers on hand-built sub-volumes: descriptor text, value orders,
// geometry encodings, index file layout.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "writers/geometry_writer.h"
#include "writers/local_numbers.h"
#include "writers/kvsml_writer.h"
#include "writers/index_file.h"
#include "writers/layout_groups.h"
#include "writers/layouts.h"
#include "index_file_decoder.h"
#include "pass_records.h"
#include "reader_test.h"
#include "test_support.h"
#include "writers/value_writer.h"

using namespace morv;

namespace {

// A sub-volume of three nodes (mesh nodes 4, 1, 2 in local order) and two
// components: a vector of length 3 and a scalar.
struct ValueFixture {
  PassRecords ctx;
  explicit ValueFixture(const std::string& dir) {
    ctx.param.out_dir = dir;
    ctx.param.out_prefix = "out";
    ctx.mesh.m_nnodes = 5;
    // The vector takes kinds 0 to 2 and the scalar kind 3, so the lengths in m_veclens add up to
    // m_nkinds.
    ctx.variables.m_ncomponents = 2;
    ctx.variables.m_nkinds = 4;
    ctx.variables.m_veclens = {3, 1};
    ctx.variables.m_values.resize(5 * 4);
    // Each value tells where it comes from: the tens are the mesh node and the units the kind, so
    // 42 is kind 2 of node 4.
    for (int n = 0; n < 5; ++n)
      for (int k = 0; k < 4; ++k) ctx.variables.m_values[n * 4 + k] = static_cast<float>(10 * n + k);
    // The nodes are out of ascending order on purpose, so output in mesh order instead of local
    // order would not match.
    ctx.dec.m_subvolume_nodes = {4, 1, 2};
  }
};

std::vector<float> write_and_read(PassRecords& ctx, int64_t component, const std::string& path) {
  BinaryWriter file;
  EXPECT_TRUE(file.open(path));
  EXPECT_TRUE(write_values(ctx.variables, ctx.dec, file, component, 3, 0));
  EXPECT_TRUE(file.close());
  return read_array<float>(path);
}

TEST(WriteValues, OrderFollowsTheComponentSetting) {
  TempDir dir;
  ValueFixture f(dir.path());
  // All kinds, kind after kind.
  EXPECT_EQ(write_and_read(f.ctx, -1, dir / "a"),
            (std::vector<float>{40, 10, 20, 41, 11, 21, 42, 12, 22, 43, 13, 23}));
  // Component 1: the scalar after the vector, one value per node.
  EXPECT_EQ(write_and_read(f.ctx, 1, dir / "b"), (std::vector<float>{43, 13, 23}));
  // Component 0: the vector, node after node.
  EXPECT_EQ(write_and_read(f.ctx, 0, dir / "c"),
            (std::vector<float>{40, 41, 42, 10, 11, 12, 20, 21, 22}));
  // Past the last component: all kinds, node after node.
  EXPECT_EQ(write_and_read(f.ctx, 2, dir / "d"),
            (std::vector<float>{40, 41, 42, 43, 10, 11, 12, 13, 20, 21, 22, 23}));
}

TEST(WriteValuesDeathTest, ComponentPastTheKindsIsACallerMistake) {
  if (!kAssertsOn) GTEST_SKIP() << "asserts are off in this build";
  TempDir dir;
  ValueFixture f(dir.path());
  // Component 1 would now cover kinds 3 to 5, while each node carries only kinds 0 to 3. The
  // assert that stops this has to name m_nkinds, as EXPECT_DEATH matches that text in the error
  // output.
  f.ctx.variables.m_veclens = {3, 3};  // claims more kinds than the nodes carry
  EXPECT_DEATH(write_and_read(f.ctx, 1, dir / "a"), "m_nkinds");
}

TEST(SetValue, VariableMajorRecordWithRoomForEveryKind) {
  TempDir dir;
  ValueFixture f(dir.path());
  std::vector<float> record(12, 0.0f);
  set_value(f.ctx.output(), 3, 0, record.data());
  EXPECT_EQ(record, (std::vector<float>{40, 10, 20, 41, 11, 21, 42, 12, 22, 43, 13, 23}));
  f.ctx.param.component = 1;
  record.assign(12, 0.0f);
  set_value(f.ctx.output(), 3, 0, record.data());
  EXPECT_EQ(record,
            (std::vector<float>{0, 0, 0, 0, 0, 0, 0, 0, 0, 43, 13, 23}));
}

TEST(WriteKvsmlValue, EmptySubVolumeGetsEmptyFile) {
  TempDir dir;
  ValueFixture f(dir.path());
  ASSERT_TRUE(write_kvsml_value(f.ctx.output(), BlockTotals{}, 7, 2, 8, 0, 0, nullptr));
  EXPECT_TRUE(file_exists(dir / "out_00007_0000002_0000008_value.dat"));
  EXPECT_EQ(read_file(dir / "out_00007_0000002_0000008_value.dat"), "");
}

TEST(WriteValuePerVol, WritesTheRecordAtItsPlaceInTheGroupFile) {
  TempDir dir;
  ValueFixture f(dir.path());
  write_file(dir / "group.dat", "head");
  PositionedWriter file;
  ASSERT_TRUE(file.open_existing(dir / "group.dat"));
  ASSERT_TRUE(write_value_per_vol(f.ctx.output(), file, 8, 3, 0));
  ASSERT_TRUE(write_value_per_vol(f.ctx.output(), file, 8, 0, 0));  // no nodes, no record
  ASSERT_TRUE(file.close());
  const std::string bytes = read_file(dir / "group.dat");
  ASSERT_EQ(bytes.size(), 8u + 12 * 4);
  EXPECT_EQ(bytes.substr(0, 8), std::string("head\0\0\0\0", 8));
  std::vector<float> record(12);
  std::memcpy(record.data(), bytes.data() + 8, 12 * sizeof(float));
  EXPECT_EQ(record, (std::vector<float>{40, 10, 20, 41, 11, 21, 42, 12, 22, 43, 13, 23}));
}

TEST(WriteKvsmlXmls, DescriptorTextAndNames) {
  TempDir dir;
  PassRecords ctx;
  ctx.param.out_dir = dir.path();
  ctx.param.out_prefix = "out";
  ctx.mesh.m_element_type = kTetrahedron;
  ctx.variables.m_nkinds = 4;
  ASSERT_TRUE(write_kvsml_xmls(ctx.output(), BlockTotals{}, 3, 2, 8, 17, 9));
  EXPECT_EQ(read_file(dir / "out_00003_0000002_0000008.kvsml"),
            "<?xml version=\"1.0\" ?>\n"
            "<KVSML>\n"
            "    <Object type=\"UnstructuredVolumeObject\">\n"
            "        <UnstructuredVolumeObject cell_type=\"tetrahedra\">\n"
            "            <Node nnodes=\"9\">\n"
            "                <Value veclen=\"4\">\n"
            "                    <DataArray type=\"float\" file=\"out_00003_0000002_0000008_value.dat\" format=\"binary\" />\n"
            "                </Value>\n"
            "                <Coord>\n"
            "                    <DataArray type=\"float\" file=\"out_0000002_0000008_coord.dat\" format=\"binary\" />\n"
            "                </Coord>\n"
            "            </Node>\n"
            "            <Cell ncells=\"17\">\n"
            "                <Connection>\n"
            "                    <DataArray type=\"uint\"  file=\"out_0000002_0000008_connect.dat\" format=\"binary\" />\n"
            "                </Connection>\n"
            "            </Cell>\n"
            "        </UnstructuredVolumeObject>\n"
            "    </Object>\n"
            "</KVSML>\n");
}

TEST(WriteKvsmlXmls, CellTypeLineAndVectorLength) {
  // Two components, a vector of length 3 and a scalar: the vector length is
  // the number of values per node that the value file holds.
  const struct {
    int element_type;
    int64_t component;
    const char* cell_line;
    const char* value_line;
  } cases[] = {
      {2, -1, "cell_type=\"triangle\"", "<Value veclen=\"4\">"},
      {3, 0, "cell_type=\"quadratic\"", "<Value veclen=\"3\">"},
      {4, 1, "cell_type=\"tetrahedra\"", "<Value veclen=\"1\">"},
      {11, 5, "cell_type=\"quadratic tetrahedra\"", "<Value veclen=\"4\">"},
      {13, -1, "cell_type=\"unknown\"", "<Value veclen=\"4\">"},
      {14, -1, "cell_type=\"quadratic hexahedra\"", "<Value veclen=\"4\">"},
  };
  for (const auto& c : cases) {
    TempDir dir;
    PassRecords ctx;
    ctx.param.out_dir = dir.path();
    ctx.param.component = c.component;
    ctx.mesh.m_element_type = static_cast<int8_t>(c.element_type);
    ctx.variables.m_nkinds = 4;
    ctx.variables.m_ncomponents = 2;
    ctx.variables.m_veclens = {3, 1};
    ASSERT_TRUE(write_kvsml_xmls(ctx.output(), BlockTotals{}, 0, 1, 1, 0, 0));
    std::string text = read_file(dir / "_00000_0000001_0000001.kvsml");
    EXPECT_NE(text.find(c.cell_line), std::string::npos) << c.element_type;
    EXPECT_NE(text.find(c.value_line), std::string::npos) << c.element_type;
  }
}

TEST(WriteKvsmlXmls, MissingDirectoryFails) {
  TempDir dir;
  LogsIn logs(dir.path());
  PassRecords ctx;
  ctx.param.out_dir = dir / "absent";
  EXPECT_FALSE(write_kvsml_xmls(ctx.output(), BlockTotals{}, 0, 1, 1, 0, 0));
  EXPECT_EQ(logs.error_log(), " can not open " + (dir / "absent") + "/_00000_0000001_0000001.kvsml: No such file or directory.\n");
}

// Writes the geometry files of sub-volume v, its nodes numbered as the
// layouts number them. False when the numbering or the writing failed.
bool write_numbered_geom(PassRecords& ctx, const SubVolume& v) {
  NodeNumbering numbering;
  LocalNumbers numbers(numbering);
  GeometryBuffers buffers;
  return numbering.plan(ctx.dec, {v}, ctx.mesh.m_nnodes, v.conns, 1) && numbers.set(ctx.dec, v) &&
         write_geom(ctx.output(), BlockTotals{}, v, numbers, buffers);
}

TEST(WriteGeom, StructuredQuadrilateralsInLocalNumbers) {
  TempDir dir;
  PassRecords ctx;
  ctx.param.out_dir = dir.path();
  ctx.param.out_prefix = "g";
  ctx.mesh.struct_grid = 1;
  ctx.mesh.grid.ndim = 2;
  ctx.mesh.grid.dim1 = 3;
  ctx.mesh.grid.dim2 = 2;
  ctx.mesh.m_nnodes = 6;
  for (int n = 0; n < 6; ++n) ctx.mesh.m_coords.insert(ctx.mesh.m_coords.end(), {float(n % 3), float(n / 3), 0});
  ctx.dec.m_cell_origin = {1, 2};
  ctx.dec.m_subvolume_elems = {0, 1};
  ctx.dec.m_subvolume_nodes = {0, 1, 2, 3, 4, 5};
  ctx.dec.m_subvolume_trans = {1, 2, 3, 4, 5, 6};
  ctx.dec.m_nvolumes = 1;
  ASSERT_TRUE(write_numbered_geom(ctx, SubVolume{0, 0, 6, 2, 8, 0, 0}));
  EXPECT_EQ(read_array<uint32_t>(dir / "g_0000001_0000001_connect.dat"),
            (std::vector<uint32_t>{0, 1, 4, 3, 1, 2, 5, 4}));
  EXPECT_EQ(read_array<float>(dir / "g_0000001_0000001_coord.dat"), ctx.mesh.m_coords);
}

TEST(WriteGeom, MixedElementsTakeTheirOwnNodeCounts) {
  TempDir dir;
  PassRecords ctx;
  ctx.param.out_dir = dir.path();
  ctx.mesh.m_nnodes = 9;
  ctx.mesh.m_coords.assign(27, 0.5f);
  // A tetrahedron, then a pyramid; the sub-volume holds both, its nodes
  // numbered in ascending mesh order.
  ctx.mesh.m_connections = {9, 2, 5, 7, 1, 2, 3, 4, 9};
  ctx.mesh.m_conn_offsets = {0, 4, 9};
  ctx.dec.m_subvolume_elems = {0, 1};
  ctx.dec.m_subvolume_nodes = {0, 1, 2, 3, 4, 6, 8};
  ctx.dec.m_subvolume_trans = {1, 2, 3, 4, 5, 6, 7};
  ctx.dec.m_nvolumes = 1;
  ASSERT_TRUE(write_numbered_geom(ctx, SubVolume{0, 0, 7, 2, 9, 0, 0}));
  EXPECT_EQ(read_array<uint32_t>(dir / "_0000001_0000001_connect.dat"),
            (std::vector<uint32_t>{6, 1, 4, 5, 0, 1, 2, 3, 6}));
  EXPECT_EQ(read_file(dir / "_0000001_0000001_coord.dat").size(), 7u * 12);
}

TEST(WriteGeom, SubVolumeWithoutNodesGetsEmptyFiles) {
  TempDir dir;
  PassRecords ctx;
  ctx.param.out_dir = dir.path();
  ctx.mesh.m_elemcoms = 4;
  ctx.dec.m_nvolumes = 8;
  GeometryBuffers buffers;
  NodeNumbering numbering;
  ASSERT_TRUE(write_geom(ctx.output(), BlockTotals{}, SubVolume{2, 3, 0, 0, 0, 0, 0}, LocalNumbers(numbering), buffers));
  EXPECT_EQ(list_dir(dir.path()),
            (std::vector<std::string>{"_0000003_0000008_connect.dat", "_0000003_0000008_coord.dat"}));
  EXPECT_EQ(read_file(dir / "_0000003_0000008_coord.dat"), "");
}

// An index file of 8 sub-volumes, sub-volume s in leaf s + 1 of the tree,
// and 3 steps of 2 kinds, as dir/run.qvi.part, written through a
// descriptor of it as the run holds it: the longer part file of an earlier
// run there is emptied first.
class WriteQvi : public ReaderTest<PassRecords> {
 protected:
  WriteQvi() {
    ctx.param.out_dir = dir_.path();
    ctx.param.out_prefix = "run";
    ctx.param.file_type = 7;
    ctx.param.start_step = 5;
    ctx.param.end_step = 7;
    ctx.param.out_num = 0;
    ctx.mesh.m_nnodes = 11;
    ctx.mesh.m_nelements = 6;
    ctx.mesh.m_elemtypes = {4, 4, 4, 4, 4, 4};
    ctx.variables.m_nkinds = 2;
    ctx.variables.m_nsteps = 3;
    ctx.dec.m_nvolumes = 8;
    // The root and its eight leaves.
    ctx.dec.m_octree_nodes = 9;
    ctx.dec.m_octree.resize(9);
    for (int i = 0; i < 9; ++i)
      for (int a = 0; a < 3; ++a) {
        // The box of tree node i runs from i to i + 0.5 on every axis, so a box read back tells
        // which tree node it was taken from.
        ctx.dec.m_octree[i].min[a] = float(i);
        ctx.dec.m_octree[i].max[a] = float(i) + 0.5f;
      }
    // The last sub-volume is empty, and its zero counts must still take up their place in the
    // file.
    ctx.dec.m_nodes_per_subvolume = {1, 2, 3, 4, 5, 6, 7, 0};
    ctx.dec.m_elems_per_subvolume = {8, 7, 6, 5, 4, 3, 2, 0};
    // One entry per step and kind, 3 * 2 = 6, in the order in which the file lists them.
    ctx.variables.m_value_min = {1, 2, 3, 4, 5, 6};
    ctx.variables.m_value_max = {10, 20, 30, 40, 50, 60};
    ctx.variables.mt_nullflag.assign(6, 0);
    ctx.variables.mt_nulldata.assign(6, 0);
  }

  // Block `totals.block` of the data set: its geometry's part of the index
  // file, then its value ranges.
  void write_index(BlockTotals& totals) {
    const float min[3] = {-1, -2, -3};
    const float max[3] = {1, 2, 3};
    if (totals.first_block()) write_file(index_path(), std::string(1000, 'x'));
    PassOutput out = ctx.output();
    out.index_part_fd = open(index_path().c_str(), O_WRONLY | O_CLOEXEC);
    ASSERT_GE(out.index_part_fd, 0);
    EXPECT_TRUE(write_qvi(out, totals, min, max));
    EXPECT_TRUE(write_qvi_value(out, totals));
    close(out.index_part_fd);
  }
  void write_index() {
    BlockTotals one_block;
    write_index(one_block);
  }
  std::string index_path() const { return in_dir("run.qvi.part"); }
};

TEST_F(WriteQvi, LayoutOfTheIndexFile) {
  ASSERT_NO_FATAL_FAILURE(write_index());
  // The header takes 60 bytes: nine 4-byte counts and the six floats of the mesh box. Each
  // sub-volume adds 32, two counts and six box floats, and each kind of each step adds 8 for its
  // minimum and maximum, 364 bytes in all.
  ASSERT_EQ(read_file(index_path()).size(), 60u + 32 * 8 + 8 * 3 * 2);
  const IndexFile index = decode_index_file(index_path());
  ASSERT_TRUE(index.whole);
  // In order: nodes, elements, element type, layout, out_num, kinds, first step, last step,
  // sub-volumes. File type 7 appears here as layout 2.
  EXPECT_EQ(header_counts(index), (std::vector<int32_t>{11, 6, 4, 2, 0, 2, 5, 7, 8}));
  EXPECT_EQ(std::vector<float>(index.min, index.min + 3), (std::vector<float>{-1, -2, -3}));
  EXPECT_EQ(std::vector<float>(index.max, index.max + 3), (std::vector<float>{1, 2, 3}));
  EXPECT_EQ(index.nodes, (std::vector<int32_t>{1, 2, 3, 4, 5, 6, 7, 0}));
  EXPECT_EQ(index.elements, (std::vector<int32_t>{8, 7, 6, 5, 4, 3, 2, 0}));
  // Sub-volume 1 is leaf 2.
  EXPECT_EQ(box_of(index, 1), (std::vector<float>{2, 2, 2, 2.5f, 2.5f, 2.5f}));
  // The minimum and maximum of each entry stand side by side, although they are kept in two
  // separate arrays in memory.
  EXPECT_EQ(index.ranges, (std::vector<float>{1, 10, 2, 20, 3, 30, 4, 40, 5, 50, 6, 60}));
}

// Blocks that share the sub-volumes: nothing is written before the last
// block, which writes the counts summed, the boxes and the value ranges
// widened; the descriptor of a sub-volume counts every block.
TEST_F(WriteQvi, BlocksThatShareTheSubvolumesAreWrittenWithTheLast) {
  BlockTotals totals;
  totals.shared = true;
  totals.nblocks = 2;
  ASSERT_NO_FATAL_FAILURE(write_index(totals));
  EXPECT_EQ(read_file(index_path()), std::string(1000, 'x'));
  totals.block = 1;
  ctx.mesh.m_nnodes = 4;
  ctx.mesh.m_nelements = 2;
  ctx.dec.m_nodes_per_subvolume = {0, 0, 0, 0, 0, 0, 0, 4};
  ctx.dec.m_elems_per_subvolume = {0, 0, 0, 0, 0, 0, 0, 2};
  ctx.dec.m_octree[8].max[0] = 20;
  ctx.variables.m_value_min = {0, 3, 3, 3, 3, 3};
  ctx.variables.m_value_max = {3, 30, 30, 30, 30, 70};
  ASSERT_NO_FATAL_FAILURE(write_index(totals));
  const IndexFile index = decode_index_file(index_path());
  ASSERT_TRUE(index.whole);
  EXPECT_EQ(header_counts(index), (std::vector<int32_t>{15, 8, 4, 2, 0, 2, 5, 7, 8}));
  EXPECT_EQ(index.nodes, (std::vector<int32_t>{1, 2, 3, 4, 5, 6, 7, 4}));
  EXPECT_EQ(index.elements, (std::vector<int32_t>{8, 7, 6, 5, 4, 3, 2, 2}));
  EXPECT_EQ(box_of(index, 7), (std::vector<float>{8, 8, 8, 20, 8.5f, 8.5f}));
  EXPECT_EQ(index.ranges, (std::vector<float>{0, 10, 2, 30, 3, 30, 3, 40, 3, 50, 3, 70}));
  ASSERT_TRUE(write_kvsml_xmls(ctx.output(), totals, 5, 8, 8, 2, 4));
  EXPECT_NE(read_file(in_dir("run_00005_0000008_0000008.kvsml")).find("<Node nnodes=\"4\">"), std::string::npos);
  ASSERT_TRUE(write_kvsml_xmls(ctx.output(), totals, 5, 1, 8, 0, 0));
  const std::string first = read_file(in_dir("run_00005_0000001_0000008.kvsml"));
  EXPECT_NE(first.find("<Node nnodes=\"1\">"), std::string::npos) << first;
  EXPECT_NE(first.find("<Cell ncells=\"8\">"), std::string::npos) << first;
}

// The run log tells when the totals are written and let go for a data set
// whose blocks share the sub-volumes, also of one block, and for no other.
TEST_F(WriteQvi, TheDataSetsKindDecidesTheLinesOfTheTotals) {
  for (const bool shared : {false, true}) {
    const size_t before = run_log().size();
    BlockTotals totals;
    totals.shared = shared;
    ctx.param.end_step = 5;
    ctx.variables.m_nsteps = 1;
    ASSERT_NO_FATAL_FAILURE(write_index(totals));
    end_kvsml_xmls(ctx.output(), totals, 5);
    const std::string log = run_log().substr(before);
    for (const char* line : {" write_qvi_multi ONE TIME FREE\n", " write_qvi_value_multi ONE TIME FREE\n",
                             " write_kvsml_xmls_multi ONE TIME FREE\n", " Write_qvi_value "}) {
      EXPECT_EQ(log.find(line) != std::string::npos, shared) << shared << line;
    }
  }
}

// The filter's own reader of index files reads what the tests' decoder
// reads, and refuses a file cut in its header, its sub-volumes or its ranges.
TEST_F(WriteQvi, ReadIndexFileAgreesWithTheDecoderAndRefusesCutFiles) {
  ASSERT_NO_FATAL_FAILURE(write_index());
  const IndexFile expected = decode_index_file(index_path());
  ASSERT_TRUE(expected.whole);
  IndexFileContents read;
  ASSERT_TRUE(read_index_file(index_path(), read)) << error_log();
  EXPECT_EQ((std::vector<int32_t>{int32_t(read.mesh.nnodes), int32_t(read.mesh.nelements), read.element_type,
                                  read.layout, read.out_num, read.nkinds, read.start_step, read.end_step,
                                  read.nvolumes}),
            header_counts(expected));
  for (int a = 0; a < 3; ++a) {
    EXPECT_EQ(read.mesh.min[a], expected.min[a]) << a;
    EXPECT_EQ(read.mesh.max[a], expected.max[a]) << a;
  }
  // The reader holds the counts in 64 bits and the tests' decoder in 32, so they are widened
  // before the comparison.
  EXPECT_EQ(read.mesh.nodes, std::vector<int64_t>(expected.nodes.begin(), expected.nodes.end()));
  EXPECT_EQ(read.mesh.elems, std::vector<int64_t>(expected.elements.begin(), expected.elements.end()));
  EXPECT_EQ(read.mesh.boxes, expected.boxes);
  EXPECT_EQ(read.ranges, expected.ranges);
  EXPECT_EQ(error_log(), "");

  const std::string bytes = read_file(index_path());
  // Byte 30 is inside the 60-byte header, byte 160 inside the sub-volumes, which end at 316, and
  // the last cut takes only the final float of the ranges.
  for (size_t cut : {size_t{30}, size_t{60 + 100}, bytes.size() - 4}) {
    // Each round writes over the same file from the full copy in `bytes`, so the cuts do not build
    // on one another.
    write_file(index_path(), bytes.substr(0, cut));
    EXPECT_FALSE(decode_index_file(index_path()).whole) << cut;
    // The error log grows from round to round, so only what this read adds is looked at.
    const size_t before = error_log().size();
    IndexFileContents contents;
    EXPECT_FALSE(read_index_file(index_path(), contents)) << cut;
    const std::string error = error_log_since(before);
    // Exactly one line per refused file: a second message for the same cut would fail here.
    EXPECT_EQ(std::count(error.begin(), error.end(), '\n'), 1) << error;
    EXPECT_NE(error.find(index_path()), std::string::npos) << error;
  }
}

// Whether a name is one of a pass's: the sub-volume, group, step and kind
// numbers in range, the sub-volume count of the pass, the layout's own
// files; a step of -1 is written "-0001".
TEST(PassNames, HoldTheNamesOfTheirLayout) {
  PassNames pass;
  pass.names = OutputNames{"out", "run"};
  pass.nvolumes = 8;
  pass.start_step = -1;
  pass.end_step = 2;
  pass.step_part_kinds = 2;
  const struct {
    int8_t file_type;
    int64_t out_num;
    const char* name;
    bool held;
  } cases[] = {
      {0, 0, "run.qvi", true},
      {0, 0, "run.qvi.part", true},
      {0, 0, "box.qvi", false},
      {0, 0, "run_0000001_0000008_coord.dat", true},
      {0, 0, "run_0000008_0000008_connect.dat", true},
      {0, 0, "run_0000009_0000008_coord.dat", false},
      {0, 0, "run_0000001_0000064_coord.dat", false},
      {0, 0, "run_-0001_0000003_0000008_value.dat", true},
      {0, 0, "run_00002_0000003_0000008.kvsml", true},
      {0, 0, "run_00003_0000003_0000008.kvsml", false},
      {0, 0, "run_00001_value.001.tmp", true},
      {0, 0, "run_00001_value.002.tmp", false},
      {0, 0, "run_coord.dat", false},
      {1, 3, "run_0000002_0000003.dat", true},
      {1, 3, "run_0000004_0000003.dat", false},
      {1, 3, "run_0000002_0000008.dat", false},
      {2, 0, "run_coord.dat", true},
      {2, 0, "run_connect.dat", true},
      {2, 0, "run_00000_value.dat", true},
      {2, 0, "run_00005_value.dat", false},
      {2, 0, "run_0000001_0000008_coord.dat", false},
      {7, 0, "run.qvi", true},
      {7, 0, "run_coord.dat", false},
  };
  for (const auto& c : cases) {
    pass.file_type = c.file_type;
    pass.out_num = c.out_num;
    EXPECT_EQ(pass.holds(c.name), c.held) << static_cast<int>(c.file_type) << " " << c.name;
  }
}

// Where each layout places three sub-volumes of 2, 0 and 3 nodes and 4, 5
// and 6 connectivity entries (the sub-volume without nodes has none in the
// files), steps 1 and 2, two group files for layout 1: the sub-volumes 1
// and 2, and 3.
TEST(LayoutDescription, PlacesTheSubVolumesInTheFilesOfItsLayout) {
  const OutputNames names{"out", "run"};
  LayoutFigures figures;
  figures.out_num = 2;
  figures.nvolumes = 3;
  figures.start_step = 1;
  figures.end_step = 2;
  const int64_t nodes[] = {2, 0, 3};
  const int64_t conns[] = {4, 5, 6};
  const SubVolumeCounts counts =
      count_subvolumes(3, [&](int32_t s) { return nodes[s]; }, [&](int32_t s) { return conns[s]; });
  const struct {
    int32_t layout;
    char part;  // coordinates, connectivity, values at step 2 of 2 per node
    int32_t s;
    FileSpan span;
  } cases[] = {
      {0, 'x', 0, {"run_0000001_0000003_coord.dat", 0, 24}},
      {0, 'c', 1, {"run_0000002_0000003_connect.dat", 0, 0}},
      {0, 'v', 2, {"run_00002_0000003_0000003_value.dat", 0, 24}},
      // Group 1: its range, then connectivity and coordinates of sub-volume
      // 1 (48 bytes of geometry, 2 nodes); its values at step 1, then 2.
      {1, 'c', 0, {"run_0000001_0000002.dat", 8, 16}},
      {1, 'x', 0, {"run_0000001_0000002.dat", 24, 24}},
      {1, 'v', 0, {"run_0000001_0000002.dat", 48 + 16, 16}},
      {1, 'v', 1, {"run_0000001_0000002.dat", 48 + 16 + 16, 0}},
      // Group 2: 68 bytes of geometry, 3 nodes.
      {1, 'c', 2, {"run_0000002_0000002.dat", 8, 24}},
      {1, 'x', 2, {"run_0000002_0000002.dat", 32, 36}},
      {1, 'v', 2, {"run_0000002_0000002.dat", 68 + 24, 24}},
      {2, 'x', 2, {"run_coord.dat", 24, 36}},
      {2, 'c', 2, {"run_connect.dat", 16, 24}},
      {2, 'v', 2, {"run_00002_value.dat", 16, 24}},
  };
  for (const auto& c : cases) {
    const LayoutDescription& layout = layout_description(c.layout);
    const FileSpan span = c.part == 'x'   ? layout.coord_span(names, figures, counts, c.s)
                          : c.part == 'c' ? layout.connect_span(names, figures, counts, c.s)
                                          : layout.value_span(names, figures, counts, 2, c.s, 2);
    EXPECT_EQ(span.name, c.span.name) << c.layout << c.part << c.s;
    EXPECT_EQ(span.offset, c.span.offset) << c.layout << c.part << c.s;
    EXPECT_EQ(span.bytes, c.span.bytes) << c.layout << c.part << c.s;
  }
  EXPECT_EQ(layout_description(0).files(figures, 2), 18);
  EXPECT_EQ(layout_description(1).files(figures, 2), 2);
  EXPECT_EQ(layout_description(2).files(figures, 2), 4);
  for (int32_t code : {0, 1, 2}) EXPECT_EQ(layout_description(code).code(), code);
  // A file_type that names no layout is recorded as layout 2.
  EXPECT_EQ(layout_description(7).code(), 2);
}

// The index file records file_number as given, but the group files' count
// as dealt: 0, or more than the 8 sub-volumes, gives one per sub-volume.
TEST(LayoutDescription, RecordsTheFileNumberOfItsFiles) {
  const struct {
    int32_t layout;
    int64_t out_num;
    int64_t recorded;
  } cases[] = {{0, 0, 0}, {0, 20, 20}, {1, 0, 8}, {1, 3, 3}, {1, 8, 8}, {1, 20, 8}, {2, 20, 20}};
  for (const auto& c : cases)
    EXPECT_EQ(layout_description(c.layout).file_number(c.out_num, 8), c.recorded) << c.layout << ' ' << c.out_num;
}

// The groups deal 7 sub-volumes like cards, the first ones one more; an
// index file of more groups than sub-volumes leaves the last ones empty.
TEST(LayoutDescription, GroupsDealTheSubVolumes) {
  LayoutFigures figures;
  figures.nvolumes = 7;
  figures.out_num = 3;
  const SubVolumeCounts counts = count_subvolumes(7, [](int32_t) { return 1; }, [](int32_t) { return 1; });
  const int32_t firsts[] = {0, 3, 5};
  const int32_t lasts[] = {2, 4, 6};
  for (int64_t g = 0; g < 3; ++g) {
    const GroupPlace group = group_place(figures, counts, g);
    EXPECT_EQ(group.first, firsts[g]);
    EXPECT_EQ(group.last, lasts[g]);
    EXPECT_EQ(group.nodes, group.last - group.first + 1);
    EXPECT_EQ(group.geometry_bytes, 8 + 16 * group.nodes);
    for (int32_t s = group.first; s <= group.last; ++s) EXPECT_EQ(group_of(figures, s), g) << s;
  }
  figures.out_num = 9;
  const GroupPlace past = group_place(figures, counts, 8);
  EXPECT_EQ(past.first, 7);
  EXPECT_EQ(past.last, 6);
  EXPECT_EQ(past.geometry_bytes, 8);
  EXPECT_EQ(past.nodes, 0);
  EXPECT_EQ(group_of(figures, 6), 6);
}

}  // namespace
