// Whole conversions of VTK legacy files by the real binary. The fixtures are
// written with VTK's own writers; every output file and the index file are
// checked byte for byte against what the test works out from its fixture:
// every cell corner a node of its own for polygonal data and unstructured
// grids, structured data sets cut in index space with their real points in
// the output, one pass per element type under "%02d-" + the prefix.
#include <gtest/gtest.h>

#include <vtkCellArray.h>
#include <vtkCellData.h>
#include <vtkCellType.h>
#include <vtkDataObject.h>
#include <vtkDataObjectWriter.h>
#include <vtkDataSet.h>
#include <vtkDataSetReader.h>
#include <vtkFieldData.h>
#include <vtkFloatArray.h>
#include <vtkIdList.h>
#include <vtkImageData.h>
#include <vtkPointData.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>
#include <vtkPolyDataWriter.h>
#include <vtkRectilinearGrid.h>
#include <vtkSmartPointer.h>
#include <vtkStructuredGrid.h>
#include <vtkStructuredGridWriter.h>
#include <vtkStructuredPoints.h>
#include <vtkStructuredPointsWriter.h>
#include <vtkUnstructuredGrid.h>
#include <vtkUnstructuredGridWriter.h>

#include <algorithm>
#include <array>
#include <cfloat>
#include <cstdio>
#include <map>
#include <numeric>
#include <set>
#include <string>
#include <vector>

#include "index_file_decoder.h"
#include "test_support.h"
#include "vtk_cell_codes.h"
#include "vtk_every_attribute.h"

namespace {

using Points = std::vector<std::array<double, 3>>;

// An attribute array of a fixture, float32 in the file. The legacy writer
// writes a data set's scalars first, then its vectors, then its other
// arrays as field data, and VTK reads them back in that order: the
// fixtures list their arrays in that order too.
struct Array {
  enum Role { kScalars, kVectors, kField };
  std::string name;
  int components;
  std::vector<double> values;  // tuple after tuple
  Role role = kField;
};

struct Cell {
  int type;
  std::vector<vtkIdType> points;
};

// A polygonal data set or an unstructured grid.
struct MeshFixture {
  Points points;
  std::vector<Cell> cells;
  std::vector<Array> point_arrays;
  std::vector<Array> cell_arrays;
};

// Structured points (origin and spacing) or, with points, a structured grid.
struct GridFixture {
  int dims[3] = {1, 1, 1};
  Points points;  // VTK's point order, x fastest
  double origin[3] = {0, 0, 0};
  double spacing[3] = {1, 1, 1};
  std::vector<Array> point_arrays;
  std::vector<Array> cell_arrays;
};

// ---- writing the fixtures with VTK's writers

vtkSmartPointer<vtkPoints> vtk_points(const Points& xyz) {
  auto points = vtkSmartPointer<vtkPoints>::New();
  for (const auto& p : xyz) points->InsertNextPoint(p.data());
  return points;
}

void add_arrays(vtkDataSetAttributes* attributes, const std::vector<Array>& arrays) {
  for (const Array& a : arrays) {
    auto array = vtkSmartPointer<vtkFloatArray>::New();
    array->SetName(a.name.c_str());
    array->SetNumberOfComponents(a.components);
    array->SetNumberOfTuples(static_cast<vtkIdType>(a.values.size()) / a.components);
    for (size_t i = 0; i < a.values.size(); ++i)
      array->SetComponent(static_cast<vtkIdType>(i) / a.components, static_cast<int>(i) % a.components,
                          a.values[i]);
    if (a.role == Array::kScalars) {
      attributes->SetScalars(array);
    } else if (a.role == Array::kVectors) {
      attributes->SetVectors(array);
    } else {
      attributes->AddArray(array);
    }
  }
}

template <class Writer>
void write_vtk(vtkDataObject* data, const std::string& path, bool binary) {
  auto writer = vtkSmartPointer<Writer>::New();
  writer->SetInputData(data);
  writer->SetFileName(path.c_str());
  if (binary) writer->SetFileTypeToBinary();
  ASSERT_EQ(writer->Write(), 1) << path;
}

void write_unstructured(const MeshFixture& f, const std::string& path, bool binary = false) {
  auto grid = vtkSmartPointer<vtkUnstructuredGrid>::New();
  grid->SetPoints(vtk_points(f.points));
  for (const Cell& cell : f.cells)
    grid->InsertNextCell(cell.type, static_cast<vtkIdType>(cell.points.size()), cell.points.data());
  add_arrays(grid->GetPointData(), f.point_arrays);
  add_arrays(grid->GetCellData(), f.cell_arrays);
  write_vtk<vtkUnstructuredGridWriter>(grid, path, binary);
}

// Polygonal data of polygons only: VTK types each by its point count, three
// a triangle, four a quadrilateral.
void write_polygons(const MeshFixture& f, const std::string& path) {
  auto poly = vtkSmartPointer<vtkPolyData>::New();
  poly->SetPoints(vtk_points(f.points));
  auto polys = vtkSmartPointer<vtkCellArray>::New();
  for (const Cell& cell : f.cells) {
    ASSERT_TRUE(cell.type == VTK_TRIANGLE || cell.type == VTK_QUAD);
    polys->InsertNextCell(static_cast<vtkIdType>(cell.points.size()), cell.points.data());
  }
  poly->SetPolys(polys);
  add_arrays(poly->GetPointData(), f.point_arrays);
  add_arrays(poly->GetCellData(), f.cell_arrays);
  write_vtk<vtkPolyDataWriter>(poly, path, false);
}

GridFixture grid_of(int nx, int ny, int nz) {
  GridFixture f;
  f.dims[0] = nx;
  f.dims[1] = ny;
  f.dims[2] = nz;
  return f;
}

void write_grid(const GridFixture& f, const std::string& path) {
  if (f.points.empty()) {
    auto image = vtkSmartPointer<vtkStructuredPoints>::New();
    image->SetDimensions(f.dims);
    image->SetOrigin(f.origin);
    image->SetSpacing(f.spacing);
    add_arrays(image->GetPointData(), f.point_arrays);
    add_arrays(image->GetCellData(), f.cell_arrays);
    write_vtk<vtkStructuredPointsWriter>(image, path, true);
    return;
  }
  auto grid = vtkSmartPointer<vtkStructuredGrid>::New();
  grid->SetDimensions(f.dims);
  grid->SetPoints(vtk_points(f.points));
  add_arrays(grid->GetPointData(), f.point_arrays);
  add_arrays(grid->GetCellData(), f.cell_arrays);
  write_vtk<vtkStructuredGridWriter>(grid, path, false);
}

// ---- what a conversion must write, worked out from a fixture

// The sub-volume and index file contents of one conversion pass.
struct SubVolume {
  std::vector<float> coords;
  std::vector<uint32_t> connect;
  std::vector<std::vector<float>> values;  // per step: every kind at every node, kind after kind
  int32_t elements = 0;
  std::vector<float> box;  // min x, y, z, max x, y, z
  int32_t nodes() const { return static_cast<int32_t>(coords.size() / 3); }
};

struct Pass {
  std::string prefix;
  int32_t element_type = 0;
  int32_t nnodes = 0;
  int32_t nelements = 0;
  int32_t nkinds = 0;
  std::vector<float> box;
  std::vector<SubVolume> volumes;
  std::vector<float> ranges;  // per step and kind: min, max
};

// Child k of an octree node takes the upper half along x, y, z where its
// row holds 1.
const int kOctants[8][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 1, 1}, {1, 1, 1}, {1, 0, 1}, {0, 0, 1}};

float midpoint(float low, float high) { return (low + high) * 0.5f; }

void take_octant(std::vector<float>& box, int k) {
  for (int a = 0; a < 3; ++a) {
    const float mid = midpoint(box[a], box[3 + a]);
    (kOctants[k][a] ? box[a] : box[3 + a]) = mid;
  }
}

// The sub-volume that holds point p: the child digits of the walk down the
// tree, the first the most significant; a point on a midpoint goes low.
int32_t subvolume_of(std::vector<float> box, int depth, const float p[3]) {
  int32_t s = 0;
  for (int level = 0; level < depth; ++level) {
    int up[3];
    for (int a = 0; a < 3; ++a) up[a] = p[a] > midpoint(box[a], box[3 + a]) ? 1 : 0;
    int k = 0;
    while (kOctants[k][0] != up[0] || kOctants[k][1] != up[1] || kOctants[k][2] != up[2]) ++k;
    take_octant(box, k);
    s = 8 * s + k;
  }
  return s;
}

std::vector<float> leaf_box(std::vector<float> box, int depth, int32_t s) {
  for (int level = depth - 1; level >= 0; --level) {
    int32_t digit = s;
    for (int l = 0; l < level; ++l) digit /= 8;
    take_octant(box, digit % 8);
  }
  return box;
}

int32_t subvolume_count(int depth) {
  int32_t n = 1;
  for (int l = 0; l < depth; ++l) n *= 8;
  return n;
}

std::vector<float> floats_of(const std::array<double, 3>& p) {
  return {static_cast<float>(p[0]), static_cast<float>(p[1]), static_cast<float>(p[2])};
}

const std::vector<float> kEmptyBox = {FLT_MAX, FLT_MAX, FLT_MAX, -FLT_MAX, -FLT_MAX, -FLT_MAX};

void widen(std::vector<float>& box, const std::vector<float>& p) {
  for (int a = 0; a < 3; ++a) {
    box[a] = std::min(box[a], p[a]);
    box[3 + a] = std::max(box[3 + a], p[a]);
  }
}

int32_t kinds_of(const std::vector<Array>& arrays) {
  int32_t kinds = 0;
  for (const Array& a : arrays) kinds += a.components;
  return kinds;
}

// Every array's range per component, point arrays first.
std::vector<float> step_ranges(const std::vector<Array>& point_arrays, const std::vector<Array>& cell_arrays) {
  std::vector<float> ranges;
  for (const auto* arrays : {&point_arrays, &cell_arrays}) {
    for (const Array& a : *arrays) {
      for (int j = 0; j < a.components; ++j) {
        double low = DBL_MAX, high = -DBL_MAX;
        for (size_t i = j; i < a.values.size(); i += a.components) {
          low = std::min(low, a.values[i]);
          high = std::max(high, a.values[i]);
        }
        ranges.push_back(static_cast<float>(low));
        ranges.push_back(static_cast<float>(high));
      }
    }
  }
  return ranges;
}

// The values of a node at VTK point p, kind after kind: the point arrays'
// tuple p, then each cell array averaged over `cells`, the cells of p.
std::vector<float> node_values(const std::vector<Array>& point_arrays, const std::vector<Array>& cell_arrays,
                               vtkIdType p, const std::vector<vtkIdType>& cells) {
  std::vector<float> values;
  for (const Array& a : point_arrays) {
    for (int j = 0; j < a.components; ++j) values.push_back(static_cast<float>(a.values[p * a.components + j]));
  }
  for (const Array& a : cell_arrays) {
    for (int j = 0; j < a.components; ++j) {
      double sum = 0;
      for (vtkIdType c : cells) sum += a.values[c * a.components + j];
      values.push_back(static_cast<float>(sum / static_cast<double>(cells.size())));
    }
  }
  return values;
}

// The value file record of a sub-volume: kind after kind over its nodes.
std::vector<float> kind_major(const std::vector<std::vector<float>>& nodes, int32_t kinds) {
  std::vector<float> record;
  for (int32_t k = 0; k < kinds; ++k) {
    for (const auto& node : nodes) record.push_back(node[k]);
  }
  return record;
}

// The pass of element type `code` over `geometry`, with the values of each
// step's file in `steps`.
Pass mesh_pass(const MeshFixture& geometry, const std::vector<const MeshFixture*>& steps, int code, int depth,
               const std::string& prefix) {
  Pass pass;
  pass.prefix = prefix;
  pass.element_type = code;
  pass.nkinds = kinds_of(geometry.point_arrays) + kinds_of(geometry.cell_arrays);
  pass.box = kEmptyBox;
  for (const Cell& cell : geometry.cells) {
    for (vtkIdType p : cell.points) widen(pass.box, floats_of(geometry.points[p]));
  }
  // The cells of each point, whatever their type.
  std::vector<std::vector<vtkIdType>> point_cells(geometry.points.size());
  for (size_t c = 0; c < geometry.cells.size(); ++c) {
    for (vtkIdType p : geometry.cells[c].points) point_cells[p].push_back(static_cast<vtkIdType>(c));
  }
  pass.volumes.resize(subvolume_count(depth));
  for (auto& volume : pass.volumes) volume.values.resize(steps.size());
  std::vector<std::vector<std::vector<float>>> node_rows(pass.volumes.size() * steps.size());
  for (const Cell& cell : geometry.cells) {
    if (code_of(cell.type) != code) continue;
    const std::vector<vtkIdType> corners = element_corners(cell.type, cell.points);
    const int32_t s = subvolume_of(pass.box, depth, floats_of(geometry.points[corners[0]]).data());
    SubVolume& volume = pass.volumes[s];
    for (vtkIdType p : corners) {
      const std::vector<float> xyz = floats_of(geometry.points[p]);
      volume.coords.insert(volume.coords.end(), xyz.begin(), xyz.end());
      volume.connect.push_back(static_cast<uint32_t>(volume.connect.size()));
      for (size_t t = 0; t < steps.size(); ++t)
        node_rows[s * steps.size() + t].push_back(
            node_values(steps[t]->point_arrays, steps[t]->cell_arrays, p, point_cells[p]));
    }
    ++volume.elements;
    ++pass.nelements;
    pass.nnodes += static_cast<int32_t>(corners.size());
  }
  for (size_t s = 0; s < pass.volumes.size(); ++s) {
    pass.volumes[s].box = leaf_box(pass.box, depth, static_cast<int32_t>(s));
    for (size_t t = 0; t < steps.size(); ++t)
      pass.volumes[s].values[t] = kind_major(node_rows[s * steps.size() + t], pass.nkinds);
  }
  for (const MeshFixture* step : steps) {
    const std::vector<float> ranges = step_ranges(step->point_arrays, step->cell_arrays);
    pass.ranges.insert(pass.ranges.end(), ranges.begin(), ranges.end());
  }
  return pass;
}

Pass mesh_pass(const MeshFixture& f, int code, int depth, const std::string& prefix = "t") {
  return mesh_pass(f, {&f}, code, depth, prefix);
}

// The one pass of a structured data set: a grid of its axes of more than
// one point, cut in index space, written with its real points.
Pass grid_pass(const GridFixture& f, int depth) {
  std::vector<int64_t> kept;
  for (int a = 0; a < 3; ++a) {
    if (f.dims[a] > 1) kept.push_back(f.dims[a]);
  }
  const bool planar = kept.size() == 2;
  if (planar) kept.push_back(1);
  const int64_t d0 = kept[0], d1 = kept[1], d2 = kept[2];
  const int64_t cells[3] = {d0 - 1, d1 - 1, planar ? 1 : d2 - 1};
  std::vector<std::vector<float>> xyz;
  for (int64_t k = 0; k < f.dims[2]; ++k)
    for (int64_t j = 0; j < f.dims[1]; ++j)
      for (int64_t i = 0; i < f.dims[0]; ++i) {
        const int64_t index[3] = {i, j, k};
        std::array<double, 3> point;
        for (int a = 0; a < 3; ++a) point[a] = f.origin[a] + static_cast<double>(index[a]) * f.spacing[a];
        xyz.push_back(floats_of(f.points.empty() ? point : f.points[xyz.size()]));
      }
  Pass pass;
  pass.prefix = "t";
  pass.element_type = planar ? 3 : 7;
  pass.nnodes = static_cast<int32_t>(xyz.size());
  pass.nelements = static_cast<int32_t>(cells[0] * cells[1] * cells[2]);
  pass.nkinds = kinds_of(f.point_arrays) + kinds_of(f.cell_arrays);
  pass.ranges = step_ranges(f.point_arrays, f.cell_arrays);
  pass.box = kEmptyBox;
  for (const auto& p : xyz) widen(pass.box, p);
  const std::vector<float> index_box = {0, 0, 0, float(d0 - 1), float(d1 - 1), planar ? 0.0f : float(d2 - 1)};
  // The cells of each sub-volume, and the cells around each point.
  std::vector<std::vector<int64_t>> volume_cells(subvolume_count(depth));
  std::vector<std::vector<vtkIdType>> point_cells(xyz.size());
  for (int64_t k = 0; k < cells[2]; ++k)
    for (int64_t j = 0; j < cells[1]; ++j)
      for (int64_t i = 0; i < cells[0]; ++i) {
        const float origin[3] = {float(i), float(j), float(k)};
        const int64_t b = i + d0 * (j + d1 * k);
        volume_cells[subvolume_of(index_box, depth, origin)].push_back(b);
        const vtkIdType cell = static_cast<vtkIdType>(i + cells[0] * (j + cells[1] * k));
        for (int64_t dk = 0; dk < (planar ? 1 : 2); ++dk)
          for (int64_t dj = 0; dj < 2; ++dj)
            for (int64_t di = 0; di < 2; ++di) point_cells[b + di + d0 * (dj + d1 * dk)].push_back(cell);
      }
  for (const auto& list : volume_cells) {
    SubVolume volume;
    volume.elements = static_cast<int32_t>(list.size());
    std::vector<int64_t> corners;
    for (int64_t b : list) {
      const int64_t face[4] = {b, b + 1, b + 1 + d0, b + d0};
      corners.insert(corners.end(), face, face + 4);
      if (!planar)
        for (int64_t c : face) corners.push_back(c + d0 * d1);
    }
    std::set<int64_t> nodes(corners.begin(), corners.end());
    const std::vector<int64_t> sorted(nodes.begin(), nodes.end());
    for (int64_t c : corners)
      volume.connect.push_back(
          static_cast<uint32_t>(std::lower_bound(sorted.begin(), sorted.end(), c) - sorted.begin()));
    volume.box = kEmptyBox;
    std::vector<std::vector<float>> rows;
    for (int64_t p : sorted) {
      volume.coords.insert(volume.coords.end(), xyz[p].begin(), xyz[p].end());
      widen(volume.box, xyz[p]);
      rows.push_back(node_values(f.point_arrays, f.cell_arrays, p, point_cells[p]));
    }
    volume.values = {kind_major(rows, pass.nkinds)};
    pass.volumes.push_back(volume);
  }
  return pass;
}

// ---- running the binary and checking what it wrote

std::string name_of(const char* format, const std::string& prefix, int a = 0, int b = 0, int c = 0) {
  char name[512];
  std::snprintf(name, sizeof name, format, prefix.c_str(), a, b, c);
  return name;
}

template <class T>
std::vector<T> joined(const Pass& pass, std::vector<T> SubVolume::*field) {
  std::vector<T> all;
  for (const SubVolume& v : pass.volumes) all.insert(all.end(), (v.*field).begin(), (v.*field).end());
  return all;
}

const char* cell_type_name(int32_t code) {
  switch (code) {
    case 2:
      return "triangle";
    case 3:
      return "quadratic";
    case 4:
      return "tetrahedra";
    case 5:
      return "pyramid";
    case 6:
      return "prism";
    case 7:
      return "hexahedra";
    default:
      return "unknown";
  }
}

std::string descriptor(const Pass& pass, const SubVolume& v, int step, int number) {
  const int n = static_cast<int>(pass.volumes.size());
  const std::string geometry = name_of("%s_%07d_%07d", pass.prefix, number, n);
  const std::string values = name_of("%s_%05d_%07d_%07d", pass.prefix, step, number, n);
  return std::string("<?xml version=\"1.0\" ?>\n<KVSML>\n    <Object type=\"UnstructuredVolumeObject\">\n") +
         "        <UnstructuredVolumeObject cell_type=\"" + cell_type_name(pass.element_type) + "\">\n" +
         "            <Node nnodes=\"" + std::to_string(v.nodes()) + "\">\n" +
         "                <Value veclen=\"" + std::to_string(pass.nkinds) + "\">\n" +
         "                    <DataArray type=\"float\" file=\"" + values + "_value.dat\" format=\"binary\" />\n" +
         "                </Value>\n                <Coord>\n" +
         "                    <DataArray type=\"float\" file=\"" + geometry + "_coord.dat\" format=\"binary\" />\n" +
         "                </Coord>\n            </Node>\n" +
         "            <Cell ncells=\"" + std::to_string(v.elements) + "\">\n                <Connection>\n" +
         "                    <DataArray type=\"uint\"  file=\"" + geometry +
         "_connect.dat\" format=\"binary\" />\n" +
         "                </Connection>\n            </Cell>\n        </UnstructuredVolumeObject>\n" +
         "    </Object>\n</KVSML>\n";
}

// The index file's box: min x, y, z, max x, y, z.
std::vector<float> box_of(const IndexFile& index) {
  std::vector<float> box(index.min, index.min + 3);
  box.insert(box.end(), index.max, index.max + 3);
  return box;
}

void expect_index(const std::string& out, const Pass& pass, int file_type, int start, int end) {
  const IndexFile index = decode_index_file(out + "/" + pass.prefix + ".qvi");
  EXPECT_TRUE(index.whole) << pass.prefix;
  const int32_t n = static_cast<int32_t>(pass.volumes.size());
  EXPECT_EQ(header_counts(index), (std::vector<int32_t>{pass.nnodes, pass.nelements, pass.element_type,
                                                        file_type == 0 ? 0 : 2, 0, pass.nkinds, start, end, n}));
  EXPECT_EQ(box_of(index), pass.box);
  std::vector<int32_t> nodes, elements;
  for (const SubVolume& v : pass.volumes) {
    nodes.push_back(v.nodes());
    elements.push_back(v.elements);
  }
  EXPECT_EQ(index.nodes, nodes);
  EXPECT_EQ(index.elements, elements);
  EXPECT_EQ(index.boxes, joined(pass, &SubVolume::box));
  EXPECT_EQ(index.ranges, pass.ranges);
}

// Every file of the passes in `out`, and nothing else.
void expect_output(const std::string& out, const std::vector<Pass>& passes, int file_type, int start, int end) {
  std::vector<std::string> names;
  for (const Pass& pass : passes) {
    const int n = static_cast<int>(pass.volumes.size());
    names.push_back(pass.prefix + ".qvi");
    expect_index(out, pass, file_type, start, end);
    if (file_type == 2) {
      names.push_back(pass.prefix + "_coord.dat");
      names.push_back(pass.prefix + "_connect.dat");
      EXPECT_EQ(read_array<float>(out + "/" + names[names.size() - 2]), joined(pass, &SubVolume::coords));
      EXPECT_EQ(read_array<uint32_t>(out + "/" + names.back()), joined(pass, &SubVolume::connect));
      for (int t = start; t <= end; ++t) {
        names.push_back(name_of("%s_%05d_value.dat", pass.prefix, t));
        std::vector<float> values;
        for (const SubVolume& v : pass.volumes)
          values.insert(values.end(), v.values[t - start].begin(), v.values[t - start].end());
        EXPECT_EQ(read_array<float>(out + "/" + names.back()), values) << names.back();
      }
      continue;
    }
    for (int s = 0; s < n; ++s) {
      const SubVolume& v = pass.volumes[s];
      names.push_back(name_of("%s_%07d_%07d_coord.dat", pass.prefix, s + 1, n));
      EXPECT_EQ(read_array<float>(out + "/" + names.back()), v.coords) << names.back();
      names.push_back(name_of("%s_%07d_%07d_connect.dat", pass.prefix, s + 1, n));
      EXPECT_EQ(read_array<uint32_t>(out + "/" + names.back()), v.connect) << names.back();
      for (int t = start; t <= end; ++t) {
        names.push_back(name_of("%s_%05d_%07d_%07d.kvsml", pass.prefix, t, s + 1, n));
        EXPECT_EQ(read_file(out + "/" + names.back()), descriptor(pass, v, t, s + 1)) << names.back();
        names.push_back(name_of("%s_%05d_%07d_%07d_value.dat", pass.prefix, t, s + 1, n));
        EXPECT_EQ(read_array<float>(out + "/" + names.back()), v.values[t - start]) << names.back();
      }
    }
  }
  std::sort(names.begin(), names.end());
  EXPECT_EQ(list_dir(out), names);
}

// Runs the conversion of `input` (the lines that name the files) into
// dir/out<file_type> with the output prefix "t".
RunResult convert(const TempDir& dir, const std::vector<std::string>& input, int file_type, int depth,
                  const std::vector<std::string>& extra = {}, int threads = 0) {
  std::vector<std::string> lines = input;
  lines.insert(lines.end(), {"out_dir=out" + std::to_string(file_type), "out_prefix=t",
                             "file_type=" + std::to_string(file_type), "n_layer=" + std::to_string(depth)});
  lines.insert(lines.end(), extra.begin(), extra.end());
  return run_with_params(dir.path(), lines, threads);
}

// Converts in layouts 0 and 2 and checks every file against `passes`.
void expect_conversion(const TempDir& dir, const std::vector<std::string>& input, int depth,
                       const std::vector<Pass>& passes, int start = 0, int end = 0) {
  for (int file_type : {0, 2}) {
    const RunResult run = convert(dir, input, file_type, depth,
                                  {"start_step=" + std::to_string(start), "end_step=" + std::to_string(end)});
    ASSERT_EQ(run.status, 0) << run.error_log;
    ASSERT_EQ(run.error_log, "");
    expect_output(dir / ("out" + std::to_string(file_type)), passes, file_type, start, end);
  }
}

std::vector<double> count_from(double first, double step, size_t n) {
  std::vector<double> values(n);
  for (size_t i = 0; i < n; ++i) values[i] = first + step * static_cast<double>(i);
  return values;
}

// A 3 x 3 x 3 lattice (x, y / 2, 2 z) with a tetrahedron in each of its
// eight cubes, its first corner at the cube's upper corner: at depth 1
// each tetrahedron goes to a sub-volume of its own, and the middle point
// is a corner of all eight.
MeshFixture tetrahedra(double p_first = 1, double c_first = 1) {
  MeshFixture f;
  auto at = [](int i, int j, int k) { return static_cast<vtkIdType>(i + 3 * (j + 3 * k)); };
  for (int k = 0; k < 3; ++k)
    for (int j = 0; j < 3; ++j)
      for (int i = 0; i < 3; ++i) f.points.push_back({double(i), 0.5 * j, 2.0 * k});
  for (int k = 0; k < 2; ++k)
    for (int j = 0; j < 2; ++j)
      for (int i = 0; i < 2; ++i)
        f.cells.push_back({VTK_TETRA, {at(i + 1, j + 1, k + 1), at(i, j + 1, k + 1), at(i + 1, j, k + 1),
                                       at(i + 1, j + 1, k)}});
  f.point_arrays = {{"p", 1, count_from(p_first, 0.5, 27), Array::kScalars}};
  f.cell_arrays = {{"c", 1, count_from(c_first, 1, 8), Array::kScalars}};
  return f;
}

TEST(VtkConversion, TetrahedraOnlyGiveFourNodesPerCellInOnePass) {
  TempDir dir;
  MeshFixture f = tetrahedra();
  // An empty cell has no corners and is passed over; its value still
  // counts in its array's range.
  f.cells.insert(f.cells.begin() + 3, {VTK_EMPTY_CELL, {}});
  f.cell_arrays[0].values.insert(f.cell_arrays[0].values.begin() + 3, 0);
  write_unstructured(f, dir / "tet.vtk");
  const Pass pass = mesh_pass(f, 4, 1);
  EXPECT_EQ(pass.ranges[2], 0);
  EXPECT_EQ(pass.nnodes, 32);
  for (const SubVolume& v : pass.volumes) EXPECT_EQ(v.elements, 1);
  expect_conversion(dir, {"vtk_file=tet.vtk"}, 1, {pass});
}

TEST(VtkConversion, HexahedraAndVoxelsAreOnePassWithTheVoxelCornersTurned) {
  TempDir dir;
  MeshFixture f;
  // A unit hexahedron in VTK's order at x 0..1, the voxel at x 2..3.
  const double hex[8][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
  const double voxel[8][3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}, {0, 0, 1}, {1, 0, 1}, {0, 1, 1}, {1, 1, 1}};
  for (const auto& p : hex) f.points.push_back({p[0], p[1], p[2]});
  for (const auto& p : voxel) f.points.push_back({p[0] + 2, p[1], p[2]});
  f.cells = {{VTK_HEXAHEDRON, {0, 1, 2, 3, 4, 5, 6, 7}}, {VTK_VOXEL, {8, 9, 10, 11, 12, 13, 14, 15}}};
  f.point_arrays = {{"p", 1, count_from(0, 1, 16), Array::kScalars}};
  write_unstructured(f, dir / "hexvox.vtk", true);
  const Pass pass = mesh_pass(f, 7, 1);
  // The voxel's corners come out in the hexahedron's order.
  std::vector<float> turned;
  for (const auto& p : hex) turned.insert(turned.end(), {float(p[0] + 2), float(p[1]), float(p[2])});
  EXPECT_EQ(pass.volumes[1].coords, turned);
  expect_conversion(dir, {"vtk_file=hexvox.vtk"}, 1, {pass});
}

TEST(VtkConversion, TrianglesAndQuadsArePassesTwoAndThreeEachOfItsOwnCellType) {
  TempDir dir;
  MeshFixture f;
  f.points = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {0, 1, 0}, {1, 1, 0}, {2, 1, 0}, {3, 1, 0}, {1.5, 2, 1}};
  // Triangles and quadrilaterals sharing points: a cell value on a shared
  // point is the mean over the cells of both types.
  f.cells = {{VTK_TRIANGLE, {0, 1, 4}},    {VTK_TRIANGLE, {1, 5, 4}}, {VTK_QUAD, {1, 2, 6, 5}},
             {VTK_QUAD, {2, 3, 7, 6}}, {VTK_TRIANGLE, {8, 5, 6}}};
  f.point_arrays = {{"p", 1, count_from(0, 0.25, 9), Array::kScalars}};
  f.cell_arrays = {{"c", 1, {1, 2, 4, 8, 16}, Array::kScalars}};
  write_polygons(f, dir / "triquad.vtk");
  const Pass triangles = mesh_pass(f, 2, 1, "02-t");
  const Pass quads = mesh_pass(f, 3, 1, "03-t");
  EXPECT_EQ(triangles.nelements, 3);
  EXPECT_EQ(quads.nelements, 2);
  expect_conversion(dir, {"vtk_file=triquad.vtk"}, 1, {triangles, quads});
}

// The lines of a run that ends on a VTK cell type without element type;
// the abort line's text begins with a blank of its own.
std::string rejection_lines(int vtk_type) {
  return " This version of MORV filter can not convert VTK cell type " + std::to_string(vtk_type) +
         " to UCD element type\n  ##!! Error: UCD TYPE NOT FOUND. !!## | Aborting at line 74 in "
         "filter/filter_io_vtk/filter_io_vtk.\n";
}

TEST(VtkConversion, CellTypesWithoutAnElementTypeEndTheRunWithExitStatusOne) {
  const struct {
    Cell cell;
    int vtk_type;
  } cases[] = {
      {{VTK_TRIANGLE_STRIP, {5, 6, 7, 8, 9}}, 6},
      {{VTK_POLYGON, {5, 6, 7, 8, 9}}, 7},
      {{VTK_PENTAGONAL_PRISM, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}}, 15},
  };
  for (const auto& c : cases) {
    TempDir dir;
    MeshFixture f;
    for (int i = 0; i < 10; ++i) f.points.push_back({double(i % 5), double(i / 5), double(i % 3)});
    f.cells = {{VTK_TETRA, {0, 1, 2, 3}}, c.cell};
    write_unstructured(f, dir / "cells.vtk");
    const RunResult run = convert(dir, {"vtk_file=cells.vtk"}, 2, 1);
    EXPECT_EQ(run.status, 1) << c.vtk_type;
    EXPECT_EQ(run.error_log, rejection_lines(c.vtk_type));
    EXPECT_EQ(list_dir(dir / "out2"), std::vector<std::string>()) << c.vtk_type;
  }
}

TEST(VtkConversion, AFileOfNoDataSetTypeEndsTheRunWithExitStatusOne) {
  TempDir dir;
  write_file(dir / "text.vtk", "solid cube\nendsolid cube\n");
  // Field data alone: a legacy file without a data set.
  auto object = vtkSmartPointer<vtkDataObject>::New();
  auto fields = vtkSmartPointer<vtkFieldData>::New();
  fields->AddArray(vtkSmartPointer<vtkFloatArray>::New());
  fields->GetArray(0)->SetName("f");
  fields->GetArray(0)->InsertNextTuple1(1);
  object->SetFieldData(fields);
  write_vtk<vtkDataObjectWriter>(object, dir / "field.vtk", false);
  for (const char* file : {"text.vtk", "field.vtk"}) {
    const RunResult run = convert(dir, {std::string("vtk_file=") + file}, 2, 1);
    EXPECT_EQ(run.status, 1) << file;
    const std::string last = " Dataset type of ( ./" + std::string(file) + ") is unknown \n";
    ASSERT_GE(run.error_log.size(), last.size()) << file;
    EXPECT_EQ(run.error_log.substr(run.error_log.size() - last.size()), last) << run.error_log;
    EXPECT_EQ(list_dir(dir / "out2"), std::vector<std::string>()) << file;
  }
}

TEST(VtkConversion, ACellValueOnANodeIsTheMeanOverTheCellsOfItsPoint) {
  TempDir dir;
  MeshFixture f;
  // Point 0 is used by three triangles with the values 1, 2 and 6.
  f.points = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {-1, 0, 0}, {0, -1, 0}};
  f.cells = {{VTK_TRIANGLE, {0, 1, 2}}, {VTK_TRIANGLE, {0, 2, 3}}, {VTK_TRIANGLE, {0, 3, 4}}};
  f.cell_arrays = {{"c", 1, {1, 2, 6}, Array::kScalars}};
  write_unstructured(f, dir / "fan.vtk");
  expect_conversion(dir, {"vtk_file=fan.vtk"}, 0, {mesh_pass(f, 2, 0)});
  // Corners (0 1 2) (0 2 3) (0 3 4): point 2 is in cells 1 and 2, point 3 in 2 and 3.
  EXPECT_EQ(read_array<float>(dir / "out2/t_00000_value.dat"), (std::vector<float>{3, 1, 1.5f, 3, 1.5f, 4, 3, 4, 6}));
}

TEST(VtkConversion, PointAndCellArraysBecomeKindsInTheFilesOrder) {
  TempDir dir;
  MeshFixture f;
  f.points = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 1}};
  f.cells = {{VTK_TETRA, {0, 1, 2, 3}}, {VTK_TETRA, {1, 2, 3, 4}}};
  f.point_arrays = {{"pressure", 1, {0, 1, 2, 3, 4}, Array::kScalars},
                    {"velocity", 3, count_from(-1, 0.5, 15), Array::kVectors},
                    {"uv", 2, count_from(10, 1, 10)}};
  f.cell_arrays = {{"material", 1, {3, 5}, Array::kScalars}, {"flux", 3, {1, 2, 3, 4, 5, 6}, Array::kVectors}};
  write_unstructured(f, dir / "arrays.vtk");
  const Pass pass = mesh_pass(f, 4, 0);
  EXPECT_EQ(pass.nkinds, 10);
  expect_conversion(dir, {"vtk_file=arrays.vtk"}, 0, {pass});
  // Node 4 is corner 0 of the second tetrahedron, VTK point 1, in both
  // tetrahedra: kind k of it is value 4 + 8k of the record.
  const std::vector<float> values = read_array<float>(dir / "out2/t_00000_value.dat");
  ASSERT_EQ(values.size(), 80u);
  std::vector<float> node4;
  for (int k = 0; k < 10; ++k) node4.push_back(values[4 + 8 * k]);
  EXPECT_EQ(node4, (std::vector<float>{1, 0.5f, 1, 1.5f, 12, 13, 4, 2.5f, 3.5f, 4.5f}));
  EXPECT_NE(read_file(dir / "out0/t_00000_0000001_0000001.kvsml").find("<Value veclen=\"10\">"),
            std::string::npos);
}

// A series of one file per step, "%06d" between the prefix and a dot and
// the suffix: the geometry from the file of step 0, each step's values
// from its own file, written under the step's number. A suffix given with
// its dot does not get a second one.
TEST(VtkConversion, APrefixSeriesReadsEachStepFromItsOwnFile) {
  for (const char* suffix : {"vtk_in_suffix=vtk", "vtk_in_suffix=.vtk"}) {
    SCOPED_TRACE(suffix);
    TempDir dir;
    std::vector<MeshFixture> files;
    for (int step = 0; step < 3; ++step) {
      files.push_back(tetrahedra(100.0 * step, 10.0 * step));
      write_unstructured(files.back(), dir / name_of("%s%06d.vtk", "case", step), step == 1);
    }
    const Pass pass = mesh_pass(files[0], {&files[1], &files[2]}, 4, 1, "t");
    expect_conversion(dir, {"vtk_in_prefix=case", suffix}, 1, {pass}, 1, 2);
  }
}

TEST(VtkConversion, StructuredPointsOfOneLayerAreAGridOfQuadrilaterals) {
  TempDir dir;
  GridFixture f = grid_of(10, 10, 1);
  f.origin[0] = 1;
  f.origin[1] = -2;
  f.origin[2] = 0.5;
  f.spacing[0] = 0.5;
  f.spacing[1] = 0.25;
  f.point_arrays = {{"s", 1, count_from(0, 0.5, 100), Array::kScalars}};
  f.cell_arrays = {{"c", 1, count_from(0, 1, 81), Array::kScalars}};
  write_grid(f, dir / "image.vtk");
  const Pass pass = grid_pass(f, 1);
  EXPECT_EQ(pass.nelements, 81);
  EXPECT_EQ(pass.element_type, 3);
  EXPECT_EQ(pass.box, (std::vector<float>{1, -2, 0.5f, 5.5f, 0.25f, 0.5f}));
  expect_conversion(dir, {"vtk_file=image.vtk"}, 1, {pass});
}

TEST(VtkConversion, AGridWithoutDataMayNotOutgrowItsFile) {
  TempDir dir;
  // Values back a grid's size; without any, 1024 points per byte of the file.
  GridFixture small = grid_of(10, 10, 1);
  write_grid(small, dir / "small.vtk");
  expect_conversion(dir, {"vtk_file=small.vtk"}, 1, {grid_pass(small, 1)});
  TempDir other;
  const std::string header = "# vtk DataFile Version 3.0\nlarge\nBINARY\nDATASET STRUCTURED_POINTS\n";
  write_file(other / "large.vtk", header + "DIMENSIONS 68 68 6781\n");
  const RunResult run = convert(other, {"vtk_file=large.vtk"}, 2, 1);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.error_log,
            " ./large.vtk: a grid of 31355344 points without point or cell data, more than 1024 per byte of the "
            "file.\n vtk_read_dims error.\n");
  EXPECT_EQ(list_dir(other / "out2"), std::vector<std::string>());
}

TEST(VtkConversion, AStructuredGridIsCutInIndexSpaceAndWrittenWithItsPoints) {
  TempDir dir;
  // 5 x 4 x 3 points, x growing as 2^i - 1 and leaning with z, y as j^2 / 2,
  // z as k^3: the octree over the points' box would put every cell in the
  // lower half of x, but the grid is cut at index 2 of 4 along x, 1.5 of 3
  // along y and 1 of 2 along z.
  GridFixture f = grid_of(5, 4, 3);
  for (int k = 0; k < 3; ++k)
    for (int j = 0; j < 4; ++j)
      for (int i = 0; i < 5; ++i) f.points.push_back({double((1 << i) - 1) + 0.25 * k, 0.5 * j * j, double(k * k * k)});
  f.point_arrays = {{"s", 1, count_from(1, 1, 60), Array::kScalars}};
  f.cell_arrays = {{"c", 1, count_from(0, 0.5, 24), Array::kScalars}};
  write_grid(f, dir / "grid.vtk");
  const Pass pass = grid_pass(f, 1);
  std::vector<int32_t> elements;
  for (const SubVolume& v : pass.volumes) elements.push_back(v.elements);
  EXPECT_EQ(elements, (std::vector<int32_t>{12, 4, 2, 6, 0, 0, 0, 0}));
  EXPECT_EQ(pass.box, (std::vector<float>{0, 0, 0, 15.5f, 4.5f, 8}));
  expect_conversion(dir, {"vtk_file=grid.vtk"}, 1, {pass});
}

TEST(VtkConversion, SameBytesForOneThreadAndMany) {
  TempDir dir;
  write_unstructured(tetrahedra(), dir / "tet.vtk");
  GridFixture grid = grid_of(7, 6, 5);
  grid.cell_arrays = {{"c", 1, count_from(0, 0.125, 120), Array::kScalars}};
  write_grid(grid, dir / "grid.vtk");
  for (const char* file : {"vtk_file=tet.vtk", "vtk_file=grid.vtk"}) {
    ASSERT_EQ(convert(dir, {file}, 0, 2, {"out_dir=one"}, 1).error_log, "");
    ASSERT_EQ(convert(dir, {file}, 0, 2, {"out_dir=many"}, 7).error_log, "");
    const std::vector<std::string> names = list_dir(dir / "one");
    ASSERT_EQ(names, list_dir(dir / "many"));
    for (const std::string& name : names)
      EXPECT_EQ(read_file(dir / ("one/" + name)), read_file(dir / ("many/" + name))) << file << " " << name;
  }
}

// ---- the public samples, converted and checked against VTK's own reading

// What VTK reads of a file: the passes' totals, or the cell type that ends
// the run.
struct SampleTotals {
  int rejected = -1;
  bool structured = false;
  std::vector<Pass> passes;  // prefix, element type, counts, box and ranges only
};

SampleTotals totals_of(vtkDataSet* data) {
  SampleTotals totals;
  Pass common;
  const std::pair<vtkDataSetAttributes*, vtkIdType> attributes[2] = {
      {data->GetPointData(), data->GetNumberOfPoints()}, {data->GetCellData(), data->GetNumberOfCells()}};
  for (const auto& [arrays, tuples] : attributes) {
    for (vtkDataArray* array : numeric_arrays(arrays, tuples)) {
      for (int j = 0; j < array->GetNumberOfComponents(); ++j) {
        double range[2];
        array->GetRange(range, j);
        common.ranges.insert(common.ranges.end(), {static_cast<float>(range[0]), static_cast<float>(range[1])});
        ++common.nkinds;
      }
    }
  }
  common.prefix = "s";
  common.box = kEmptyBox;
  int dims[3] = {0, 0, 0};
  if (auto* image = vtkImageData::SafeDownCast(data)) image->GetDimensions(dims);
  if (auto* grid = vtkStructuredGrid::SafeDownCast(data)) grid->GetDimensions(dims);
  if (auto* grid = vtkRectilinearGrid::SafeDownCast(data)) grid->GetDimensions(dims);
  if (dims[0] > 0) {
    double bounds[6];
    data->GetBounds(bounds);
    for (int a = 0; a < 3; ++a) {
      common.box[a] = static_cast<float>(bounds[2 * a]);
      common.box[3 + a] = static_cast<float>(bounds[2 * a + 1]);
    }
    int kept = 0;
    common.nelements = 1;
    for (int d : dims) {
      if (d > 1) ++kept, common.nelements *= d - 1;
    }
    common.element_type = kept == 2 ? 3 : 7;
    common.nnodes = static_cast<int32_t>(data->GetNumberOfPoints());
    totals.structured = true;
    totals.passes = {common};
    return totals;
  }
  std::map<int, Pass> by_code;
  auto points = vtkSmartPointer<vtkIdList>::New();
  for (vtkIdType c = 0; c < data->GetNumberOfCells(); ++c) {
    const int type = data->GetCellType(c);
    const int code = code_of(type);
    if (code == kPassedOverCell) continue;
    if (code == kNoElementType) {
      totals.rejected = type;
      return totals;
    }
    data->GetCellPoints(c, points);
    for (vtkIdType i = 0; i < points->GetNumberOfIds(); ++i) {
      double xyz[3];
      data->GetPoint(points->GetId(i), xyz);
      widen(common.box, floats_of({xyz[0], xyz[1], xyz[2]}));
    }
    Pass& pass = by_code.emplace(code, Pass()).first->second;
    pass.element_type = code;
    ++pass.nelements;
    pass.nnodes += static_cast<int32_t>(points->GetNumberOfIds());
  }
  for (const auto& [code, counts] : by_code) {
    Pass pass = common;
    if (by_code.size() > 1) pass.prefix = (code < 10 ? "0" : "") + std::to_string(code) + "-s";
    pass.element_type = code;
    pass.nelements = counts.nelements;
    pass.nnodes = counts.nnodes;
    totals.passes.push_back(pass);
  }
  return totals;
}

class VtkSampleConversion : public ::testing::TestWithParam<const char*> {};

TEST_P(VtkSampleConversion, ConvertsAsVtkReadsIt) {
  const std::string file = GetParam();
  const std::string folder = sample_folder("vtk", file);
  if (folder.empty()) GTEST_SKIP() << missing_sample("vtk", file);
  const SampleTotals totals = totals_of(read_with_vtk(folder + "/" + file));
  TempDir dir;
  const RunResult run =
      run_with_params(dir.path(), {"in_dir=" + folder, "vtk_file=" + file, "out_dir=out", "out_prefix=s",
                                   "file_type=2", "n_layer=1"});
  if (totals.rejected >= 0) {
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.error_log, rejection_lines(totals.rejected));
    EXPECT_EQ(list_dir(dir / "out"), std::vector<std::string>());
    return;
  }
  ASSERT_EQ(run.status, 0) << run.error_log;
  ASSERT_EQ(run.error_log, "");
  ASSERT_FALSE(totals.passes.empty());
  for (const Pass& pass : totals.passes) {
    const IndexFile index = decode_index_file(dir / ("out/" + pass.prefix + ".qvi"));
    EXPECT_TRUE(index.whole) << pass.prefix;
    EXPECT_EQ(header_counts(index), (std::vector<int32_t>{pass.nnodes, pass.nelements, pass.element_type, 2, 0,
                                                          pass.nkinds, 0, 0, 8}))
        << pass.prefix;
    EXPECT_EQ(std::accumulate(index.elements.begin(), index.elements.end(), 0), pass.nelements) << pass.prefix;
    // Every corner is a node of its own, in one sub-volume only.
    if (!totals.structured) {
      EXPECT_EQ(std::accumulate(index.nodes.begin(), index.nodes.end(), 0), pass.nnodes) << pass.prefix;
    }
    EXPECT_EQ(box_of(index), pass.box) << pass.prefix;
    EXPECT_EQ(index.ranges, pass.ranges) << pass.prefix;
  }
}

INSTANTIATE_TEST_SUITE_P(
    RealSamples, VtkSampleConversion,
    ::testing::Values("cells/hexagonalprism.vtk", "cells/hexahedron.vtk", "cells/line.vtk",
                      "cells/pentagonalprism.vtk", "cells/pixel.vtk", "cells/polygon.vtk", "cells/polyline.vtk",
                      "cells/polyvertex.vtk", "cells/pyramid.vtk", "cells/quad.vtk", "cells/tetra.vtk",
                      "cells/triangle.vtk", "cells/trianglestrip.vtk", "cells/vertex.vtk", "cells/voxel.vtk",
                      "cells/wedge.vtk", "pd_brainstrips_ascii.vtk", "pd_faults_bin.vtk", "pd_francut_ascii.vtk",
                      "pd_hello_lines_ascii.vtk", "pd_opalmound_v51_bin.vtk", "pd_plate_ascii.vtk",
                      "pd_polyex_ascii.vtk", "pd_track1_bin.vtk", "rg_rectgrid2_ascii.vtk", "sg_kitchen_ascii.vtk",
                      "sg_office_bin.vtk", "sg_sample_ascii.vtk", "sp_carotid_bin.vtk", "sp_ironprot_bin.vtk",
                      "sp_matrix2d_ascii.vtk", "ug_agrid_tet_bin.vtk", "ug_angularsector_hexpyr_ascii.vtk",
                      "ug_blow_triquad_ascii.vtk", "ug_celltypes_ascii.vtk", "ug_cyllinear_tet_bin.vtk",
                      "ug_cylquadratic_tet10_bin.vtk", "ug_fieldfile_hex_ascii.vtk", "ug_hexa_ascii.vtk",
                      "ug_notch_v51_bin.vtk", "ug_pentahexa_prisms_ascii.vtk", "ug_post_tet_bin.vtk",
                      "ug_qualityex_mixed_ascii.vtk", "ug_semidisk_triquad_ascii.vtk",
                      "ug_surfvectors_tri_ascii.vtk", "ug_tensors_voxel_ascii.vtk", "ug_tetramesh_ascii.vtk",
                      "ug_ugridex_mixed_ascii.vtk"),
    [](const ::testing::TestParamInfo<const char*>& info) {
      std::string name = info.param;
      name = name.substr(0, name.find('.'));
      std::replace(name.begin(), name.end(), '/', '_');
      return name;
    });

}  // namespace
