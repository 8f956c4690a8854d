// The element-type split: the per-type AVS UCD binary data sets of a mixed
// mesh, when the split runs and the parameters of the passes over its files.
#include "split/element_type_split.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "readers/avs_field/avs_field.h"
#include "readers/stl/stl_reader.h"
#include "readers/ucd_ascii/ucd_ascii.h"
#include "readers/ucd_binary/ucd_binary_reader.h"
#include "reader_test.h"
#include "split/type_passes.h"
#include "test_support.h"
#include "ucd_binary_fixture.h"

using namespace morv;

namespace {

// True when `lines` are records of `log` in this order.
bool logged_in_order(const std::string& log, const std::vector<std::string>& lines) {
  size_t at = 0;
  for (const std::string& line : lines) {
    // A record is the line with a blank before it and a newline after it, so a line that is merely
    // part of a longer record does not match. Other records may stand in between.
    at = log.find(" " + line + "\n", at);
    if (at == std::string::npos) return false;
    // Moves past the start of this match, so a line listed twice needs two records in the log.
    at += line.size();
  }
  return true;
}

// The tetrahedra and the hexahedron of ucd_tet_hex_mesh over steps 0 and 1
// (step 1 a data file), split into dir/out.
class ElementTypeSplit : public UcdReaderTest {
 protected:
  ElementTypeSplit() {
    for (int step = 0; step <= 1; ++step) {
      UcdLayout layout;
      layout.data_file = step == 1;
      save_ucd_binary(step_file(step), ucd_tet_hex_mesh(step), layout);
    }
    mkdir(out().c_str(), 0755);
    ctx.param.out_dir = out();
    ctx.param.out_prefix = "out";
    ctx.param.start_step = 0;
    ctx.param.end_step = 1;
  }

  std::string out() const { return in_dir("out"); }

  // Reads the mesh through `reader` and splits the steps of process
  // `process` of `processes`.
  bool split(SinglePassReader& reader) { return split(reader, 0, 1); }
  bool split(SinglePassReader& reader, int process, int processes) {
    return read_mesh_to_split(reader, ctx.mesh, ctx.variables) &&
           prepare_split(ctx.param, ctx.mesh, ctx.variables, subsets) &&
           split_steps(ctx.param, reader, ctx.mesh, ctx.variables, subsets, process, processes);
  }
  bool split(int process = 0, int processes = 1) {
    UcdBinaryReader reader(ctx.param);
    return split(reader, process, processes);
  }

  TypeSubsets subsets;
};

TEST_F(ElementTypeSplit, OneFilePerTypeAndStep) {
  ASSERT_TRUE(split()) << error_log();
  EXPECT_EQ(list_dir(out()), (std::vector<std::string>{"04-out00000.bin", "04-out00001.bin",
                                                       "07-out00000.bin", "07-out00001.bin"}));
  for (int step = 0; step <= 1; ++step) {
    for (int8_t code : {4, 7}) {
      const std::string name = out() + (code == 4 ? "/04-out0000" : "/07-out0000") + std::to_string(step) + ".bin";
      EXPECT_EQ(read_file(name), ucd_binary_bytes(ucd_type_subset(ucd_tet_hex_mesh(step), code), UcdLayout()))
          << name;
    }
  }
  std::array<int64_t, 16> expected{};
  expected[4] = 2;
  expected[7] = 1;
  EXPECT_EQ(subsets.types, expected);
  // Nothing stays in memory for the passes.
  EXPECT_EQ(ctx.mesh.m_nnodes, 0);
  EXPECT_TRUE(ctx.mesh.m_connections.empty());
  EXPECT_TRUE(ctx.variables.m_values.empty());
  EXPECT_EQ(error_log(), "");
}

// A process of a run splits the steps dealt to it alone, and each of its
// files has the bytes of the split of every step.
TEST_F(ElementTypeSplit, AProcessSplitsItsOwnSteps) {
  ASSERT_TRUE(split(1, 2)) << error_log();
  EXPECT_EQ(list_dir(out()), (std::vector<std::string>{"04-out00001.bin", "07-out00001.bin"}));
  for (int8_t code : {4, 7}) {
    const std::string name = out() + (code == 4 ? "/04-out00001.bin" : "/07-out00001.bin");
    EXPECT_EQ(read_file(name), ucd_binary_bytes(ucd_type_subset(ucd_tet_hex_mesh(1), code), UcdLayout())) << name;
  }
  EXPECT_FALSE(logged_in_order(run_log(), {"<><> time_step 0 start."}));
  EXPECT_EQ(error_log(), "");
}

TEST_F(ElementTypeSplit, RunLog) {
  // The three elements show up in the log as rank_elems = 3, then as 2 for code 4 and 1 for code
  // 7, while codes 0 and 15 report none. The steps must follow one after the other, with step 0
  // ended before step 1 starts.
  ASSERT_TRUE(split()) << error_log();
  // 12 nodes: the node lists start empty and grow.
  EXPECT_TRUE(logged_in_order(run_log(), {"|||| read multi ucd binary data start.",
                                          "|||| read multi ucd binary data end.",
                                          "|||  rank_elems = 3",
                                          "|||  prov_len = 0",
                                          "|||  Fparam.mult_element_type   = 1",
                                          "|||  prov_len_e = 3",
                                          "|||  count_in_elements start.",
                                          "|||   elem_loop :       0 , subvolume_elems :       0",
                                          "||<> elem_id      .:     4",
                                          "|||   elem_loop :       4 , subvolume_elems :       2",
                                          "|||   elem_loop :       7 , subvolume_elems :       1",
                                          "|||   elem_loop :      15 , subvolume_elems :       0",
                                          "|||  count_in_elements ended.",
                                          "|||  set_element_in_node start.",
                                          "|||  set_element_in_node ended.",
                                          "<><> time_step 0 start.",
                                          "<><> time_step 0 ended.",
                                          "<><> time_step 1 start.",
                                          "<><> time_step 1 ended."}))
      << run_log();
}

// Node ids that are not 1..N: the split searches them once, its files
// number the nodes 1..n, and its passes do not search again.
TEST_F(ElementTypeSplit, NodeIdsSearchedOnce) {
  // The first line announces six nodes, two elements, no node values, one value per element and no
  // model values. The quad and the triangle share node 20, and ids in steps of ten can not be
  // mistaken for positions.
  write("mixed.inp",
        "6 2 0 1 0\n"
        "10 0 0 0\n20 1 0 0\n30 1 1 0\n40 0 1 0\n50 2 0 0\n60 2 1 0\n"
        "1 1 quad 10 20 30 40\n"
        "2 1 tri 20 50 60\n"
        "1 1\ns, u\n1 2.0\n2 4.0\n");
  ctx.param.ucd_inp = "mixed.inp";
  // The fixture asks for steps 0 and 1, but this file holds a single data set.
  ctx.param.end_step = 0;
  UcdAsciiReader reader(ctx.param);
  // This reader is built by hand, so it has to be opened before the mesh is read through it.
  ASSERT_TRUE(reader.open()) << error_log();
  ASSERT_TRUE(split(reader)) << error_log();
  // The same mesh as in the text, built by hand as the source of the expected files.
  UcdFixture mesh;
  mesh.node_ids = {10, 20, 30, 40, 50, 60};
  mesh.coords = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0, 2, 0, 0, 2, 1, 0};
  mesh.element_ids = {1, 2};
  mesh.materials = {1, 1};
  mesh.types = {3, 2};
  // The node lists follow each other without separators: four ids for the quad, then three for the
  // triangle, in the order of types.
  mesh.connectivity = {10, 20, 30, 40, 20, 50, 60};
  mesh.element_data.components = {with_values(fixture_component("s", 1, 0, 0), {2, 4})};
  EXPECT_EQ(read_file(out() + "/02-out00000.bin"), ucd_binary_bytes(ucd_type_subset(mesh, 2), UcdLayout()));
  EXPECT_EQ(read_file(out() + "/03-out00000.bin"), ucd_binary_bytes(ucd_type_subset(mesh, 3), UcdLayout()));
  // The files already hold consecutive ids, so the setting for the node search is switched off for
  // the pass.
  EXPECT_EQ(type_pass_param(ctx.param, 2).nodesearch, 0);
}

TEST_F(ElementTypeSplit, FailureLeavesNothingInMemory) {
  ASSERT_EQ(symlink("/dev/full", (out() + "/07-out00001.bin").c_str()), 0);
  EXPECT_FALSE(split());
  EXPECT_EQ(error_log_with_dir(), " can not write DIR/out/07-out00001.bin: No space left on device.\n write_ucdbin error.\n");
  EXPECT_EQ(ctx.mesh.m_nnodes, 0);
  EXPECT_TRUE(ctx.variables.m_values.empty());
}

TEST(TypePasses, ThePassOfATypeReadsItsFilesFromTheOutputFolder) {
  FilterParam param;
  param.in_dir = "in";
  param.in_prefix = "data_";
  param.in_suffix = ".inp";
  param.out_dir = "out";
  param.out_prefix = "run";
  param.ucd_inp = "list.inp";
  param.nodesearch = 1;
  const FilterParam pass = type_pass_param(param, 7);
  EXPECT_EQ(pass.in_dir, "out");
  // The type code in front keeps the types apart. The same prefix serves for input and output, so
  // the pass reads 07-run files and names its results after them.
  EXPECT_EQ(pass.in_prefix, "07-run");
  EXPECT_EQ(pass.out_prefix, "07-run");
  EXPECT_EQ(pass.in_suffix, ".inp");
  // Cleared so that the pass finds its input through in_dir and in_prefix and not through the list
  // file of the original run.
  EXPECT_EQ(pass.ucd_inp, "");
  EXPECT_EQ(pass.nodesearch, 0);
  // Set for the pass even though param was left at its default.
  EXPECT_EQ(pass.mult_element_type, 1);
  EXPECT_EQ(pass.temporary_input, 1);
}

// For the mesh of a pass that the split may take: asked by
// multi_element_type = 1, needed for a mesh of several element types that
// is not a structured grid.
TEST(TypePasses, WhenTheSplitRuns) {
  const struct {
    int8_t key;  // multi_element_type
    int8_t struct_grid;
    int8_t mixed;  // the mesh read mixes types
    bool asked;
    bool needed;
  } cases[] = {
      {1, 0, 0, true, false}, {0, 0, 1, false, true}, {0, 0, 0, false, false}, {0, 1, 1, false, false},
  };
  for (const auto& c : cases) {
    TempDir dir;
    LogsIn logs(dir.path());
    FilterParam param;
    param.mult_element_type = c.key;
    Mesh mesh;
    mesh.struct_grid = c.struct_grid;
    mesh.mult_element_type = c.mixed;
    const int row = static_cast<int>(&c - cases);
    EXPECT_EQ(split_is_asked(param), c.asked) << row;
    EXPECT_EQ(split_is_needed(mesh), c.needed) << row;
    EXPECT_EQ(logs.run_log(), c.needed ? " |||| the elements are of several types: the mesh is split by "
                                         "element type as with multi_element_type = 1.\n"
                                       : "")
        << row;
  }
}

// The split may take the mesh of an AVS UCD data set, and no other.
TEST(TypePasses, TheAvsUcdPassesMayBeSplit) {
  FilterParam param;
  param.mult_element_type = 1;
  for (const auto& [make, splits] : {std::pair{make_ucd_binary_reader, true}, std::pair{make_stl_ascii_reader, false},
                                     std::pair{make_avs_field_reader, false}}) {
    std::unique_ptr<Reader> reader = make(param);
    std::vector<Pass> passes;
    ASSERT_TRUE(reader->open_block(0, passes));
    ASSERT_EQ(passes.size(), 1u);
    EXPECT_EQ(passes[0].splits_mixed_types, splits);
    EXPECT_EQ(passes[0].element_type, -1);
  }
}

}  // namespace
