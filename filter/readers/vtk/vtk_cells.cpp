/*
 * Turns the cells of a VTK data set into flat arrays of types, starts and point ids, and answers
 * which cells touch a point. Unstructured grids and polygonal data go through read_cells, which
 * rejects bad counts and point ids; the functions that take a VtkCells index by those ids without
 * checking again, so it has to succeed first. Structured data takes another path: vtk_grid_shape
 * reduces it to its axes, and cells are computed from the shape. Both paths meet in
 * cells_of_point, which reads the lists of build_point_cells or works out a grid's neighbours.
 */
#include "readers/vtk/vtk_cells.h"

#include <vtkCellArray.h>
#include <vtkCellArrayIterator.h>
#include <vtkCellType.h>
#include <vtkDataArray.h>
#include <vtkImageData.h>
#include <vtkPolyData.h>
#include <vtkRectilinearGrid.h>
#include <vtkSmartPointer.h>
#include <vtkStructuredGrid.h>
#include <vtkUnsignedCharArray.h>
#include <vtkUnstructuredGrid.h>

#include <algorithm>
#include <cfloat>
#include <type_traits>

#include "io/allocation.h"
#include "io/filter_message.h"
#include "mesh/element_types.h"
#include "mesh/node_box.h"
#include "readers/vtk/log_texts.h"

namespace morv {

namespace {

// Element type code of each VTK cell type below 16.
const int8_t vtk_cell_table[16] = {
    kSkippedCell,    // empty cell
    kPoint,          // vertex
    kRejectedCell,   // poly-vertex
    kLine,           // line
    kRejectedCell,   // poly-line
    kTriangle,       // triangle
    kRejectedCell,   // triangle strip
    kRejectedCell,   // polygon
    kQuadrilateral,  // pixel
    kQuadrilateral,  // quad
    kTetrahedron,    // tetra
    kHexahedron,     // voxel
    kHexahedron,     // hexahedron
    kPrism,          // wedge
    kPyramid,        // pyramid
    kRejectedCell,   // pentagonal prism: ten corners, which no element type has
};

// Pixels and voxels number their corners row by row, the quadrilateral and
// the hexahedron around each face.
const int kSameOrder[8] = {0, 1, 2, 3, 4, 5, 6, 7};
// Entry k is the VTK corner that becomes corner k. A pixel with points 10, 11, 20, 21 comes out as
// 10, 11, 21, 20, which runs around the face instead of crossing it.
const int kPixelOrder[4] = {0, 1, 3, 2};
const int kVoxelOrder[8] = {0, 1, 3, 2, 4, 5, 7, 6};

// The cell arrays of a data set in cell id order: a polygonal data set
// numbers its vertices, lines, polygons and strips one after another.
std::vector<vtkCellArray*> cell_arrays(vtkDataSet* data) {
  if (auto* grid = vtkUnstructuredGrid::SafeDownCast(data)) return {grid->GetCells()};
  if (auto* poly = vtkPolyData::SafeDownCast(data))
    return {poly->GetVerts(), poly->GetLines(), poly->GetPolys(), poly->GetStrips()};
  // Structured data sets hold no cell arrays to copy; their cells follow from the grid shape.
  return {};
}

// A legacy file may list fewer cell types than cells; VTK does not check.
bool cell_types_complete(vtkDataSet* data, const std::string& name) {
  auto* grid = vtkUnstructuredGrid::SafeDownCast(data);
  if (grid == nullptr || grid->GetNumberOfCells() == 0) return true;
  vtkUnsignedCharArray* types = grid->GetCellTypesArray();
  // A missing type array counts as zero types, so a grid with cells but no types fails here
  // instead of at the pointer access in read_cells.
  const long long listed = types == nullptr ? 0 : static_cast<long long>(types->GetNumberOfTuples());
  if (listed == grid->GetNumberOfCells()) return true;
  filter_message(kErrorLog, kVtkCellTypeCountError, name.c_str(), listed,
                 static_cast<long long>(grid->GetNumberOfCells()));
  return false;
}

// VTK types the cells of polygonal data by their point counts and cannot
// when a vertex has none, a line one point or a polygon or strip fewer than
// three: it then leaves the data set without cell types.
bool poly_cells_typed(vtkDataSet* data, const std::string& name) {
  auto* poly = vtkPolyData::SafeDownCast(data);
  if (poly == nullptr || poly->GetNumberOfCells() == 0) return true;
  if (poly->NeedToBuildCells()) poly->BuildCells();
  // BuildCells gives no result to test; that the cells still need building afterwards is the sign
  // that it gave up.
  if (!poly->NeedToBuildCells()) return true;
  filter_message(kErrorLog, kVtkShortPolyCellError, name.c_str());
  return false;
}


// Cells along each axis of a grid; a 2-D grid is one layer of cells.
void cell_dims(const VtkGridShape& grid, int64_t cells[3]) {
  // Points minus one along each axis: 4 x 3 points in 2-D make 3 x 2 x 1 cells. The 1 keeps
  // products and loops over three axes valid for a plane.
  cells[0] = grid.dims[0] - 1;
  cells[1] = grid.dims[1] - 1;
  cells[2] = grid.ndim == 3 ? grid.dims[2] - 1 : 1;
}

// Each axis needs exactly as many coordinates as the grid has points along it, and a missing array
// counts as none. The first axis that differs is reported.
bool rectilinear_coordinates_fit(vtkRectilinearGrid* grid, const int dims[3], const std::string& name) {
  vtkDataArray* axes[3] = {grid->GetXCoordinates(), grid->GetYCoordinates(), grid->GetZCoordinates()};
  for (int a = 0; a < 3; ++a) {
    const long long count = axes[a] == nullptr ? 0 : static_cast<long long>(axes[a]->GetNumberOfTuples());
    if (count == dims[a]) continue;
    filter_message(kErrorLog, kVtkAxisCoordinatesError, name.c_str(), count, kVtkAxisLetters[a], dims[a]);
    return false;
  }
  return true;
}

// read_cells points VtkCells straight at VTK's 64-bit arrays, which works only while both integer
// types are the same.
static_assert(std::is_same<vtkTypeInt64, vtkIdType>::value, "64-bit cell arrays hold vtkIdType");

// The cells of the data set's cell arrays, copied into one layout.
bool copy_cells(vtkDataSet* data, VtkCells& cells) {
  const std::vector<vtkCellArray*> arrays = cell_arrays(data);
  const int64_t ncells = data->GetNumberOfCells();
  int64_t nids = 0;
  for (vtkCellArray* array : arrays) {
    if (array != nullptr) nids += array->GetNumberOfConnectivityIds();
  }
  if (!allocate_array(cells.type_copy, ncells, kVtkCellTypesAllocation) ||
      !allocate_array(cells.start_copy, ncells + 1, kVtkCellStartsAllocation) ||
      !allocate_array(cells.point_copy, nids, kVtkCellPointsAllocation))
    return false;
  // c runs on across the arrays and never restarts, which keeps it equal to the VTK cell id. A
  // line (4, 7) followed by a triangle (7, 9, 2) gives starts 0, 2, 5.
  int64_t c = 0;
  int64_t at = 0;
  for (vtkCellArray* array : arrays) {
    if (array == nullptr) continue;
    auto cell = vtk::TakeSmartPointer(array->NewIterator());
    for (cell->GoToFirstCell(); !cell->IsDoneWithTraversal(); cell->GoToNextCell(), ++c) {
      vtkIdType count = 0;
      const vtkIdType* ids = nullptr;
      cell->GetCurrentCell(count, ids);
      cells.start_copy[c] = at;
      std::copy(ids, ids + count, cells.point_copy.data() + at);
      at += count;
    }
  }
  // The closing entry lets starts[c + 1] - starts[c] give the size of the last cell too, and makes
  // starts[ncells] the total number of point ids.
  cells.start_copy[ncells] = at;
  for (c = 0; c < ncells; ++c) cells.type_copy[c] = static_cast<uint8_t>(data->GetCellType(c));
  cells.ncells = ncells;
  // The pointers are taken once the copies have their final size; resizing a copy later would
  // leave its pointer dangling.
  cells.types = cells.type_copy.data();
  cells.starts = cells.start_copy.data();
  cells.points = cells.point_copy.data();
  return true;
}

// VTK takes a cell's points as the file lists them, whatever its type and
// whatever points the data set has.
bool cell_is_sound(const VtkCells& cells, int64_t c, int64_t npoints) {
  const int code = vtk_cell_code(cells.types[c]);
  // Skipped and rejected types have negative codes, which must not index kUcdNodeCounts. Their
  // number of points is left open, but their point ids are still checked below.
  if (code >= 0 && cells.starts[c + 1] - cells.starts[c] != kUcdNodeCounts[code]) return false;
  for (vtkIdType i = cells.starts[c]; i < cells.starts[c + 1]; ++i) {
    if (cells.points[i] < 0 || cells.points[i] >= npoints) return false;
  }
  return true;
}

// Repeats the tests of cell_is_sound in the same order to find which one failed, so a change to
// one function has to be made in the other. Only the first bad point id is reported.
void report_unsound_cell(const VtkCells& cells, int64_t c, int64_t npoints, const std::string& name) {
  const int code = vtk_cell_code(cells.types[c]);
  const long long count = static_cast<long long>(cells.starts[c + 1] - cells.starts[c]);
  if (code >= 0 && count != kUcdNodeCounts[code]) {
    filter_message(kErrorLog, kVtkCellPointCountError, name.c_str(), static_cast<long long>(c), cells.types[c], count,
                   kUcdNodeCounts[code]);
    return;
  }
  for (vtkIdType i = cells.starts[c]; i < cells.starts[c + 1]; ++i) {
    if (cells.points[i] >= 0 && cells.points[i] < npoints) continue;
    filter_message(kErrorLog, kVtkCellPointError, name.c_str(), static_cast<long long>(c),
                   static_cast<long long>(cells.points[i]), static_cast<long long>(npoints));
    return;
  }
}

}  // namespace

int vtk_cell_code(int vtk_type) {
  return vtk_type < 0 || vtk_type >= 16 ? kRejectedCell : vtk_cell_table[vtk_type];
}

bool vtk_code_exists(int code) {
  // The table itself contains the negative skipped and rejected markers, so without this test a
  // search for them would succeed.
  if (code < 0) return false;
  return std::find(std::begin(vtk_cell_table), std::end(vtk_cell_table), code) != std::end(vtk_cell_table);
}

// `count` must not exceed the cell's number of points or the 8 entries of `corners` and of
// kSameOrder. kPixelOrder has only 4.
void element_corners(const VtkCells& cells, int64_t cell, int count, int64_t corners[8]) {
  const int type = cells.types[cell];
  const int* order = type == VTK_PIXEL ? kPixelOrder : type == VTK_VOXEL ? kVoxelOrder : kSameOrder;
  const vtkIdType* points = cells.points + cells.starts[cell];
  for (int k = 0; k < count; ++k) corners[k] = points[order[k]];
}

bool read_cells(vtkDataSet* data, const std::string& name, VtkCells& cells) {
  // Both checks come before any type is read: the first guarantees one type per cell for the
  // direct pointer below, the second has the polygonal cells built before copy_cells asks for
  // their types.
  if (!cell_types_complete(data, name) || !poly_cells_typed(data, name)) return false;
  auto* grid = vtkUnstructuredGrid::SafeDownCast(data);
  vtkCellArray* grid_cells = grid == nullptr ? nullptr : grid->GetCells();
  // Only 64-bit storage can be shown without copying. 32-bit storage, polygonal data and a grid
  // without cells are copied, and the copy of an empty grid still has its one start entry, which
  // later code reads as starts[0].
  if (grid_cells != nullptr && grid_cells->IsStorage64Bit() && grid->GetNumberOfCells() > 0) {
    cells.ncells = grid->GetNumberOfCells();
    cells.types = grid->GetCellTypesArray()->GetPointer(0);
    cells.starts = grid_cells->GetOffsetsArray64()->GetPointer(0);
    cells.points = grid_cells->GetConnectivityArray64()->GetPointer(0);
  } else if (!copy_cells(data, cells)) {
    return false;
  }
  const int64_t npoints = data->GetNumberOfPoints();
  // ncells stands for no bad cell found.
  int64_t first = cells.ncells;
#pragma omp parallel for schedule(static) reduction(min : first)
  for (int64_t c = 0; c < cells.ncells; ++c) {
    // Each thread keeps its own minimum and skips its remaining cells after its first bad one. The
    // reduction takes the lowest of all, so the same cell is reported for any number of threads.
    if (c < first && !cell_is_sound(cells, c, npoints)) first = c;
  }
  if (first == cells.ncells) return true;
  report_unsound_cell(cells, first, npoints, name);
  return false;
}

bool select_cells(const VtkCells& cells, int code, std::vector<int64_t>& selected) {
  const int64_t ncells = cells.ncells;
  int64_t count = 0;
  // Counting first lets the list be allocated once at its exact size; the second pass must use the
  // same test to fill it completely.
  for (int64_t c = 0; c < ncells; ++c) count += vtk_cell_code(cells.types[c]) == code ? 1 : 0;
  if (!allocate_array(selected, count, kVtkSelectedCellsAllocation)) return false;
  int64_t s = 0;
  for (int64_t c = 0; c < ncells; ++c) {
    if (vtk_cell_code(cells.types[c]) == code) selected[s++] = c;
  }
  return true;
}

void point_coordinates(vtkDataSet* data, float* xyz) {
  const int64_t npoints = data->GetNumberOfPoints();
#pragma omp parallel for schedule(static)
  for (int64_t p = 0; p < npoints; ++p) {
    double point[3];
    // This overload writes into the caller's array, so each thread uses its own `point` rather
    // than a buffer shared inside the data set.
    data->GetPoint(p, point);
    for (int axis = 0; axis < 3; ++axis) xyz[3 * p + axis] = static_cast<float>(point[axis]);
  }
}

void cells_box(const VtkCells& cells, const float* xyz, float min[3], float max[3]) {
  for (int axis = 0; axis < 3; ++axis) {
    min[axis] = FLT_MAX;
    max[axis] = -FLT_MAX;
  }
  const vtkIdType* points = cells.points;
  // The index runs over the cells' point ids, not over the points: points that no cell uses do not
  // widen the box, and a point shared by several cells is merely visited again.
  widen_box(cells.starts[cells.ncells], [xyz, points](int64_t i) { return xyz + 3 * points[i]; }, min, max);
}

int64_t VtkGridShape::ncells() const {
  int64_t cells[3];
  cell_dims(*this, cells);
  return cells[0] * cells[1] * cells[2];
}

bool vtk_grid_shape(vtkDataSet* data, const std::string& name, VtkGridShape& shape) {
  // A data set of none of the three kinds below keeps zero dimensions and ends at the message for
  // no cells.
  int dims[3] = {0, 0, 0};
  if (auto* image = vtkImageData::SafeDownCast(data)) {
    image->GetDimensions(dims);
  } else if (auto* grid = vtkStructuredGrid::SafeDownCast(data)) {
    grid->GetDimensions(dims);
  } else if (auto* rectilinear = vtkRectilinearGrid::SafeDownCast(data)) {
    rectilinear->GetDimensions(dims);
    if (!rectilinear_coordinates_fit(rectilinear, dims, name)) return false;
  }
  shape = VtkGridShape();
  for (int axis = 0; axis < 3; ++axis) {
    // Axes of one point are dropped and the rest move up: 5 x 1 x 4 points become dims 5, 4, 1
    // with ndim 2. Point ids keep their meaning, since an axis of one point adds nothing to them.
    if (dims[axis] > 1) shape.dims[shape.ndim++] = dims[axis];
  }
  if (shape.ndim < 2) {
    filter_message(kErrorLog, kVtkNoCellsError, name.c_str());
    return false;
  }
  // Point ids are later split by these dimensions, so a different number of points would give
  // wrong neighbours.
  if (data->GetNumberOfPoints() != shape.nnodes()) {
    filter_message(kErrorLog, kVtkGridPointsError, name.c_str(), static_cast<long long>(data->GetNumberOfPoints()),
                   dims[0], dims[1], dims[2]);
    return false;
  }
  return true;
}

bool build_point_cells(const VtkCells& cells, int64_t npoints, PointCells& links) {
  links = PointCells();
  const int64_t ncells = cells.ncells;
  const int64_t uses = cells.starts[ncells];
  const char* name = kVtkPointCellsAllocation;
  if (!allocate_array(links.start, npoints, name) || !allocate_array(links.count, npoints, name) ||
      !allocate_array(links.cells, uses, name))
    return false;
  // start serves twice: first as the number of uses of each point, then as the offset of its run.
  // Both it and count are incremented from their initial values, so they must begin at zero.
  int64_t* start = links.start.data();
  int64_t* count = links.count.data();
  int64_t* list = links.cells.data();
  // Room for every use of a point.
#pragma omp parallel for schedule(static)
  for (int64_t i = 0; i < uses; ++i) {
#pragma omp atomic
    // Cells in different threads share points, so the increment has to be atomic or uses would be
    // lost and the runs come out too short.
    ++start[cells.points[i]];
  }
  int64_t room = 0;
  for (int64_t p = 0; p < npoints; ++p) {
    const int64_t point_uses = start[p];
    // Turns the uses into offsets: uses 2, 0, 3 become starts 0, 2, 2, with 5 entries in all.
    start[p] = room;
    room += point_uses;
  }
#pragma omp parallel for schedule(static)
  for (int64_t c = 0; c < ncells; ++c) {
    for (vtkIdType i = cells.starts[c]; i < cells.starts[c + 1]; ++i) {
      const int64_t p = cells.points[i];
      int64_t slot;
#pragma omp atomic capture
      // Reading and incrementing in one atomic step gives every use a slot of its own, so the
      // write to the list needs no lock.
      slot = count[p]++;
      list[start[p] + slot] = c;
    }
  }
  // The threads filled each run in any order: sorted, it is the same for
  // any number of threads, and a cell that names a point twice (a
  // collapsed corner) counts once.
#pragma omp parallel for schedule(static)
  for (int64_t p = 0; p < npoints; ++p) {
    int64_t* run = list + start[p];
    std::sort(run, run + count[p]);
    // Dropping repeats shortens the count but moves no run, so unused entries may remain before
    // the next start. The end of a run is therefore start + count, never the next point's start.
    count[p] = std::unique(run, run + count[p]) - run;
  }
  return true;
}

// For a grid the ids are written to `buffer`, so `list` is valid only as long as the buffer is;
// for a mesh it points into `links`. At most two cells along each of three axes touch a point,
// hence 8 entries.
int64_t cells_of_point(const PointCells& links, int64_t point, int64_t buffer[8], const int64_t*& list) {
  if (links.grid.ndim == 0) {
    list = links.cells.data() + links.start[point];
    return links.count[point];
  }
  const int64_t* dims = links.grid.dims;
  // Splits the point id into its place along each axis, the first axis fastest. In a grid of 4 x 3
  // points, point 5 lies at (1, 1, 0) and gets cells 0, 1, 3 and 4.
  const int64_t index[3] = {point % dims[0], point / dims[0] % dims[1], point / (dims[0] * dims[1])};
  int64_t cells[3];
  cell_dims(links.grid, cells);
  // The cells from index - 1 to index along each axis, inside the grid.
  int64_t low[3];
  int64_t high[3];
  for (int axis = 0; axis < 3; ++axis) {
    low[axis] = index[axis] > 0 ? index[axis] - 1 : 0;
    // The last point of an axis has no cell beyond it, so the range stops at the last cell. In 2-D
    // the third axis has index 0 and one layer, which gives the range 0 to 0.
    high[axis] = index[axis] < cells[axis] ? index[axis] : cells[axis] - 1;
  }
  int64_t count = 0;
  for (int64_t k = low[2]; k <= high[2]; ++k) {
    for (int64_t j = low[1]; j <= high[1]; ++j) {
      // The loops run the first axis innermost, so the ids come out ascending, as the sorted runs
      // of a mesh do.
      for (int64_t i = low[0]; i <= high[0]; ++i) buffer[count++] = i + cells[0] * (j + cells[1] * k);
    }
  }
  list = buffer;
  return count;
}

}  // namespace morv
