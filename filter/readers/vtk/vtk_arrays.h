// The point-data and cell-data arrays of a VTK data set as the kinds of
// the conversion: every component of every array one float32 kind, point
// data first.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "mesh/variables.h"
#include "readers/vtk/vtk_cells.h"

class vtkDataArray;
class vtkDataSet;

namespace morv {

// The numeric arrays of a data set with one tuple per point (`point`) or
// per cell (`cell`), in the data set's order. String arrays and arrays of
// another length have no place in the nodes' values and are left out.
struct VtkArrays {
  std::vector<vtkDataArray*> point;
  std::vector<vtkDataArray*> cell;
  int32_t point_kinds = 0;
  int32_t cell_kinds = 0;
  int32_t kinds() const { return point_kinds + cell_kinds; }
};

// False after the message when the kinds do not fit the kind counters.
bool data_arrays(vtkDataSet* data, const std::string& name, VtkArrays& arrays);

// The component tables of an unstructured mesh: one component of vector
// length 1 per kind, its name and unit the array's name (a legacy file
// gives no unit), without null value.
bool set_component_tables(const VtkArrays& arrays, Variables& variables);

// The averages of every component of a cell array over `count` cells.
void vtk_cell_to_point(vtkDataArray* array, const int64_t* cells, int64_t count, float* averages);

// Row p of `table` (arrays.kinds() values each) for every point p of
// `data`: the point arrays' tuple p, then the cell arrays averaged over the
// cells that use p.
void point_values(vtkDataSet* data, const VtkArrays& arrays, const PointCells& links, float* table);

// Each kind's range over its array's tuples into row `row` of the step
// ranges, with no null value.
void set_value_ranges(const VtkArrays& arrays, int64_t row, Variables& variables);

}  // namespace morv
