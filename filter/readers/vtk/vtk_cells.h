// The cells of VTK data sets as the conversion sees them: their element
// type codes, their corners, the shape of a grid and the cells around each
// point.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <vtkType.h>

class vtkDataSet;

namespace morv {

// What vtk_cell_code gives for the VTK cell types that have no element
// type code: an empty cell has no corners and is passed over; the others
// cannot be converted.
const int kSkippedCell = -2;
const int kRejectedCell = -1;

// The element type code of a VTK cell type, kSkippedCell or kRejectedCell.
int vtk_cell_code(int vtk_type);

// True when some VTK cell type converts to element type code `code`.
bool vtk_code_exists(int code);

// The cells of a polygonal data set or an unstructured grid in cell id
// order: cell c has VTK type types[c] and the point ids
// points[starts[c]] .. points[starts[c + 1] - 1]. The pointers show VTK's
// own arrays of an unstructured grid of 64-bit cell arrays, and the copies
// below for other data sets; they stay valid while the data set lives.
struct VtkCells {
  int64_t ncells = 0;
  const uint8_t* types = nullptr;
  const vtkIdType* starts = nullptr;  // ncells + 1 entries
  const vtkIdType* points = nullptr;
  std::vector<uint8_t> type_copy;
  std::vector<vtkIdType> start_copy;
  std::vector<vtkIdType> point_copy;

  VtkCells() = default;
  VtkCells(const VtkCells&) = delete;
  VtkCells& operator=(const VtkCells&) = delete;
  VtkCells(VtkCells&&) = default;
  VtkCells& operator=(VtkCells&&) = default;
};

// Fills `cells` from `data`, checking every point id against the data
// set's points and the number of points of every cell of a type that has
// an element type code. False after the message (`name` is the file's).
bool read_cells(vtkDataSet* data, const std::string& name, VtkCells& cells);

// The VTK points of the `count` corners of the element made of cell
// `cell`: VTK's point order, but pixels and voxels turned into
// quadrilaterals and hexahedra.
void element_corners(const VtkCells& cells, int64_t cell, int count, int64_t corners[8]);

// The ids of the cells of element type code `code`, ascending. False after
// the allocation message.
bool select_cells(const VtkCells& cells, int code, std::vector<int64_t>& selected);

// float32 x, y, z of every point of `data`, into xyz (3 per point).
void point_coordinates(vtkDataSet* data, float* xyz);

// The box of the points of all cells, from +/-3.4028235e38 on; xyz holds
// the points' coordinates.
void cells_box(const VtkCells& cells, const float* xyz, float min[3], float max[3]);

// A structured data set as a grid of quadrilaterals or hexahedra, from its
// axes of more than one point, in x, y, z order: two make a 2-D grid (a
// plane of any orientation), three a 3-D grid. VTK numbers the points and
// cells of such a grid the same way, the first kept axis fastest.
struct VtkGridShape {
  int ndim = 0;
  int64_t dims[3] = {1, 1, 1};  // points along the grid's axes; dims[2] is 1 in 2-D
  int64_t nnodes() const { return dims[0] * dims[1] * dims[2]; }
  int64_t ncells() const;
};

// The shape of a structured points set, rectilinear grid or structured
// grid. False after the message when it has no cells or its points do not
// match its dimensions.
bool vtk_grid_shape(vtkDataSet* data, const std::string& name, VtkGridShape& shape);

// The cells that use each point, each cell once, in ascending order: a
// grid's follow from its shape, a mesh's are listed.
struct PointCells {
  VtkGridShape grid;  // used when grid.ndim > 0
  std::vector<int64_t> start;  // the cells of point p: cells[start[p]], count[p] of them
  std::vector<int64_t> count;
  std::vector<int64_t> cells;
};

// Lists the cells of every point of a mesh of `npoints` points. False
// after the allocation message.
bool build_point_cells(const VtkCells& cells, int64_t npoints, PointCells& links);

// The cells that use `point`: the count, with `list` at their ids (in
// `buffer` for a grid).
int64_t cells_of_point(const PointCells& links, int64_t point, int64_t buffer[8], const int64_t*& list);

}  // namespace morv
