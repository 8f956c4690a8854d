// Reading a binary VTK unstructured grid of 1,000,000 hexahedra (8,000,000
// corner nodes) with three point arrays: VTK's own reader alone, beside the
// conversion's reader (prepare, open, read_mesh, read_step), which reads
// the file through the same VTK reader once and expands every corner.
#include <benchmark/benchmark.h>

#include <vtkCellArray.h>
#include <vtkCellType.h>
#include <vtkFloatArray.h>
#include <vtkPointData.h>
#include <vtkPoints.h>
#include <vtkSmartPointer.h>
#include <vtkUnstructuredGrid.h>
#include <vtkUnstructuredGridReader.h>
#include <vtkUnstructuredGridWriter.h>

#include <string>

#include "readers/vtk/vtk_reader.h"
#include "test_support.h"
#include "vtk_every_attribute.h"

namespace {

const int kCells = 100;  // per axis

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

void write_hexahedra(const std::string& path) {
  const int n = kCells + 1;
  auto points = vtkSmartPointer<vtkPoints>::New();
  points->SetDataTypeToFloat();
  for (int k = 0; k < n; ++k)
    for (int j = 0; j < n; ++j)
      for (int i = 0; i < n; ++i) points->InsertNextPoint(i, j * 0.5, k * 2.0);
  auto at = [n](int i, int j, int k) { return static_cast<vtkIdType>(i + n * (j + n * k)); };
  auto cells = vtkSmartPointer<vtkCellArray>::New();
  cells->AllocateExact(kCells * kCells * kCells, 8 * kCells * kCells * kCells);
  for (int k = 0; k < kCells; ++k)
    for (int j = 0; j < kCells; ++j)
      for (int i = 0; i < kCells; ++i) {
        const vtkIdType hex[8] = {at(i, j, k),         at(i + 1, j, k),         at(i + 1, j + 1, k),
                                  at(i, j + 1, k),     at(i, j, k + 1),         at(i + 1, j, k + 1),
                                  at(i + 1, j + 1, k + 1), at(i, j + 1, k + 1)};
        cells->InsertNextCell(8, hex);
      }
  auto grid = vtkSmartPointer<vtkUnstructuredGrid>::New();
  grid->SetPoints(points);
  grid->SetCells(VTK_HEXAHEDRON, cells);
  const vtkIdType npoints = points->GetNumberOfPoints();
  grid->GetPointData()->SetScalars(point_array("pressure", 1, npoints));
  grid->GetPointData()->SetVectors(point_array("velocity", 3, npoints));
  grid->GetPointData()->AddArray(point_array("temperature", 1, npoints));
  auto writer = vtkSmartPointer<vtkUnstructuredGridWriter>::New();
  writer->SetInputData(grid);
  writer->SetFileName(path.c_str());
  writer->SetFileTypeToBinary();
  writer->Write();
}

void vtk_alone(benchmark::State& state, const std::string& path) {
  for (auto _ : state) {
    auto reader = vtkSmartPointer<vtkUnstructuredGridReader>::New();
    reader->SetFileName(path.c_str());
    read_every_attribute(reader);
    reader->Update();
    if (reader->GetOutput()->GetNumberOfCells() != kCells * kCells * kCells) {
      state.SkipWithError("VTK read no cells");
      return;
    }
  }
}

void conversion_reader(benchmark::State& state, const std::string& dir) {
  FilterParam param;
  param.in_dir = dir;
  param.field_file = "hexahedra.vtk";
  for (auto _ : state) {
    std::unique_ptr<Reader> reader = make_vtk_reader(param);
    Mesh mesh;
    Variables variables;
    if (!reader->prepare() || !reader->open() || !reader->read_mesh(mesh, variables)) {
      state.SkipWithError("read_mesh failed");
      return;
    }
    // What the driver sizes before the steps is not part of the reading.
    state.PauseTiming();
    const size_t kinds = static_cast<size_t>(variables.m_nkinds);
    variables.m_nsteps = 1;
    variables.m_value_min.assign(kinds, 0);
    variables.m_value_max.assign(kinds, 0);
    variables.mt_nulldata.assign(kinds, 0);
    variables.mt_nullflag.assign(kinds, 0);
    variables.m_values.assign(static_cast<size_t>(mesh.m_nnodes) * kinds, 0);
    state.ResumeTiming();
    if (!reader->read_step(0, mesh, variables)) {
      state.SkipWithError("read_step failed");
      return;
    }
    state.PauseTiming();
    reader.reset();
    mesh = Mesh();
    variables = Variables();
    state.ResumeTiming();
  }
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  TempDir dir;
  LogsIn logs(dir.path());
  const std::string path = dir / "hexahedra.vtk";
  write_hexahedra(path);
  (void)read_file(path);  // into the page cache
  benchmark::RegisterBenchmark("vtk_alone/hexahedra_1M", [path](benchmark::State& state) { vtk_alone(state, path); })
      ->UseRealTime()
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("vtk_reader/hexahedra_1M",
                               [&dir](benchmark::State& state) { conversion_reader(state, dir.path()); })
      ->UseRealTime()
      ->Unit(benchmark::kMillisecond);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
