// Reading speed of the text readers on generated files the size of real
// results: a 1,000,000-facet ASCII STL indented like real files, and a
// 200,000-hexahedron AVS UCD ASCII step list of 2 steps. Reports MB/s.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>

#include "pass_records.h"
#include "mesh/incidence.h"
#include "readers/stl/stl_reader.h"
#include "test_support.h"
#include "readers/ucd_ascii/ucd_ascii.h"

using namespace morv;

namespace {

// Times two text readers on large inputs that are generated once per process. The first benchmark
// to run triggers files(), which writes both inputs into a temporary directory and measures them,
// so generation stays outside the timed loops. Each iteration then builds fresh records and a
// fresh reader, reads the whole input and checks the resulting element count, so that a short read
// ends in an error and not in a high speed. The measured file sizes turn the iteration count into
// bytes per second.
const int kFacets = 1000000;
// 100 x 50 x 40 hexahedra.
const int kCellsX = 100, kCellsY = 50, kCellsZ = 40;

// Seeks to the end and takes the offset as the length. A file that does not open counts as 0
// bytes.
int64_t size_of(const std::string& path) {
  FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return 0;
  std::fseek(file, 0, SEEK_END);
  int64_t size = std::ftell(file);
  std::fclose(file);
  return size;
}

// Writes separate right triangles in the plane z = 0.5, 1000 to a row. Facet 1234 has f % 1000 =
// 234 and f / 1000 = 1, so its first vertex is (0.234, 0.001, 0.5).
void write_stl(const std::string& path) {
  FILE* out = std::fopen(path.c_str(), "w");
  std::fprintf(out, "solid bench\n");
  for (int f = 0; f < kFacets; ++f) {
    const float x = static_cast<float>(f % 1000) * 0.001f;
    const float y = static_cast<float>(f / 1000) * 0.001f;
    std::fprintf(out, "  facet normal %e %e %e\n    outer loop\n", 0.0, 0.0, 1.0);
    // The vertices run counter-clockwise seen from +z, which agrees with the normal 0 0 1 written
    // above them.
    std::fprintf(out, "      vertex %e %e %e\n", x, y, 0.5);
    std::fprintf(out, "      vertex %e %e %e\n", x + 0.001f, y, 0.5);
    std::fprintf(out, "      vertex %e %e %e\n", x, y + 0.001f, 0.5);
    std::fprintf(out, "    endloop\n  endfacet\n");
  }
  std::fprintf(out, "endsolid bench\n");
  std::fclose(out);
}

// Mode "data": the mesh in the first block; two node scalars and one
// element scalar per step.
void write_ucd(const std::string& path) {
  const int nx = kCellsX + 1, ny = kCellsY + 1, nz = kCellsZ + 1;
  // 101 x 51 x 41 = 211,191 nodes for 200,000 cells; the cast comes first so that the whole
  // product is computed in 64 bits.
  const int64_t nnodes = static_cast<int64_t>(nx) * ny * nz;
  const int64_t ncells = static_cast<int64_t>(kCellsX) * kCellsY * kCellsZ;
  FILE* out = std::fopen(path.c_str(), "w");
  std::fprintf(out, "# generated\n2\ndata\n");
  for (int step = 1; step <= 2; ++step) {
    std::fprintf(out, "step%d\n", step);
    if (step == 1) {
      std::fprintf(out, "%lld %lld\n", static_cast<long long>(nnodes), static_cast<long long>(ncells));
      for (int64_t n = 0; n < nnodes; ++n) {
        // Node numbers start at 1 while n starts at 0, and x varies fastest. For n = 5253: 5253 %
        // 101 = 1, 52 % 51 = 1 and 52 / 51 = 1, so node 5254 lies at (0.01, 0.01, 0.01).
        std::fprintf(out, "%lld %.6e %.6e %.6e\n", static_cast<long long>(n + 1), 0.01 * (n % nx),
                     0.01 * (n / nx % ny), 0.01 * (n / nx / ny));
      }
      int64_t id = 1;
      for (int k = 0; k < kCellsZ; ++k)
        for (int j = 0; j < kCellsY; ++j)
          for (int i = 0; i < kCellsX; ++i) {
            // Number of the cell's lowest corner, in the node order used above: cell (1, 1, 1)
            // gives 1 + 1 + 101 * (1 + 51) = 5254. Adding p = 5151 moves a corner up one layer in
            // z.
            const long long b = 1 + i + static_cast<long long>(nx) * (j + static_cast<long long>(ny) * k);
            const long long p = static_cast<long long>(nx) * ny;
            std::fprintf(out, "%lld 1 hex %lld %lld %lld %lld %lld %lld %lld %lld\n",
                         static_cast<long long>(id++), b, b + 1, b + 1 + nx, b + nx, b + p, b + 1 + p,
                         b + 1 + nx + p, b + nx + p);
          }
    }
    // These counts must agree with the rows that follow: two components of size 1 give two numbers
    // after each node number.
    std::fprintf(out, "2 1\n2 1 1\npressure, Pa\ndensity, kg/m3\n");
    for (int64_t n = 0; n < nnodes; ++n) {
      std::fprintf(out, "%lld %.6e %.6e\n", static_cast<long long>(n + 1), 1.0e5 + n * step, 1.2 + 1e-6 * n);
    }
    std::fprintf(out, "1 1\ntemperature, K\n");
    for (int64_t e = 0; e < ncells; ++e) {
      // The step scales the slope, so the steps differ: element index 1000 gets 301 in step 1 and
      // 302 in step 2.
      std::fprintf(out, "%lld %.6e\n", static_cast<long long>(e + 1), 300.0 + 1e-3 * e * step);
    }
  }
  std::fclose(out);
}

// dir is declared before logs because logs is built from its path; members are destroyed in
// reverse order, so the directory also outlives the logs.
struct Files {
  TempDir dir;
  std::unique_ptr<LogsIn> logs;
  int64_t stl_bytes = 0;
  int64_t ucd_bytes = 0;

  Files() : logs(new LogsIn(dir.path())) {
    write_stl(dir / "surface.stl");
    write_ucd(dir / "steps.inp");
    stl_bytes = size_of(dir / "surface.stl");
    ucd_bytes = size_of(dir / "steps.inp");
  }
};

// The static is built on the first call and shared by both benchmarks, so running just one of them
// still writes both files.
Files& files() {
  static Files instance;
  return instance;
}

// The records and the reader live inside the loop, so their construction and destruction are part
// of the measured time.
void BM_StlAsciiRead(benchmark::State& state) {
  Files& f = files();
  for (auto _ : state) {
    PassRecords ctx;
    ctx.param.in_dir = f.dir.path();
    ctx.param.geom_file = "surface.stl";
    StlReader reader(ctx.param, true);
    if (reader.stl_ascii_read_geom(ctx.mesh) != 0 || reader.facet_count() != kFacets) {
      state.SkipWithError("the STL file did not read");
      return;
    }
    benchmark::DoNotOptimize(ctx.mesh.m_coords.data());
  }
  state.SetBytesProcessed(state.iterations() * f.stl_bytes);
  state.counters["file_MB"] = static_cast<double>(f.stl_bytes) / 1e6;
}
BENCHMARK(BM_StlAsciiRead)->Unit(benchmark::kMillisecond)->Iterations(3);

// The driver's calls for two steps: mesh and layout, element lists, then
// both steps' values with their element means and ranges.
void BM_UcdAsciiTwoSteps(benchmark::State& state) {
  Files& f = files();
  for (auto _ : state) {
    PassRecords ctx;
    ctx.param.in_dir = f.dir.path();
    ctx.param.ucd_inp = "steps.inp";
    ctx.param.start_step = 1;
    ctx.param.end_step = 2;
    UcdAsciiReader reader(ctx.param);
    // The chain stops at the first failure. The mesh and variable layout must be read before the
    // step arrays are sized and the steps are read into them.
    bool ok = reader.open() && reader.read_mesh(ctx.mesh, ctx.variables);
    ctx.size_step_arrays();
    ok = ok && set_element_in_node(ctx.mesh);
    for (int step = 1; ok && step <= 2; ++step) ok = reader.read_step(step, ctx.mesh, ctx.variables);
    if (!ok || ctx.mesh.m_nelements != static_cast<int64_t>(kCellsX) * kCellsY * kCellsZ) {
      state.SkipWithError("the UCD file did not read");
      return;
    }
    benchmark::DoNotOptimize(ctx.variables.m_values.data());
  }
  // The mesh part is read twice (read, then passed over in step 1): count
  // the file once, as a user sees it.
  state.SetBytesProcessed(state.iterations() * f.ucd_bytes);
  state.counters["file_MB"] = static_cast<double>(f.ucd_bytes) / 1e6;
}
BENCHMARK(BM_UcdAsciiTwoSteps)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
