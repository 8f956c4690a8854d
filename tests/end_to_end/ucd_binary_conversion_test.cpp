// Whole conversions of AVS UCD binary data sets by the real binary, with the
// output files checked byte for byte.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <thread>
#include <vector>

#include "index_file_decoder.h"
#include "test_support.h"
#include "ucd_binary_fixture.h"

namespace {

// Two tetrahedra in opposite corners of [0,4]^3: at depth 1 the first goes
// to sub-volume 0 (number 1), the second to sub-volume 5 (number 6). Node
// variable p = node index + 100 * step, element variable e = 1 + step on the
// first tetrahedron and 3 + step on the second.
UcdFixture two_tetrahedra(int step) {
  // Nodes 5 to 8 sit around (4,4,4). The box is [0,4] on each axis and is halved at 2, so both
  // tetrahedra lie clear of the cut and no coordinate falls on the midpoint.
  UcdFixture f;
  f.title = "two tetrahedra";
  f.step_no = step;
  f.node_ids = {1, 2, 3, 4, 5, 6, 7, 8};
  f.coords = {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 4, 4, 4, 3, 4, 4, 4, 3, 4, 4, 4, 3};
  f.element_ids = {1, 2};
  f.materials = {1, 1};
  f.types = {4, 4};
  f.connectivity = {1, 2, 3, 4, 5, 6, 7, 8};
  UcdFixtureComponent p{"p", "Pa", 1, 0, 0, {}, {}};
  // Adding 100 per step keeps the steps apart: step 0 holds 0 to 7 and step 1 holds 100 to 107, so
  // a value record taken from the wrong step can not match by chance.
  for (int i = 0; i < 8; ++i) p.values.push_back(static_cast<float>(i + 100 * step));
  f.node_data.components = {p};
  f.element_data.components = {UcdFixtureComponent{"e", "J", 1, 0, 0, {1.0f + step, 3.0f + step}, {}}};
  return f;
}

// Writes one input file per step, named by the step number in five digits to match the in_prefix
// and in_suffix of params(). The fixture comes from a plain function pointer, so a test can put
// another mesh in place of the two tetrahedra.
void save_steps(const TempDir& dir, int first, int last,
                UcdFixture (*make)(int) = two_tetrahedra) {
  for (int step = first; step <= last; ++step) {
    UcdLayout layout;
    // The flag depends on the first step of this call, not on step 0: for steps 3 to 5 it is off
    // for 3 and on for 4 and 5.
    layout.data_file = step != first;
    char name[32];
    std::snprintf(name, sizeof name, "data_%05d.inp", step);
    save_ucd_binary(dir / name, make(step), layout);
  }
}

// Settings of the runs below: depth 1 unless the test chooses the depth; a
// later line of the same key wins.
std::vector<std::string> params(const std::vector<std::string>& extra) {
  // The defaults cover steps 0 and 1. A test that saves step 0 alone has to pass end_step=0 as
  // well, or the run is asked for a step that has no input file.
  std::vector<std::string> lines = {"in_prefix=data_", "in_suffix=.inp", "out_dir=out",
                                    "out_prefix=run", "start_step=0", "end_step=1"};
  // rfind(key, 0) == 0 is a prefix test. Either key counts as a choice of depth, so a test that
  // passes element_average runs without an n_layer line beside it.
  bool depth_given = false;
  for (const std::string& line : extra)
    depth_given = depth_given || line.rfind("n_layer", 0) == 0 || line.rfind("element_average", 0) == 0;
  if (!depth_given) lines.push_back("n_layer=1");
  // The lines of the test go last because that is what lets them override the defaults above.
  lines.insert(lines.end(), extra.begin(), extra.end());
  return lines;
}

// The result of mkdir is ignored on purpose of reuse: a second call on the same directory finds
// the folder there and goes on, and the files of the earlier run stay in it.
RunResult convert(const TempDir& dir, const std::vector<std::string>& extra, int threads = 0) {
  mkdir((dir / "out").c_str(), 0755);
  return run_with_params(dir.path(), params(extra), threads);
}

// Gives the raw memory of the elements, so expected contents are in the byte order of the machine
// that runs the test. T has to be a plain type such as float or int32_t.
template <class T>
std::string bytes_of(const std::vector<T>& values) {
  return std::string(reinterpret_cast<const char*>(values.data()), values.size() * sizeof(T));
}

const std::vector<float> kCoords1 = {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1};
const std::vector<float> kCoords6 = {4, 4, 4, 3, 4, 4, 4, 3, 4, 4, 4, 3};
// Node numbers start again at 0 in each sub-volume. The second tetrahedron, nodes 5 to 8 of the
// input, therefore has the same connectivity as the first, and one constant serves both.
const std::vector<uint32_t> kConnect = {0, 1, 2, 3};

// The variable-major value record of a sub-volume: p of its four nodes, then e.
std::vector<float> record(int first_node, int step) {
  // first_node is the zero-based index of the tetrahedron's first node, 0 or 4; it also picks the
  // element value. record(4, 1) gives 104, 105, 106, 107 and then 4, 4, 4, 4.
  std::vector<float> values;
  for (int i = 0; i < 4; ++i) values.push_back(static_cast<float>(first_node + i + 100 * step));
  float e = (first_node == 0 ? 1.0f : 3.0f) + step;
  for (int i = 0; i < 4; ++i) values.push_back(e);
  return values;
}

// The first argument is taken by value, so appending to it leaves the shared constants as they
// are.
std::vector<float> concat(std::vector<float> a, const std::vector<float>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

TEST(Conversion, PerSubVolumeFiles) {
  TempDir dir;
  save_steps(dir, 0, 1);
  RunResult run = convert(dir, {"file_type=0"});
  ASSERT_EQ(run.status, 0);
  ASSERT_EQ(run.error_log, "");
  // File names carry the sub-volume's number counted from 1, then the number of sub-volumes, both
  // in seven digits. Geometry is written once and has no step in its name; value files and
  // descriptors put the step in front.
  std::string out = dir / "out";
  EXPECT_EQ(read_file(out + "/run_0000001_0000008_coord.dat"), bytes_of(kCoords1));
  EXPECT_EQ(read_file(out + "/run_0000001_0000008_connect.dat"), bytes_of(kConnect));
  EXPECT_EQ(read_file(out + "/run_0000006_0000008_coord.dat"), bytes_of(kCoords6));
  EXPECT_EQ(read_file(out + "/run_0000006_0000008_connect.dat"), bytes_of(kConnect));
  for (int step = 0; step <= 1; ++step) {
    char name[64];
    std::snprintf(name, sizeof name, "/run_%05d_0000001_0000008_value.dat", step);
    EXPECT_EQ(read_file(out + name), bytes_of(record(0, step)));
    std::snprintf(name, sizeof name, "/run_%05d_0000006_0000008_value.dat", step);
    EXPECT_EQ(read_file(out + name), bytes_of(record(4, step)));
  }
  // Empty sub-volumes still get their files, empty, and a descriptor each step.
  EXPECT_EQ(read_file(out + "/run_0000002_0000008_coord.dat"), "");
  EXPECT_EQ(read_file(out + "/run_00001_0000002_0000008_value.dat"), "");
  std::string descriptor = read_file(out + "/run_00001_0000002_0000008.kvsml");
  EXPECT_NE(descriptor.find("<Node nnodes=\"0\">"), std::string::npos);
  EXPECT_NE(descriptor.find("<Cell ncells=\"0\">"), std::string::npos);
  // 8 × 2 geometry files, 8 × 2 steps × (descriptor + values), the index.
  EXPECT_EQ(list_dir(out).size(), 16u + 32u + 1u);
}

TEST(Conversion, JoinedFiles) {
  TempDir dir;
  save_steps(dir, 0, 1);
  RunResult run = convert(dir, {"file_type=2"});
  ASSERT_EQ(run.error_log, "");
  std::string out = dir / "out";
  EXPECT_EQ(read_file(out + "/run_coord.dat"), bytes_of(concat(kCoords1, kCoords6)));
  // Joining does not renumber: the second run of 0 to 3 still counts from the start of its own
  // sub-volume, so a reader needs the node counts of the index file to find the matching
  // coordinates.
  EXPECT_EQ(read_file(out + "/run_connect.dat"), bytes_of(std::vector<uint32_t>{0, 1, 2, 3, 0, 1, 2, 3}));
  EXPECT_EQ(read_file(out + "/run_00000_value.dat"), bytes_of(concat(record(0, 0), record(4, 0))));
  EXPECT_EQ(read_file(out + "/run_00001_value.dat"), bytes_of(concat(record(0, 1), record(4, 1))));
  // The names are compared in sorted order, where a dot comes before an underscore; that puts
  // run.qvi first.
  EXPECT_EQ(list_dir(out), (std::vector<std::string>{"run.qvi", "run_00000_value.dat", "run_00001_value.dat",
                                                     "run_connect.dat", "run_coord.dat"}));
}

// Eight sub-volumes in three files are split 3, 3 and 2. Each file opens with the zero-based
// numbers of its first and last sub-volume, followed by connectivity, coordinates and the value
// records of both steps. Sub-volume 0 falls in the first file and sub-volume 5 in the second.
TEST(Conversion, GroupedFiles) {
  TempDir dir;
  save_steps(dir, 0, 1);
  RunResult run = convert(dir, {"file_type=1", "file_number=3"});
  ASSERT_EQ(run.error_log, "");
  std::string out = dir / "out";
  std::string first = bytes_of(std::vector<int32_t>{0, 2}) + bytes_of(kConnect) + bytes_of(kCoords1) +
                      bytes_of(record(0, 0)) + bytes_of(record(0, 1));
  std::string second = bytes_of(std::vector<int32_t>{3, 5}) + bytes_of(kConnect) + bytes_of(kCoords6) +
                       bytes_of(record(4, 0)) + bytes_of(record(4, 1));
  EXPECT_EQ(read_file(out + "/run_0000001_0000003.dat"), first);
  EXPECT_EQ(read_file(out + "/run_0000002_0000003.dat"), second);
  // Sub-volumes 6 and 7 are empty, so the third file is its eight-byte range and nothing more.
  EXPECT_EQ(read_file(out + "/run_0000003_0000003.dat"), bytes_of(std::vector<int32_t>{6, 7}));
}

TEST(Conversion, IndexFile) {
  TempDir dir;
  save_steps(dir, 0, 1);
  RunResult run = convert(dir, {"file_type=2"});
  ASSERT_EQ(run.error_log, "");
  // Each sub-volume takes 32 bytes: two counts and six box floats of four bytes. The ranges take a
  // minimum and a maximum, 8 bytes, for each of two variables in each of two steps. The sum is 60
  // + 256 + 32 = 348.
  ASSERT_EQ(read_file(dir / "out/run.qvi").size(), 60u + 32 * 8 + 8 * 2 * 2);
  const IndexFile index = decode_index_file(dir / "out/run.qvi");
  ASSERT_TRUE(index.whole);
  // In order: 8 nodes, 2 elements, element type 4, layout 2, a zero, 2 variables, steps 0 to 1,
  // and 8 sub-volumes.
  EXPECT_EQ(header_counts(index), (std::vector<int32_t>{8, 2, 4, 2, 0, 2, 0, 1, 8}));
  EXPECT_EQ(std::vector<float>(index.min, index.min + 3), (std::vector<float>{0, 0, 0}));
  EXPECT_EQ(std::vector<float>(index.max, index.max + 3), (std::vector<float>{4, 4, 4}));
  EXPECT_EQ(index.nodes, (std::vector<int32_t>{4, 0, 0, 0, 0, 4, 0, 0}));
  EXPECT_EQ(index.elements, (std::vector<int32_t>{1, 0, 0, 0, 0, 1, 0, 0}));
  // Leaf boxes in octant order: child 0 is the lower corner, child 5 the upper.
  EXPECT_EQ(box_of(index, 0), (std::vector<float>{0, 0, 0, 2, 2, 2}));
  EXPECT_EQ(box_of(index, 5), (std::vector<float>{2, 2, 2, 4, 4, 4}));
  // Child 6 is upper in x and z but lower in y. Unlike children 0 and 5, it tells the axes apart,
  // so a swapped axis or another octant order shows here.
  EXPECT_EQ(box_of(index, 6), (std::vector<float>{2, 0, 2, 4, 2, 4}));
  // Ranges per step: p, then e averaged onto the nodes.
  EXPECT_EQ(index.ranges, (std::vector<float>{0, 7, 1, 3, 100, 107, 2, 4}));
}

// Components count from 0 with the node variable ahead of the element variable, so 0 selects p and
// 1 selects e. Both -1 and 2 give the two together but in different order: -1 writes all of p and
// then all of e, while 2 writes p and e node by node, as in 0, 1, 1, 1, 2, 1, 3, 1.
TEST(Conversion, ComponentSelection) {
  const struct {
    const char* component;
    std::vector<float> first_record;  // sub-volume 1, step 0
  } cases[] = {
      {"component=-1", {0, 1, 2, 3, 1, 1, 1, 1}},
      {"component=1", {1, 1, 1, 1}},
      {"component=0", {0, 1, 2, 3}},
      {"component=2", {0, 1, 1, 1, 2, 1, 3, 1}},
  };
  for (const auto& c : cases) {
    TempDir dir;
    save_steps(dir, 0, 0);
    RunResult run = convert(dir, {"file_type=0", "end_step=0", c.component});
    ASSERT_EQ(run.error_log, "") << c.component;
    EXPECT_EQ(read_array<float>(dir / "out/run_00000_0000001_0000008_value.dat"), c.first_record)
        << c.component;
    std::string descriptor = read_file(dir / "out/run_00000_0000001_0000008.kvsml");
    // Both components are scalars: past the last one, the file holds both.
    const std::string name = c.component;
    const char* veclen = name == "component=-1" || name == "component=2" ? "veclen=\"2\"" : "veclen=\"1\"";
    EXPECT_NE(descriptor.find(veclen), std::string::npos) << c.component;
  }
}

// Two tetrahedra that share node 1, with element values 1 and 3.
UcdFixture shared_node(int step) {
  // There is no node variable here, so the value file holds the averaged element values alone.
  UcdFixture f;
  f.step_no = step;
  f.node_ids = {1, 2, 3, 4, 5, 6, 7};
  f.coords = {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, -1, 0, 0, 0, -1, 0, 0, 0, -1};
  f.element_ids = {1, 2};
  f.materials = {1, 1};
  f.types = {4, 4};
  f.connectivity = {1, 2, 3, 4, 1, 5, 6, 7};
  f.element_data.components = {UcdFixtureComponent{"e", "", 1, 0, 0, {1, 3}, {}}};
  return f;
}

TEST(Conversion, ElementValuesAveragedOntoNodes) {
  TempDir dir;
  save_steps(dir, 0, 0, shared_node);
  // Depth 0 keeps the whole mesh in one sub-volume, so the shared node appears once in the record.
  // Its value is (1 + 3) / 2 = 2; nodes 2 to 4 touch only the first element and nodes 5 to 7 only
  // the second.
  RunResult run = convert(dir, {"file_type=2", "n_layer=0", "end_step=0"});
  ASSERT_EQ(run.error_log, "");
  EXPECT_EQ(read_array<float>(dir / "out/run_00000_value.dat"),
            (std::vector<float>{2, 1, 1, 1, 3, 3, 3}));
}

TEST(Conversion, StepRangeNamesTheValueFiles) {
  TempDir dir;
  save_steps(dir, 3, 5);
  RunResult run = convert(dir, {"file_type=2", "start_step=3", "end_step=5", "out_prefix=r"});
  ASSERT_EQ(run.error_log, "");
  EXPECT_EQ(list_dir(dir / "out"), (std::vector<std::string>{"r.qvi", "r_00003_value.dat", "r_00004_value.dat",
                                                             "r_00005_value.dat", "r_connect.dat", "r_coord.dat"}));
  // Values belong to the step number and not to its place in the range: step 5, the third one
  // converted, has p from 500 and e of 6 and 8.
  EXPECT_EQ(read_array<float>(dir / "out/r_00005_value.dat"), concat(record(0, 5), record(4, 5)));
  const IndexFile index = decode_index_file(dir / "out/r.qvi");
  EXPECT_EQ(index.start_step, 3);
  EXPECT_EQ(index.end_step, 5);
}

UcdFixture tetra_grid(int step) {
  // The first function changes with the step and the second does not. The small periods, 17 and 5,
  // make neighbouring values differ while keeping them exact in a float.
  return ucd_tetra_grid_step(
      4, 4, 4, step, [](size_t n, int s) { return static_cast<float>(n % 17) + s; },
      [](size_t i, int) { return static_cast<float>(i % 5) * 0.5f; });
}

// At depth 2 there are 64 sub-volumes. Five files get 64 / 5 = 12 each and the 4 left over go one
// each to the first four, giving sizes 13, 13, 13, 13, 12. The ranges themselves stay consecutive.
// A file_number of 0 means one file per sub-volume, which the empty header list stands for.
TEST(Conversion, GroupTableDealsSubVolumesLikeCards) {
  const struct {
    const char* out_num;
    std::vector<std::vector<int32_t>> headers;
  } cases[] = {
      {"file_number=5", {{0, 12}, {13, 25}, {26, 38}, {39, 51}, {52, 63}}},
      {"file_number=0", {}},
  };
  for (const auto& c : cases) {
    TempDir dir;
    save_steps(dir, 0, 0, tetra_grid);
    RunResult run = convert(dir, {"file_type=1", "n_layer=2", "end_step=0", c.out_num});
    ASSERT_EQ(run.error_log, "");
    size_t files = c.headers.empty() ? 64 : c.headers.size();
    // The one extra name is the index file.
    EXPECT_EQ(list_dir(dir / "out").size(), files + 1);
    for (size_t g = 0; g < files; ++g) {
      char name[64];
      std::snprintf(name, sizeof name, "/out/run_%07zu_%07zu.dat", g + 1, files);
      std::vector<int32_t> header = read_array<int32_t>(dir.path() + name);
      // Only the leading range is compared; what follows it is mesh and value data read as
      // integers.
      header.resize(2);
      std::vector<int32_t> expected = c.headers.empty() ? std::vector<int32_t>{int32_t(g), int32_t(g)} : c.headers[g];
      EXPECT_EQ(header, expected) << name;
    }
  }
}

// More group files than sub-volumes would leave files with nothing but
// their range: as many as there are sub-volumes are written, and said so.
TEST(Conversion, FileNumberAboveTheSubVolumesIsClampedToThem) {
  TempDir dir;
  save_steps(dir, 0, 0);
  RunResult run = convert(dir, {"file_type=1", "end_step=0", "file_number=9"});
  ASSERT_EQ(run.error_log, "");
  const std::string line =
      "file_number = 9 is more than the 8 sub-volumes: 8 group files are written, one per sub-volume.\n";
  // The notice goes to standard error and to the run log, where a blank precedes it. The error log
  // stays empty, because the clamping does not make the run fail.
  EXPECT_NE(run.err.find(line), std::string::npos) << run.err;
  EXPECT_NE(run.run_log.find(" " + line), std::string::npos);
  // The index file has to record the 8 files written and not the 9 asked for, or a reader would
  // look for names that do not exist.
  EXPECT_EQ(decode_index_file(dir / "out/run.qvi").out_num, 8);
  std::vector<std::string> names = {"run.qvi"};
  for (int g = 1; g <= 8; ++g) names.push_back("run_000000" + std::to_string(g) + "_0000008.dat");
  EXPECT_EQ(list_dir(dir / "out"), names);
}

TEST(Conversion, ElementAverageChoosesTheDepth) {
  TempDir dir;
  save_steps(dir, 0, 0, tetra_grid);
  // 320 elements: 40 per sub-volume at depth 1, 5 at depth 2.
  RunResult run = convert(dir, {"file_type=2", "end_step=0", "element_average=10"});
  ASSERT_EQ(run.error_log, "");
  // The average of 40 at depth 1 is above the 10 asked for and the 5 at depth 2 is not, so the run
  // settles on depth 2, which has 8 x 8 = 64 sub-volumes.
  EXPECT_EQ(decode_index_file(dir / "out/run.qvi").nvolumes, 64);
}

TEST(Conversion, SameBytesForOneThreadAndAll) {
  TempDir one;
  TempDir all;
  for (const TempDir* dir : {&one, &all}) save_steps(*dir, 0, 1, tetra_grid);
  for (const char* layout : {"file_type=0", "file_type=1", "file_type=2"}) {
    ASSERT_EQ(convert(one, {layout, "n_layer=2"}, 1).error_log, "");
    // hardware_concurrency() may return 0 when the count is unknown; the call then passes the same
    // value as the default of convert().
    ASSERT_EQ(convert(all, {layout, "n_layer=2"}, static_cast<int>(std::thread::hardware_concurrency())).error_log, "");
    std::vector<std::string> names = list_dir(one / "out");
    // The name lists are compared first, so the loop below can read each name from both folders.
    ASSERT_EQ(names, list_dir(all / "out"));
    for (const std::string& name : names)
      ASSERT_EQ(read_file(one / "out/" + name), read_file(all / "out/" + name)) << layout << " " << name;
  }
}

// The run log names the threads in their order, so that two runs' logs are
// the same.
TEST(Conversion, ThreadLinesInThreadOrder) {
  TempDir dir;
  save_steps(dir, 0, 1);
  const RunResult run = convert(dir, {"file_type=2"}, 7);
  ASSERT_EQ(run.status, 0) << run.error_log;
  std::string lines;
  for (int k = 0; k < 7; ++k) lines += " #### Thread parallel : " + std::to_string(k) + " / 7\n";
  // Comparing the joined text checks the number of lines and their order at once: a line lost,
  // doubled or out of turn changes the string.
  EXPECT_EQ(lines_starting(run.run_log, " #### Thread parallel"), lines);
}

TEST(Conversion, MissingOutputFolderIsMade) {
  TempDir dir;
  save_steps(dir, 0, 0);
  // The binary is run directly because convert() would make out beforehand. Here two levels, new
  // and new/out, have to be made by the run itself.
  RunResult run = run_with_params(dir.path(), params({"file_type=2", "out_dir=new/out", "end_step=0"}));
  EXPECT_EQ(run.status, 0) << run.error_log;
  EXPECT_TRUE(file_exists(dir / "new/out/run.qvi"));

  // A regular file in the place of a parent folder makes the creation fail for root too, which a
  // permission bit would not.
  write_file(dir / "plain", "");
  run = run_with_params(dir.path(), params({"file_type=2", "out_dir=plain/out", "end_step=0"}));
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.error_log, " can not make the output folder plain/out: Not a directory.\n");
}

// A run log that can not be opened or written is named on standard error,
// once, and the conversion goes on.
TEST(Conversion, AnUnwritableRunLogIsNamedAndTheRunGoesOn) {
  TempDir dir;
  save_steps(dir, 0, 1);
  mkdir((dir / "out").c_str(), 0755);
  write_file(dir / "plain", "");
  // The run log's name is the given base plus .0000, so the link has to carry that ending.
  // /dev/full can be opened but refuses each write for lack of space, so this case fails at
  // writing and the others at opening.
  ASSERT_EQ(symlink("/dev/full", (dir / "full.0000").c_str()), 0);
  mkdir((dir / "locked").c_str(), 0555);
  struct Case {
    std::string base;
    const char* why;
  };
  std::vector<Case> cases = {{dir / "absent/run", "No such file or directory"},
                             {dir / "plain/run", "Not a directory"},
                             {dir / "full", "No space left on device"}};
  if (geteuid() != 0) cases.push_back({dir / "locked/run", "Permission denied"});  // root writes anywhere
  // Depth 2 leaves most of the 64 sub-volumes empty, which produces the notice that must not reach
  // standard error.
  write_file(dir / "param.txt", joined_lines(params({"file_type=2", "n_layer=2"})));
  for (const Case& c : cases) {
    // Quiet: the notice of the empty sub-volumes stays in the run log.
    RunResult run = run_filter(dir.path(), {"--quiet", "param.txt"}, {"FILTER_LOGFILE=" + c.base});
    EXPECT_EQ(run.status, 0) << c.base;
    EXPECT_EQ(run.error_log, "") << c.base;
    // An exact comparison, not a search: it fails if the message is repeated or if anything else
    // is printed.
    EXPECT_EQ(run.err, "can not write the run log " + c.base + ".0000: " + c.why + ".\n");
    EXPECT_TRUE(file_exists(dir / "out/run.qvi")) << c.base;
  }
}

// The depth-8 octree of the example (16,777,216 sub-volumes, millions of
// run-log lines) under an address-space limit of 4 GB: the run succeeds or
// fails with an error line, never with a signal, and what the run log
// gathers stays within its few megabytes.
TEST(Conversion, DeepOctreeInLittleMemoryEndsWithAnExitStatus) {
#if defined(__SANITIZE_ADDRESS__)
  // AddressSanitizer reserves far more address space for its shadow memory than the limit allows.
  GTEST_SKIP() << "the sanitizer build can not run under an address-space limit";
#endif
  TempDir dir;
  const std::string example = std::string(MORV_TEST_DATA) + "/../../examples/ucd_binary/";
  for (const char* name : {"box_00000.inp", "box_00001.inp"}) write_file(dir / name, read_file(example + name));
  mkdir((dir / "out").c_str(), 0755);
  write_file(dir / "param.txt", joined_lines({"in_prefix=box_", "in_suffix=.inp", "start_step=0", "end_step=1",
                                              "out_dir=out", "out_prefix=box", "n_layer=8", "file_type=2"}));
  // The run log of some 2.4 GB goes to /dev/null.
  ASSERT_EQ(symlink("/dev/null", (dir / "null.0000").c_str()), 0);
  // ulimit -v counts in KiB, so 4194304 is 4 GiB. The shell receives the binary and its arguments
  // as $0 and $@, and exec replaces the shell with it, so the limit carries over and the status
  // seen is the binary's own.
  const RunResult run = run_filter(dir.path(), {"param.txt"}, {"FILTER_LOGFILE=" + dir / "null"}, 0,
                                   {"sh", "-c", "ulimit -v 4194304 && exec \"$0\" \"$@\""});
  EXPECT_TRUE(run.status == 0 || (run.status == 1 && run.error_log.find(" can not allocate memory(") == 0))
      << run.status << " " << run.err;
  if (run.status == 0) {
    // Five joined files whatever the number of sub-volumes: index, coordinates, connectivity and
    // one value file for each of the two steps.
    EXPECT_EQ(list_dir(dir / "out").size(), 5u);
  }
}

// Each case links one output name to /dev/full, so the run fails at exactly that file. The files
// chosen have content: sub-volumes 1 and 6 hold the tetrahedra, and group file 2 of 3 holds
// sub-volume 6. An empty file would have no bytes to refuse.
TEST(Conversion, FullDiskStopsTheRun) {
  const struct {
    const char* layout;
    const char* full_file;
    const char* failure;  // the driver's line after the write error, if any
  } cases[] = {
      {"file_type=2", "run_coord.dat", ""},
      {"file_type=0", "run_0000001_0000008_coord.dat", " write_geom error.\n"},
      {"file_type=0", "run_00000_0000006_0000008_value.dat", " write_kvsml_value error.\n"},
      {"file_type=1", "run_0000002_0000003.dat", ""},
      {"file_type=2", "run.qvi.part", " write_qvi error.\n"},
  };
  for (const auto& c : cases) {
    TempDir dir;
    save_steps(dir, 0, 0);
    mkdir((dir / "out").c_str(), 0755);
    ASSERT_EQ(symlink("/dev/full", (dir / "out/" + c.full_file).c_str()), 0);
    RunResult run = run_with_params(dir.path(), params({c.layout, "end_step=0", "file_number=3"}));
    EXPECT_EQ(run.status, 1) << c.full_file;
    EXPECT_EQ(run.error_log, " can not write out/" + std::string(c.full_file) + ": No space left on device.\n" + c.failure)
        << c.full_file;
    // No index file may appear after a failure, also when the failing write is that of the index
    // itself under its .part name, and the log must not report the step as ended.
    EXPECT_FALSE(file_exists(dir / "out/run.qvi")) << c.full_file;
    EXPECT_EQ(run.run_log.find(":::: time_step 0 end."), std::string::npos) << c.full_file;
  }
}

// A file that cannot be made names the system's reason. Root writes into a
// read-only folder unless it runs without the capability to override
// permissions.
TEST(Conversion, ReadOnlyOutputFolderNamesTheReason) {
  TempDir dir;
  save_steps(dir, 0, 0);
  // The folder is made here without write permission, and the run goes through run_filter so that
  // a command can be put in front of the binary.
  mkdir((dir / "out").c_str(), 0555);
  // For root, setpriv drops the capability from the bounding set, so the program it starts is held
  // to the folder's permission bits like an ordinary user.
  const std::vector<std::string> unprivileged =
      geteuid() == 0 ? std::vector<std::string>{"setpriv", "--bounding-set=-dac_override"} : std::vector<std::string>{};
  write_file(dir / "param.txt", joined_lines(params({"file_type=2", "end_step=0"})));
  const RunResult run = run_filter(dir.path(), {"param.txt"}, {}, 0, unprivileged);
  EXPECT_EQ(run.status, 1);
  // The first file the run makes, whichever it is.
  const std::string first_line = run.error_log.substr(0, run.error_log.find('\n') + 1);
  const std::string reason = ": Permission denied.\n";
  EXPECT_EQ(first_line.rfind(" can not open out/run", 0), 0u) << run.error_log;
  // Stops the test before the subtraction below, which would wrap around on a line shorter than
  // the reason. An error log without a line break also ends here, since npos + 1 is 0 and leaves
  // first_line empty.
  ASSERT_GT(first_line.size(), reason.size()) << run.error_log;
  EXPECT_EQ(first_line.substr(first_line.size() - reason.size()), reason) << run.error_log;
  EXPECT_TRUE(list_dir(dir / "out").empty());
}

}  // namespace
