// morv_inspect export read back through VTK's own XML reader: the cells,
// coordinates and values of every sub-volume are those of its files.
#include <gtest/gtest.h>
#include <vtkCellData.h>
#include <vtkDataArray.h>
#include <vtkPointData.h>
#include <vtkUnstructuredGrid.h>

#include <cstdio>
#include <string>
#include <vector>

#include "conversion_fixture.h"
#include "exported_blocks.h"
#include "test_support.h"

namespace {

// Sub-volume numbers start at 1, and the second number in the name is their total: number 3 with
// "coord" gives out/run_0000003_0000008_coord.dat.
std::string subvolume_file(int number, const char* kind) {
  char name[64];
  std::snprintf(name, sizeof name, "out/run_%07d_0000008_%s.dat", number, kind);
  return name;
}

// The step comes first, in five digits: step 1 of sub-volume 3 is
// out/run_00001_0000003_0000008_value.dat.
std::string value_file(int step, int number) {
  char name[64];
  std::snprintf(name, sizeof name, "out/run_%05d_%07d_0000008_value.dat", step, number);
  return name;
}

// Every layout exports the same sub-volumes: those that the per-sub-volume
// files of layout 0 hold, read here byte by byte.
TEST(Export, ReadsBackAsTheFilesOfEverySubVolume) {
  // One reference conversion serves all cases. Its files are read raw, without the exporter, so a
  // mistake in how the exporter reads a layout shows up as a difference.
  TempDir reference;
  ASSERT_EQ(convert_tetra_box(reference, {"file_type=0"}).status, 0);
  const struct {
    const char* layout;
    const char* component;
    std::vector<std::string> options;
  } cases[] = {
      {"file_type=0", "component=-1", {}},
      {"file_type=1", "component=-1", {}},
      {"file_type=2", "component=-1", {}},
      // Past the last component: every kind, node after node.
      {"file_type=0", "component=2", {"--node-major"}},
      {"file_type=1", "component=2", {"--node-major"}},
      {"file_type=2", "component=2", {}},
  };
  for (const auto& c : cases) {
    const std::string layout = std::string(c.layout) + " " + c.component;
    TempDir dir;
    ASSERT_EQ(convert_tetra_box(dir, {c.layout, c.component, "file_number=3"}).status, 0);
    std::vector<std::string> args = {"export", "--step", "1", "-o", "box.vtm", "out/run.qvi"};
    // The options go right after the command word, giving "export --node-major --step 1 ...".
    // Layouts 0 and 1 are told the node-major order this way; the layout 2 case passes no option
    // for it.
    args.insert(args.begin() + 1, c.options.begin(), c.options.end());
    RunResult run = run_inspect(dir.path(), args);
    ASSERT_EQ(run.status, 0) << layout << "\n" << run.err;

    ExportedBlocks blocks;
    read_exported(dir / "box.vtm", blocks);
    vtkMultiBlockDataSet* subvolumes = blocks.subvolumes;
    ASSERT_NE(subvolumes, nullptr) << layout;
    ASSERT_EQ(subvolumes->GetNumberOfBlocks(), 8u) << layout;
    vtkIdType cells = 0;
    for (int number = 1; number <= 8; ++number) {
      const std::vector<float> coords = read_array<float>(reference / subvolume_file(number, "coord"));
      const std::vector<uint32_t> connect = read_array<uint32_t>(reference / subvolume_file(number, "connect"));
      const std::vector<float> values = read_array<float>(reference / value_file(1, number));
      // Blocks count from 0, sub-volumes from 1.
      auto* grid = vtkUnstructuredGrid::SafeDownCast(subvolumes->GetBlock(number - 1));
      ASSERT_NE(grid, nullptr) << layout << " " << number;
      const vtkIdType nodes = grid->GetNumberOfPoints();
      // This size and the next are asserted, not merely expected, because the loops below index
      // coords and connect by them: 17 nodes need 51 floats.
      ASSERT_EQ(static_cast<size_t>(3 * nodes), coords.size()) << layout << " " << number;
      ASSERT_EQ(static_cast<size_t>(4 * grid->GetNumberOfCells()), connect.size()) << layout << " " << number;
      cells += grid->GetNumberOfCells();
      for (vtkIdType i = 0; i < nodes; ++i) {
        double xyz[3];
        grid->GetPoint(i, xyz);
        // VTK hands out doubles, and widening a float to double is exact, so the comparison needs
        // no tolerance.
        for (int a = 0; a < 3; ++a) EXPECT_EQ(xyz[a], coords[3 * i + a]) << layout << " " << number;
        // Kind after kind: p of every node, then e.
        for (int k = 0; k < 2; ++k) {
          vtkDataArray* kind = grid->GetPointData()->GetArray(k == 0 ? "kind_0" : "kind_1");
          ASSERT_NE(kind, nullptr) << layout;
          // The reference holds kind after kind, so kind k starts at k * nodes: with 17 nodes,
          // kind_1 of node 0 is values[17]. The node-major cases are held to the same order, which
          // proves that the export sorted their values back.
          EXPECT_EQ(kind->GetTuple1(i), values[k * nodes + i]) << layout << " " << number;
        }
      }
      vtkDataArray* number_array = grid->GetCellData()->GetArray("sub-volume");
      ASSERT_NE(number_array, nullptr) << layout;
      for (vtkIdType c = 0; c < grid->GetNumberOfCells(); ++c) {
        EXPECT_EQ(grid->GetCellType(c), 10) << layout;  // VTK_TETRA
        EXPECT_EQ(number_array->GetTuple1(c), number) << layout;
        vtkIdType count = 0;
        // Set by GetCellPoints to storage that the grid manages, so it is read before the next
        // call and not freed here.
        const vtkIdType* corners = nullptr;
        grid->GetCellPoints(c, count, corners);
        ASSERT_EQ(count, 4) << layout;
        // Corners count from 0 within their own sub-volume, in the files as in the grid, so no
        // offset is applied.
        for (int k = 0; k < 4; ++k) EXPECT_EQ(corners[k], connect[4 * c + k]) << layout << " " << number;
      }
    }
    // The 40 elements of the whole mesh: none is lost or exported in two sub-volumes.
    EXPECT_EQ(cells, 40) << layout;
    ASSERT_NE(blocks.boxes, nullptr) << layout;
    // A box is drawn as its 12 edges, which makes 96 lines for 8 sub-volumes.
    EXPECT_EQ(blocks.boxes->GetNumberOfLines(), 8 * 12) << layout;
  }
}

// A component chosen at conversion gives one value per node, "value_0".
TEST(Export, OneComponentGivesItsValues) {
  TempDir dir;
  ASSERT_EQ(convert_tetra_box(dir, {"file_type=0", "component=0"}).status, 0);
  ASSERT_EQ(run_inspect(dir.path(), {"export", "-o", "box.vtm", "out/run.qvi"}).status, 0);
  ExportedBlocks blocks;
  read_exported(dir / "box.vtm", blocks);
  ASSERT_NE(blocks.subvolumes, nullptr);
  auto* grid = vtkUnstructuredGrid::SafeDownCast(blocks.subvolumes->GetBlock(0));
  ASSERT_NE(grid, nullptr);
  // No --step was given to the export, so its values are compared with those of step 0.
  const std::vector<float> values = read_array<float>(dir / value_file(0, 1));
  vtkDataArray* value = grid->GetPointData()->GetArray("value_0");
  ASSERT_NE(value, nullptr);
  // A single chosen component must not bring a second array along.
  EXPECT_EQ(grid->GetPointData()->GetNumberOfArrays(), 1);
  ASSERT_EQ(static_cast<size_t>(value->GetNumberOfTuples()), values.size());
  for (vtkIdType i = 0; i < value->GetNumberOfTuples(); ++i) EXPECT_EQ(value->GetTuple1(i), values[i]);
}

}  // namespace
