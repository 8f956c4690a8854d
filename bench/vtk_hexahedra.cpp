/*
 * Builds a cube-shaped block of hexahedra in memory, with the same number of cells on each axis,
 * and writes it as a binary legacy VTK file. Points go in with x fastest, and the cells refer to
 * them through an index formula that relies on this order. Three point arrays of repeatable values
 * are attached before the grid is handed to the writer, whose result becomes the return value.
 */
#include "vtk_hexahedra.h"

#include <vtkCellArray.h>
#include <vtkCellType.h>
#include <vtkFloatArray.h>
#include <vtkPointData.h>
#include <vtkPoints.h>
#include <vtkSmartPointer.h>
#include <vtkUnstructuredGrid.h>
#include <vtkUnstructuredGridWriter.h>

namespace {

// Values are whole numbers from 0 to 1008, which a float holds exactly. Point 400 has (400 * 4) %
// 1009 = 591 in component 1.
vtkSmartPointer<vtkFloatArray> point_array(const char* name, int components, vtkIdType npoints) {
  auto array = vtkSmartPointer<vtkFloatArray>::New();
  array->SetName(name);
  array->SetNumberOfComponents(components);
  array->SetNumberOfTuples(npoints);
  for (vtkIdType p = 0; p < npoints; ++p) {
    for (int j = 0; j < components; ++j) array->SetComponent(p, j, static_cast<double>((p * (j + 3)) % 1009));
  }
  return array;
}

}  // namespace

bool write_hexahedra(const std::string& path, int cells) {
  const int n = cells + 1;
  auto points = vtkSmartPointer<vtkPoints>::New();
  points->SetDataTypeToFloat();
  for (int k = 0; k < n; ++k)
    for (int j = 0; j < n; ++j)
      for (int i = 0; i < n; ++i) points->InsertNextPoint(i, j * 0.5, k * 2.0);
  // Gives the index at which the loop above inserted point (i, j, k), so both must change
  // together. With n = 3, point (1, 2, 1) is 1 + 3 * (2 + 3) = 16.
  auto at = [n](int i, int j, int k) { return static_cast<vtkIdType>(i + n * (j + n * k)); };
  const vtkIdType ncells = static_cast<vtkIdType>(cells) * cells * cells;
  auto hexahedra = vtkSmartPointer<vtkCellArray>::New();
  // Reserves the exact space up front: 8 point ids for each cell.
  hexahedra->AllocateExact(ncells, 8 * ncells);
  for (int k = 0; k < cells; ++k)
    for (int j = 0; j < cells; ++j)
      for (int i = 0; i < cells; ++i) {
        // VTK expects the lower face in circular order, then the upper face in the same order.
        const vtkIdType hex[8] = {at(i, j, k),         at(i + 1, j, k),         at(i + 1, j + 1, k),
                                  at(i, j + 1, k),     at(i, j, k + 1),         at(i + 1, j, k + 1),
                                  at(i + 1, j + 1, k + 1), at(i, j + 1, k + 1)};
        hexahedra->InsertNextCell(8, hex);
      }
  auto grid = vtkSmartPointer<vtkUnstructuredGrid>::New();
  grid->SetPoints(points);
  grid->SetCells(VTK_HEXAHEDRON, hexahedra);
  const vtkIdType npoints = points->GetNumberOfPoints();
  grid->GetPointData()->SetScalars(point_array("pressure", 1, npoints));
  grid->GetPointData()->SetVectors(point_array("velocity", 3, npoints));
  grid->GetPointData()->AddArray(point_array("temperature", 1, npoints));
  auto writer = vtkSmartPointer<vtkUnstructuredGridWriter>::New();
  writer->SetInputData(grid);
  writer->SetFileName(path.c_str());
  writer->SetFileTypeToBinary();
  // Write returns 1 on success, so a failed write makes the function return false.
  return writer->Write() == 1;
}
