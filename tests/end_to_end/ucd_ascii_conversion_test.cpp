// Whole conversions of AVS UCD ASCII files by the real binary.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <vector>

#include "test_support.h"

namespace {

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
  for (int n = 1; n <= 4; ++n) text += std::to_string(n) + " " + std::to_string(p * n) + "\n";
  return text + "1 1\ne, J\n1 " + std::to_string(e) + "\n";
}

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
      if (s == 1 || every) text += kMesh;
      text += variables(float(s), 10.0f * s);
    }
    write_file(dir / "list.inp", text);
    RunResult run = convert(dir, "list.inp", {"start_step=1", "end_step=3"});
    ASSERT_EQ(run.error_log, "") << mode;
    EXPECT_EQ(read_array<float>(dir / "out/a_coord.dat"),
              (std::vector<float>{0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1}));
    EXPECT_EQ(read_array<uint32_t>(dir / "out/a_connect.dat"), (std::vector<uint32_t>{0, 1, 2, 3}));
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
  EXPECT_EQ(read_array<uint32_t>(dir / "out/a_connect.dat"), (std::vector<uint32_t>{3, 0, 1, 2}));
  EXPECT_EQ(read_array<float>(dir / "out/a_00000_value.dat"), (std::vector<float>{4.5f, 4.5f, 4.5f, 4.5f}));
}

TEST(UcdAsciiConversion, UnknownNodeIdStopsTheDecomposition) {
  TempDir dir;
  write_file(dir / "classic.inp", "3 1 0 0 0\n1 0 0 0\n2 1 0 0\n4 0 1 0\n1 1 tri 1 2 3\n");
  RunResult run = convert(dir, "classic.inp", {});
  EXPECT_EQ(run.error_log,
            " element 1 uses the node number 0, which is not in 1..3.\n distribution_unstructure error.\n");
}

// Every classic sample converts; the index file counts its nodes and cells.
// The shared samples when they are there, else the two bundled ones.
TEST(UcdAsciiConversion, RealSamples) {
  const struct {
    const char* name;
    int32_t nodes;
    int32_t cells;
  } samples[] = {{"cellsnd_ascii.inp", 13, 12},     {"lagrit_hex8.inp", 27, 8},
                 {"lagrit_hextet.inp", 0, 2},       {"lagrit_tet216.inp", 83, 216},
                 {"lagrit_prism_stack.inp", 1000, 1368}, {"lagrit_triquad_faces.inp", 0, 480},
                 {"lagrit_points.inp", 0, 13}};
  std::string folder = std::string(MORV_SHARED_DATA) + "/ucd";
  if (list_dir(folder).empty()) folder = std::string(MORV_TEST_DATA) + "/ucd";
  for (const auto& sample : samples) {
    if (!file_exists(folder + "/" + sample.name)) continue;  // not bundled
    TempDir dir;
    write_file(dir / sample.name, read_file(folder + "/" + sample.name));
    RunResult run = convert(dir, sample.name, {"n_layer=1"});
    ASSERT_EQ(run.error_log, "") << sample.name;
    std::vector<int32_t> ints = read_array<int32_t>(dir / "out/a.qvi");
    if (sample.nodes > 0) {
      EXPECT_EQ(ints[0], sample.nodes) << sample.name;
    }
    EXPECT_EQ(ints[1], sample.cells) << sample.name;
    int32_t in_subvolumes = 0;
    for (int s = 0; s < 8; ++s) in_subvolumes += ints[15 + 8 + s];
    EXPECT_EQ(in_subvolumes, sample.cells) << sample.name;
  }
}

}  // namespace
