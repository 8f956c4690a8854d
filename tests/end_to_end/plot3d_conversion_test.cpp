// Whole conversions of PLOT3D data sets by the real binary. The blocks of a
// data set convert one after another into the same sub-volumes; every
// output file is checked against contents worked out here from the
// fixture's blocks.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cfloat>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "index_file_decoder.h"
#include "plot3d_fixture.h"
#include "test_support.h"

namespace {

const int kKinds = 7;  // q1..q5 and two function variables

using Blocks = std::vector<Plot3dFixtureBlock>;

// Kind k of point p of block b in `step`: q1..q5, then the function
// variables, as float32.
float fixture_value(int step, int b, int k, int64_t p) {
  return static_cast<float>(k < 5 ? plot3d_q_value(step, b, k, p) : plot3d_f_value(step, b, k - 5, p));
}

int64_t points(const Plot3dFixtureBlock& g) { return static_cast<int64_t>(g.i) * g.j * g.k; }
int64_t cells(const Plot3dFixtureBlock& g) { return static_cast<int64_t>(g.i - 1) * (g.j - 1) * (g.k - 1); }

// Grid indices of node n of a block.
std::array<int64_t, 3> node_ijk(const Plot3dFixtureBlock& g, int64_t n) {
  return {n % g.i, (n / g.i) % g.j, n / (static_cast<int64_t>(g.i) * g.j)};
}

// The eight corners of cell c in the order of the connectivity files.
std::array<int64_t, 8> cell_corners(const Plot3dFixtureBlock& g, int64_t c) {
  const int64_t i = c % (g.i - 1), j = (c / (g.i - 1)) % (g.j - 1), k = c / (static_cast<int64_t>(g.i - 1) * (g.j - 1));
  const int64_t d1 = g.i, plane = static_cast<int64_t>(g.i) * g.j;
  const int64_t b = i + d1 * j + plane * k;
  return {b, b + 1, b + 1 + d1, b + d1, b + plane, b + 1 + plane, b + 1 + d1 + plane, b + d1 + plane};
}

// The files of one sub-volume: coordinates, connectivity and the value
// file of every step.
struct SubvolumeFiles {
  std::vector<float> coords;
  std::vector<uint32_t> connect;
  std::vector<std::vector<float>> values;
  bool operator<(const SubvolumeFiles& o) const {
    return std::tie(coords, connect, values) < std::tie(o.coords, o.connect, o.values);
  }
  bool operator==(const SubvolumeFiles& o) const {
    return std::tie(coords, connect, values) == std::tie(o.coords, o.connect, o.values);
  }
};

// What a sub-volume holding `held[b]` (ascending cell indices) of every
// block b writes: each block's nodes in ascending order after the nodes of
// the blocks before, the connectivity numbered accordingly, and per step
// (first_step on) the values kind by kind, each kind over the blocks in
// order.
SubvolumeFiles expected_files(const Blocks& blocks, const std::vector<std::vector<int64_t>>& held, int first_step,
                              int steps, bool node_major = false) {
  SubvolumeFiles files;
  std::vector<std::vector<int64_t>> block_nodes(blocks.size());
  uint32_t written = 0;
  for (size_t b = 0; b < blocks.size(); ++b) {
    const Plot3dFixtureBlock& g = blocks[b];
    std::set<int64_t> nodes;
    for (int64_t c : held[b])
      for (int64_t n : cell_corners(g, c)) nodes.insert(n);
    block_nodes[b].assign(nodes.begin(), nodes.end());
    std::map<int64_t, uint32_t> local;
    for (int64_t n : block_nodes[b]) {
      local[n] = written + static_cast<uint32_t>(local.size());
      files.coords.insert(files.coords.end(), {static_cast<float>(g.x[n]), static_cast<float>(g.y[n]),
                                               static_cast<float>(g.z[n])});
    }
    for (int64_t c : held[b])
      for (int64_t n : cell_corners(g, c)) files.connect.push_back(local[n]);
    written += static_cast<uint32_t>(nodes.size());
  }
  for (int t = 0; t < steps; ++t) {
    std::vector<float> values;
    const int step = first_step + t;
    for (size_t b = 0; b < blocks.size() && node_major; ++b)
      for (int64_t n : block_nodes[b])
        for (int k = 0; k < kKinds; ++k) values.push_back(fixture_value(step, static_cast<int>(b), k, n));
    for (int k = 0; k < kKinds && !node_major; ++k)
      for (size_t b = 0; b < blocks.size(); ++b)
        for (int64_t n : block_nodes[b]) values.push_back(fixture_value(step, static_cast<int>(b), k, n));
    files.values.push_back(values);
  }
  return files;
}

// Every cell of every block.
std::vector<std::vector<int64_t>> all_cells(const Blocks& blocks) {
  std::vector<std::vector<int64_t>> held;
  for (const Plot3dFixtureBlock& g : blocks) {
    held.emplace_back();
    for (int64_t c = 0; c < cells(g); ++c) held.back().push_back(c);
  }
  return held;
}

// The cells of every block grouped by the half, on each axis, of the box
// that their first corner lies in (on the midpoint: the lower half), as a
// depth-1 octree divides the box. `at(b, n)` places node n of block b;
// `box(b)` gives the box the block is divided in (min x, y, z, max x, y, z).
using Place = std::function<std::array<float, 3>(size_t b, int64_t n)>;
using Box = std::function<std::array<float, 6>(size_t b)>;

std::vector<std::vector<std::vector<int64_t>>> cells_by_octant(const Blocks& blocks, const Place& at, const Box& box) {
  std::map<int, std::vector<std::vector<int64_t>>> octants;
  for (size_t b = 0; b < blocks.size(); ++b) {
    const std::array<float, 6> bounds = box(b);
    for (int64_t c = 0; c < cells(blocks[b]); ++c) {
      const std::array<float, 3> corner = at(b, cell_corners(blocks[b], c)[0]);
      int octant = 0;
      for (int a = 0; a < 3; ++a)
        if (corner[a] > (bounds[a] + bounds[3 + a]) * 0.5f) octant |= 1 << a;
      std::vector<std::vector<int64_t>>& held = octants[octant];
      held.resize(blocks.size());
      held[b].push_back(c);
    }
  }
  std::vector<std::vector<std::vector<int64_t>>> groups;
  for (auto& entry : octants) groups.push_back(entry.second);
  return groups;
}

std::array<float, 3> real_place(const Blocks& blocks, size_t b, int64_t n) {
  const Plot3dFixtureBlock& g = blocks[b];
  return {static_cast<float>(g.x[n]), static_cast<float>(g.y[n]), static_cast<float>(g.z[n])};
}

// The extent of all blocks: min x, y, z, max x, y, z.
std::array<float, 6> extent(const Blocks& blocks) {
  std::array<float, 6> box = {FLT_MAX, FLT_MAX, FLT_MAX, -FLT_MAX, -FLT_MAX, -FLT_MAX};
  for (size_t b = 0; b < blocks.size(); ++b)
    for (int64_t n = 0; n < points(blocks[b]); ++n) {
      const std::array<float, 3> p = real_place(blocks, b, n);
      for (int a = 0; a < 3; ++a) {
        box[a] = std::min(box[a], p[a]);
        box[3 + a] = std::max(box[3 + a], p[a]);
      }
    }
  return box;
}

// Field type "irregular": each block divided in its own index box.
std::vector<std::vector<std::vector<int64_t>>> index_space_octants(const Blocks& blocks) {
  return cells_by_octant(
      blocks,
      [&](size_t b, int64_t n) {
        const std::array<int64_t, 3> ijk = node_ijk(blocks[b], n);
        return std::array<float, 3>{float(ijk[0]), float(ijk[1]), float(ijk[2])};
      },
      [&](size_t b) {
        const Plot3dFixtureBlock& g = blocks[b];
        return std::array<float, 6>{0, 0, 0, float(g.i - 1), float(g.j - 1), float(g.k - 1)};
      });
}

// Any other field type: every block divided in the extent of all blocks.
std::vector<std::vector<std::vector<int64_t>>> extent_octants(const Blocks& blocks) {
  return cells_by_octant(
      blocks, [&](size_t b, int64_t n) { return real_place(blocks, b, n); },
      [&](size_t) { return extent(blocks); });
}

std::string subvolume_name(const char* format, int s, int n) {
  char name[96];
  std::snprintf(name, sizeof name, format, s, n);
  return name;
}

std::string step_name(const char* format, int step, int s, int n) {
  char name[96];
  std::snprintf(name, sizeof name, format, step, s, n);
  return name;
}

// The descriptor of sub-volume s of n at `step`, with its counts.
std::string kvsml_text(int step, int s, int n, int64_t nodes, int64_t ncells) {
  const std::string geometry = subvolume_name("p_%07d_%07d", s, n);
  const std::string value = step_name("p_%05d_%07d_%07d", step, s, n);
  const std::string lines[] = {
      "<?xml version=\"1.0\" ?>",
      "<KVSML>",
      "    <Object type=\"UnstructuredVolumeObject\">",
      "        <UnstructuredVolumeObject cell_type=\"hexahedra\">",
      "            <Node nnodes=\"" + std::to_string(nodes) + "\">",
      "                <Value veclen=\"" + std::to_string(kKinds) + "\">",
      "                    <DataArray type=\"float\" file=\"" + value + "_value.dat\" format=\"binary\" />",
      "                </Value>",
      "                <Coord>",
      "                    <DataArray type=\"float\" file=\"" + geometry + "_coord.dat\" format=\"binary\" />",
      "                </Coord>",
      "            </Node>",
      "            <Cell ncells=\"" + std::to_string(ncells) + "\">",
      "                <Connection>",
      "                    <DataArray type=\"uint\"  file=\"" + geometry + "_connect.dat\" format=\"binary\" />",
      "                </Connection>",
      "            </Cell>",
      "        </UnstructuredVolumeObject>",
      "    </Object>",
      "</KVSML>",
  };
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

int count_of(const std::string& text, const std::string& part) {
  int count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++count;
  return count;
}

struct Conversion {
  Plot3dFiles files;
  int start_step = 0;
  int end_step = 0;
  int n_layer = 1;
  std::vector<std::string> extra;  // more parameter lines
};

RunResult convert(const TempDir& dir, const Conversion& run, int threads = 0) {
  write_plot3d_data_set(dir.path(), "plot3d.cfg", run.files, run.start_step, run.end_step);
  mkdir((dir / "out").c_str(), 0755);
  std::vector<std::string> lines = {"plot3d_config_file=plot3d.cfg", "out_dir=out", "out_prefix=p",
                                    "start_step=" + std::to_string(run.start_step),
                                    "end_step=" + std::to_string(run.end_step), "n_layer=" + std::to_string(run.n_layer)};
  lines.insert(lines.end(), run.extra.begin(), run.extra.end());
  return run_with_params(dir.path(), lines, threads);
}

// Checks the layout-0 output of `run` against the sub-volume contents
// `expected` (the non-empty sub-volumes, in any order): every sub-volume's
// files and descriptors, and the index file with the totals of all blocks.
void expect_layout_zero(const TempDir& dir, const Conversion& run, std::vector<SubvolumeFiles> expected) {
  const Blocks blocks = plot3d_blocks(run.files.dims, run.files.nfunction, 0);
  const int n = 1 << (3 * run.n_layer);
  const int steps = run.end_step - run.start_step + 1;
  const IndexFile index = decode_index_file(dir / "out/p.qvi");
  ASSERT_TRUE(index.whole);
  int64_t nnodes = 0, ncells = 0;
  for (const Plot3dFixtureBlock& g : blocks) {
    nnodes += points(g);
    ncells += cells(g);
  }
  EXPECT_EQ(header_counts(index),
            (std::vector<int32_t>{int32_t(nnodes), int32_t(ncells), 7, 0, 0, kKinds, run.start_step, run.end_step, n}));
  const std::array<float, 6> box = extent(blocks);
  EXPECT_EQ(std::vector<float>(index.min, index.min + 3), std::vector<float>(box.begin(), box.begin() + 3));
  EXPECT_EQ(std::vector<float>(index.max, index.max + 3), std::vector<float>(box.begin() + 3, box.end()));

  std::vector<SubvolumeFiles> written;
  for (int s = 1; s <= n; ++s) {
    SCOPED_TRACE("sub-volume " + std::to_string(s));
    SubvolumeFiles files;
    files.coords = read_array<float>(dir / "out/" + subvolume_name("p_%07d_%07d_coord.dat", s, n));
    files.connect = read_array<uint32_t>(dir / "out/" + subvolume_name("p_%07d_%07d_connect.dat", s, n));
    const int64_t nodes = static_cast<int64_t>(files.coords.size() / 3);
    const int64_t elems = static_cast<int64_t>(files.connect.size() / 8);
    EXPECT_EQ(index.nodes[s - 1], nodes);
    EXPECT_EQ(index.elements[s - 1], elems);
    std::array<float, 6> node_box = {FLT_MAX, FLT_MAX, FLT_MAX, -FLT_MAX, -FLT_MAX, -FLT_MAX};
    for (int64_t i = 0; i < nodes; ++i)
      for (int a = 0; a < 3; ++a) {
        node_box[a] = std::min(node_box[a], files.coords[3 * i + a]);
        node_box[3 + a] = std::max(node_box[3 + a], files.coords[3 * i + a]);
      }
    EXPECT_EQ(box_of(index, s - 1), std::vector<float>(node_box.begin(), node_box.end()));
    for (int step = run.start_step; step <= run.end_step; ++step) {
      files.values.push_back(
          read_array<float>(dir / "out/" + step_name("p_%05d_%07d_%07d_value.dat", step, s, n)));
      EXPECT_EQ(read_file(dir / "out/" + step_name("p_%05d_%07d_%07d.kvsml", step, s, n)),
                kvsml_text(step, s, n, nodes, elems));
    }
    if (nodes > 0) written.push_back(files);
    else EXPECT_EQ(files.values, std::vector<std::vector<float>>(steps)) << "an empty sub-volume has empty files";
  }
  std::sort(written.begin(), written.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_TRUE(written == expected);

  // The value range of every kind and step over all points of all blocks.
  std::vector<float> ranges;
  for (int step = run.start_step; step <= run.end_step; ++step)
    for (int k = 0; k < kKinds; ++k) {
      float low = FLT_MAX, high = -FLT_MAX;
      for (size_t b = 0; b < blocks.size(); ++b)
        for (int64_t p = 0; p < points(blocks[b]); ++p) {
          low = std::min(low, fixture_value(step, static_cast<int>(b), k, p));
          high = std::max(high, fixture_value(step, static_cast<int>(b), k, p));
        }
      ranges.insert(ranges.end(), {low, high});
    }
  EXPECT_EQ(index.ranges, ranges);

  // Only the sub-volumes' files and the index file: no temporary file left.
  EXPECT_EQ(list_dir(dir / "out").size(), static_cast<size_t>(2 * n + 2 * n * steps + 1));
}

std::vector<SubvolumeFiles> expected_by_octant(const Blocks& blocks,
                                               const std::vector<std::vector<std::vector<int64_t>>>& octants,
                                               const Conversion& run) {
  std::vector<SubvolumeFiles> expected;
  for (const auto& held : octants)
    expected.push_back(expected_files(blocks, held, run.start_step, run.end_step - run.start_step + 1));
  return expected;
}

// The run-log records of the last block of blocks that share the
// sub-volumes, in layout 0, in this order.
const std::vector<std::string> kMultiRecords = {
    " write_qvi_multi ONE TIME FREE\n",
    " write_kvsml_xmls_multi ONE TIME FREE\n",
    " Write_qvi_value out/p.qvi.\n",
    " write_qvi_value_multi ONE TIME FREE\n",
};

// Whether `log` holds the `records` one after another (other records may
// come between them).
bool holds_in_order(const std::string& log, const std::vector<std::string>& records) {
  size_t at = 0;
  for (const std::string& record : records) {
    at = log.find(record, at);
    if (at == std::string::npos) return false;
    at += record.size();
  }
  return true;
}

TEST(Plot3dConversion, TwoBlocksThreeStepsShareTheSubVolumes) {
  TempDir dir;
  Conversion run;
  run.end_step = 2;
  const RunResult result = convert(dir, run);
  ASSERT_EQ(result.status, 0) << result.error_log;
  // A success leaves the error log empty: the stages are in the run log.
  EXPECT_EQ(result.error_log, "");
  EXPECT_TRUE(holds_in_order(result.run_log, kMultiRecords)) << result.run_log;
  const Blocks blocks = plot3d_blocks(run.files.dims, 0, 0);
  // In index space all of block 0 and the two lower cell layers of block 1
  // fall into one sub-volume, block 1's top layer into another.
  const auto octants = index_space_octants(blocks);
  ASSERT_EQ(octants.size(), 2u);
  EXPECT_EQ(octants[0], (std::vector<std::vector<int64_t>>{{0, 1}, {0, 1, 2, 3}}));
  expect_layout_zero(dir, run, expected_by_octant(blocks, octants, run));
  EXPECT_TRUE(holds_in_order(result.run_log, {" Converting block 1 of 2 =>\n", " Converting block 2 of 2 =>\n"}));
  // Every value file of the last block is joined from its parts.
  EXPECT_EQ(count_of(result.run_log, " Concatenating multi grid components...\n"), 8 * 3);
  // Standard output holds the summary alone, which counts the files that
  // stay (not the steps' parts of the blocks' values, removed at the end).
  EXPECT_EQ(result.out.rfind("converted 3 steps of 8 sub-volumes: ", 0), 0u) << result.out;
  EXPECT_EQ(count_of(result.out, "\n"), 1) << result.out;
  EXPECT_EQ(summary_totals(result.out), folder_totals(dir / "out"));
}

TEST(Plot3dConversion, TheSameFilesForAnyThreadCount) {
  Conversion run;
  run.end_step = 1;
  run.n_layer = 2;
  std::map<std::string, std::string> first;
  for (int threads : {1, 5}) {
    SCOPED_TRACE(threads);
    TempDir dir;
    ASSERT_EQ(convert(dir, run, threads).status, 0);
    std::map<std::string, std::string> files;
    for (const std::string& name : list_dir(dir / "out")) files[name] = read_file(dir / "out/" + name);
    if (first.empty()) first = files;
    else EXPECT_TRUE(files == first);
  }
  EXPECT_EQ(first.size(), 2u * 64 + 2 * 2 * 64 + 1);
}

struct FieldTypeCase {
  const char* name;
  const char* config;  // the field type line, none for the default "irregular"
  std::vector<int32_t> node_counts;  // the non-empty sub-volumes', ascending
};

TEST(Plot3dConversion, FieldTypesDivideIndexSpaceOrTheExtent) {
  const FieldTypeCase cases[] = {
      {"irregular", "", {12, 30}},
      {"real extent", "function_field_type=rectilinear\n", {12, 12, 18}},
  };
  for (const FieldTypeCase& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    Conversion run;
    run.files.extra_config = c.config;
    const RunResult result = convert(dir, run);
    ASSERT_EQ(result.status, 0) << result.error_log;
    const Blocks blocks = plot3d_blocks(run.files.dims, 0, 0);
    const auto octants = std::string(c.config).empty() ? index_space_octants(blocks) : extent_octants(blocks);
    expect_layout_zero(dir, run, expected_by_octant(blocks, octants, run));
    std::vector<int32_t> counts = decode_index_file(dir / "out/p.qvi").nodes;
    counts.erase(std::remove(counts.begin(), counts.end(), 0), counts.end());
    std::sort(counts.begin(), counts.end());
    EXPECT_EQ(counts, c.node_counts);
  }
}

// Blocks fill the sub-volumes together, so they are judged together once,
// at the last block. In index space a block of 3 points a side has all its
// cells in sub-volume 1 (their first corners lie on or below the
// midpoints); one of 4 points a side has cells in all eight.
TEST(Plot3dConversion, BlocksAreJudgedTogetherForEmptySubVolumes) {
  const std::string line =
      "7 of the 8 sub-volumes are empty; n_layer = 0 is the deepest octree at which at most half of the "
      "sub-volumes would be empty.\n";
  const struct {
    std::vector<std::array<int32_t, 3>> dims;
    int lines;
  } cases[] = {{{{3, 3, 3}, {3, 3, 3}}, 1}, {{{3, 3, 3}, {4, 4, 4}}, 0}, {{{4, 4, 4}, {3, 3, 3}}, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.lines);
    TempDir dir;
    Conversion run;
    run.files.dims = c.dims;
    const RunResult result = convert(dir, run);
    ASSERT_EQ(result.status, 0) << result.error_log;
    EXPECT_EQ(count_of(result.err, "sub-volumes are empty"), c.lines) << result.err;
    EXPECT_EQ(count_of(result.err, line), c.lines);
  }
}

TEST(Plot3dConversion, StepsThreeToFiveReadTheirNumberedFiles) {
  TempDir dir;
  Conversion run;
  run.start_step = 3;
  run.end_step = 5;
  run.n_layer = 0;
  const RunResult result = convert(dir, run);
  ASSERT_EQ(result.status, 0) << result.error_log;
  for (const char* input : {"q000003.q", "q000005.q", "f000003.f", "f000005.f"}) EXPECT_TRUE(file_exists(dir / input));
  const Blocks blocks = plot3d_blocks(run.files.dims, 0, 0);
  expect_layout_zero(dir, run, {expected_files(blocks, all_cells(blocks), 3, 3)});
  EXPECT_TRUE(file_exists(dir / "out/p_00005_0000001_0000001_value.dat"));
}

TEST(Plot3dConversion, ASelectedComponentAppendsEachBlocksNodeMajorRecord) {
  TempDir dir;
  Conversion run;
  run.end_step = 1;
  run.n_layer = 0;
  run.extra = {"component=7"};  // past the last component: every kind, node after node
  const RunResult result = convert(dir, run);
  ASSERT_EQ(result.status, 0) << result.error_log;
  const Blocks blocks = plot3d_blocks(run.files.dims, 0, 0);
  const SubvolumeFiles expected = expected_files(blocks, all_cells(blocks), 0, 2, true);
  for (int step = 0; step <= 1; ++step)
    EXPECT_EQ(read_array<float>(dir / "out/" + step_name("p_%05d_%07d_%07d_value.dat", step, 1, 1)),
              expected.values[step]);
  EXPECT_EQ(read_array<uint32_t>(dir / "out/p_0000001_0000001_connect.dat"), expected.connect);
  EXPECT_EQ(result.run_log.find("Concatenating"), std::string::npos);
  EXPECT_EQ(list_dir(dir / "out").size(), 2u + 2 * 2 + 1);
}

TEST(Plot3dConversion, SeveralBlocksNeedFileTypeZero) {
  for (const char* file_type : {"1", "2"}) {
    SCOPED_TRACE(file_type);
    TempDir dir;
    Conversion run;
    run.extra = {std::string("file_type=") + file_type};
    const RunResult result = convert(dir, run);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.error_log, std::string(" multi-block PLOT3D needs file_type 0: the data set has 2 blocks, "
                                            "file_type is ") + file_type + ".\n");
    EXPECT_TRUE(list_dir(dir / "out").empty());
  }
}

TEST(Plot3dConversion, BlocksOfDifferentFunctionVariablesAreRefused) {
  TempDir dir;
  Conversion run;
  write_plot3d_data_set(dir.path(), "plot3d.cfg", run.files, 0, 0);
  // Block 1 declares one function variable instead of two.
  std::string f = read_file(dir / "f.f");
  const int32_t one = 1;
  std::memcpy(&f[44], &one, 4);  // after the count record, the length and block 0's four numbers
  write_file(dir / "f.f", f);
  mkdir((dir / "out").c_str(), 0755);
  const RunResult result =
      run_with_params(dir.path(), {"plot3d_config_file=plot3d.cfg", "out_dir=out", "out_prefix=p"});
  EXPECT_EQ(result.status, 1);
  EXPECT_NE(result.error_log.find(" multi-block PLOT3D needs the same function variables in every block: block 0 "
                                  "has 2, block 1 has 1.\n"),
            std::string::npos)
      << result.error_log;
  EXPECT_TRUE(list_dir(dir / "out").empty());
}

// One block of 3 x 2 x 2 points, two steps, one sub-volume: the layouts
// with the files worked out from the block.
TEST(Plot3dConversion, OneBlockInEveryLayout) {
  for (int file_type : {0, 1, 2}) {
    SCOPED_TRACE(file_type);
    TempDir dir;
    Conversion run;
    run.files.dims = {{3, 2, 2}};
    run.end_step = 1;
    run.n_layer = 0;
    run.extra = {"file_type=" + std::to_string(file_type)};
    const RunResult result = convert(dir, run);
    ASSERT_EQ(result.status, 0) << result.error_log;
    const Blocks blocks = plot3d_blocks(run.files.dims, 0, 0);
    const SubvolumeFiles expected = expected_files(blocks, all_cells(blocks), 0, 2);
    const IndexFile index = decode_index_file(dir / "out/p.qvi");
    ASSERT_TRUE(index.whole);
    EXPECT_EQ(header_counts(index), (std::vector<int32_t>{12, 2, 7, file_type, file_type == 1 ? 1 : 0, kKinds, 0, 1, 1}));
    // Only layout 0 has descriptors.
    std::vector<std::string> records = kMultiRecords;
    if (file_type != 0) records.erase(records.begin() + 1);
    EXPECT_TRUE(holds_in_order(result.run_log, records)) << result.run_log;
    EXPECT_EQ(result.run_log.find(kMultiRecords[1]) == std::string::npos, file_type != 0);
    EXPECT_EQ(result.error_log, "");
    if (file_type == 0) {
      EXPECT_EQ(read_array<float>(dir / "out/p_0000001_0000001_coord.dat"), expected.coords);
      EXPECT_EQ(read_array<uint32_t>(dir / "out/p_0000001_0000001_connect.dat"), expected.connect);
      for (int step = 0; step <= 1; ++step) {
        EXPECT_EQ(read_array<float>(dir / "out/" + step_name("p_%05d_%07d_%07d_value.dat", step, 1, 1)),
                  expected.values[step]);
        EXPECT_EQ(read_file(dir / "out/" + step_name("p_%05d_%07d_%07d.kvsml", step, 1, 1)),
                  kvsml_text(step, 1, 1, 12, 2));
      }
    } else if (file_type == 1) {
      std::string group;
      put(group, int32_t{0});
      put(group, int32_t{0});
      for (uint32_t c : expected.connect) put(group, c);
      for (float x : expected.coords) put(group, x);
      for (const std::vector<float>& step : expected.values)
        for (float v : step) put(group, v);
      EXPECT_EQ(read_file(dir / "out/p_0000001_0000001.dat"), group);
    } else {
      EXPECT_EQ(read_array<float>(dir / "out/p_coord.dat"), expected.coords);
      EXPECT_EQ(read_array<uint32_t>(dir / "out/p_connect.dat"), expected.connect);
      EXPECT_EQ(read_array<float>(dir / "out/p_00000_value.dat"), expected.values[0]);
      EXPECT_EQ(read_array<float>(dir / "out/p_00001_value.dat"), expected.values[1]);
    }
  }
}

TEST(Plot3dConversion, AStepFileCutShortStopsWithoutAnIndexFile) {
  TempDir dir;
  Conversion run;
  run.end_step = 1;
  write_plot3d_data_set(dir.path(), "plot3d.cfg", run.files, 0, 1);
  // The last values of block 1 are missing in step 1.
  std::string q = read_file(dir / "q000001.q");
  q.resize(q.size() - 12);
  write_file(dir / "q000001.q", q);
  mkdir((dir / "out").c_str(), 0755);
  const RunResult result = run_with_params(
      dir.path(), {"plot3d_config_file=plot3d.cfg", "out_dir=out", "out_prefix=p", "end_step=1", "n_layer=1"});
  EXPECT_EQ(result.status, 1);
  EXPECT_NE(result.error_log.find(" ##!! Error: "), std::string::npos) << result.error_log;
  EXPECT_FALSE(file_exists(dir / "out/p.qvi"));
  EXPECT_FALSE(file_exists(dir / "out/p.qvi.part"));
}

// The public samples, each converted whole: the index file counts the
// points and cells of all blocks.
struct Sample {
  const char* grid;
  const char* q;
  const char* f;  // or null
  std::vector<std::string> settings;  // the encoding, for every section
  std::vector<std::array<int64_t, 3>> dims;
};

TEST(Plot3dConversion, PublicSamples) {
  const std::string folder = std::string(MORV_SHARED_DATA) + "/plot3d";
  if (!file_exists(folder + "/multi-bin.xyz")) GTEST_SKIP() << "no PLOT3D samples in " << folder;
  const std::vector<std::string> little_counts = {"read_mode=binary", "mode_precision=double", "mode_endian=little"};
  std::vector<std::string> little_plain = little_counts;
  little_plain.push_back("mode_usebytecount=0");
  const std::vector<std::string> big_single = {"read_mode=binary", "mode_precision=float", "mode_endian=big",
                                               "mode_usebytecount=0", "mode_useblockcount=0"};
  std::vector<std::string> big_single_iblanks = big_single;
  big_single_iblanks.push_back("mode_iblanks=1");
  const Sample samples[] = {
      {"multi-bin.xyz", "multi-bin.q", "multi-bin.f", little_counts, {{8, 12, 12}, {8, 12, 12}}},
      {"multi-bin-c.xyz", "multi-bin-c.q", nullptr, little_plain, {{8, 12, 12}, {8, 12, 12}}},
      {"multi-ascii.xyz", "multi-ascii.q", nullptr, {"read_mode=ascii"}, {{8, 12, 12}, {8, 12, 12}}},
      {"mbwavelet-ascii.xyz", "mbwavelet-ascii.q", nullptr, {"read_mode=ascii"}, {{4, 11, 11}, {4, 11, 11}, {4, 11, 11}}},
      {"combxyz.bin", "combq.bin", nullptr, big_single, {{57, 33, 25}}},
      {"bluntfinxyz.bin", "bluntfinq.bin", nullptr, big_single, {{40, 32, 32}}},
      // Iblanks are read only from the grid file.
      {"postxyz.bin", "postq.bin", nullptr, big_single_iblanks, {{38, 76, 38}}},
  };
  for (const Sample& sample : samples) {
    SCOPED_TRACE(sample.grid);
    TempDir dir;
    std::string config;
    for (const auto& [name, file] : {std::pair<const char*, const char*>{"coordinate", sample.grid},
                                     {"solution", sample.q}, {"function", sample.f}}) {
      if (file == nullptr) continue;
      const std::string text = file;
      ASSERT_EQ(symlink((folder + "/" + text).c_str(), (dir / text).c_str()), 0);
      const size_t dot = text.rfind('.');
      config += std::string(name) + "_file_prefix=" + text.substr(0, dot) + "\n";
      config += std::string(name) + "_file_suffix=" + text.substr(dot + 1) + "\n";
      for (const std::string& setting : sample.settings) config += std::string(name) + "_" + setting + "\n";
    }
    write_file(dir / "plot3d.cfg", config);
    mkdir((dir / "out").c_str(), 0755);
    write_file(dir / "param.txt", "plot3d_config_file=plot3d.cfg\nout_dir=out\nout_prefix=p\nn_layer=1\n");
    // A success is silent under --quiet, and its error log empty.
    const RunResult result = run_filter(dir.path(), {"--quiet", "param.txt"});
    ASSERT_EQ(result.status, 0) << result.error_log;
    EXPECT_EQ(result.error_log, "");
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "");
    const IndexFile index = decode_index_file(dir / "out/p.qvi");
    ASSERT_TRUE(index.whole);
    int64_t nodes = 0, elements = 0;
    for (const std::array<int64_t, 3>& d : sample.dims) {
      nodes += d[0] * d[1] * d[2];
      elements += (d[0] - 1) * (d[1] - 1) * (d[2] - 1);
    }
    EXPECT_EQ(index.nnodes, nodes);
    EXPECT_EQ(index.nelements, elements);
    int64_t subvolume_elements = 0;
    for (int32_t e : index.elements) subvolume_elements += e;
    EXPECT_EQ(subvolume_elements, elements);
    EXPECT_EQ(index.nkinds, sample.f != nullptr ? 7 : 5);
  }
}

}  // namespace
