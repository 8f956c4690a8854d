/*
 * Turns the point and cell arrays of a VTK data set into one float table with a row per point, and
 * fills the tables that describe its columns. data_arrays picks the usable arrays, and the other
 * functions walk its result with point arrays first and cell arrays after them; this common order
 * ties a column to its name and range. Cell values reach the points as averages over their cells.
 * set_component_tables must run before set_value_ranges, which takes the row length from m_nkinds.
 */
#include "readers/vtk/vtk_arrays.h"

#include <vtkCellData.h>
#include <vtkDataArray.h>
#include <vtkDataSet.h>
#include <vtkPointData.h>

#include <cstring>

#include "io/allocation.h"
#include "io/filter_message.h"
#include "readers/vtk/log_texts.h"

namespace morv {

namespace {

// Appends the numeric arrays of `attributes` with `tuples` tuples; their
// component count to `kinds`.
void collect(vtkDataSetAttributes* attributes, int64_t tuples, std::vector<vtkDataArray*>& arrays,
             int64_t& kinds) {
  for (int i = 0; i < attributes->GetNumberOfArrays(); ++i) {
    vtkDataArray* array = vtkDataArray::SafeDownCast(attributes->GetAbstractArray(i));
    // The cast gives null for arrays that are not numeric, such as strings. An array with another
    // tuple count has no value for each point or cell, so it is left out too.
    if (array == nullptr || array->GetNumberOfTuples() != tuples) continue;
    arrays.push_back(array);
    kinds += array->GetNumberOfComponents();
  }
}

Text16 text16(const char* text) {
  Text16 field{};
  // A longer name is cut to the field and then has no terminating zero; a shorter or null one
  // leaves the rest zero.
  if (text != nullptr) std::memcpy(field.data(), text, strnlen(text, field.size()));
  return field;
}

template <class F>
void for_each_array(const VtkArrays& arrays, F f) {
  for (vtkDataArray* array : arrays.point) f(array);
  for (vtkDataArray* array : arrays.cell) f(array);
}

}  // namespace

bool data_arrays(vtkDataSet* data, const std::string& name, VtkArrays& arrays) {
  arrays = VtkArrays();
  int64_t point_kinds = 0;
  int64_t cell_kinds = 0;
  collect(data->GetPointData(), data->GetNumberOfPoints(), arrays.point, point_kinds);
  collect(data->GetCellData(), data->GetNumberOfCells(), arrays.cell, cell_kinds);
  // The sum is formed in 64 bits, so it is checked before the counts are narrowed.
  if (point_kinds + cell_kinds > INT32_MAX) {
    filter_message(kErrorLog, kVtkComponentCountError, name.c_str(), static_cast<long long>(point_kinds + cell_kinds),
                   INT32_MAX);
    return false;
  }
  arrays.point_kinds = static_cast<int32_t>(point_kinds);
  arrays.cell_kinds = static_cast<int32_t>(cell_kinds);
  return true;
}

bool set_component_tables(const VtkArrays& arrays, Variables& variables) {
  const int32_t kinds = arrays.kinds();
  const char* name = kVtkComponentsAllocation;
  if (!allocate_array(variables.m_names, kinds, name) || !allocate_array(variables.m_units, kinds, name) ||
      !allocate_array(variables.m_veclens, kinds, name) || !allocate_array(variables.m_nullflags, kinds, name) ||
      !allocate_array(variables.m_nulldatas, kinds, name))
    return false;
  int32_t kind = 0;
  for_each_array(arrays, [&](vtkDataArray* array) {
    // Each component of an array becomes a scalar of its own: a 3-vector gives three entries with
    // the same name. Component and kind counts are therefore equal below.
    for (int j = 0; j < array->GetNumberOfComponents(); ++j, ++kind) {
      variables.m_names[kind] = variables.m_units[kind] = text16(array->GetName());
      variables.m_veclens[kind] = 1;
    }
  });
  variables.m_nnodecomponents = variables.m_nnodekinds = arrays.point_kinds;
  variables.m_nelemcomponents = variables.m_nelemkinds = arrays.cell_kinds;
  variables.m_ncomponents = variables.m_nkinds = kinds;
  return true;
}

void vtk_cell_to_point(vtkDataArray* array, const int64_t* cells, int64_t count, float* averages) {
  const int ncomponents = array->GetNumberOfComponents();
  for (int j = 0; j < ncomponents; ++j) {
    double sum = 0;
    for (int64_t i = 0; i < count; ++i) sum += array->GetComponent(cells[i], j);
    // A point without cells gets 0 instead of a division by zero; cell values 1, 2 and 6 give 3.
    averages[j] = count == 0 ? 0.0f : static_cast<float>(sum / static_cast<double>(count));
  }
}

void point_values(vtkDataSet* data, const VtkArrays& arrays, const PointCells& links, float* table) {
  const int64_t npoints = data->GetNumberOfPoints();
  const int32_t kinds = arrays.kinds();
#pragma omp parallel for schedule(static)
  for (int64_t p = 0; p < npoints; ++p) {
    float* values = table + p * kinds;
    for (vtkDataArray* array : arrays.point) {
      const int ncomponents = array->GetNumberOfComponents();
      for (int j = 0; j < ncomponents; ++j) *values++ = static_cast<float>(array->GetComponent(p, j));
    }
    if (arrays.cell.empty()) continue;
    // Declared inside the loop, so that each thread has its own buffer.
    int64_t buffer[8];
    const int64_t* cells = nullptr;
    const int64_t count = cells_of_point(links, p, buffer, cells);
    for (vtkDataArray* array : arrays.cell) {
      vtk_cell_to_point(array, cells, count, values);
      values += array->GetNumberOfComponents();
    }
  }
}

void set_value_ranges(const VtkArrays& arrays, int64_t row, Variables& variables) {
  // With 5 kinds, row 2 starts at entry 10.
  int64_t at = row * variables.m_nkinds;
  for_each_array(arrays, [&](vtkDataArray* array) {
    for (int j = 0; j < array->GetNumberOfComponents(); ++j, ++at) {
      double range[2];
      // For cell arrays this is the range of the cell values themselves, which can be wider than
      // that of the averages in the table.
      array->GetRange(range, j);
      variables.m_value_min[at] = static_cast<float>(range[0]);
      variables.m_value_max[at] = static_cast<float>(range[1]);
      variables.mt_nullflag[at] = 0;
      variables.mt_nulldata[at] = 0;
    }
  });
}

}  // namespace morv
