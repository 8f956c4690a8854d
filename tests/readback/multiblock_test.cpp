// An output set of two blocks converted into the same sub-volumes, as the
// multi-block input writes it: per sub-volume the nodes and elements of
// block 0, then those of block 1, whose connectivity counts on from block
// 0's nodes; every kind's values block after block; descriptors and index
// with the totals. Built here from two conversions of the same box.
#include <gtest/gtest.h>
#include <vtkCell.h>
#include <vtkUnstructuredGrid.h>

#include <cstdio>

#include "conversion_fixture.h"
#include "exported_blocks.h"
#include "test_support.h"

namespace {

const int kVolumes = 8;
const int kKinds = 2;

std::string name(const char* format, int a, int b = 0) {
  char text[64];
  std::snprintf(text, sizeof text, format, a, b);
  return text;
}

template <class T>
std::string bytes_of(const std::vector<T>& values) {
  return std::string(reinterpret_cast<const char*>(values.data()), values.size() * sizeof(T));
}

void replace_count(std::string& text, const std::string& key, int count) {
  const std::string old_text = key + "=\"" + std::to_string(count) + "\"";
  const size_t at = text.find(old_text);
  ASSERT_NE(at, std::string::npos) << key;
  text.replace(at, old_text.size(), key + "=\"" + std::to_string(2 * count) + "\"");
}

// Doubles the layout-0 output set in `out` into two blocks of the same mesh.
void make_two_blocks(const std::string& out) {
  std::vector<int32_t> index = read_array<int32_t>(out + "/run.qvi");
  const std::string index_bytes = read_file(out + "/run.qvi");
  for (int s = 0; s < kVolumes; ++s) {
    const int nodes = index[15 + s];
    const int elements = index[15 + kVolumes + s];
    const std::string coord = out + "/" + name("run_%07d_%07d_coord.dat", s + 1, kVolumes);
    write_file(coord, read_file(coord) + read_file(coord));
    const std::string connect = out + "/" + name("run_%07d_%07d_connect.dat", s + 1, kVolumes);
    std::vector<uint32_t> corners = read_array<uint32_t>(connect);
    std::vector<uint32_t> second = corners;
    for (uint32_t& c : second) c += static_cast<uint32_t>(nodes);
    write_file(connect, bytes_of(corners) + bytes_of(second));
    for (int step = 0; step <= 1; ++step) {
      const std::string value = out + "/" + name("run_%05d_%07d", step, s + 1) + name("_%07d_value.dat", kVolumes);
      const std::string record = read_file(value);
      std::string both;
      for (int k = 0; k < kKinds; ++k) both += record.substr(4 * nodes * k, 4 * nodes) + record.substr(4 * nodes * k, 4 * nodes);
      write_file(value, both);
      const std::string descriptor = out + "/" + name("run_%05d_%07d", step, s + 1) + name("_%07d.kvsml", kVolumes);
      std::string text = read_file(descriptor);
      replace_count(text, "nnodes", nodes);
      replace_count(text, "ncells", elements);
      write_file(descriptor, text);
    }
    index[15 + s] = 2 * nodes;
    index[15 + kVolumes + s] = 2 * elements;
  }
  index[0] *= 2;
  index[1] *= 2;
  const size_t counts = 4 * (15 + 2 * kVolumes);
  write_file(out + "/run.qvi", bytes_of(index).substr(0, counts) + index_bytes.substr(counts));
}

TEST(MultiBlock, VerifiesAndExportsBothBlocks) {
  TempDir dir;
  ASSERT_EQ(convert_tetra_box(dir, {"file_type=0"}).status, 0);
  make_two_blocks(dir / "out");
  RunResult run = run_inspect(dir.path(), {"verify", "out/run.qvi"});
  EXPECT_EQ(run.status, 0) << run.err;

  ASSERT_EQ(run_inspect(dir.path(), {"export", "-o", "two.vtm", "out/run.qvi"}).status, 0);
  ExportedBlocks blocks;
  read_exported(dir / "two.vtm", blocks);
  vtkMultiBlockDataSet* subvolumes = blocks.subvolumes;
  ASSERT_NE(subvolumes, nullptr);
  vtkIdType cells = 0;
  for (unsigned s = 0; s < subvolumes->GetNumberOfBlocks(); ++s) {
    auto* grid = vtkUnstructuredGrid::SafeDownCast(subvolumes->GetBlock(s));
    ASSERT_NE(grid, nullptr);
    cells += grid->GetNumberOfCells();
    // The cells of block 1 are those of block 0 on the second copy of the nodes.
    const vtkIdType half = grid->GetNumberOfCells() / 2;
    const vtkIdType nodes = grid->GetNumberOfPoints() / 2;
    for (vtkIdType c = 0; c < half; ++c) {
      for (int k = 0; k < 4; ++k) EXPECT_EQ(grid->GetCell(c + half)->GetPointId(k), grid->GetCell(c)->GetPointId(k) + nodes);
    }
  }
  EXPECT_EQ(cells, 80);
}

}  // namespace
