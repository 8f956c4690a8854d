/*
 * Copies the sub-volumes of an output set into VTK containers. For each sub-volume,
 * read_subvolume_blocks reads the data, has subvolume_grid build an unstructured grid from it and
 * stores that grid as a block. leaf_box_outlines works from the index alone and turns the boxes
 * into line cells. Both results carry the sub-volume number, from 1, under the same cell array
 * name, so a box can be matched with its block.
 */
#include "readback/vtk_blocks.h"

#include <vtkCellArray.h>
#include <vtkCellType.h>
#include <vtkCompositeDataSet.h>
#include <vtkFloatArray.h>
#include <vtkIdTypeArray.h>
#include <vtkInformation.h>
#include <vtkIntArray.h>
#include <vtkPointData.h>
#include <vtkCellData.h>
#include <vtkPoints.h>
#include <vtkUnstructuredGrid.h>

#include <algorithm>
#include <cmath>

#include "io/text_format.h"

namespace morv {

const char kSubVolumeArray[] = "sub-volume";

namespace {

// VTK cell types by element type code.
const int kVtkCellTypes[15] = {
    VTK_VERTEX,          VTK_LINE,           VTK_TRIANGLE,           VTK_QUAD,
    VTK_TETRA,           VTK_PYRAMID,        VTK_WEDGE,              VTK_HEXAHEDRON,
    VTK_QUADRATIC_EDGE,  VTK_QUADRATIC_TRIANGLE, VTK_QUADRATIC_QUAD, VTK_QUADRATIC_TETRA,
    VTK_QUADRATIC_PYRAMID, VTK_QUADRATIC_WEDGE, VTK_QUADRATIC_HEXAHEDRON};

// AVS UCD lists a pyramid's apex first, VTK last; the other cells list
// their corners in VTK's order.
int vtk_corner(int element_type, int corner) {
  // Codes 5 and 12 are the linear and the quadratic pyramid in kVtkCellTypes.
  if (element_type != 5 && element_type != 12) return corner;
  // VTK corners 0 to 3 take file corners 1 to 4, and VTK corner 4 takes file corner 0. Nodes from
  // 5 on, the quadratic pyramid's mid-edge nodes, keep their places.
  return corner < 4 ? corner + 1 : corner == 4 ? 0 : corner;
}

vtkSmartPointer<vtkUnstructuredGrid> subvolume_grid(const OutputSet& set, int32_t s, const ValueLayout& layout,
                                                    const SubVolumeData& data) {
  const vtkIdType nodes = set.index.mesh.nodes[s];
  const int corners = set.corners;
  const int type = set.index.element_type;
  // Without corners per cell there is nothing to divide by, so the grid gets no cells.
  const vtkIdType cells = corners == 0 ? 0 : static_cast<vtkIdType>(data.connect.size()) / corners;

  vtkNew<vtkFloatArray> xyz;
  xyz->SetNumberOfComponents(3);
  xyz->SetNumberOfTuples(nodes);
  // The array has room for 3 * nodes floats, so data.coords must not hold more.
  std::copy(data.coords.begin(), data.coords.end(), xyz->GetPointer(0));
  vtkNew<vtkPoints> points;
  points->SetData(xyz);

  vtkNew<vtkIdTypeArray> offsets;
  vtkNew<vtkIdTypeArray> connectivity;
  // One offset more than cells: the last one closes the last cell. Two tetrahedra give 0, 4, 8.
  offsets->SetNumberOfTuples(cells + 1);
  connectivity->SetNumberOfTuples(cells * corners);
  for (vtkIdType c = 0; c <= cells; ++c) offsets->SetValue(c, c * corners);
  for (vtkIdType c = 0; c < cells; ++c) {
    // The entries go in unchanged as VTK point ids, so they must count from 0 within the
    // sub-volume.
    for (int k = 0; k < corners; ++k)
      connectivity->SetValue(c * corners + k, data.connect[c * corners + vtk_corner(type, k)]);
  }
  vtkNew<vtkCellArray> cell_array;
  cell_array->SetData(offsets, connectivity);

  auto grid = vtkSmartPointer<vtkUnstructuredGrid>::New();
  grid->SetPoints(points);
  grid->SetCells(kVtkCellTypes[type], cell_array);

  vtkNew<vtkIntArray> number;
  number->SetName(kSubVolumeArray);
  number->SetNumberOfTuples(cells);
  number->FillValue(s + 1);
  grid->GetCellData()->AddArray(number);

  // Values lie one after another, each for all nodes: with 100 nodes, value 2 takes entries 200 to
  // 299. Without values the grid has geometry only.
  for (int64_t j = 0; j < (data.values.empty() ? 0 : layout.per_node); ++j) {
    vtkNew<vtkFloatArray> values;
    values->SetName(value_array_name(set, layout, j).c_str());
    values->SetNumberOfTuples(nodes);
    std::copy(data.values.begin() + j * nodes, data.values.begin() + (j + 1) * nodes, values->GetPointer(0));
    grid->GetPointData()->AddArray(values);
  }
  return grid;
}

}  // namespace

std::string value_array_name(const OutputSet& set, const ValueLayout& layout, int64_t j) {
  return text_format(layout.per_node == set.index.nkinds ? "kind_%lld" : "value_%lld", static_cast<long long>(j));
}

bool read_subvolume_blocks(const OutputSet& set, int32_t step, const ValueLayout& layout,
                           vtkMultiBlockDataSet* blocks) {
  blocks->SetNumberOfBlocks(static_cast<unsigned>(set.index.nvolumes));
  for (int32_t s = 0; s < set.index.nvolumes; ++s) {
    SubVolumeData data;
    // A failure leaves the blocks before s already set, so the caller must not use a partly filled
    // `blocks`.
    if (!read_subvolume(set, s, step, layout, data)) return false;
    blocks->SetBlock(static_cast<unsigned>(s), subvolume_grid(set, s, layout, data));
    blocks->GetMetaData(static_cast<unsigned>(s))
        ->Set(vtkCompositeDataSet::NAME(), text_format("sub-volume %07d", s + 1).c_str());
  }
  return true;
}

vtkSmartPointer<vtkPolyData> leaf_box_outlines(const IndexFileContents& index) {
  // Corner c of a box takes max x when bit 0 is set, max y for bit 1, max z for bit 2.
  static const int kEdges[12][2] = {{0, 1}, {2, 3}, {4, 5}, {6, 7}, {0, 2}, {1, 3},
                                    {4, 6}, {5, 7}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
  vtkNew<vtkPoints> points;
  vtkNew<vtkCellArray> lines;
  vtkNew<vtkIntArray> number;
  number->SetName(kSubVolumeArray);
  for (int32_t s = 0; s < index.nvolumes; ++s) {
    // Six floats a box: the three minima, then the three maxima.
    const float* box = &index.mesh.boxes[6 * static_cast<size_t>(s)];
    bool encloses = true;
    // NaN, infinity or a minimum above its maximum drops the box. Equal bounds pass, so a flat box
    // is still drawn.
    for (int a = 0; a < 3; ++a) encloses = encloses && std::isfinite(box[a]) && std::isfinite(box[a + 3]) && box[a] <= box[a + 3];
    if (!encloses) continue;
    // Skipped boxes add no points, so the first corner's id can't be computed as 8 * s.
    const vtkIdType first = points->GetNumberOfPoints();
    for (int c = 0; c < 8; ++c)
      points->InsertNextPoint(box[(c & 1) ? 3 : 0], box[(c & 2) ? 4 : 1], box[(c & 4) ? 5 : 2]);
    for (const auto& edge : kEdges) {
      const vtkIdType ends[2] = {first + edge[0], first + edge[1]};
      lines->InsertNextCell(2, ends);
      // One number per line cell, appended in step with the lines because cell data is matched by
      // position.
      number->InsertNextValue(s + 1);
    }
  }
  auto outlines = vtkSmartPointer<vtkPolyData>::New();
  outlines->SetPoints(points);
  outlines->SetLines(lines);
  outlines->GetCellData()->AddArray(number);
  return outlines;
}

}  // namespace morv
