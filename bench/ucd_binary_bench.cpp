// Reading an AVS UCD binary data set of 1,000,000 tetrahedra with 4 node
// kinds and 1 element kind: read_ucdbin_geom plus one read_ucdbin_data,
// beside `cat FILE > /dev/null` of the same (cached) file.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "test_support.h"
#include "ucd_pass.h"
#include "ucd_binary_fixture.h"

using namespace morv;

namespace {

// Compares the binary UCD reader with a plain cat of the same files. main writes four files, for
// two data types with and without markers, and registers a read and a cat benchmark for each. The
// runs start only after all files exist, and the temporary directory stays alive until they end.
// Both benchmarks count the file size once per iteration, so their byte rates can be compared
// directly.
struct BenchFile {
  std::string name;    // benchmark label
  std::string prefix;  // file dir/<prefix>00000.bin
  int64_t bytes = 0;
};

// Pressure and velocity on the nodes, one stress value per element.
UcdFixture benchmark_mesh(int datatype) {
  // 200,000 cubes of 5 tetrahedra each make the 1,000,000 elements.
  UcdFixture f = ucd_tetra_grid(100, 50, 40);
  const size_t nnodes = f.node_ids.size();
  const size_t nelements = f.element_ids.size();
  UcdFixtureComponent pressure;
  pressure.name = "pressure";
  pressure.veclen = 1;
  UcdFixtureComponent velocity;
  velocity.name = "velocity";
  velocity.veclen = 3;
  for (size_t n = 0; n < nnodes; ++n) {
    pressure.values.push_back(static_cast<float>(n % 1000));
    // Reuses the node's own coordinates as its vector, stored as three consecutive values per
    // node.
    for (int j = 0; j < 3; ++j) velocity.values.push_back(f.coords[3 * n + j]);
  }
  UcdFixtureComponent stress;
  stress.name = "stress";
  stress.veclen = 1;
  stress.null_flag = 1;
  // The stress values run from 0 to 6, so none of them equals the null value.
  stress.null_data = -1;
  for (size_t e = 0; e < nelements; ++e) stress.values.push_back(static_cast<float>(e % 7));
  f.node_data.datatype = datatype;
  f.node_data.components = {pressure, velocity};
  f.element_data.datatype = datatype;
  f.element_data.components = {stress};
  return f;
}

// A new UcdPass per iteration makes each one read the geometry again. The order is geometry, step
// arrays, then the values of step 0, the step whose number is in the file name.
void read_geometry_and_step(benchmark::State& state, const std::string& dir,
                            const BenchFile& file) {
  for (auto _ : state) {
    UcdPass ctx;
    ctx.param.in_dir = dir;
    ctx.param.in_prefix = file.prefix;
    ctx.param.in_suffix = ".bin";
    if (!ctx.read_geom()) {
      state.SkipWithError("read_ucdbin_geom failed");
      return;
    }
    // The driver's preparation of the steps is not part of the reading.
    state.PauseTiming();
    ctx.prepare_steps(1);
    state.ResumeTiming();
    if (!ctx.read_data(0)) {
      state.SkipWithError("read_ucdbin_data failed");
      return;
    }
  }
  state.SetBytesProcessed(state.iterations() * file.bytes);
}

// The measured time includes starting the shell and cat. The quotes keep a path with spaces in one
// piece.
void cat_file(benchmark::State& state, const std::string& path, int64_t bytes) {
  const std::string command = "cat '" + path + "' > /dev/null";
  for (auto _ : state) {
    if (std::system(command.c_str()) != 0) {
      state.SkipWithError("cat failed");
      return;
    }
  }
  state.SetBytesProcessed(state.iterations() * bytes);
}

}  // namespace

int main(int argc, char** argv) {
  // Takes the library's own flags out of argc and argv before anything else runs.
  benchmark::Initialize(&argc, argv);
  TempDir dir;
  LogsIn logs(dir.path());
  std::vector<BenchFile> files;
  for (int datatype : {1, 2}) {
    const UcdFixture mesh = benchmark_mesh(datatype);
    for (bool markers : {false, true}) {
      BenchFile file;
      // Data type 1 with markers gives the label datatype1/markers and the file dt1m00000.bin.
      file.name = "datatype" + std::to_string(datatype) + (markers ? "/markers" : "/plain");
      file.prefix = "dt" + std::to_string(datatype) + (markers ? "m" : "p");
      UcdLayout layout;
      layout.markers = markers;
      const std::string path = dir / (file.prefix + "00000.bin");
      save_ucd_binary(path, mesh, layout);
      file.bytes = static_cast<int64_t>(read_file(path).size());  // also brings it into the cache
      files.push_back(file);
    }
  }
  for (const BenchFile& file : files) {
    const std::string path = dir / (file.prefix + "00000.bin");
    // The lambda runs later, from RunSpecifiedBenchmarks, so it copies file; dir can be held by
    // reference because it lives until main returns.
    benchmark::RegisterBenchmark(
        ("ucd_read/" + file.name).c_str(),
        [&dir, file](benchmark::State& state) { read_geometry_and_step(state, dir.path(), file); })
        ->UseRealTime()
        ->Unit(benchmark::kMillisecond);
    // path is local to this loop pass, so the lambda needs its own copy.
    benchmark::RegisterBenchmark(
        ("cat/" + file.name).c_str(),
        [path, file](benchmark::State& state) { cat_file(state, path, file.bytes); })
        ->UseRealTime()
        ->Unit(benchmark::kMillisecond);
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
