// morv_inspect verify on real conversions, whole and with planted faults,
// and every command on hostile index files.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <functional>

#include "conversion_fixture.h"
#include "fld_fixture.h"
#include "index_file_decoder.h"
#include "test_support.h"

using namespace morv;

namespace {

// Relative to the folder that run_inspect is given, so expected messages read "out/run.qvi"
// without a temporary path; the tests open the same file as dir / kIndex.
const char kIndex[] = "out/run.qvi";
// Where the sub-volume boxes of an index of 8 sub-volumes start.
const size_t kBoxes = 60 + 8 * 8;

// Overwrites the bytes of `value` at `offset` of the file.
template <class T>
void patch(const std::string& path, size_t offset, const T& value) {
  std::string bytes = read_file(path);
  // Without this bound a value that straddles the end would lengthen the file, and verify would
  // meet a size fault instead of the planted one. A failure returns from patch alone, not from the
  // calling test.
  ASSERT_LE(offset + sizeof value, bytes.size()) << path;
  bytes.replace(offset, sizeof value, reinterpret_cast<const char*>(&value), sizeof value);
  write_file(path, bytes);
}

// Drops 4 bytes, one float32, so the size misses the implied one by just that: 17 nodes x 2 values
// x 4 bytes = 136 becomes 132.
void cut_last_value(const std::string& path) {
  std::string bytes = read_file(path);
  // Sizes are unsigned: for a shorter file the subtraction below would wrap around and substr
  // would keep the file whole.
  ASSERT_GE(bytes.size(), 4u) << path;
  write_file(path, bytes.substr(0, bytes.size() - 4));
}

TEST(Verify, PassesOnEveryLayout) {
  for (const char* layout : {"file_type=0", "file_type=1", "file_type=2"}) {
    for (const char* component : {"component=-1", "component=1"}) {
      TempDir dir;
      ASSERT_EQ(convert_tetra_box(dir, {layout, component, "file_number=3"}).status, 0) << layout;
      RunResult run = run_inspect(dir.path(), {"verify", kIndex});
      EXPECT_EQ(run.status, 0) << layout << " " << component << "\n" << run.err;
      EXPECT_EQ(run.err, "") << layout << " " << component;
      // "file_type=" has 10 characters, so index 10 is the digit; this holds for one-digit layouts
      // only.
      const int code = layout[10] - '0';
      EXPECT_EQ(run.out, "out/run.qvi: complete and consistent: 8 sub-volumes, 2 steps, layout " +
                             std::to_string(code) + "\n");
    }
  }
}

// Sub-volume 1 of the box at depth 1: the octant at the origin.
const char kCoord1[] = "out/run_0000001_0000008_coord.dat";
// Holds uint32_t node numbers that are local to the sub-volume and start at 0, so with 17 nodes
// the largest valid entry is 16.
const char kConnect1[] = "out/run_0000001_0000008_connect.dat";
// The first number is the step, here the later of the two. Coordinate and connectivity names have
// none, as one geometry serves every step.
const char kValue1[] = "out/run_00001_0000001_0000008_value.dat";
const char kDescriptor1[] = "out/run_00000_0000001_0000008.kvsml";

// Each case converts afresh, plants one fault and expects status 1, a line that names the fault
// and a count of problems. The offsets follow the index's form: 36 bytes of header integers, 24 of
// bounding box, then for 8 sub-volumes 32 bytes of node counts, 32 of element counts and 192 of
// boxes. Boxes thus start at 124 and value ranges at 316, which is 60 + 32 * 8.
TEST(Verify, ReportsPlantedFaults) {
  // In the header, byte 0 holds the mesh's node total, 4 its element total and 16 the group count.
  // Element counts must add up to the total: sub-volume 1 has 19 of the 40, so a 6 in its place
  // gives 27. In a box the three minima come first, so + 8 is the minimum z and + 12 the maximum
  // x.
  const struct {
    const char* layout;
    const char* what;
    std::function<void(const TempDir&)> plant;
    std::string line;  // one line of standard error
    // More than 1 where one wrong number contradicts several files: 10 nodes instead of 17 make
    // the coordinates 120 bytes instead of 204 and change the implied size of the value files too.
    int problems = 1;
  } cases[] = {
      {"file_type=0", "a missing coordinate file", [](const TempDir& d) { unlink((d / kCoord1).c_str()); },
       "out/run_0000001_0000008_coord.dat: missing\n"},
      {"file_type=0", "a truncated value file", [](const TempDir& d) { cut_last_value(d / kValue1); },
       "out/run_00001_0000001_0000008_value.dat: 132 bytes, where the index implies 136 (sub-volume 1 at step 1: "
       "17 nodes of 2 values)\n"},
      {"file_type=2", "a truncated step file", [](const TempDir& d) { cut_last_value(d / "out/run_00001_value.dat"); },
       "out/run_00001_value.dat: 468 bytes, where the index implies 472 (step 1: 2 values per node)\n"},
      {"file_type=1", "a truncated group file", [](const TempDir& d) { cut_last_value(d / "out/run_0000003_0000003.dat"); },
       "out/run_0000003_0000003.dat: 436 bytes, where the index implies 440 (sub-volumes 7 to 8: 248 bytes of "
       "geometry, 2 steps of 2 values per node)\n"},
      {"file_type=0", "a wrong node count in the index",
       [](const TempDir& d) { patch<int32_t>(d / kIndex, 60, 10); },
       "out/run_0000001_0000008_coord.dat: 204 bytes, where the index implies 120 (sub-volume 1: 10 nodes)\n", 6},
      {"file_type=2", "a wrong element count in the index",
       [](const TempDir& d) { patch<int32_t>(d / kIndex, 60 + 4 * 8, 6); },
       "out/run.qvi: the sub-volumes hold 27 elements, the mesh 40\n", 2},
      {"file_type=2", "a node total below the largest sub-volume count",
       [](const TempDir& d) { patch<int32_t>(d / kIndex, 0, 16); },
       "out/run.qvi: sub-volume 1 has 17 nodes, more than the mesh's 16\n"},
      {"file_type=2", "an element total of 2147483647",
       [](const TempDir& d) { patch<int32_t>(d / kIndex, 4, 0x7fffffff); },
       "out/run.qvi: the sub-volumes hold 40 elements, the mesh 2147483647\n"},
      {"file_type=2", "a box that passes the bounding box's maximum",
       [](const TempDir& d) { patch<float>(d / kIndex, kBoxes + 24 * 7 + 12, 2.5f); },
       "out/run.qvi: the box of sub-volume 8, (0, 0, 1) to (2.5, 1, 2), is not inside the bounding box (0, 0, 0) to "
       "(2, 2, 2)\n"},
      {"file_type=0", "a box below the bounding box's minimum",
       [](const TempDir& d) { patch<float>(d / kIndex, kBoxes + 8, -0.25f); },
       "out/run.qvi: the box of sub-volume 1, (0, 0, -0.25) to (1, 1, 1), is not inside the bounding box (0, 0, 0) to "
       "(2, 2, 2)\n"},
      // Also: the folder lacks the files of 9 groups, and the 3 it has are
      // not the index's.
      {"file_type=1", "more groups than sub-volumes", [](const TempDir& d) { patch<int32_t>(d / kIndex, 16, 9); },
       "out/run.qvi: 9 group files for 8 sub-volumes: there are no more groups than sub-volumes\n", 5},
      {"file_type=0", "a connectivity entry out of range", [](const TempDir& d) { patch<uint32_t>(d / kConnect1, 8, 17); },
       "out/run_0000001_0000008_connect.dat: connectivity entry 2 of sub-volume 1 is 17, not below its 17 nodes.\n"},
      {"file_type=2", "a connectivity entry out of range", [](const TempDir& d) {
         // This layout keeps the connectivity of all sub-volumes in one file; byte 4 is entry 1 of
         // the first, counted from 0.
         patch<uint32_t>(d / "out/run_connect.dat", 4, 1000); },
       "out/run_connect.dat: connectivity entry 1 of sub-volume 1 is 1000, not below its 17 nodes.\n"},
      {"file_type=0", "a descriptor that miscounts",
       [](const TempDir& d) {
         std::string text = read_file(d / kDescriptor1);
         // Both texts are 11 characters long, so the file keeps its size and the fault shows in
         // the text alone. If the count were not found, replace would throw on npos.
         text.replace(text.find("nnodes=\"17\""), 11, "nnodes=\"16\"");
         write_file(d / kDescriptor1, text);
       },
       "out/run_00000_0000001_0000008.kvsml: line 5 reads \"            <Node nnodes=\"16\">\", where the index "
       "implies \"            <Node nnodes=\"17\">\"\n"},
      {"file_type=2", "a lone part file",
       [](const TempDir& d) { std::rename((d / kIndex).c_str(), (d / "out/run.qvi.part").c_str()); },
       "out/run.qvi.part: incomplete: the run that wrote it did not finish (there is no out/run.qvi)\n"},
      {"file_type=2", "a part file beside the index",
       [](const TempDir& d) { write_file(d / "out/run.qvi.part", read_file(d / kIndex).substr(0, 60 + 32 * 8)); },
       "out/run.qvi: a later run over this output set did not finish: out/run.qvi.part is beside it\n"},
      {"file_type=2", "an index without value ranges",
       [](const TempDir& d) { write_file(d / kIndex, read_file(d / kIndex).substr(0, 60 + 32 * 8)); },
       "out/run.qvi: incomplete: it holds no value ranges, the run that wrote it stopped before its end\n"},
  };
  for (const auto& c : cases) {
    TempDir dir;
    ASSERT_EQ(convert_tetra_box(dir, {c.layout, "file_number=3"}).status, 0) << c.what;
    c.plant(dir);
    RunResult run = run_inspect(dir.path(), {"verify", kIndex});
    EXPECT_EQ(run.status, 1) << c.what;
    EXPECT_NE(run.err.find(c.line), std::string::npos) << c.what << "\n" << run.err;
    // The summary names the file that was judged: the part file where the expected line starts
    // with its name, otherwise the index. With both files present the line starts with
    // "out/run.qvi:", so the index is named.
    EXPECT_EQ(run.out, "out/" + std::string(c.line.rfind("out/run.qvi.part:", 0) == 0 ? "run.qvi.part" : "run.qvi") + ": " +
                           std::to_string(c.problems) + (c.problems == 1 ? " problem\n" : " problems\n"))
        << c.what << "\n" << run.err;
  }
}

// The files that an earlier run into the same folder and prefix leaves,
// which the index of the later one does not name, are listed; those of
// other sets beside them are not.
TEST(Verify, ListsTheFilesOfAnEarlierRun) {
  // Names that the two sets share belong to the later run; the others stay behind. Group files
  // carry the group count in their names, so going from 3 groups to 2 leaves all the old ones,
  // while dropping a step in layout 2 leaves that step's file.
  const struct {
    const char* what;
    std::vector<std::string> earlier;  // parameter lines of each run
    std::vector<std::string> later;
    std::vector<std::string> own;     // planted names of the set's layout, listed too
    std::vector<std::string> beside;  // planted names of this prefix in other layouts' forms
  } cases[] = {
      {"layout 0 at depth 2, then 1", {"file_type=0", "n_layer=2"}, {"file_type=0"},
       {"run_00000_value.001.tmp", "run_-0001_0000001_0000008_value.dat"},
       {"run_00001_value.dat", "run_0000001_0000003.dat", "run_1_8_coord.dat"}},
      {"layout 1 in 3 groups, then 2", {"file_type=1", "file_number=3"}, {"file_type=1", "file_number=2"}, {},
       {"run_00001_value.dat", "run_0000001_0000008_coord.dat", "run_1_3.dat"}},
      {"layout 2 of 2 steps, then 1", {"file_type=2"}, {"file_type=2", "end_step=0"}, {},
       {"run_0000001_0000008_coord.dat", "run_00000_0000001_0000008_value.dat", "run_1_value.dat"}},
  };
  // Other prefixes, one of them this one's start, and the passes of a mixed mesh.
  const std::vector<std::string> others = {"run2_0000001_0000008_coord.dat", "run_x_0000001_0000008_coord.dat",
                                           "04-run_0000001_0000064_coord.dat", "04-run_00001_value.dat",
                                           "04-run_0000001_0000003.dat", "04-run.qvi",
                                           "run_00000000001_value.dat"};
  for (const auto& c : cases) {
    // Gets the later run alone and so shows which files that set owns. What the earlier run wrote
    // beyond these, plus the names in own, is what verify has to list.
    TempDir alone;
    ASSERT_EQ(convert_tetra_box(alone, c.later).status, 0) << c.what;
    TempDir dir;
    ASSERT_EQ(convert_tetra_box(dir, c.earlier).status, 0) << c.what;
    const std::vector<std::string> earlier = list_dir(dir / "out");
    ASSERT_EQ(convert_tetra_box(dir, c.later).status, 0) << c.what;
    std::vector<std::string> listed = c.own;
    for (const std::string& name : earlier) {
      // The / binds tighter than +, so the name is appended to the finished path and the slash in
      // "out/" is needed.
      if (!file_exists(alone / "out/" + name)) listed.push_back(name);
    }
    // Standard error is compared as a whole, so the expected lines must stand in verify's order,
    // which is by name.
    std::sort(listed.begin(), listed.end());
    std::string lines;
    for (const std::string& name : listed) lines += "out/" + name + ": not a file of this index, though named like one\n";
    // Planted after both runs, so neither can overwrite or remove them. Names from beside and
    // others must produce no line; the last of others has a step of eleven digits, where these
    // sets write five.
    for (const std::vector<std::string>* names : {&c.own, &c.beside, &others}) {
      for (const std::string& name : *names) write_file(dir / "out/" + name, "");
    }
    RunResult run = run_inspect(dir.path(), {"verify", kIndex});
    EXPECT_EQ(run.status, 1) << c.what;
    EXPECT_EQ(run.err, lines) << c.what;
    EXPECT_EQ(run.out, "out/run.qvi: " + std::to_string(listed.size()) + (listed.size() == 1 ? " problem\n" : " problems\n"))
        << c.what;
  }
}

// A uniform grid's last node, the start plus the count times the spacing
// in float32, may pass its extent by a unit in the last place; its empty
// sub-volumes have the empty box.
TEST(Verify, PassesOnAUniformGridThatRoundsPastItsExtent) {
  // In x, 0.7 + 2 * 0.6 in float32 comes out above 1.9f, so the first sub-volume's box passes the
  // bounding box and verify must still accept it.
  TempDir dir;
  FieldDataSet set;
  set.header.dims[0] = 3;
  set.header.field = "uniform";
  set.min_ext = {0.7f, 0.7f, 0.7f};
  set.max_ext = {1.9f, 1.9f, 1.9f};
  set.values = {{std::vector<float>(12, 1.0f)}};
  write_field_data_set(dir.path(), "grid.fld", set);
  ASSERT_EQ(mkdir((dir / "out").c_str(), 0755), 0);
  ASSERT_EQ(run_with_params(dir.path(), {"field_file=grid.fld", "out_dir=out", "out_prefix=run", "file_type=2",
                                         "n_layer=1"})
                .status,
            0);
  const IndexFile index = decode_index_file(dir / kIndex);
  // These two checks prove that the data still provoke both situations, a maximum x past the
  // extent and an empty sub-volume; without them the test could pass with nothing tested.
  ASSERT_GT(box_of(index, 0)[3], index.max[0]);
  ASSERT_EQ(index.nodes[1], 0);
  RunResult run = run_inspect(dir.path(), {"verify", kIndex});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
}

// An index file made by hand: header, sub-volume part, value ranges.
struct HandIndex {
  // In order: the mesh's node and element totals, element type, layout, group count, values per
  // node, first step, last step, sub-volume count. The vectors below do not follow the last one,
  // so a test can claim more than the file holds.
  int32_t header[9] = {8, 2, 4, 2, 0, 1, 0, 0, 1};
  float box[6] = {0, 0, 0, 1, 1, 1};
  std::vector<int32_t> nodes = {8};
  std::vector<int32_t> elements = {2};
  std::vector<float> boxes = {0, 0, 0, 1, 1, 1};
  // Minimum and maximum of one value in one step. Clearing it gives an index that ends after its
  // boxes.
  std::vector<float> ranges = {0, 1};

  // The order of the loops is the file format. The defaults give 36 + 24 + 4 + 4 + 24 + 8 = 100
  // bytes.
  std::string bytes() const {
    std::string b;
    for (int32_t v : header) put(b, v);
    for (float v : box) put(b, v);
    for (int32_t v : nodes) put(b, v);
    for (int32_t v : elements) put(b, v);
    for (float v : boxes) put(b, v);
    for (float v : ranges) put(b, v);
    return b;
  }
};

TEST(Inspect, HostileIndexFilesGiveAnErrorLine) {
  // A constant expression, so the lambdas can use it without a capture. Steps from -kMax to kMax
  // are 2^32 - 1 in number, more than an int32_t can hold.
  const int32_t kMax = 0x7fffffff;
  // Each sub-volume takes 32 bytes of counts and box, so a count of 1 << 24 calls for 512 MiB from
  // a file of 100 bytes.
  const struct {
    const char* what;
    std::function<std::string()> bytes;
    const char* line;  // standard error of every command
  } cases[] = {
      {"an empty file", [] { return std::string(); },
       "out/run.qvi is not an index file: it is shorter than its header.\n"},
      {"no sub-volumes", [] { HandIndex h; h.header[8] = 0; return h.bytes(); },
       "out/run.qvi is not an index file: its sub-volume count is out of range.\n"},
      {"more sub-volumes than the file holds", [] { HandIndex h; h.header[8] = 1 << 24; return h.bytes(); },
       "out/run.qvi is not an index file: it ends inside its sub-volume part.\n"},
      {"an unknown layout", [] { HandIndex h; h.header[3] = 9; return h.bytes(); },
       "out/run.qvi is not an index file: its layout or group count is out of range.\n"},
      {"an unknown element type", [] { HandIndex h; h.header[2] = 99; return h.bytes(); },
       "out/run.qvi is not an index file: its element type is out of range.\n"},
      {"a negative node count", [] { HandIndex h; h.nodes[0] = -5; return h.bytes(); },
       "out/run.qvi is not an index file: a sub-volume count is negative.\n"},
      {"steps and kinds that overflow", [] {
         // The 8 bytes of ranges are kept and fall far short of these counts, so the file is taken
         // as cut off inside its ranges.
         HandIndex h; h.header[5] = kMax; h.header[6] = -kMax; h.header[7] = kMax; return h.bytes(); },
       "out/run.qvi is not an index file: its value ranges are incomplete.\n"},
      {"counts beyond any file system", [] {
         // With no ranges at all the file gets past the check that stops the case above and
         // reaches the byte total: about 2^32 steps x 2^31 values x 2^31 nodes x 4 bytes = 2^96,
         // beyond 64 bits as well as the limit.
         HandIndex h; h.header[5] = kMax; h.header[6] = -kMax; h.header[7] = kMax; h.nodes[0] = kMax;
         h.ranges.clear(); return h.bytes(); },
       "out/run.qvi is not an index file: its counts imply more than 2^62 bytes of output.\n"},
  };
  for (const auto& c : cases) {
    TempDir dir;
    ASSERT_EQ(mkdir((dir / "out").c_str(), 0755), 0);
    write_file(dir / kIndex, c.bytes());
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"summary", kIndex}, {"summary", "--json", kIndex}, {"verify", kIndex},
          {"export", "-o", "x.vtm", kIndex}}) {
      RunResult run = run_inspect(dir.path(), args);
      EXPECT_EQ(run.status, 1) << c.what << " " << args[0];
      EXPECT_EQ(run.err, c.line) << c.what << " " << args[0];
      EXPECT_EQ(run.out, "") << c.what << " " << args[0];
    }
  }
}

// With 0 values per node no ranges are due, so the index itself decodes. Its one sub-volume
// implies a value file and a descriptor for each of 2^32 - 1 steps, plus coordinates and
// connectivity: 2 * (2^32 - 1) + 2 = 2^33 = 8589934592 files. The one expected line compares this
// total with the folder instead of naming each missing file.
TEST(Inspect, IndexThatImpliesMoreFilesThanTheFolderHolds) {
  TempDir dir;
  ASSERT_EQ(mkdir((dir / "out").c_str(), 0755), 0);
  HandIndex h;
  h.header[3] = 0;
  h.header[5] = 0;
  h.header[6] = -0x7fffffff;
  h.header[7] = 0x7fffffff;
  h.ranges.clear();
  write_file(dir / kIndex, h.bytes());
  RunResult run = run_inspect(dir.path(), {"verify", kIndex});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "out: the index implies 8589934592 files, but the folder holds 3 entries\n");
}

// Status 255 marks a wrong command line, 1 an index that can not be used, 0 a request for help.
// The folder is empty, so the rows with a.qvi also show that arguments are judged before the file
// is opened.
TEST(Inspect, CommandLine) {
  TempDir dir;
  const struct {
    std::vector<std::string> args;
    int status;
    const char* out_start;
    const char* err;
  } cases[] = {
      {{}, 255, "", "usage: morv_inspect COMMAND [OPTIONS] OUT_DIR/PREFIX.qvi\n"},
      {{"--help"}, 0, "usage: morv_inspect COMMAND [OPTIONS] OUT_DIR/PREFIX.qvi\n", ""},
      {{"list", "a.qvi"}, 255, "", "usage: morv_inspect COMMAND [OPTIONS] OUT_DIR/PREFIX.qvi\n"},
      {{"summary", "--help"}, 0, "usage: morv_inspect summary [--json] [--svg FILE] OUT_DIR/PREFIX.qvi\n", ""},
      {{"verify", "--help"}, 0, "usage: morv_inspect verify OUT_DIR/PREFIX.qvi\n", ""},
      {{"export", "--help"}, 0, "usage: morv_inspect export [--step S]", ""},
      {{"render", "--help"}, 0, "usage: morv_inspect render [--step S]", ""},
      {{"verify"}, 255, "", "usage: morv_inspect verify OUT_DIR/PREFIX.qvi\n"},
      {{"verify", "a.qvi", "b.qvi"}, 255, "", "usage: morv_inspect verify OUT_DIR/PREFIX.qvi\n"},
      {{"summary", "--step", "1", "a.qvi"}, 255, "",
       "usage: morv_inspect summary [--json] [--svg FILE] OUT_DIR/PREFIX.qvi\n"},
      {{"export", "a.qvi"}, 255, "",
       "usage: morv_inspect export [--step S] [--node-major] -o FILE.vtm OUT_DIR/PREFIX.qvi\n"},
      {{"export", "--step", "one", "-o", "x.vtm", "a.qvi"}, 255, "",
       "usage: morv_inspect export [--step S] [--node-major] -o FILE.vtm OUT_DIR/PREFIX.qvi\n"},
      {{"verify", "absent.qvi"}, 1, "", "can not open absent.qvi.\n"},
      {{"verify", "absent.txt"}, 1, "", "absent.txt is not named OUT_DIR/PREFIX.qvi.\n"},
  };
  for (const auto& c : cases) {
    RunResult run = run_inspect(dir.path(), c.args);
    const std::string args = c.args.empty() ? "" : c.args[0];
    EXPECT_EQ(run.status, c.status) << args;
    // Searching back from position 0 can match at the start alone, so this is a prefix test, and
    // an empty out_start accepts any output. Standard error is compared in full.
    EXPECT_EQ(run.out.rfind(c.out_start, 0), 0u) << args << "\n" << run.out;
    EXPECT_EQ(run.err, c.err) << args;
  }
}

// Both numbers are one past the end, as steps run from 0 to 1 and the 2 values count from 0. The
// status is that of a wrong command line, though it takes the index to find out.
TEST(Inspect, StepAndVariableMustBeInTheSet) {
  TempDir dir;
  ASSERT_EQ(convert_tetra_box(dir, {"file_type=2"}).status, 0);
  RunResult run = run_inspect(dir.path(), {"export", "--step", "2", "-o", "x.vtm", kIndex});
  EXPECT_EQ(run.status, 255);
  EXPECT_EQ(run.err, "--step 2: the steps of out/run.qvi are 0 to 1.\n");
  run = run_inspect(dir.path(), {"render", "--variable", "2", "-o", "x.png", kIndex});
  EXPECT_EQ(run.status, 255);
  EXPECT_EQ(run.err, "--variable 2: the value files of out/run.qvi hold 2 values per node.\n");
}

}  // namespace
