#include "readers/vtk/vtk_reader.h"

#include <sys/stat.h>
#include <vtkCellData.h>
#include <vtkDataReader.h>
#include <vtkDataSet.h>
#include <vtkDataSetReader.h>
#include <vtkImageData.h>
#include <vtkPointData.h>
#include <vtkPolyDataReader.h>
#include <vtkRectilinearGrid.h>
#include <vtkRectilinearGridReader.h>
#include <vtkSmartPointer.h>
#include <vtkStructuredGridReader.h>
#include <vtkStructuredPointsReader.h>
#include <vtkType.h>
#include <vtkUnstructuredGridReader.h>

#include <algorithm>
#include <cassert>
#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "io/allocation.h"
#include "io/filter_message.h"
#include "io/text_format.h"
#include "readers/reader_error.h"
#include "readers/vtk/log_texts.h"
#include "readers/vtk/vtk_arrays.h"
#include "readers/vtk/vtk_cells.h"
#include "readers/vtk/vtk_legacy_check.h"
#include "readers/vtk/vtk_messages.h"

namespace morv {

namespace {

// Node numbers are 32-bit.
const int64_t kMaxNodes = INT32_MAX;

// The data set type codes the run log reports.
enum DatasetType : int32_t {
  kUnknownDataset = -1,
  kStructuredPoints = 0,
  kRectilinearGrid = 1,
  kStructuredGrid = 2,
  kPolyData = 3,
  kUnstructuredGrid = 4,
};

// The type a legacy file's header declares, from its first lines only.
int32_t vtk_file_type(const std::string& name) {
  auto reader = vtkSmartPointer<vtkDataSetReader>::New();
  reader->SetFileName(name.c_str());
  switch (reader->ReadOutputType()) {
    case VTK_STRUCTURED_POINTS:
      return kStructuredPoints;
    case VTK_RECTILINEAR_GRID:
      return kRectilinearGrid;
    case VTK_STRUCTURED_GRID:
      return kStructuredGrid;
    case VTK_POLY_DATA:
      return kPolyData;
    case VTK_UNSTRUCTURED_GRID:
      return kUnstructuredGrid;
    default:
      return kUnknownDataset;
  }
}

vtkSmartPointer<vtkDataReader> typed_reader(int32_t type) {
  switch (type) {
    case kStructuredPoints:
      return vtkSmartPointer<vtkStructuredPointsReader>::New();
    case kRectilinearGrid:
      return vtkSmartPointer<vtkRectilinearGridReader>::New();
    case kStructuredGrid:
      return vtkSmartPointer<vtkStructuredGridReader>::New();
    case kPolyData:
      return vtkSmartPointer<vtkPolyDataReader>::New();
    default:
      return vtkSmartPointer<vtkUnstructuredGridReader>::New();
  }
}

// The data set of a file of the given type, with every attribute array of
// the file (the legacy readers keep only the first of each attribute kind
// otherwise). Null after the message when the file is malformed or VTK
// reported an error.
vtkSmartPointer<vtkDataSet> read_vtk_file(int32_t type, const std::string& name) {
  if (!check_vtk_legacy_file(name)) return nullptr;
  vtkSmartPointer<vtkDataReader> reader = typed_reader(type);
  reader->SetFileName(name.c_str());
  reader->ReadAllScalarsOn();
  reader->ReadAllVectorsOn();
  reader->ReadAllNormalsOn();
  reader->ReadAllTensorsOn();
  reader->ReadAllColorScalarsOn();
  reader->ReadAllTCoordsOn();
  reader->ReadAllFieldsOn();
  // VTK fills its arrays on one thread, a page fault per 4 KiB of fresh
  // memory: more than half of its reading time. Arrays of about the
  // file's size are made from pages faulted in beforehand on all threads.
  struct stat info;
  if (stat(name.c_str(), &info) == 0) fault_in_heap(static_cast<size_t>(info.st_size));
  const int64_t errors = vtk_error_count();
  vtkSmartPointer<vtkDataSet> data;
  try {
    reader->Update();
    data = vtkDataSet::SafeDownCast(reader->GetOutputDataObject(0));
  } catch (const std::exception&) {  // memory VTK asked for and did not get
    data = nullptr;
  }
  if (vtk_error_count() == errors && reader->GetErrorCode() == 0 && data != nullptr) return data;
  filter_message(kErrorLog, kVtkFileReadError, name.c_str());
  return nullptr;
}

class VtkReader;

// The mesh and the steps of one pass: the cells of element type `code` of a
// polygonal data set or an unstructured grid, or a structured grid.
class VtkPass final : public MeshSource, public StepSource {
 public:
  VtkPass(VtkReader& reader, int32_t code) : reader_(reader), code_(code) {}

  bool read_mesh(Mesh& mesh, Variables& variables) override;
  bool read_grid_coordinates(Mesh& mesh) override;
  bool read_step(int32_t step, Mesh& mesh, Variables& variables) override;
  std::vector<std::string> step_files(int32_t step) const override;

 private:
  VtkReader& reader_;
  int32_t code_;
};

class VtkReader final : public Reader {
 public:
  explicit VtkReader(const FilterParam& param) : param_(param) { route_vtk_messages(); }

  bool prepare() override { return vtk_dataset_type(); }
  // One pass, or one per element type code of a data set that mixes them.
  bool open_block(int32_t block, std::vector<Pass>& passes) override;
  std::vector<std::string> input_files(int64_t first_step, int64_t last_step) const override;

  bool read_mesh(int32_t code, Mesh& mesh, Variables& variables);
  bool read_grid_coordinates(Mesh& mesh);
  bool read_step(int32_t step, int32_t code, Mesh& mesh, Variables& variables);
  std::vector<std::string> step_files(int32_t step) const;

 private:
  bool structured() const { return type_ >= kStructuredPoints && type_ <= kStructuredGrid; }
  std::string step_file(int64_t step) const;
  bool vtk_file_name(int64_t step, std::string& name) const;
  bool load(int64_t step);
  bool load_grid(int64_t step, VtkGridShape& shape);
  bool load_arrays(VtkArrays& arrays);
  bool same_grid(const VtkGridShape& shape, const Mesh& mesh) const;

  bool vtk_dataset_type();
  bool vtk_count_cell_types();
  bool vtk_read_unstructured(int32_t code, Mesh& mesh, Variables& variables);
  bool vtk_read_dims(int64_t step, Mesh& mesh, Variables& variables);
  bool read_struct_grid(Mesh& mesh);
  bool vtk_read_structured_step(int32_t step, const Mesh& mesh, Variables& variables);
  bool vtk_read_unstructured_step(int32_t step, int32_t code, const Mesh& mesh, Variables& variables);

  const FilterParam& param_;
  std::string in_dir_;  // taken with the type: a mixed run moves in_dir later
  int32_t type_ = kUnknownDataset;
  // The current data set and its file; a step of the same file is not read
  // again.
  std::string loaded_;
  vtkSmartPointer<vtkDataSet> data_;
  VtkCells cells_;  // of a polygonal data set or an unstructured grid
  PointCells links_;  // of a mesh, listed when its cell data are first averaged
  int64_t census_[16] = {};  // cells per element type code
  std::vector<VtkPass> passes_;  // the sources of the passes of the block
  // The kinds of the geometry's file, which every step's file must give.
  int32_t point_kinds_ = 0;
  int32_t cell_kinds_ = 0;
};

// The file of `step`; empty when the parameters name none.
std::string VtkReader::step_file(int64_t step) const {
  if (!param_.field_file.empty()) return text_format("%s/%s", in_dir_.c_str(), param_.field_file.c_str());
  if (param_.in_prefix.empty()) return std::string();
  // The name has its dot before the suffix: a suffix given with its own
  // (".vtk") does not make it two.
  const char* suffix = param_.in_suffix.c_str();
  if (*suffix == '.') ++suffix;
  return text_format("%s/%s%06lld.%s", in_dir_.c_str(), param_.in_prefix.c_str(), static_cast<long long>(step),
                     suffix);
}

bool VtkReader::vtk_file_name(int64_t step, std::string& name) const {
  name = step_file(step);
  if (!name.empty()) return true;
  filter_message(kErrorLog, kVtkNoFileNameError);
  return false;
}

std::vector<std::string> VtkReader::step_files(int32_t step) const {
  const std::string name = step_file(step);
  if (name.empty()) return {};
  return {name};
}

// Every pass reads the same files.
std::vector<std::string> VtkReader::input_files(int64_t first_step, int64_t last_step) const {
  assert(!passes_.empty());
  return step_range_files(passes_.front(), first_step, last_step);
}

// Makes the file of `step` the current data set.
bool VtkReader::load(int64_t step) {
  std::string name;
  if (!vtk_file_name(step, name)) return false;
  if (data_ != nullptr && name == loaded_) return true;
  // The current data set and what shows its cells go before the next come.
  cells_ = VtkCells();
  links_ = PointCells();
  data_ = nullptr;
  loaded_.clear();
  vtkSmartPointer<vtkDataSet> data = read_vtk_file(type_, name);
  if (data == nullptr) return false;
  if (!structured() && !read_cells(data, name, cells_)) {
    cells_ = VtkCells();
    return false;
  }
  data_ = data;
  loaded_ = name;
  return true;
}

// Structured points and a rectilinear grid give their points by a few
// numbers, so a file of a few bytes can describe billions of them; only
// point or cell data, read from the file, back such a grid's size. Without
// any, a grid may have at most kPointsPerByte points per byte of its file:
// a small image without values converts, a grid of gigabytes from a few
// bytes does not.
const int64_t kPointsPerByte = 1024;
bool backed_by_its_file(vtkDataSet* data, const std::string& name, const VtkGridShape& shape) {
  const bool implicit_points = vtkImageData::SafeDownCast(data) != nullptr ||
                               vtkRectilinearGrid::SafeDownCast(data) != nullptr;
  if (!implicit_points || data->GetPointData()->GetNumberOfArrays() > 0 ||
      data->GetCellData()->GetNumberOfArrays() > 0)
    return true;
  struct stat info;
  if (stat(name.c_str(), &info) == 0 && shape.nnodes() / kPointsPerByte <= static_cast<int64_t>(info.st_size))
    return true;
  filter_message(kErrorLog, kVtkImplicitGridError, name.c_str(), static_cast<long long>(shape.nnodes()),
                 static_cast<long long>(kPointsPerByte));
  return false;
}

bool VtkReader::load_grid(int64_t step, VtkGridShape& shape) {
  if (!load(step) || !vtk_grid_shape(data_, loaded_, shape) || !backed_by_its_file(data_, loaded_, shape)) return false;
  if (shape.nnodes() <= kMaxNodes) return true;
  filter_message(kErrorLog, kVtkPointCountError, loaded_.c_str(), static_cast<long long>(shape.nnodes()),
                 static_cast<long long>(kMaxNodes));
  return false;
}

// The arrays of the current data set, which must give the kinds the
// geometry's file gave.
bool VtkReader::load_arrays(VtkArrays& arrays) {
  if (!data_arrays(data_, loaded_, arrays)) return false;
  if (arrays.point_kinds == point_kinds_ && arrays.cell_kinds == cell_kinds_) return true;
  filter_message(kErrorLog, kVtkStepKindsError, loaded_.c_str(), arrays.point_kinds, arrays.cell_kinds, point_kinds_,
                 cell_kinds_);
  return false;
}

bool VtkReader::same_grid(const VtkGridShape& shape, const Mesh& mesh) const {
  const StructuredGrid& grid = mesh.grid;
  if (shape.ndim == grid.ndim && shape.dims[0] == grid.dim1 && shape.dims[1] == grid.dim2 &&
      shape.dims[2] == grid.dim3)
    return true;
  filter_message(kErrorLog, kVtkStepGridError, loaded_.c_str(), static_cast<long long>(shape.dims[0]),
                 static_cast<long long>(shape.dims[1]), static_cast<long long>(shape.dims[2]),
                 static_cast<long long>(grid.dim1), static_cast<long long>(grid.dim2),
                 static_cast<long long>(grid.dim3));
  return false;
}

bool VtkReader::vtk_dataset_type() {
  in_dir_ = param_.in_dir;
  std::string name;
  if (!vtk_file_name(param_.start_step, name)) return false;
  type_ = vtk_file_type(name);
  filter_message(kRunLog, kVtkDatasetTypeReport, type_);
  if (type_ == kUnknownDataset) {
    filter_message(kErrorLog, kVtkUnknownDatasetError, name.c_str());
    return false;
  }
  return load(param_.start_step);
}

// The cells per element type code of the start step's file.
bool VtkReader::vtk_count_cell_types() {
  std::fill(std::begin(census_), std::end(census_), 0);
  for (int64_t c = 0; c < cells_.ncells; ++c) {
    const int type = cells_.types[c];
    const int code = vtk_cell_code(type);
    if (code == kSkippedCell) continue;
    if (code == kRejectedCell) {
      filter_message(kErrorLog, kVtkCellTypeError, type);
      return reader_error(kVtkCellTypeAbort, 74, kVtkSource);
    }
    ++census_[code];
  }
  for (int64_t count : census_) {
    if (count > 0) return true;
  }
  filter_message(kErrorLog, kVtkNoCellsError, loaded_.c_str());
  filter_message(kErrorLog, kVtkCountCellTypesError);
  return false;
}

// Voxels and hexahedra are both code 7, pixels and quadrilaterals both 3:
// a data set mixes element types when it mixes codes. The pass of a data
// set of one code converts its cells.
bool VtkReader::open_block(int32_t block, std::vector<Pass>& passes) {
  (void)block;
  passes_.clear();
  if (structured()) {
    passes_.emplace_back(*this, -1);
    passes.push_back(Pass{passes_[0], passes_[0]});
    return true;
  }
  if (!vtk_count_cell_types()) return false;
  std::vector<int32_t> codes;
  for (int32_t code = 0; code < 16; ++code) {
    if (census_[code] > 0) codes.push_back(code);
  }
  for (int32_t code : codes) passes_.emplace_back(*this, code);
  if (codes.size() == 1) {
    passes.push_back(Pass{passes_[0], passes_[0]});
    return true;
  }
  for (size_t i = 0; i < codes.size(); ++i)
    passes.push_back(Pass{passes_[i], passes_[i], codes[i], census_[codes[i]]});
  return true;
}

bool VtkPass::read_mesh(Mesh& mesh, Variables& variables) { return reader_.read_mesh(code_, mesh, variables); }
bool VtkPass::read_grid_coordinates(Mesh& mesh) { return reader_.read_grid_coordinates(mesh); }
bool VtkPass::read_step(int32_t step, Mesh& mesh, Variables& variables) {
  return reader_.read_step(step, code_, mesh, variables);
}
std::vector<std::string> VtkPass::step_files(int32_t step) const { return reader_.step_files(step); }

bool VtkReader::read_mesh(int32_t code, Mesh& mesh, Variables& variables) {
  if (structured()) {
    if (vtk_read_dims(param_.start_step, mesh, variables)) return true;
    filter_message(kErrorLog, kVtkReadDimsError);
    return false;
  }
  filter_message(kRunLog, kVtkUnstructuredStartReport);
  if (!vtk_read_unstructured(code, mesh, variables)) return false;
  filter_message(kRunLog, kVtkUnstructuredEndReport);
  return true;
}

// The line after a failed read of the unstructured mesh; false.
bool unstructured_read_error() {
  filter_message(kErrorLog, kVtkReadStructuredPointsError);
  return false;
}

// The cells of element type `code` from the file of step 0, every corner a
// node of its own. The box is that of all cells, whatever their type, so
// that every pass of a mixed file divides the same box. A failure is named
// by unstructured_read_error, but an abort line ends the read alone.
bool VtkReader::vtk_read_unstructured(int32_t code, Mesh& mesh, Variables& variables) {
  if (!vtk_code_exists(code)) return reader_error(kVtkElementTypeAbort, 88, kVtkSource);
  if (!load(0)) return unstructured_read_error();
  std::vector<int64_t> selected;
  if (!select_cells(cells_, code, selected)) return unstructured_read_error();
  const int64_t nelements = static_cast<int64_t>(selected.size());
  const int32_t corners = kUcdNodeCounts[code];
  const int64_t nnodes = nelements * corners;
  if (nelements == 0) {
    filter_message(kErrorLog, kVtkNoElementTypeCellsError, loaded_.c_str(), code);
    return unstructured_read_error();
  }
  if (nnodes > kMaxNodes) {
    filter_message(kErrorLog, kVtkCornerCountError, loaded_.c_str(), static_cast<long long>(nnodes),
                   static_cast<long long>(kMaxNodes));
    return unstructured_read_error();
  }
  VtkArrays arrays;
  if (!data_arrays(data_, loaded_, arrays)) return unstructured_read_error();
  std::vector<float> xyz;
  if (!allocate_array(xyz, 3 * data_->GetNumberOfPoints(), kVtkPointsAllocation)) return unstructured_read_error();
  point_coordinates(data_, xyz.data());

  if (!allocate_array(mesh.m_ids, nnodes, kVtkIdsAllocation))
    return reader_error(kVtkNoMemoryAbort, 101, kVtkUnstructuredSource);
  if (!allocate_array(mesh.m_connections, nnodes, kVtkConnectionsAllocation))
    return reader_error(kVtkNoMemoryAbort, 238, kVtkUnstructuredSource);
  if (!allocate_array(mesh.m_coords, 3 * nnodes, kVtkCoordsAllocation) ||
      !allocate_array(mesh.m_elemtypes, nelements, kVtkElemtypesAllocation))
    return unstructured_read_error();
#pragma omp parallel for schedule(static)
  for (int64_t e = 0; e < nelements; ++e) {
    int64_t points[8];
    element_corners(cells_, selected[e], corners, points);
    for (int k = 0; k < corners; ++k) {
      const int64_t node = e * corners + k;
      const float* point = xyz.data() + 3 * points[k];
      std::copy(point, point + 3, mesh.m_coords.data() + 3 * node);
      mesh.m_ids[node] = mesh.m_connections[node] = static_cast<int32_t>(node + 1);
    }
    mesh.m_elemtypes[e] = static_cast<int8_t>(code);
  }
  cells_box(cells_, xyz.data(), mesh.m_min, mesh.m_max);

  mesh.struct_grid = 0;
  mesh.mult_element_type = 0;
  mesh.nodesearch = 0;
  mesh.m_nnodes = nnodes;
  mesh.m_nelements = nelements;
  mesh.m_connectsize = nnodes;
  mesh.m_element_type = static_cast<int8_t>(code);
  mesh.m_elemcoms = corners;
  std::fill(std::begin(mesh.m_types), std::end(mesh.m_types), 0);
  mesh.m_types[code] = nelements;
  point_kinds_ = arrays.point_kinds;
  cell_kinds_ = arrays.cell_kinds;
  return set_component_tables(arrays, variables) || unstructured_read_error();
}

// The grid of the step's file, decomposed in index space: the real
// coordinates come after the distribution, from read_grid_coordinates.
bool VtkReader::vtk_read_dims(int64_t step, Mesh& mesh, Variables& variables) {
  VtkGridShape shape;
  VtkArrays arrays;
  if (!load_grid(step, shape) || !data_arrays(data_, loaded_, arrays)) return false;
  const bool planar = shape.ndim == 2;
  mesh.struct_grid = 1;
  mesh.grid = StructuredGrid();
  mesh.grid.ndim = shape.ndim;
  mesh.grid.dim1 = shape.dims[0];
  mesh.grid.dim2 = shape.dims[1];
  mesh.grid.dim3 = shape.dims[2];
  mesh.grid.index_space = true;
  mesh.grid.veclen = arrays.kinds();
  for (int axis = 0; axis < 3; ++axis) {
    mesh.m_min[axis] = mesh.grid.min_ext[axis] = 0;
    mesh.m_max[axis] = mesh.grid.max_ext[axis] = static_cast<float>(shape.dims[axis] - 1);
  }
  mesh.m_nnodes = shape.nnodes();
  mesh.m_nelements = shape.ncells();
  mesh.m_element_type = planar ? kQuadrilateral : kHexahedron;
  mesh.m_elemcoms = planar ? 4 : 8;
  mesh.m_connectsize = mesh.m_nelements * mesh.m_elemcoms;
  variables.m_ncomponents = variables.m_nkinds = arrays.kinds();
  point_kinds_ = arrays.point_kinds;
  cell_kinds_ = arrays.cell_kinds;
  return true;
}

bool VtkReader::read_grid_coordinates(Mesh& mesh) {
  if (read_struct_grid(mesh)) return true;
  filter_message(kErrorLog, kVtkStructGridError);
  return false;
}

// The grid's points, and its box from the data set's bounds.
bool VtkReader::read_struct_grid(Mesh& mesh) {
  VtkGridShape shape;
  if (!load_grid(param_.start_step, shape) || !same_grid(shape, mesh)) return false;
  assert(static_cast<int64_t>(mesh.m_coords.size()) == 3 * mesh.m_nnodes);
  filter_message(kRunLog, kVtkGeomStartReport);
  double bounds[6];
  data_->GetBounds(bounds);
  for (int axis = 0; axis < 3; ++axis) {
    mesh.m_min[axis] = static_cast<float>(bounds[2 * axis]);
    mesh.m_max[axis] = static_cast<float>(bounds[2 * axis + 1]);
  }
  point_coordinates(data_, mesh.m_coords.data());
  filter_message(kRunLog, kVtkGeomEndReport);
  return true;
}

bool VtkReader::read_step(int32_t step, int32_t code, Mesh& mesh, Variables& variables) {
  assert(static_cast<int64_t>(variables.m_values.size()) == mesh.m_nnodes * variables.m_nkinds);
  assert(step - param_.start_step >= 0 && step - param_.start_step < variables.m_nsteps);
  if (structured()) {
    if (vtk_read_structured_step(step, mesh, variables)) return true;
    filter_message(kErrorLog, kVtkReadStructuredStepError);
  } else {
    if (vtk_read_unstructured_step(step, code, mesh, variables)) return true;
    filter_message(kErrorLog, kVtkReadUnstructuredStepError);
  }
  return false;
}

bool VtkReader::vtk_read_structured_step(int32_t step, const Mesh& mesh, Variables& variables) {
  VtkGridShape shape;
  VtkArrays arrays;
  if (!load_grid(step, shape) || !same_grid(shape, mesh) || !load_arrays(arrays)) return false;
  PointCells links;
  links.grid = shape;
  point_values(data_, arrays, links, variables.m_values.data());
  set_value_ranges(arrays, step - param_.start_step, variables);
  return true;
}

// The corners of the cells of `code` in the step's file, in the order of
// the geometry's nodes.
bool VtkReader::vtk_read_unstructured_step(int32_t step, int32_t code, const Mesh& mesh,
                                           Variables& variables) {
  assert(vtk_code_exists(code));
  std::vector<int64_t> selected;
  VtkArrays arrays;
  if (!load(step) || !select_cells(cells_, code, selected) || !load_arrays(arrays)) return false;
  const int32_t corners = kUcdNodeCounts[code];
  const int64_t nelements = static_cast<int64_t>(selected.size());
  if (nelements * corners != mesh.m_nnodes) {
    filter_message(kErrorLog, kVtkStepNodesError, loaded_.c_str(), static_cast<long long>(nelements * corners), code,
                   static_cast<long long>(mesh.m_nnodes));
    return false;
  }
  if (arrays.cell_kinds > 0 && links_.start.empty() &&
      !build_point_cells(cells_, data_->GetNumberOfPoints(), links_))
    return false;
  // The values of every point once, then a copy for each of its corners.
  std::unique_ptr<float[]> table;
  const int32_t nkinds = variables.m_nkinds;
  if (!allocate_scratch(table, data_->GetNumberOfPoints() * nkinds, kVtkPointValuesAllocation)) return false;
  point_values(data_, arrays, links_, table.get());
  float* values = variables.m_values.data();
#pragma omp parallel for schedule(static)
  for (int64_t e = 0; e < nelements; ++e) {
    int64_t points[8];
    element_corners(cells_, selected[e], corners, points);
    for (int k = 0; k < corners; ++k)
      std::copy_n(table.get() + points[k] * nkinds, nkinds, values + (e * corners + k) * nkinds);
  }
  set_value_ranges(arrays, step - param_.start_step, variables);
  return true;
}

}  // namespace

std::unique_ptr<Reader> make_vtk_reader(const FilterParam& param) { return std::make_unique<VtkReader>(param); }

}  // namespace morv
