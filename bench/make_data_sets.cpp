// Writes the generated data sets of the conversion benchmarks.
//   make_data_sets ucd DIR NX NY NZ STEPS NODE_VARIABLES [tet|hex]
//     AVS UCD binary: an NX x NY x NZ box of cubes cut into 5 tetrahedra
//     each, or one hexahedron each; step 0 a full file, later steps data
//     files (values only).
//   make_data_sets prisms|mixed DIR NX NY NZ STEPS NODE_VARIABLES
//     The same box of cubes cut into 2 prisms each, or with tetrahedra in
//     the lower third of the layers, hexahedra in the middle third and
//     prisms above.
//   make_data_sets field DIR N STEPS rectilinear|irregular
//     AVS field: an N x N x N float grid with one variable per step.
//   make_data_sets plot3d DIR BLOCKS N
//     PLOT3D: BLOCKS blocks of N x N x N points, big-endian float64 with
//     byte counts, a Q file and a function file of 3 variables per step,
//     steps 1 and 2.
//   make_data_sets inp DIR NX NY NZ NODE_VARIABLES
//     AVS UCD ASCII: an NX x NY x NZ box of hexahedra as one classic .inp
//     file, DIR/mesh.inp, with NODE_VARIABLES scalars per node.
//   make_data_sets files DIR BYTES COUNT
//     BYTES zero bytes written as COUNT files: the output floor of a
//     conversion that writes that many files.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "fld_fixture.h"
#include "plot3d_fixture.h"
#include "test_support.h"
#include "ucd_binary_fixture.h"

using namespace morv;

namespace {

int make_ucd(const std::string& dir, UcdFixture mesh, int steps, int variables) {
  const size_t nodes = mesh.node_ids.size();
  for (int step = 0; step < steps; ++step) {
    mesh.step_no = step;
    mesh.node_data.components.clear();
    for (int v = 0; v < variables; ++v) {
      UcdFixtureComponent c{"var" + std::to_string(v), "", 1, 0, 0, {}, {}};
      c.values.resize(nodes);
      for (size_t n = 0; n < nodes; ++n) c.values[n] = std::sin(0.001f * n + v + step);
      mesh.node_data.components.push_back(std::move(c));
    }
    UcdLayout layout;
    layout.data_file = step > 0;
    char name[64];
    std::snprintf(name, sizeof name, "/data_%05d.inp", step);
    save_ucd_binary(dir + name, mesh, layout);
  }
  return 0;
}

int make_field(const std::string& dir, int n, int steps, const std::string& kind) {
  FieldDataSet set;
  set.header.dims[0] = set.header.dims[1] = set.header.dims[2] = n;
  set.header.field = kind;
  const size_t nodes = static_cast<size_t>(n) * n * n;
  set.min_ext = {0, 0, 0};
  set.max_ext = {float(n - 1), float(n - 1), float(n - 1)};
  if (kind == "irregular") {
    set.coords.assign(3, std::vector<float>(nodes));
    for (size_t p = 0; p < nodes; ++p) {
      const size_t i = p % n, j = (p / n) % n, k = p / (size_t(n) * n);
      set.coords[0][p] = float(i) + 0.1f * std::sin(float(j));
      set.coords[1][p] = float(j) + 0.1f * std::sin(float(k));
      set.coords[2][p] = float(k) + 0.1f * std::sin(float(i));
    }
  } else {
    set.coords.assign(3, std::vector<float>(n));
    for (int a = 0; a < 3; ++a)
      for (int i = 0; i < n; ++i) set.coords[a][i] = float(i) * (1.0f + 0.01f * a);
  }
  set.values.resize(steps);
  for (int s = 0; s < steps; ++s) {
    std::vector<float> v(nodes);
    for (size_t p = 0; p < nodes; ++p) v[p] = std::cos(0.0001f * p + s);
    set.values[s] = {std::move(v)};
  }
  write_field_data_set(dir, "grid.fld", set);
  return 0;
}

int make_plot3d(const std::string& dir, int blocks, int n) {
  Plot3dFiles files;
  files.dims.assign(static_cast<size_t>(blocks), {n, n, n});
  for (Plot3dEncoding* e : {&files.grid, &files.solution, &files.function}) e->big_endian = true;
  files.nfunction = 3;
  write_plot3d_data_set(dir, "plot3d.cfg", files, 1, 2);
  return 0;
}

int make_inp(const std::string& dir, int nx, int ny, int nz, int variables) {
  FILE* out = std::fopen((dir + "/mesh.inp").c_str(), "w");
  if (out == nullptr) return 1;
  std::vector<char> buffer(1 << 20);
  std::setvbuf(out, buffer.data(), _IOFBF, buffer.size());
  const long long px = nx + 1, py = ny + 1, pz = nz + 1;
  const long long nodes = px * py * pz;
  std::fprintf(out, "# %d x %d x %d hexahedra\n%lld %lld %d 0 0\n", nx, ny, nz, nodes,
               static_cast<long long>(nx) * ny * nz, variables);
  for (long long n = 0; n < nodes; ++n) {
    const long long i = n % px, j = n / px % py, k = n / (px * py);
    std::fprintf(out, "%lld %.7g %.7g %.7g\n", n + 1, 0.01 * i + 0.001 * std::sin(0.1 * j), 0.01 * j,
                 0.01 * k + 0.001 * std::cos(0.1 * i));
  }
  long long id = 1;
  for (long long k = 0; k < nz; ++k)
    for (long long j = 0; j < ny; ++j)
      for (long long i = 0; i < nx; ++i) {
        const long long b = 1 + i + px * (j + py * k), up = px * py;
        std::fprintf(out, "%lld 1 hex %lld %lld %lld %lld %lld %lld %lld %lld\n", id++, b, b + 1, b + 1 + px,
                     b + px, b + up, b + 1 + up, b + 1 + px + up, b + px + up);
      }
  std::fprintf(out, "%d", variables);
  for (int v = 0; v < variables; ++v) std::fprintf(out, " 1");
  std::fprintf(out, "\n");
  for (int v = 0; v < variables; ++v) std::fprintf(out, "var%d, unit%d\n", v, v);
  for (long long n = 0; n < nodes; ++n) {
    std::fprintf(out, "%lld", n + 1);
    for (int v = 0; v < variables; ++v) std::fprintf(out, " %.7g", std::sin(0.001 * n + v));
    std::fprintf(out, "\n");
  }
  return std::fclose(out) == 0 ? 0 : 1;
}

int make_files(const std::string& dir, int64_t bytes, int64_t count) {
  const int64_t each = count > 0 ? (bytes + count - 1) / count : 0;
  const std::vector<char> zeros(1 << 20);  // written 1 MiB at a time, as dd bs=1M does
  for (int64_t f = 0, left = bytes; f < count; ++f) {
    int64_t size = left < each ? left : each;
    left -= size;
    char name[64];
    std::snprintf(name, sizeof name, "/file_%09lld", static_cast<long long>(f));
    FILE* out = std::fopen((dir + name).c_str(), "wb");
    if (out == nullptr) return 1;
    for (; size > 0; size -= static_cast<int64_t>(zeros.size())) {
      const size_t part = static_cast<size_t>(std::min<int64_t>(size, zeros.size()));
      if (std::fwrite(zeros.data(), 1, part, out) != part) return 1;
    }
    if (std::fclose(out) != 0) return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string what = argc > 1 ? argv[1] : "";
  if ((what == "ucd" || what == "prisms" || what == "mixed") && (argc == 8 || argc == 9)) {
    const int nx = std::atoi(argv[3]), ny = std::atoi(argv[4]), nz = std::atoi(argv[5]);
    const bool hexahedra = argc == 9 && std::string(argv[8]) == "hex";
    UcdFixture mesh = what == "prisms"  ? ucd_prism_grid(nx, ny, nz)
                      : what == "mixed" ? ucd_mixed_grid(nx, ny, nz)
                      : hexahedra       ? ucd_hexa_grid(nx, ny, nz)
                                        : ucd_tetra_grid(nx, ny, nz);
    return make_ucd(argv[2], std::move(mesh), std::atoi(argv[6]), std::atoi(argv[7]));
  }
  if (what == "field" && argc == 6) return make_field(argv[2], std::atoi(argv[3]), std::atoi(argv[4]), argv[5]);
  if (what == "plot3d" && argc == 5) return make_plot3d(argv[2], std::atoi(argv[3]), std::atoi(argv[4]));
  if (what == "inp" && argc == 7)
    return make_inp(argv[2], std::atoi(argv[3]), std::atoi(argv[4]), std::atoi(argv[5]), std::atoi(argv[6]));
  if (what == "files" && argc == 5) return make_files(argv[2], std::atoll(argv[3]), std::atoll(argv[4]));
  std::fprintf(stderr,
               "usage: %s ucd DIR NX NY NZ STEPS NODE_VARIABLES [tet|hex]\n"
               "       %s prisms|mixed DIR NX NY NZ STEPS NODE_VARIABLES\n"
               "       %s field DIR N STEPS rectilinear|irregular\n"
               "       %s plot3d DIR BLOCKS N\n"
               "       %s inp DIR NX NY NZ NODE_VARIABLES\n"
               "       %s files DIR BYTES COUNT\n",
               argv[0], argv[0], argv[0], argv[0], argv[0], argv[0]);
  return 2;
}
