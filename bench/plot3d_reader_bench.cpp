// Reading a PLOT3D data set of 8 blocks and 2,097,152 points in all,
// big-endian float64 with byte counts: the grid, and per step a Q file and
// a function file of 3 variables, 2 steps. Each iteration times the
// reader (prepare, then per block open_block, read_mesh, read_grid_coordinates and
// read_step of both steps) and, beside it, a plain read of the same files
// in 128 KiB pieces, the way `cat FILE > /dev/null` reads them: the I/O
// floor of the run. The counter `ratio` is reader time over floor time.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "plot3d_fixture.h"
#include "readers/plot3d/plot3d_reader.h"
#include "test_support.h"

using namespace morv;

namespace {

const int kSteps = 2;

struct DataSet {
  std::string dir;
  std::vector<std::string> files;
  int64_t bytes = 0;
};

DataSet write_data_set(const std::string& dir) {
  DataSet set;
  set.dir = dir;
  Plot3dEncoding e;
  e.big_endian = true;
  const std::vector<std::array<int32_t, 3>> dims(8, {64, 64, 64});
  std::string config = plot3d_config_lines("coordinate", "grid", "xyz", e) + plot3d_config_lines("solution", "q", "q", e) +
                       plot3d_config_lines("function", "f", "f", e);
  write_file(dir + "/plot3d.cfg", config);
  write_file(dir + "/grid.xyz", plot3d_grid_bytes(plot3d_blocks(dims, 0, 0), e));
  set.files.push_back(dir + "/grid.xyz");
  for (int step = 1; step <= kSteps; ++step) {
    const std::vector<Plot3dFixtureBlock> blocks = plot3d_blocks(dims, 3, step);
    char number[16];
    std::snprintf(number, sizeof number, "%06d", step);
    write_file(dir + "/q" + number + ".q", plot3d_solution_bytes(blocks, e));
    write_file(dir + "/f" + number + ".f", plot3d_function_bytes(blocks, e));
    set.files.push_back(dir + "/q" + number + ".q");
    set.files.push_back(dir + "/f" + number + ".f");
  }
  for (const std::string& file : set.files) set.bytes += static_cast<int64_t>(read_file(file).size());
  return set;
}

double seconds_since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// What cat does: read(2) into one 128 KiB buffer until the end.
int64_t plain_read(const DataSet& set) {
  std::vector<char> buffer(128 << 10);
  int64_t total = 0;
  for (const std::string& file : set.files) {
    const int fd = open(file.c_str(), O_RDONLY);
    for (ssize_t got; fd >= 0 && (got = read(fd, buffer.data(), buffer.size())) > 0;) total += got;
    if (fd >= 0) close(fd);
  }
  return total;
}

// The reader's console marks go to /dev/null while it runs.
class QuietStdout {
 public:
  QuietStdout() {
    std::fflush(stdout);
    saved_ = dup(1);
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    close(null);
  }
  ~QuietStdout() {
    std::fflush(stdout);
    dup2(saved_, 1);
    close(saved_);
  }

 private:
  int saved_;
};

bool read_data_set(const FilterParam& param, Mesh& mesh, Variables& variables) {
  Plot3dReader reader(param);
  if (!reader.prepare()) return false;
  for (int32_t b = 0; b < reader.block_count(); ++b) {
    std::vector<Pass> passes;
    if (!reader.open_block(b, passes) || !reader.read_mesh(mesh, variables)) return false;
    // The driver's arrays, of the same size for every block: sized once.
    mesh.m_coords.resize(static_cast<size_t>(3 * mesh.m_nnodes));
    variables.m_values.resize(static_cast<size_t>(mesh.m_nnodes * variables.m_nkinds));
    variables.m_value_min.resize(static_cast<size_t>(kSteps * variables.m_nkinds));
    variables.m_value_max.resize(static_cast<size_t>(kSteps * variables.m_nkinds));
    if (!reader.read_grid_coordinates(mesh)) return false;
    for (int32_t step = 1; step <= kSteps; ++step) {
      if (!reader.read_step(step, mesh, variables)) return false;
    }
  }
  return true;
}

void read_plot3d(benchmark::State& state, const DataSet& set) {
  FilterParam param;
  param.in_dir = set.dir;
  param.plot3d_config_file = "plot3d.cfg";
  param.start_step = 1;
  param.end_step = kSteps;
  Mesh mesh;
  Variables variables;
  double reader_seconds = 0;
  double floor_seconds = 0;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(plain_read(set));
    floor_seconds += seconds_since(start);
    QuietStdout quiet;
    start = std::chrono::steady_clock::now();
    const bool read = read_data_set(param, mesh, variables);
    const double elapsed = seconds_since(start);
    if (!read) {
      state.SkipWithError("the reader failed");
      return;
    }
    reader_seconds += elapsed;
    state.SetIterationTime(elapsed);
  }
  state.SetBytesProcessed(state.iterations() * set.bytes);
  state.counters["floor_ms"] = 1e3 * floor_seconds / static_cast<double>(state.iterations());
  state.counters["ratio"] = reader_seconds / floor_seconds;
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  TempDir dir;
  LogsIn logs(dir.path());
  const DataSet set = write_data_set(dir.path());
  std::printf("%zu files, %lld bytes\n", set.files.size(), static_cast<long long>(set.bytes));
  benchmark::RegisterBenchmark("plot3d_read/8_blocks_2M_points_big_double_counts/2_steps",
                               [&set](benchmark::State& state) { read_plot3d(state, set); })
      ->UseManualTime()
      ->Unit(benchmark::kMillisecond);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
