// What the tests expect of VTK cells: the element type code each cell type
// converts to, and the corner order of the element it becomes.
#pragma once

#include <vtkCellType.h>
#include <vtkType.h>

#include <vector>

// An empty cell has no corners and is passed over.
const int kPassedOverCell = -2;
// No element type fits: the run ends. Pentagonal prisms are among them,
// their ten corners fit no element type.
const int kNoElementType = -1;

// The element type code of a VTK cell type, or one of the two above.
inline int code_of(int vtk_type) {
  const int none = kNoElementType;
  // empty, vertex, poly-vertex, line, poly-line, triangle, strip, polygon,
  // pixel, quad, tetra, voxel, hexahedron, wedge, pyramid, pentagonal prism
  const int codes[16] = {kPassedOverCell, 0, none, 1, none, 2, none, none, 3, 3, 4, 7, 7, 6, 5, none};
  return vtk_type >= 0 && vtk_type < 16 ? codes[vtk_type] : kNoElementType;
}

// A cell's points in the element's corner order: pixels and voxels number
// their corners row by row, quadrilaterals and hexahedra around each face.
inline std::vector<vtkIdType> element_corners(int vtk_type, const std::vector<vtkIdType>& points) {
  if (vtk_type == VTK_PIXEL) return {points[0], points[1], points[3], points[2]};
  if (vtk_type == VTK_VOXEL)
    return {points[0], points[1], points[3], points[2], points[4], points[5], points[7], points[6]};
  return points;
}
