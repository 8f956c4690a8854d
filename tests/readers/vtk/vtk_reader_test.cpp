// The VTK legacy reader on files written by VTK's own writers and on the
// public samples, checked against what VTK's own queries give for the same
// files.
#include <gtest/gtest.h>
#include <omp.h>

#include <vtkBitArray.h>
#include <vtkCellArray.h>
#include <vtkCellData.h>
#include <vtkCellType.h>
#include <vtkDataSetReader.h>
#include <vtkDoubleArray.h>
#include <vtkFloatArray.h>
#include <vtkIdList.h>
#include <vtkIntArray.h>
#include <vtkPointData.h>
#include <vtkPointSet.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>
#include <vtkPolyDataWriter.h>
#include <vtkSmartPointer.h>
#include <vtkStringArray.h>
#include <vtkStructuredGrid.h>
#include <vtkStructuredGridWriter.h>
#include <vtkStructuredPoints.h>
#include <vtkStructuredPointsWriter.h>
#include <vtkUnsignedCharArray.h>
#include <vtkUnstructuredGrid.h>
#include <vtkUnstructuredGridWriter.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "mesh/element_types.h"
#include "readers/vtk/vtk_reader.h"
#include "test_support.h"
#include "vtk_cell_codes.h"
#include "vtk_every_attribute.h"

using namespace morv;

namespace {

// The path in the abort line. rejection_lines compares it together with a fixed line number, so
// the text must change whenever the abort reports another place.
const char kAbortSource[] = "filter/filter_io_vtk/filter_io_vtk";

// Parameters for a run on one named file. The steps keep their defaults, and an empty file name
// stands for parameters that name no input.
FilterParam file_param(const std::string& dir, const std::string& file) {
  FilterParam param;
  param.in_dir = dir;
  param.field_file = file;
  param.make_reader = make_vtk_reader;
  return param;
}

// What the driver holds for a pass, and the reader it runs.
struct VtkRun {
  // The reader is made from the member and not from p, because callers pass temporaries that are
  // gone after this statement. param must stay declared before reader: members are initialised in
  // that order, and destroyed in reverse.
  explicit VtkRun(const FilterParam& p) : param(p), reader(make_vtk_reader(param)) {}
  FilterParam param;
  std::unique_ptr<Reader> reader;
  std::vector<Pass> passes;
  size_t selected = 0;  // the pass of passes converted
  // Shared by the calls of a run: read_mesh fills the mesh and sizes the arrays of variables, and
  // read_step then writes into them. m_values holds one step at a time, while the minima and
  // maxima keep a row for every step.
  Mesh mesh;
  Variables variables;

  // open_block fills passes and runs only if prepare succeeded. Until then passes is empty and
  // neither source() nor steps() can be used.
  bool start() { return reader->prepare() && reader->open_block(0, passes); }

  // The element type codes of the passes of a mixed data set, empty for one
  // pass over every cell.
  std::vector<int32_t> element_types() const {
    std::vector<int32_t> codes;
    for (const Pass& pass : passes) {
      // Code 0 is a real element type, that of a vertex, so only a negative value marks the pass
      // over every cell.
      if (pass.element_type >= 0) codes.push_back(pass.element_type);
    }
    return codes;
  }
  // Converts the pass of element type `code`: in a data set of one type,
  // its one pass.
  void select(int32_t code) {
    // The single pass need not carry the code asked for, so it is taken as it is, without the
    // check below.
    if (passes.size() == 1) return;
    for (size_t i = 0; i < passes.size(); ++i) {
      if (passes[i].element_type == code) selected = i;
    }
    // A code that no pass has leaves selected unchanged, and this is what reports it. The
    // assertion returns from select only; the caller goes on.
    ASSERT_EQ(passes[selected].element_type, code);
  }
  // at() throws when there are no passes, so a call before a successful start fails the test
  // instead of reading past the end.
  MeshSource& source() { return passes.at(selected).mesh; }
  StepSource& steps() { return passes.at(selected).steps; }

  // read_mesh, and for a grid its coordinates, then the arrays the driver
  // sizes before the steps.
  bool read_mesh() {
    if (!source().read_mesh(mesh, variables)) return false;
    // A grid gives its coordinates in a second call, into an array that the caller has sized from
    // the node count of the first. That call also turns the box in m_min and m_max from index
    // space into real coordinates.
    if (mesh.struct_grid == 1) {
      mesh.m_coords.assign(static_cast<size_t>(3 * mesh.m_nnodes), 0);
      if (!source().read_grid_coordinates(mesh)) return false;
    }
    // Both ends count: steps 0 to 2 are three steps.
    const int64_t nsteps = param.end_step - param.start_step + 1;
    // One row for each step and kind, with the kinds of a step side by side: with 2 kinds, kind 1
    // of step 1 is row 2 * 1 + 1 = 3.
    const size_t rows = static_cast<size_t>(nsteps * variables.m_nkinds);
    variables.m_nsteps = static_cast<int32_t>(nsteps);
    // -1 is a filler that shows up where a step leaves an entry unwritten, for instance in the
    // null flags, which are expected to become 0.
    variables.m_value_min.assign(rows, -1);
    variables.m_value_max.assign(rows, -1);
    variables.mt_nulldata.assign(rows, -1);
    variables.mt_nullflag.assign(rows, -1);
    // Node by node, with all kinds of a node together, for one step: kind k of node n is at n *
    // m_nkinds + k.
    variables.m_values.assign(static_cast<size_t>(mesh.m_nnodes * variables.m_nkinds), -1);
    return true;
  }
};

// Points get their ids in the order of the list, so a cell can name a point by its index in xyz.
// vtkPoints stores floats by default, so the coordinates are already rounded before they reach a
// file.
vtkSmartPointer<vtkPoints> points_of(const std::vector<std::array<double, 3>>& xyz) {
  auto points = vtkSmartPointer<vtkPoints>::New();
  for (const auto& p : xyz) points->InsertNextPoint(p.data());
  return points;
}

// A VTK cell type with its point ids in VTK's corner order for that type. An empty cell has no
// points.
struct Cell {
  int type;
  std::vector<vtkIdType> points;
};

// Cells are inserted in list order, so the value at index i of a cell array belongs to cells[i].
vtkSmartPointer<vtkUnstructuredGrid> grid_of(const std::vector<std::array<double, 3>>& xyz,
                                             const std::vector<Cell>& cells) {
  auto grid = vtkSmartPointer<vtkUnstructuredGrid>::New();
  grid->SetPoints(points_of(xyz));
  for (const Cell& cell : cells)
    grid->InsertNextCell(cell.type, static_cast<vtkIdType>(cell.points.size()), cell.points.data());
  return grid;
}

// Fills an array from values listed tuple by tuple: with 3 components, values[7] becomes component
// 1 of tuple 2. The number of values must be a multiple of components, or the last ones would fall
// beyond the final tuple. SetComponent takes doubles and converts them to the array's own type.
template <class Array = vtkFloatArray>
vtkSmartPointer<Array> array_of(const char* name, int components, const std::vector<double>& values) {
  auto array = vtkSmartPointer<Array>::New();
  array->SetName(name);
  // Must come before the number of tuples, which reserves room for tuples of this many components.
  array->SetNumberOfComponents(components);
  array->SetNumberOfTuples(static_cast<vtkIdType>(values.size()) / components);
  for (size_t i = 0; i < values.size(); ++i)
    array->SetComponent(static_cast<vtkIdType>(i) / components, static_cast<int>(i) % components, values[i]);
  return array;
}

// Writer has to match the data set's type. A failed write ends only this function, as the
// assertion returns from here and not from the calling test.
template <class Writer>
void write_vtk(vtkDataObject* data, const std::string& path, bool binary = false) {
  auto writer = vtkSmartPointer<Writer>::New();
  writer->SetInputData(data);
  writer->SetFileName(path.c_str());
  if (binary) writer->SetFileTypeToBinary();
  ASSERT_EQ(writer->Write(), 1) << path;
}

// The point ids of a cell passed through element_corners, so that pixels and voxels are expected
// in the corner order of the element they become and not in VTK's.
std::vector<vtkIdType> element_points(vtkDataSet* data, vtkIdType cell) {
  auto ids = vtkSmartPointer<vtkIdList>::New();
  data->GetCellPoints(cell, ids);
  return element_corners(data->GetCellType(cell),
                         std::vector<vtkIdType>(ids->GetPointer(0), ids->GetPointer(0) + ids->GetNumberOfIds()));
}

// The nodes a conversion must give: their VTK points (the corners of the
// cells of `code` for a mesh, every point for a grid) with coordinates and
// values from VTK's own queries, cell values averaged over the point's
// cells as VTK lists them.
struct Expected {
  // Laid out like m_coords and m_values, so they can be compared entry by entry: three coordinates
  // per node, and per node the components of the point arrays followed by those of the cell
  // arrays.
  std::vector<float> coords;
  std::vector<float> values;
  std::vector<std::string> names;
};

// First lists the VTK point behind every output node, then queries coordinates and values for
// each. Corners are not shared between elements, so a mesh point appears once for every cell of
// the type that uses it: two tetrahedra with a common face give 8 nodes from 5 points. For a grid,
// code is not used.
Expected expected_nodes(vtkDataSet* data, int code, bool grid) {
  std::vector<vtkIdType> nodes;
  if (grid) {
    for (vtkIdType p = 0; p < data->GetNumberOfPoints(); ++p) nodes.push_back(p);
  } else {
    for (vtkIdType c = 0; c < data->GetNumberOfCells(); ++c) {
      if (code_of(data->GetCellType(c)) != code) continue;
      for (vtkIdType p : element_points(data, c)) nodes.push_back(p);
    }
  }
  const auto point_arrays = numeric_arrays(data->GetPointData(), data->GetNumberOfPoints());
  const auto cell_arrays = numeric_arrays(data->GetCellData(), data->GetNumberOfCells());
  Expected expected;
  for (const auto* arrays : {&point_arrays, &cell_arrays}) {
    for (vtkDataArray* array : *arrays) {
      // Every component is a kind of its own under the array's name, cut to 16 characters: a
      // velocity of three components gives its name three times.
      for (int j = 0; j < array->GetNumberOfComponents(); ++j)
        expected.names.push_back(std::string(array->GetName()).substr(0, 16));
    }
  }
  auto cells = vtkSmartPointer<vtkIdList>::New();
  for (vtkIdType p : nodes) {
    double xyz[3];
    data->GetPoint(p, xyz);
    for (double x : xyz) expected.coords.push_back(static_cast<float>(x));
    for (vtkDataArray* array : point_arrays) {
      for (int j = 0; j < array->GetNumberOfComponents(); ++j)
        expected.values.push_back(static_cast<float>(array->GetComponent(p, j)));
    }
    // One query serves all cell arrays of the point. It returns the cells of every type, so in a
    // mixed data set a triangle's node also averages the values of the quads around it.
    if (!cell_arrays.empty()) data->GetPointCells(p, cells);
    for (vtkDataArray* array : cell_arrays) {
      for (int j = 0; j < array->GetNumberOfComponents(); ++j) {
        // Summed as double and narrowed once at the end: cells with 1, 2 and 6 give 9 / 3 = 3. A
        // mesh node is a corner of at least one cell, so the divisor is not 0.
        double sum = 0;
        for (vtkIdType i = 0; i < cells->GetNumberOfIds(); ++i) sum += array->GetComponent(cells->GetId(i), j);
        expected.values.push_back(static_cast<float>(sum / static_cast<double>(cells->GetNumberOfIds())));
      }
    }
  }
  return expected;
}

std::vector<std::string> names_of(const Variables& variables) {
  std::vector<std::string> names;
  for (const Text16& name : variables.m_names) names.push_back(text16_string(name));
  return names;
}

// Numbers from 1, as the connections do: with a node of its own for each corner, the connectivity
// is simply 1, 2, 3 up to the node count.
std::vector<int32_t> count_up(int64_t n) {
  std::vector<int32_t> numbers;
  for (int64_t i = 1; i <= n; ++i) numbers.push_back(static_cast<int32_t>(i));
  return numbers;
}

// The mesh and the first step's values of a pass that has read them,
// against VTK.
void expect_nodes_match_vtk(const VtkRun& pass, vtkDataSet* data, int code) {
  const bool grid = pass.mesh.struct_grid == 1;
  const Expected expected = expected_nodes(data, code, grid);
  EXPECT_EQ(pass.mesh.m_nnodes, static_cast<int64_t>(expected.coords.size() / 3));
  // Compared exactly, since both sides are VTK's coordinates narrowed to float. The values below
  // get the tolerance of ASSERT_FLOAT_EQ, as a mean may round differently.
  EXPECT_EQ(pass.mesh.m_coords, expected.coords);
  // Has to stop here on a mismatch, because the loop indexes both vectors by the expected size.
  ASSERT_EQ(pass.variables.m_values.size(), expected.values.size());
  for (size_t i = 0; i < expected.values.size(); ++i)
    ASSERT_FLOAT_EQ(pass.variables.m_values[i], expected.values[i]) << "value " << i;
  // Connections, ids and names are compared for meshes only.
  if (!grid) {
    EXPECT_EQ(pass.mesh.m_connections, count_up(pass.mesh.m_nnodes));
    EXPECT_EQ(pass.mesh.m_ids, pass.mesh.m_connections);
    EXPECT_EQ(names_of(pass.variables), expected.names);
  }
}

// Needs a run that has been started and, for a mixed data set, had its pass selected. It reads the
// mesh itself, also when the caller has done so before, so reading a mesh twice must give the same
// result as reading it once.
void expect_pass_matches_vtk(VtkRun& pass, vtkDataSet* data, int code) {
  ASSERT_TRUE(pass.read_mesh());
  ASSERT_TRUE(pass.steps().read_step(static_cast<int32_t>(pass.param.start_step), pass.mesh, pass.variables));
  expect_nodes_match_vtk(pass, data, code);
}

// Every logged message starts with one space. The line break is left to the caller's text.
std::string log_line(const std::string& text) { return " " + text; }

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The two lines of a run that ends on a VTK cell type it can not convert.
std::string rejection_lines(int vtk_type) {
  // The second text brings a space of its own, so its line starts with two.
  return log_line("This version of MORV filter can not convert VTK cell type " + std::to_string(vtk_type) +
                  " to UCD element type\n") +
         log_line(std::string(" ##!! Error: UCD TYPE NOT FOUND. !!## | Aborting at line 74 in ") + kAbortSource +
                  ".\n");
}

bool ends_with(const std::string& text, const std::string& end) {
  // The size is tested first because the subtraction would wrap around for a text shorter than the
  // end.
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// Starting a run on `file` fails, and the abort lines are the last the
// reader writes.
void expect_rejected(const LogsIn& logs, const std::string& folder, const std::string& file, int vtk_type) {
  // Only the end of the log is compared, since one test calls this for several files with the same
  // logs. The failure has to come from start(), before any mesh is asked for.
  VtkRun pass(file_param(folder, file));
  EXPECT_FALSE(pass.start());
  EXPECT_TRUE(ends_with(logs.error_log(), rejection_lines(vtk_type))) << logs.error_log();
}

// Two tetrahedra sharing a face.
const std::vector<std::array<double, 3>> kTetraPoints = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 1}};

TEST(VtkReader, TetrahedraOnlyIsOnePassOfCodeFourWithACornerPerNode) {
  TempDir dir;
  LogsIn logs(dir.path());
  auto grid = grid_of(kTetraPoints, {{VTK_TETRA, {0, 1, 2, 3}}, {VTK_TETRA, {1, 2, 3, 4}}});
  write_vtk<vtkUnstructuredGridWriter>(grid, dir / "tet.vtk");
  VtkRun pass(file_param(dir.path(), "tet.vtk"));
  ASSERT_TRUE(pass.start()) << logs.error_log();
  EXPECT_TRUE(pass.element_types().empty());
  ASSERT_TRUE(pass.read_mesh()) << logs.error_log();
  const Mesh& mesh = pass.mesh;
  EXPECT_EQ(mesh.struct_grid, 0);
  EXPECT_EQ(mesh.m_element_type, kTetrahedron);
  EXPECT_EQ(mesh.m_elemcoms, 4);
  EXPECT_EQ(mesh.m_nelements, 2);
  // Two elements of four corners each, though the file has only five points: the three points of
  // the shared face are there twice.
  EXPECT_EQ(mesh.m_nnodes, 8);
  EXPECT_EQ(mesh.m_connectsize, 8);
  EXPECT_EQ(mesh.m_connections, count_up(8));
  EXPECT_EQ(mesh.m_elemtypes, std::vector<int8_t>(2, kTetrahedron));
  EXPECT_EQ(mesh.m_types[kTetrahedron], 2);
  EXPECT_EQ(mesh.mult_element_type, 0);
  // VTK points 0 1 2 3 of the first tetrahedron, then 1 2 3 4 of the second.
  const std::vector<float> coords = {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 1, 0, 0, 0, 1, 0, 0, 0, 1, 1, 1, 1};
  EXPECT_EQ(mesh.m_coords, coords);
  for (int axis = 0; axis < 3; ++axis) {
    EXPECT_EQ(mesh.m_min[axis], 0);
    EXPECT_EQ(mesh.m_max[axis], 1);
  }
  EXPECT_EQ(pass.variables.m_nkinds, 0);
  EXPECT_TRUE(contains(logs.run_log(), log_line("param->datasettype: 4\n")));
  // Joined into one text, so the two lines must follow each other with nothing logged between
  // them.
  EXPECT_TRUE(contains(logs.run_log(), log_line("||   read vtk unstr data start.\n") +
                                           log_line("||   read vtk unstr data end.\n")));
  EXPECT_EQ(logs.error_log(), "");
}

TEST(VtkReader, HexahedraAndVoxelsAreOnePassWithTheVoxelCornersTurned) {
  TempDir dir;
  LogsIn logs(dir.path());
  std::vector<std::array<double, 3>> xyz;
  // A unit hexahedron at x 0..1 in VTK's order, then the voxel at x 2..3.
  const double hex[8][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
  // A voxel counts x fastest, then y, then z. Against the hexahedron its corners 2 and 3 are
  // swapped, and so are 6 and 7.
  const double voxel[8][3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}, {0, 0, 1}, {1, 0, 1}, {0, 1, 1}, {1, 1, 1}};
  for (const auto& p : hex) xyz.push_back({p[0], p[1], p[2]});
  for (const auto& p : voxel) xyz.push_back({p[0] + 2, p[1], p[2]});
  auto grid = grid_of(xyz, {{VTK_HEXAHEDRON, {0, 1, 2, 3, 4, 5, 6, 7}},
                            {VTK_VOXEL, {8, 9, 10, 11, 12, 13, 14, 15}}});
  write_vtk<vtkUnstructuredGridWriter>(grid, dir / "hexvox.vtk", true);
  VtkRun pass(file_param(dir.path(), "hexvox.vtk"));
  ASSERT_TRUE(pass.start()) << logs.error_log();
  // Both cell types become the same element type, so the data set counts as unmixed and gets a
  // single pass.
  EXPECT_TRUE(pass.element_types().empty());
  ASSERT_TRUE(pass.read_mesh()) << logs.error_log();
  EXPECT_EQ(pass.mesh.m_element_type, kHexahedron);
  EXPECT_EQ(pass.mesh.m_nelements, 2);
  EXPECT_EQ(pass.mesh.m_nnodes, 16);
  // The voxel's corners come out in the hexahedron's order.
  for (int k = 0; k < 8; ++k) {
    // The hexahedron takes nodes 0 to 7, so corner k of the voxel is node 8 + k, with its x moved
    // by 2.
    for (int axis = 0; axis < 3; ++axis)
      EXPECT_EQ(pass.mesh.m_coords[3 * (8 + k) + axis], hex[k][axis] + (axis == 0 ? 2 : 0)) << "corner " << k;
  }
  EXPECT_EQ(pass.mesh.m_max[0], 3);
}

TEST(VtkReader, TrianglesAndQuadsArePassesTwoAndThreeOverTheBoxOfAllCells) {
  TempDir dir;
  LogsIn logs(dir.path());
  // A triangle and a quad side by side along x, and four points of no cell.
  const std::vector<std::array<double, 3>> xyz = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {2, 0, 0}, {3, 0, 0},
                                                   {3, 1, 0}, {2, 1, 0}, {4, 0, -1}, {5, 0, -1}, {4, 1, -1},
                                                   {5, 1, -1}};
  auto poly = vtkSmartPointer<vtkPolyData>::New();
  poly->SetPoints(points_of(xyz));
  auto polys = vtkSmartPointer<vtkCellArray>::New();
  const vtkIdType triangle[3] = {0, 1, 2};
  const vtkIdType quad[4] = {3, 4, 5, 6};
  polys->InsertNextCell(3, triangle);
  polys->InsertNextCell(4, quad);
  poly->SetPolys(polys);
  poly->GetCellData()->AddArray(array_of("c", 1, {10, 20}));
  write_vtk<vtkPolyDataWriter>(poly, dir / "triquad.vtk");
  VtkRun pass(file_param(dir.path(), "triquad.vtk"));
  ASSERT_TRUE(pass.start()) << logs.error_log();
  EXPECT_EQ(pass.element_types(), (std::vector<int32_t>{kTriangle, kQuadrilateral}));
  const auto data = read_with_vtk(dir / "triquad.vtk");
  for (int32_t code : {kTriangle, kQuadrilateral}) {
    // A run holds one mesh and one selected pass, so each code gets a run of its own.
    VtkRun one(file_param(dir.path(), "triquad.vtk"));
    ASSERT_TRUE(one.start());
    one.select(code);
    expect_pass_matches_vtk(one, data, code);
    EXPECT_EQ(one.mesh.m_element_type, code);
    EXPECT_EQ(one.mesh.m_elemtypes, std::vector<int8_t>(1, static_cast<int8_t>(code)));
    // There is one cell of each type, so the node count is that of a single element.
    EXPECT_EQ(one.mesh.m_nnodes, kUcdNodeCounts[code]);
    // Each pass divides the box of both cells; points of no cell stay out.
    EXPECT_EQ(one.mesh.m_min[0], 0);
    // The quad reaches x 3, and the triangle's pass reports it too, although the triangle ends at
    // x 1. The loose points would have given 5 here and -1 for the lowest z.
    EXPECT_EQ(one.mesh.m_max[0], 3);
    EXPECT_EQ(one.mesh.m_min[2], 0);
  }
  EXPECT_EQ(logs.error_log(), "");
}

TEST(VtkReader, PixelCornersAreTurnedIntoAQuadrilateral) {
  TempDir dir;
  LogsIn logs(dir.path());
  auto grid = grid_of({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}}, {{VTK_PIXEL, {0, 1, 2, 3}}});
  write_vtk<vtkUnstructuredGridWriter>(grid, dir / "pixel.vtk");
  VtkRun pass(file_param(dir.path(), "pixel.vtk"));
  ASSERT_TRUE(pass.start());
  ASSERT_TRUE(pass.read_mesh());
  EXPECT_EQ(pass.mesh.m_element_type, kQuadrilateral);
  // The pixel lists its points row by row; around the quadrilateral they come as 0 1 3 2.
  EXPECT_EQ(pass.mesh.m_coords, (std::vector<float>{0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0}));
}

TEST(VtkReader, EmptyCellsArePassedOverAndADataSetOfNoneOtherIsAnError) {
  TempDir dir;
  LogsIn logs(dir.path());
  write_vtk<vtkUnstructuredGridWriter>(
      grid_of(kTetraPoints, {{VTK_EMPTY_CELL, {}}, {VTK_TETRA, {0, 1, 2, 3}}, {VTK_EMPTY_CELL, {}}}),
      dir / "some.vtk");
  write_vtk<vtkUnstructuredGridWriter>(grid_of(kTetraPoints, {{VTK_EMPTY_CELL, {}}}), dir / "none.vtk");
  VtkRun some(file_param(dir.path(), "some.vtk"));
  ASSERT_TRUE(some.start()) << logs.error_log();
  ASSERT_TRUE(some.read_mesh());
  // Of three cells only the tetrahedron between the two empty ones is left.
  EXPECT_EQ(some.mesh.m_nelements, 1);
  EXPECT_EQ(some.mesh.m_nnodes, 4);
  EXPECT_EQ(some.mesh.m_max[0], 1);
  EXPECT_EQ(logs.error_log(), "");
  VtkRun none(file_param(dir.path(), "none.vtk"));
  // A data set without a usable cell is refused by start() already, unlike the grid of one row
  // further down, which fails in read_mesh.
  EXPECT_FALSE(none.start());
  // The reason comes first, then the name of the operation that gave up. The whole log can be
  // compared because the run before left it empty.
  EXPECT_EQ(logs.error_log(), log_line(dir / "none.vtk holds no cells to convert.\n") +
                                  log_line("vtk_count_cell_types error.\n"));
}

TEST(VtkReader, CellTypesWithoutAnElementTypeStopTheRead) {
  TempDir dir;
  LogsIn logs(dir.path());
  // A triangle strip after a tetrahedron, and a pentagonal prism, whose ten
  // corners no element type has.
  std::vector<std::array<double, 3>> xyz = kTetraPoints;
  // Adds points 5 to 9, so there are ten: the strip uses the five new ones and the prism all of
  // them.
  for (int i = 0; i < 5; ++i) xyz.push_back({static_cast<double>(i), 2, 0});
  write_vtk<vtkUnstructuredGridWriter>(
      grid_of(xyz, {{VTK_TETRA, {0, 1, 2, 3}}, {VTK_TRIANGLE_STRIP, {5, 6, 7, 8, 9}}}), dir / "strip.vtk");
  write_vtk<vtkUnstructuredGridWriter>(
      grid_of(xyz, {{VTK_PENTAGONAL_PRISM, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}}}), dir / "penta.vtk");
  // The convertible tetrahedron ahead of the strip does not save the run: one unsupported cell
  // ends it.
  expect_rejected(logs, dir.path(), "strip.vtk", 6);
  expect_rejected(logs, dir.path(), "penta.vtk", 15);
}

TEST(VtkReader, ACellValueOnANodeIsTheMeanOverTheCellsOfItsPoint) {
  TempDir dir;
  LogsIn logs(dir.path());
  // Point 0 is used by three triangles with the values 1, 2 and 6.
  auto grid = grid_of({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {-1, 0, 0}, {0, -1, 0}},
                      {{VTK_TRIANGLE, {0, 1, 2}}, {VTK_TRIANGLE, {0, 2, 3}}, {VTK_TRIANGLE, {0, 3, 4}}});
  grid->GetCellData()->SetScalars(array_of("c", 1, {1, 2, 6}));
  write_vtk<vtkUnstructuredGridWriter>(grid, dir / "fan.vtk");
  VtkRun pass(file_param(dir.path(), "fan.vtk"));
  ASSERT_TRUE(pass.start());
  ASSERT_TRUE(pass.read_mesh());
  // Point 0 gets (1 + 2 + 6) / 3 = 3, point 1 is in the first triangle only and keeps 1, point 2
  // gets (1 + 2) / 2 = 1.5, point 3 gets (2 + 6) / 2 = 4, and point 4 keeps 6.
  ASSERT_TRUE(pass.steps().read_step(0, pass.mesh, pass.variables));
  // Corners: (0 1 2) (0 2 3) (0 3 4); point 2 is in cells 1 and 2, point 3 in 2 and 3.
  EXPECT_EQ(pass.variables.m_values, (std::vector<float>{3, 1, 1.5f, 3, 1.5f, 4, 3, 4, 6}));
  EXPECT_EQ(pass.variables.m_nelemcomponents, 1);
  // The lowest and highest values sit on points 1 and 4, each used by a single triangle, so
  // averaging does not pull them in.
  EXPECT_EQ(pass.variables.m_value_min[0], 1);
  EXPECT_EQ(pass.variables.m_value_max[0], 6);
}

TEST(VtkReader, PointAndCellArraysOfEveryNumericTypeBecomeKindsInOrder) {
  TempDir dir;
  LogsIn logs(dir.path());
  auto grid = grid_of(kTetraPoints, {{VTK_TETRA, {0, 1, 2, 3}}, {VTK_TETRA, {1, 2, 3, 4}}});
  vtkPointData* points = grid->GetPointData();
  points->SetScalars(array_of("pressure", 1, {0, 1, 2, 3, 4}));
  points->SetVectors(array_of("velocity", 3, {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 1, 1, 1}));
  points->AddArray(array_of<vtkUnsignedCharArray>("a_rather_long_array_name", 1, {255, 0, 7, 8, 9}));
  points->AddArray(array_of<vtkBitArray>("flag", 1, {1, 0, 1, 1, 0}));
  // Strings can not become values: this array must leave no trace among the kinds, although it
  // stands between numeric ones.
  auto text = vtkSmartPointer<vtkStringArray>::New();
  text->SetName("label");
  for (const char* label : {"a", "b", "c", "d", "e"}) text->InsertNextValue(label);
  points->AddArray(text);
  vtkCellData* cells = grid->GetCellData();
  cells->SetScalars(array_of<vtkIntArray>("material", 1, {3, 5}));
  cells->SetVectors(array_of<vtkDoubleArray>("flux", 3, {1, 2, 3, 4, 5, 6}));
  write_vtk<vtkUnstructuredGridWriter>(grid, dir / "arrays.vtk");

  VtkRun pass(file_param(dir.path(), "arrays.vtk"));
  ASSERT_TRUE(pass.start()) << logs.error_log();
  ASSERT_TRUE(pass.read_mesh());
  const Variables& v = pass.variables;
  const std::vector<std::string> names = {"pressure", "velocity", "velocity", "velocity", "a_rather_long_ar",
                                          "flag", "material", "flux", "flux", "flux"};
  EXPECT_EQ(names_of(v), names);
  // Six from the points (1 + 3 + 1 + 1) and four from the cells (1 + 3). Vectors are split into
  // components, which is why each vector length below is 1.
  EXPECT_EQ(v.m_nkinds, 10);
  EXPECT_EQ(v.m_ncomponents, 10);
  EXPECT_EQ(v.m_nnodecomponents, 6);
  EXPECT_EQ(v.m_nnodekinds, 6);
  EXPECT_EQ(v.m_nelemcomponents, 4);
  EXPECT_EQ(v.m_veclens, std::vector<int32_t>(10, 1));
  EXPECT_EQ(v.m_nullflags, std::vector<int32_t>(10, 0));
  EXPECT_EQ(text16_string(v.m_units[4]), "a_rather_long_ar");
  // Reads the mesh again and then the step. v refers to the run's own variables, so the checks
  // below see the new contents.
  expect_pass_matches_vtk(pass, read_with_vtk(dir / "arrays.vtk"), kTetrahedron);
  // Node 4 is corner 0 of the second tetrahedron: VTK point 1.
  // Point 1 is in both tetrahedra.
  const std::vector<float> node4 = {1, 1, 0, 0, 0, 0, 4, 2.5f, 3.5f, 4.5f};
  // Node 4 starts at 4 * 10 kinds = 40. Its last four values are means over both tetrahedra: the
  // material is (3 + 5) / 2 = 4 and the first flux component (1 + 4) / 2 = 2.5.
  EXPECT_EQ(std::vector<float>(v.m_values.begin() + 40, v.m_values.begin() + 50), node4);
  const std::vector<float> low = {0, 0, 0, 0, 0, 0, 3, 1, 2, 3};
  const std::vector<float> high = {4, 1, 1, 1, 255, 1, 5, 4, 5, 6};
  EXPECT_EQ(v.m_value_min, low);
  EXPECT_EQ(v.m_value_max, high);
  // The zeros must have been written by the step, as read_mesh filled both arrays with -1.
  EXPECT_EQ(v.mt_nullflag, std::vector<int32_t>(10, 0));
  EXPECT_EQ(v.mt_nulldata, std::vector<float>(10, 0));
  EXPECT_EQ(logs.error_log(), "");
}

// The expected cell count is the product of points less one over the axes that are not flat: 4 x 1
// x 3 points give 3 * 2 = 6 quadrilaterals, 4 x 3 x 2 points give 3 * 2 * 1 = 6 hexahedra.
struct GridCase {
  const char* name;
  int dims[3];
  int ndim;
  int64_t cells;
  int8_t code;
};
void PrintTo(const GridCase& c, std::ostream* os) { *os << c.name; }

class VtkGrids : public ::testing::TestWithParam<GridCase> {};

// Structured points of every orientation: a grid of 2 axes of more than
// one point is two-dimensional, whichever axis is flat.
TEST_P(VtkGrids, AreDecomposedInIndexSpaceWithTheirRealPointsRead) {
  const GridCase& c = GetParam();
  TempDir dir;
  LogsIn logs(dir.path());
  auto image = vtkSmartPointer<vtkStructuredPoints>::New();
  image->SetDimensions(c.dims[0], c.dims[1], c.dims[2]);
  // Origin and spacing differ on every axis, so coordinates written to the wrong axis can not
  // match by chance.
  image->SetOrigin(10, 20, 30);
  image->SetSpacing(0.5, 2, 4);
  // The cast comes first so that the whole product is computed in 64 bits.
  const int64_t npoints = static_cast<int64_t>(c.dims[0]) * c.dims[1] * c.dims[2];
  std::vector<double> values;
  for (int64_t p = 0; p < npoints; ++p) values.push_back(static_cast<double>(p));
  image->GetPointData()->SetScalars(array_of("s", 1, values));
  std::vector<double> cell_values;
  for (int64_t e = 0; e < c.cells; ++e) cell_values.push_back(static_cast<double>(e * e));
  image->GetCellData()->SetScalars(array_of("c", 1, cell_values));
  write_vtk<vtkStructuredPointsWriter>(image, dir / "image.vtk", true);

  VtkRun pass(file_param(dir.path(), "image.vtk"));
  ASSERT_TRUE(pass.start()) << logs.error_log();
  // Calls the source directly, not the run's read_mesh, to see the box while it is still in index
  // space. Reading the grid coordinates would replace it.
  ASSERT_TRUE(pass.source().read_mesh(pass.mesh, pass.variables)) << logs.error_log();
  const Mesh& mesh = pass.mesh;
  EXPECT_EQ(mesh.struct_grid, 1);
  EXPECT_EQ(mesh.grid.ndim, c.ndim);
  EXPECT_TRUE(mesh.grid.index_space);
  EXPECT_EQ(mesh.m_element_type, c.code);
  EXPECT_EQ(mesh.m_elemcoms, c.code == kQuadrilateral ? 4 : 8);
  EXPECT_EQ(mesh.m_nelements, c.cells);
  EXPECT_EQ(mesh.m_nnodes, npoints);
  EXPECT_EQ(mesh.m_connectsize, c.cells * mesh.m_elemcoms);
  // Only the product is compared, as a flat axis may be dropped or moved among the three
  // dimensions.
  EXPECT_EQ(mesh.grid.dim1 * mesh.grid.dim2 * mesh.grid.dim3, npoints);
  // The two kinds, s and c, are the values each grid point carries.
  EXPECT_EQ(mesh.grid.veclen, 2);
  EXPECT_EQ(pass.variables.m_nkinds, 2);
  EXPECT_EQ(mesh.m_min[0], 0);
  EXPECT_EQ(mesh.m_max[0], static_cast<float>(mesh.grid.dim1 - 1));

  expect_pass_matches_vtk(pass, read_with_vtk(dir / "image.vtk"), c.code);
  const float low[3] = {10, 20, 30};
  for (int axis = 0; axis < 3; ++axis) {
    EXPECT_EQ(pass.mesh.m_min[axis], low[axis]);
    // Origin plus spacing times the steps along the axis: 4 points with a spacing of 0.5 from 10
    // end at 11.5. A flat axis has no steps, so its maximum is its origin.
    EXPECT_EQ(pass.mesh.m_max[axis], low[axis] + (c.dims[axis] - 1) * (axis == 0 ? 0.5f : axis == 1 ? 2 : 4));
  }
  // The last cell has the largest value, and the grid's last point belongs to that cell alone, so
  // the value arrives unaveraged: 80 * 80 = 6400 for 81 cells.
  EXPECT_EQ(pass.variables.m_value_max[1], static_cast<float>((c.cells - 1) * (c.cells - 1)));
  EXPECT_EQ(logs.error_log(), "");
}

INSTANTIATE_TEST_SUITE_P(Shapes, VtkGrids,
                         ::testing::Values(GridCase{"xy_10x10x1", {10, 10, 1}, 2, 81, kQuadrilateral},
                                           GridCase{"xz_4x1x3", {4, 1, 3}, 2, 6, kQuadrilateral},
                                           GridCase{"yz_1x3x5", {1, 3, 5}, 2, 8, kQuadrilateral},
                                           GridCase{"xyz_4x3x2", {4, 3, 2}, 3, 6, kHexahedron}),
                         [](const ::testing::TestParamInfo<GridCase>& info) { return info.param.name; });

TEST(VtkReader, AGridOfOneRowHasNoCells) {
  TempDir dir;
  LogsIn logs(dir.path());
  auto image = vtkSmartPointer<vtkStructuredPoints>::New();
  image->SetDimensions(5, 1, 1);
  write_vtk<vtkStructuredPointsWriter>(image, dir / "row.vtk");
  VtkRun pass(file_param(dir.path(), "row.vtk"));
  // The start succeeds; the missing cells only show once read_mesh looks at the dimensions.
  ASSERT_TRUE(pass.start());
  EXPECT_FALSE(pass.source().read_mesh(pass.mesh, pass.variables));
  EXPECT_EQ(logs.error_log(),
            log_line(dir / "row.vtk holds no cells to convert.\n") + log_line("vtk_read_dims error.\n"));
}

// A series of one file per step, of a grid and of a mesh: the geometry
// from the first file, each step's values from its own file, and an error
// for a step whose file gives other kinds.
TEST(VtkReader, APrefixSeriesReadsEachStepFromItsOwnFile) {
  std::vector<std::array<double, 3>> xyz;
  // x runs fastest, as a structured grid expects its points. The factor 3 puts the top layer at z
  // 3, which the check of the box relies on.
  for (int k = 0; k < 2; ++k)
    for (int j = 0; j < 2; ++j)
      for (int i = 0; i < 2; ++i) xyz.push_back({double(i), double(j), double(k) * 3});
  for (bool grid : {true, false}) {
    TempDir dir;
    LogsIn logs(dir.path());
    for (int step = 0; step < 3; ++step) {
      // The common base of both data set types, so the arrays can be attached by the same code.
      vtkSmartPointer<vtkPointSet> data;
      if (grid) {
        auto structured = vtkSmartPointer<vtkStructuredGrid>::New();
        structured->SetDimensions(2, 2, 2);
        structured->SetPoints(points_of(xyz));
        data = structured;
      } else {
        // The same eight points in hexahedron order: corners 2 and 3, and 6 and 7, change places
        // against the grid's numbering.
        data = grid_of(xyz, {{VTK_HEXAHEDRON, {0, 1, 3, 2, 4, 5, 7, 6}}});
      }
      data->GetPointData()->SetScalars(array_of("t", 1, std::vector<double>(8, 100.0 * (step + 1))));
      data->GetCellData()->SetScalars(array_of("c", 1, {10.0 * (step + 1)}));
      // Gives the last file one point array more than the first, which its step must refuse.
      if (step == 2) data->GetPointData()->AddArray(array_of("extra", 1, std::vector<double>(8, 0)));
      char name[32];
      // Has to agree with the prefix and suffix set below: step 2 is case000002.vtk, and the
      // suffix is given without its dot.
      std::snprintf(name, sizeof name, "case%06d.vtk", step);
      if (grid) {
        write_vtk<vtkStructuredGridWriter>(data, dir / name);
      } else {
        write_vtk<vtkUnstructuredGridWriter>(data, dir / name);
      }
    }
    FilterParam param;
    param.in_dir = dir.path();
    param.in_prefix = "case";
    param.in_suffix = "vtk";
    param.end_step = 2;
    VtkRun pass(param);
    ASSERT_TRUE(pass.start()) << logs.error_log();
    ASSERT_TRUE(pass.read_mesh()) << logs.error_log();
    EXPECT_EQ(pass.mesh.m_max[2], 3);
    for (int32_t step = 0; step < 2; ++step) {
      ASSERT_TRUE(pass.steps().read_step(step, pass.mesh, pass.variables)) << logs.error_log();
      std::vector<float> values;
      // There is one cell, so the mean on every node is the cell's own value. Each node holds t,
      // then c.
      for (int n = 0; n < 8; ++n) values.insert(values.end(), {100.0f * (step + 1), 10.0f * (step + 1)});
      EXPECT_EQ(pass.variables.m_values, values);
      // Row 2 * step is t and the next one is c: step 1 has its minimum of t in row 2 and its
      // maximum of c in row 3.
      EXPECT_EQ(pass.variables.m_value_min[2 * step], 100.0f * (step + 1));
      EXPECT_EQ(pass.variables.m_value_max[2 * step + 1], 10.0f * (step + 1));
    }
    EXPECT_EQ(logs.error_log(), "");
    // The geometry was taken from a file with one point and one cell array, and the value arrays
    // are sized for these two kinds. A third kind has no room, so the step fails instead of being
    // read in part.
    EXPECT_FALSE(pass.steps().read_step(2, pass.mesh, pass.variables));
    EXPECT_EQ(logs.error_log(),
              log_line(dir / "case000002.vtk: 2 point and 1 cell value kinds, the geometry's file has 1 and 1.\n") +
                  log_line(grid ? "vtk_read_structured_step error.\n" : "vtk_read_unstructured_step error.\n"));
    EXPECT_TRUE(contains(logs.run_log(), log_line(grid ? "param->datasettype: 2\n" : "param->datasettype: 4\n")));
  }
}

struct BadInput {
  const char* name;
  std::string bytes;  // the file; empty for no file
  bool named = true;  // false: the parameters name no file
  // The first %s in it is replaced by the path of the file, which is known only while the test
  // runs.
  const char* last_line;  // the error log's last line
  // Empty when nothing is asked of VTK's own messages, so most entries can leave it out.
  const char* vtk_line = "";  // what VTK's own line in the error log says, if it writes one
};
void PrintTo(const BadInput& c, std::ostream* os) { *os << c.name; }

class VtkBadInput : public ::testing::TestWithParam<BadInput> {};

// Input that is not a usable VTK file gives error lines and a false start,
// never a crash.
TEST_P(VtkBadInput, GivesAnErrorLineAndNoRun) {
  const BadInput& c = GetParam();
  TempDir dir;
  LogsIn logs(dir.path());
  if (!c.bytes.empty()) write_file(dir / "bad.vtk", c.bytes);
  FilterParam param = file_param(dir.path(), c.named ? "bad.vtk" : "");
  VtkRun pass(param);
  // Either call may be the one that fails; the short circuit keeps read_mesh from running on a
  // reader that did not start.
  EXPECT_FALSE(pass.start() && pass.read_mesh());
  std::string expected = c.last_line;
  const size_t at = expected.find("%s");
  if (at != std::string::npos) expected.replace(at, 2, dir / "bad.vtk");
  const std::string errors = logs.error_log();
  EXPECT_GE(errors.size(), expected.size() + 1);
  // Compares just the tail, because messages of VTK may stand before it. The extra 1 is the space
  // that log_line puts in front.
  EXPECT_EQ(errors.substr(errors.size() - expected.size() - 1), log_line(expected)) << errors;
  if (*c.vtk_line != '\0') {
    EXPECT_TRUE(contains(errors, log_line("VTK: ")) && contains(errors, c.vtk_line)) << errors;
  }
}

// The last three inputs are well-formed text with numbers that do not fit together: a triangle
// naming point 7 of 3, a triangle with two corners, and a grid of 2 x 2 x 2 = 8 points that lists
// only 3.
INSTANTIATE_TEST_SUITE_P(
    Files, VtkBadInput,
    ::testing::Values(BadInput{"no_name", "", false, "no input filename.\n"},
                      BadInput{"missing", "", true, "Dataset type of ( %s) is unknown \n", "Unable to open file: "},
                      BadInput{"not_vtk", "solid cube\nendsolid\n", true, "Dataset type of ( %s) is unknown \n"},
                      BadInput{"field_only",
                               "# vtk DataFile Version 3.0\nx\nASCII\nFIELD f 1\na 1 1 float\n1\n", true,
                               "Dataset type of ( %s) is unknown \n"},
                      BadInput{"point_out_of_range",
                               "# vtk DataFile Version 3.0\nx\nASCII\nDATASET UNSTRUCTURED_GRID\n"
                               "POINTS 3 float\n0 0 0 1 0 0 0 1 0\nCELLS 1 4\n3 0 1 7\nCELL_TYPES 1\n5\n",
                               true, "%s: cell 0 uses point 7, the data set has 3 points.\n"},
                      BadInput{"corner_count",
                               "# vtk DataFile Version 3.0\nx\nASCII\nDATASET UNSTRUCTURED_GRID\n"
                               "POINTS 3 float\n0 0 0 1 0 0 0 1 0\nCELLS 1 3\n2 0 1\nCELL_TYPES 1\n5\n",
                               true, "%s: cell 0 of VTK type 5 has 2 points, not 3.\n"},
                      BadInput{"grid_points",
                               "# vtk DataFile Version 3.0\nx\nASCII\nDATASET STRUCTURED_GRID\n"
                               "DIMENSIONS 2 2 2\nPOINTS 3 float\n0 0 0 1 0 0 0 1 0\n",
                               true, "vtk_read_dims error.\n"}),
    [](const ::testing::TestParamInfo<BadInput>& info) { return info.param.name; });

// A file cut short anywhere gives an error line, or, cut between two
// sections, converts what VTK reads of it; never a crash or a hang.
TEST(VtkReader, TruncatedFilesGiveAnErrorLineOrWhatVtkReads) {
  TempDir dir;
  LogsIn logs(dir.path());
  auto grid = grid_of(kTetraPoints, {{VTK_TETRA, {0, 1, 2, 3}}, {VTK_TETRA, {1, 2, 3, 4}}});
  grid->GetPointData()->SetScalars(array_of("p", 1, {0, 1, 2, 3, 4}));
  grid->GetCellData()->SetScalars(array_of("c", 1, {1, 2}));
  for (bool binary : {false, true}) {
    write_vtk<vtkUnstructuredGridWriter>(grid, dir / "whole.vtk", binary);
    const std::string whole = read_file(dir / "whole.vtk");
    int failed = 0;
    // Steps of 7 bytes put cuts inside words, numbers and binary values as well as near section
    // ends. The bound leaves the whole file out.
    for (size_t cut = 40; cut < whole.size(); cut += 7) {
      write_file(dir / "cut.vtk", whole.substr(0, cut));
      // The log grows over all cuts, so a failed run is recognised by what it adds to this size.
      const size_t errors = logs.error_log().size();
      VtkRun pass(file_param(dir.path(), "cut.vtk"));
      if (pass.start() && pass.read_mesh() && pass.steps().read_step(0, pass.mesh, pass.variables)) {
        // VTK reads the same shortened file, so arrays lost by the cut are missing on both sides.
        expect_nodes_match_vtk(pass, read_with_vtk(dir / "cut.vtk"), pass.mesh.m_element_type);
      } else {
        ++failed;
        EXPECT_GT(logs.error_log().size(), errors) << "cut at " << cut;
      }
    }
    // Guards against a test that passes because nearly every cut converts, or because hardly any
    // cut was made.
    EXPECT_GT(failed, 20) << (binary ? "binary" : "ascii");
  }
}

// The values of a step do not depend on the number of threads.
TEST(VtkReader, ValuesDoNotDependOnTheThreadCount) {
  TempDir dir;
  LogsIn logs(dir.path());
  const int n = 12;
  std::vector<std::array<double, 3>> xyz;
  for (int k = 0; k <= n; ++k)
    for (int j = 0; j <= n; ++j)
      for (int i = 0; i <= n; ++i) xyz.push_back({i * 0.1, j * 0.3, k * 0.7});
  std::vector<Cell> cells;
  std::vector<double> cell_values;
  // The id of a grid point in the order of the loops above, x fastest with 13 points per axis:
  // at(1, 2, 3) is 1 + 13 * (2 + 13 * 3) = 534.
  auto at = [&](int i, int j, int k) { return static_cast<vtkIdType>(i + (n + 1) * (j + (n + 1) * k)); };
  for (int k = 0; k < n; ++k)
    for (int j = 0; j < n; ++j)
      for (int i = 0; i < n; ++i) {
        cells.push_back({VTK_HEXAHEDRON,
                         {at(i, j, k), at(i + 1, j, k), at(i + 1, j + 1, k), at(i, j + 1, k), at(i, j, k + 1),
                          at(i + 1, j, k + 1), at(i + 1, j + 1, k + 1), at(i, j + 1, k + 1)}});
        // Fractions that mostly have no exact binary form, so a sum taken in another order could
        // show in the last bits. The double arrays and the binary file keep them unrounded.
        cell_values.push_back(1.0 / (1 + i + 3 * j + 7 * k));
      }
  auto grid = grid_of(xyz, cells);
  std::vector<double> point_values;
  for (size_t p = 0; p < xyz.size(); ++p) point_values.push_back(std::sqrt(static_cast<double>(p)));
  grid->GetPointData()->SetScalars(array_of<vtkDoubleArray>("p", 1, point_values));
  grid->GetCellData()->SetScalars(array_of<vtkDoubleArray>("c", 1, cell_values));
  write_vtk<vtkUnstructuredGridWriter>(grid, dir / "hexes.vtk", true);
  std::vector<std::vector<float>> results;
  // The thread count is a setting of the whole process, so it is put back for the tests that
  // follow.
  const int before = omp_get_max_threads();
  for (int threads : {1, 2, 7}) {
    omp_set_num_threads(threads);
    VtkRun pass(file_param(dir.path(), "hexes.vtk"));
    ASSERT_TRUE(pass.start());
    ASSERT_TRUE(pass.read_mesh());
    ASSERT_TRUE(pass.steps().read_step(0, pass.mesh, pass.variables));
    // Coordinates go to even and values to odd positions, so r % 2 below finds the matching result
    // of the run with one thread. The comparison is exact, with no tolerance.
    results.push_back(pass.mesh.m_coords);
    results.push_back(pass.variables.m_values);
  }
  omp_set_num_threads(before);
  for (size_t r = 2; r < results.size(); ++r) EXPECT_EQ(results[r], results[r % 2]) << "run " << r / 2;
}

// The public samples: each converts, one pass per element type code, and
// matches VTK's own reading, or ends the run on the first cell type it
// cannot convert.
struct Sample {
  const char* file;
  // The number in the run log's datasettype line, for instance 2 for a structured grid and 4 for
  // an unstructured one.
  int datasettype;
  int rejected;  // the VTK cell type that ends the run, or -1
  // In the order the reader must open them, since the codes are compared as a list. Left empty for
  // a rejected file.
  std::vector<std::pair<int32_t, int64_t>> passes;  // element type code and element count
  // All components of all numeric point and cell arrays together, the same for every pass of the
  // file.
  int32_t kinds;
};
void PrintTo(const Sample& c, std::ostream* os) { *os << c.file; }

class VtkSamples : public ::testing::TestWithParam<Sample> {};

TEST_P(VtkSamples, ConvertOrEndAsTheirCellTypesSay) {
  const Sample& c = GetParam();
  const std::string folder = std::string(MORV_SHARED_DATA) + "/vtk";
  // The samples lie outside the test's own folder, so a missing one skips its case instead of
  // failing it.
  if (!file_exists(folder + "/" + c.file)) GTEST_SKIP() << "no sample folder " << folder;
  TempDir dir;
  LogsIn logs(dir.path());
  if (c.rejected >= 0) {
    expect_rejected(logs, folder, c.file, c.rejected);
    return;
  }
  const auto data = read_with_vtk(folder + "/" + c.file);
  std::vector<int32_t> codes;
  for (const auto& pass : c.passes) codes.push_back(pass.first);
  for (const auto& expected : c.passes) {
    VtkRun pass(file_param(folder, c.file));
    ASSERT_TRUE(pass.start()) << logs.error_log();
    // A file with a single element type reports no codes, even though the table names one for it.
    EXPECT_EQ(pass.element_types(), codes.size() > 1 ? codes : std::vector<int32_t>());
    pass.select(expected.first);
    expect_pass_matches_vtk(pass, data, expected.first);
    EXPECT_EQ(pass.mesh.m_element_type, expected.first);
    EXPECT_EQ(pass.mesh.m_nelements, expected.second);
    EXPECT_EQ(pass.variables.m_nkinds, c.kinds);
  }
  EXPECT_TRUE(contains(logs.run_log(), log_line("param->datasettype: " + std::to_string(c.datasettype) + "\n")));
  EXPECT_EQ(logs.error_log(), "");
}

// A mixed entry is converted once for each of its pairs: ug_qualityex_mixed_ascii.vtk runs four
// times, for 3 triangles, 4 quadrilaterals, 3 tetrahedra and 2 hexahedra. Pixels and voxels are
// listed under the codes 3 and 7 of the elements they become.
INSTANTIATE_TEST_SUITE_P(
    Files, VtkSamples,
    ::testing::Values(
        Sample{"cells/hexagonalprism.vtk", 4, 16, {}, 0}, Sample{"cells/hexahedron.vtk", 4, -1, {{7, 1}}, 0},
        Sample{"cells/line.vtk", 4, -1, {{1, 1}}, 0}, Sample{"cells/pentagonalprism.vtk", 4, 15, {}, 0},
        Sample{"cells/pixel.vtk", 4, -1, {{3, 1}}, 0}, Sample{"cells/polygon.vtk", 4, 7, {}, 0},
        Sample{"cells/polyline.vtk", 4, 4, {}, 0}, Sample{"cells/polyvertex.vtk", 4, 2, {}, 0},
        Sample{"cells/pyramid.vtk", 4, -1, {{5, 1}}, 0}, Sample{"cells/quad.vtk", 4, -1, {{3, 1}}, 0},
        Sample{"cells/tetra.vtk", 4, -1, {{4, 1}}, 0}, Sample{"cells/triangle.vtk", 4, -1, {{2, 1}}, 0},
        Sample{"cells/trianglestrip.vtk", 4, 6, {}, 0}, Sample{"cells/vertex.vtk", 4, -1, {{0, 1}}, 0},
        Sample{"cells/voxel.vtk", 4, -1, {{7, 1}}, 0}, Sample{"cells/wedge.vtk", 4, -1, {{6, 1}}, 0},
        Sample{"pd_brainstrips_ascii.vtk", 3, 6, {}, 0}, Sample{"pd_faults_bin.vtk", 3, 4, {}, 0},
        Sample{"pd_francut_ascii.vtk", 3, -1, {{2, 4224}}, 2},
        Sample{"pd_hello_lines_ascii.vtk", 3, -1, {{1, 15}}, 0},
        Sample{"pd_opalmound_v51_bin.vtk", 3, -1, {{2, 3834}}, 0},
        Sample{"pd_plate_ascii.vtk", 3, -1, {{3, 312}}, 15}, Sample{"pd_polyex_ascii.vtk", 3, -1, {{3, 6}}, 5},
        Sample{"pd_track1_bin.vtk", 3, 4, {}, 0}, Sample{"rg_rectgrid2_ascii.vtk", 1, -1, {{7, 14720}}, 4},
        Sample{"sg_kitchen_ascii.vtk", 2, -1, {{7, 9936}}, 22},
        Sample{"sg_office_bin.vtk", 2, -1, {{7, 7220}}, 4}, Sample{"sg_sample_ascii.vtk", 2, -1, {{7, 21489}}, 2},
        Sample{"sp_carotid_bin.vtk", 0, -1, {{7, 158400}}, 4},
        Sample{"sp_ironprot_bin.vtk", 0, -1, {{7, 300763}}, 1},
        Sample{"sp_matrix2d_ascii.vtk", 0, -1, {{3, 36}}, 1},
        Sample{"ug_agrid_tet_bin.vtk", 4, -1, {{4, 4802}}, 0},
        Sample{"ug_angularsector_hexpyr_ascii.vtk", 4, -1, {{5, 144}, {7, 7632}}, 2},
        Sample{"ug_blow_triquad_ascii.vtk", 4, -1, {{2, 928}, {3, 129}}, 40},
        Sample{"ug_celltypes_ascii.vtk", 4, 7, {}, 0}, Sample{"ug_cyllinear_tet_bin.vtk", 4, -1, {{4, 1522}}, 4},
        Sample{"ug_cylquadratic_tet10_bin.vtk", 4, 24, {}, 0},
        Sample{"ug_fieldfile_hex_ascii.vtk", 4, -1, {{7, 3}}, 4},
        Sample{"ug_hexa_ascii.vtk", 4, -1, {{7, 10648}}, 1},
        Sample{"ug_notch_v51_bin.vtk", 4, -1, {{6, 4}, {7, 2188}}, 8},
        Sample{"ug_pentahexa_prisms_ascii.vtk", 4, 15, {}, 0},
        Sample{"ug_post_tet_bin.vtk", 4, -1, {{4, 8750}}, 1},
        Sample{"ug_qualityex_mixed_ascii.vtk", 4, -1, {{2, 3}, {3, 4}, {4, 3}, {7, 2}}, 0},
        Sample{"ug_semidisk_triquad_ascii.vtk", 4, -1, {{2, 60}, {3, 1140}}, 0},
        Sample{"ug_surfvectors_tri_ascii.vtk", 4, -1, {{2, 756}}, 12},
        Sample{"ug_tensors_voxel_ascii.vtk", 4, -1, {{7, 1}}, 11},
        Sample{"ug_tetramesh_ascii.vtk", 4, -1, {{4, 160}}, 1},
        Sample{"ug_ugridex_mixed_ascii.vtk", 4, 7, {}, 0}),
    [](const ::testing::TestParamInfo<Sample>& info) {
      // Test names allow neither slashes nor dots: cells/hexahedron.vtk becomes cells_hexahedron.
      // Two samples that differ only after the first dot would clash.
      std::string name = info.param.file;
      name = name.substr(0, name.find('.'));
      for (char& ch : name) {
        if (ch == '/') ch = '_';
      }
      return name;
    });

}  // namespace
