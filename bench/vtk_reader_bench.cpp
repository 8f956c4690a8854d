// Reading a binary VTK unstructured grid of 1,000,000 hexahedra (8,000,000
// corner nodes) with three point arrays: VTK's own reader alone, beside the
// conversion's reader (prepare, open, read_mesh, read_step), which reads
// the file through the same VTK reader once and expands every corner.
#include <benchmark/benchmark.h>

#include <vtkSmartPointer.h>
#include <vtkUnstructuredGrid.h>
#include <vtkUnstructuredGridReader.h>

#include <string>
#include <vector>

#include "readers/vtk/vtk_reader.h"
#include "test_support.h"
#include "vtk_every_attribute.h"
#include "vtk_hexahedra.h"

using namespace morv;

namespace {

const int kCells = 100;  // per axis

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
    std::vector<Pass> passes;
    if (!reader->prepare() || !reader->open_block(0, passes) || !passes[0].mesh.read_mesh(mesh, variables)) {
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
    if (!passes[0].steps.read_step(0, mesh, variables)) {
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
  if (!write_hexahedra(path, kCells)) return 1;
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
