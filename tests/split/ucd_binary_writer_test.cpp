// write_ucdbin: one element type of a mixed mesh with the values of a step,
// as a UCD binary file the passes of the split read back.
#include "split/ucd_binary_writer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "reader_test.h"
#include "test_support.h"
#include "ucd_binary_fixture.h"

using namespace morv;

namespace {

// Tetrahedron, hexahedron, tetrahedron on 12 nodes; the hexahedron uses
// nodes 3 5 7 9 11 2 4 12, so its subset numbers them 2 4 5 6 7 1 3 8.
class WriteUcdbin : public UcdReaderTest {
 protected:
  // The data set on disk comes from this record. A test may change it and save it again, as long
  // as it does so before load() reads the file.
  UcdFixture mesh;
  const std::vector<int32_t> hex_nodes = {3, 5, 7, 9, 11, 2, 4, 12};
  // Position i holds the node with local number i + 1, so node 7 at position 4 becomes local node
  // 5.
  const std::vector<int32_t> subset = {2, 3, 4, 5, 7, 9, 11, 12};  // ascending, from 1

  // Saves the data set before the test body runs, so a test can start with load().
  WriteUcdbin() {
    mesh.title = "mixed";
    mesh.step_time = 1.5f;
    for (int n = 1; n <= 12; ++n) {
      // Coordinates are (n, 2n, -n), so a wrong node or a swapped axis changes the bytes that are
      // compared.
      mesh.node_ids.push_back(n);
      mesh.coords.insert(mesh.coords.end(), {n * 1.0f, n * 2.0f, -n * 1.0f});
    }
    mesh.element_ids = {21, 22, 23};
    mesh.materials = {4, 5, 6};
    mesh.types = {4, 7, 4};
    // Node lists lie end to end in element order, 4 + 8 + 4 = 16 entries, so the hexahedron's
    // start at entry 4.
    mesh.connectivity = {1, 6, 8, 10};
    mesh.connectivity.insert(mesh.connectivity.end(), hex_nodes.begin(), hex_nodes.end());
    mesh.connectivity.insert(mesh.connectivity.end(), {1, 2, 3, 4});
    mesh.node_data.components = {fixture_component("p", 1, 0, 0), fixture_component("v", 3, 1, -9)};
    // Values are multiples of 0.25, which float32 holds exactly, so comparisons are free of
    // rounding. Node 4 (n = 3) gets p = 1.5 and v = 3, 3.25, 3.5.
    for (int n = 0; n < 12; ++n) {
      mesh.node_data.components[0].values.push_back(n * 0.5f);
      for (int j = 0; j < 3; ++j) mesh.node_data.components[1].values.push_back(n + j * 0.25f);
    }
    // An element variable: once the step is read it is found among the node values, as the fifth
    // of each node.
    mesh.element_data.components = {with_values(fixture_component("s", 1, 1, -7), {1, 2, 3})};
    save_ucd_binary(step_file(0), mesh, UcdLayout());
    ctx.param.out_dir = dir_.path();
    ctx.param.out_prefix = "out";
    ctx.param.in_suffix = ".bin";
  }

  // Reads the mesh and step 0 and numbers the hexahedron's nodes.
  void load() {
    ASSERT_TRUE(ctx.read_geom()) << error_log();
    ASSERT_TRUE(ctx.prepare_steps(1));
    ASSERT_TRUE(ctx.read_data(0)) << error_log();
    // Two opposite maps are filled: m_subvolume_nodes leads from a local position to a mesh node
    // counted from 0, nodes_trans from that node to its local number counted from 1. In
    // nodes_trans 0 means the node is not in the subset. Node 7 gives m_subvolume_nodes[4] = 6 and
    // nodes_trans[6] = 5.
    ctx.dec.m_subvolume_nodes.clear();
    ctx.nodes_trans.assign(12, 0);
    for (size_t i = 0; i < subset.size(); ++i) {
      ctx.dec.m_subvolume_nodes.push_back(subset[i] - 1);
      ctx.nodes_trans[subset[i] - 1] = static_cast<int32_t>(i + 1);
    }
  }

  // The hexahedron's file of step 0, written as the split writes it, of
  // the size that the split's room check counts for it.
  bool write_hexahedron() {
    UcdSubsetElements elements;
    // Asks for one element of type 7 with eight nodes. A refusal returns before the writer is
    // called, so no file appears.
    if (!gather_subset_elements(ctx.mesh, ctx.nodes_trans, 7, 1, 8, elements)) return false;
    const UcdSubsetSource source{ctx.mesh, ctx.variables, ctx.dec.m_subvolume_nodes};
    const bool written = write_ucdbin(source, elements, ctx.state(), ctx.param, 0, 0);
    if (written) {
      EXPECT_EQ(static_cast<int64_t>(read_file(in_dir("07-out00000.bin")).size()),
                ucdbin_file_bytes(elements, ctx.variables));
    }
    return written;
  }

  // The file the subset must give, written by the test's own writer.
  UcdFixture expected_subset() const {
    // Takes coordinates from the fixture but values from ctx.variables, so load() must have run
    // first.
    UcdFixture f;
    f.title = "mixed";
    f.step_no = 0;
    f.step_time = 1.5f;
    for (size_t i = 0; i < subset.size(); ++i) {
      f.node_ids.push_back(static_cast<int32_t>(i + 1));
      const int32_t n = subset[i] - 1;
      // Coordinates are node-major: node 4 has n = 3 and entries 9 to 11.
      f.coords.insert(f.coords.end(), &mesh.coords[3 * n], &mesh.coords[3 * n] + 3);
    }
    // Elements are numbered anew from 1, while material 5 is kept from the mesh's second element.
    f.element_ids = {1};
    f.materials = {5};
    f.types = {7};
    f.connectivity = {2, 4, 5, 6, 7, 1, 3, 8};
    if (ctx.variables.m_nkinds == 0) return f;
    f.node_data.components = {fixture_component("p", 1, 0, 0), fixture_component("v", 3, 1, -9),
                              fixture_component("s", 1, 1, -7)};
    for (size_t i = 0; i < subset.size(); ++i) {
      const int32_t n = subset[i] - 1;
      // Each node has five values in a row: p at 0, v at 1 to 3, s at 4. Node 12 (n = 11) has p at
      // 55, v at 56 to 58 and s at 59.
      f.node_data.components[0].values.push_back(ctx.variables.m_values[n * 5]);
      for (int j = 0; j < 3; ++j)
        f.node_data.components[1].values.push_back(ctx.variables.m_values[n * 5 + 1 + j]);
      f.node_data.components[2].values.push_back(ctx.variables.m_values[n * 5 + 4]);
    }
    return f;
  }
};

TEST_F(WriteUcdbin, SubsetFileAndItsReadBack) {
  load();
  ASSERT_TRUE(write_hexahedron()) << error_log();
  const std::string path = in_dir("07-out00000.bin");
  const UcdFixture expected = expected_subset();
  // Comparing whole files also pins the header, the section order and the record framing.
  EXPECT_EQ(read_file(path), ucd_binary_bytes(expected, UcdLayout()));
  EXPECT_NE(run_log().find(" |||| filename          : " + path + "\n"), std::string::npos);

  // The split's passes read the file back under in_prefix "07-out".
  UcdPass back;
  back.param.in_dir = dir_.path();
  back.param.in_prefix = "07-out";
  back.param.in_suffix = ".bin";
  ASSERT_TRUE(back.read_geom()) << error_log();
  EXPECT_EQ(back.state().m_headfoot, 0);
  EXPECT_EQ(back.state().m_desctype, 1);
  EXPECT_EQ(back.mesh.m_ids, (std::vector<int32_t>{1, 2, 3, 4, 5, 6, 7, 8}));
  EXPECT_EQ(back.mesh.mult_element_type, 0);
  EXPECT_EQ(back.mesh.m_element_type, 7);
  EXPECT_EQ(back.state().m_datatype, 1);
  // The element variable s was written as a node variable, hence 1 + 3 + 1 = 5 node kinds and no
  // element components.
  EXPECT_EQ(back.variables.m_nnodekinds, 5);
  EXPECT_EQ(back.variables.m_nelemcomponents, 0);
  ASSERT_TRUE(back.prepare_steps(1));
  ASSERT_TRUE(back.read_data(0)) << error_log();
  std::vector<float> values;
  // Collects 8 nodes × 5 values = 40 numbers in subset order, the order of the nodes in the
  // written file.
  for (size_t i = 0; i < subset.size(); ++i) {
    const int32_t n = subset[i] - 1;
    values.insert(values.end(), &ctx.variables.m_values[n * 5], &ctx.variables.m_values[n * 5] + 5);
  }
  EXPECT_EQ(back.variables.m_values, values);
}

TEST_F(WriteUcdbin, WithoutComponentsTheNodeSectionIsOnlyItsCount) {
  mesh.node_data.components.clear();
  mesh.element_data.components.clear();
  // Replaces the file the constructor saved; load() then finds no variables and expected_subset()
  // stops after the mesh.
  save_ucd_binary(step_file(0), mesh, UcdLayout());
  load();
  ASSERT_TRUE(write_hexahedron()) << error_log();
  const UcdFixture expected = expected_subset();
  EXPECT_EQ(read_file(in_dir("07-out00000.bin")), ucd_binary_bytes(expected, UcdLayout()));
}

TEST_F(WriteUcdbin, InconsistentSubsetWritesNothing) {
  load();
  ctx.nodes_trans[11] = 0;  // node 12 of the hexahedron left out
  EXPECT_FALSE(write_hexahedron());
  // The message counts elements by position in the mesh from 1, so it says 2 and not the id 22.
  EXPECT_NE(error_log().find("element 2 has no node number in the subset of type 7"),
            std::string::npos);
  UcdSubsetElements elements;
  // The tetrahedra are not numbered; the mesh has one hexahedron, not two.
  EXPECT_FALSE(gather_subset_elements(ctx.mesh, ctx.nodes_trans, 4, 2, 8, elements));
  // Restores the node's number, so that only the wrong element count can make the next call fail.
  ctx.nodes_trans[11] = 8;
  EXPECT_FALSE(gather_subset_elements(ctx.mesh, ctx.nodes_trans, 7, 2, 8, elements));
  EXPECT_NE(error_log().find("the mesh has 1 elements of type 7, not 2"), std::string::npos);
  EXPECT_FALSE(file_exists(in_dir("07-out00000.bin")));
  EXPECT_FALSE(file_exists(in_dir("04-out00000.bin")));
}

}  // namespace
