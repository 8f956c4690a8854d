// Writes the seed corpus of every fuzz target: data sets made by the test
// fixture writers, small texts of the layouts no sample shows, and the
// public sample files (each cut to the fuzz input limit).
//   fuzz_seeds OUT_DIR        writes OUT_DIR/<target>/<seed>
#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include "fld_fixture.h"
#include "fuzz_data_set.h"
#include "fuzz_options.h"
#include "plot3d_fixture.h"
#include "test_support.h"
#include "ucd_binary_fixture.h"

using namespace morv;

namespace {

// The -max_len of scripts/fuzz: a longer sample is cut, which keeps its
// headers and first records.
const size_t kMaxSeedBytes = 65536;

// main sets this before the first seed, and seed builds its paths from it.
std::string g_out;
int g_written = 0;

// A seed's path is made of the target and the name alone, so names must differ within a target.
// The result of mkdir is ignored because the folder already exists from the target's second seed
// on.
void seed(const std::string& target, const std::string& name, std::string bytes) {
  const std::string dir = g_out + "/" + target;
  mkdir(dir.c_str(), 0755);
  // The min makes resize only cut; without it a short seed would be filled up with zero bytes.
  bytes.resize(std::min(bytes.size(), kMaxSeedBytes));
  write_file(dir + "/" + name, bytes);
  ++g_written;
}

// The size limit applies to the packed input, with the option byte and separators counted, so a
// cut takes bytes from the end, where the last files are.
void seed_files(const std::string& target, const std::string& name, uint8_t options,
                const std::vector<FuzzFile>& files) {
  seed(target, name, pack_files(options, files));
}

// The regular files of a sample folder, sorted; none when it is missing.
std::vector<std::string> sample_files(const std::string& kind) {
  const std::string dir = std::string(MORV_SHARED_DATA) + "/" + kind;
  std::vector<std::string> paths;
  for (const std::string& name : list_dir(dir)) {
    struct stat info;
    const std::string path = dir + "/" + name;
    // Subfolders are left out, so a caller that wants one, such as vtk/cells, has to name it as a
    // kind of its own.
    if (stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode)) paths.push_back(path);
  }
  return paths;
}

// Without a slash, rfind gives npos and npos + 1 wraps to 0, so the whole path is returned.
std::string base_name(const std::string& path) { return path.substr(path.rfind('/') + 1); }

bool contains(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

// Every file of the sample folders `kind` and the bundled tests/data/`kind`
// whose name contains `part`, as the main file of a one-step run.
void seed_samples(const std::string& target, const std::string& kind, const char* part) {
  std::vector<std::string> paths = sample_files(kind);
  for (const std::string& path : list_dir(std::string(MORV_TEST_DATA) + "/" + kind))
    paths.push_back(std::string(MORV_TEST_DATA) + "/" + kind + "/" + path);
  for (const std::string& path : paths) {
    // The empty name lets unpack_files give the file the target's default name. Option byte 0
    // means step 0 alone, the default block size and no node search.
    if (contains(base_name(path), part)) seed_files(target, base_name(path), 0, {{"", read_file(path)}});
  }
}

// These seeds go through seed and not seed_files, since this target reads the whole input as the
// parameter file and an option byte would become part of its text.
void parameter_file_seeds() {
  seed("parameter_file", "example.txt", read_file(std::string(MORV_TEST_DATA) + "/../../examples/ucd_binary.txt"));
  seed("parameter_file", "every_key.txt",
       "stl_ascii_file=a.stl\nstl_bin_file=b.stl\nplot3d_config_file=p.cfg\nvtk_file=v.vtk\n"
       "vtk_in_prefix=v\nvtk_in_suffix=vtk\nin_prefix=case\nin_suffix=.inp\nout_prefix=out.\n"
       "out_suffix=x\nformat=%05d\nin_dir=in\nout_dir=out\nfield_file=f.fld\ngeom_file=g.geo\n"
       "ucd_inp=u.inp\nstart_step=1\nend_step=3\nn_layer=2\nelement_average=100\nfile_number=4\n"
       "file_type=1\ncomponent=-1\nnodesearch=1\nheadfoot=0\navsucd=0\nmpi_volume_div=-1\n"
       "mpi_step_div=-1\nmpi_div=2\nmulti_element_type=0\ntemp_delete=1\nblocksize=1024\n");
  seed("parameter_file", "aliases.txt",
       "# aliases, quotes and comments\n  in_dir = \"a dir\"  # a comment\nlayer_number=1\n"
       "ave_element=8\noutput_number=2\noutput_type=2\nformat=\"%03d\"\nucd_inp=\"x y.inp\"\n"
       "out_prefix=o.\n");
}

UcdFixtureComponent values_of(const std::string& name, int32_t veclen, size_t entries,
                              const std::vector<int32_t>& ids) {
  UcdFixtureComponent c = fixture_component(name, veclen, 1, -1.0f);
  const size_t count = ids.empty() ? entries : ids.size();
  for (size_t v = 0; v < count * static_cast<size_t>(veclen); ++v) c.values.push_back(0.5f * static_cast<float>(v));
  c.ids = ids;
  return c;
}

// Two tetrahedra and a pyramid on seven nodes, node and element data of
// the given datatypes (sparse ones list a few entries).
UcdFixture ucd_mesh(int32_t node_datatype, int32_t element_datatype, bool mixed) {
  UcdFixture f;
  f.title = "fuzz seed";
  f.node_ids = {1, 2, 3, 4, 5, 6, 7};
  f.coords = {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 1, 1, 1, 2, 0, 1, 1, 2, 0};
  f.element_ids = {10, 11, 12};
  f.materials = {1, 1, 2};
  // The third element is a pyramid only when `mixed` is set, else a tetrahedron. The type must
  // agree with the number of nodes added to the connectivity below: five for type 5, four for type
  // 4.
  f.types = {4, 4, static_cast<int8_t>(mixed ? 5 : 4)};
  f.connectivity = {1, 2, 3, 4, 2, 3, 4, 5};
  if (mixed) {
    f.connectivity.insert(f.connectivity.end(), {2, 5, 6, 7, 3});
  } else {
    f.connectivity.insert(f.connectivity.end(), {5, 6, 7, 2});
  }
  // Datatypes 3 and 4 are the sparse ones; the ids listed for them below have to occur in node_ids
  // or element_ids.
  const bool node_sparse = node_datatype >= 3;
  const bool element_sparse = element_datatype >= 3;
  f.node_data.datatype = node_datatype;
  f.node_data.components = {values_of("pressure", 1, 7, node_sparse ? std::vector<int32_t>{2, 5} : std::vector<int32_t>{}),
                            values_of("velocity", 3, 7, node_sparse ? std::vector<int32_t>{1} : std::vector<int32_t>{})};
  f.element_data.datatype = element_datatype;
  f.element_data.components = {values_of("stress", 2, 3, element_sparse ? std::vector<int32_t>{11} : std::vector<int32_t>{})};
  return f;
}

// Two marker settings, two description types and four datatypes give 16 meshes with three seeds
// each. n numbers them with the datatype running fastest: no markers, desc_type 2 and datatype 3
// make n = 4 + 2 = 6.
void ucd_binary_seeds() {
  int n = 0;
  for (bool markers : {false, true}) {
    for (int32_t desc_type : {1, 2}) {
      for (int32_t datatype = 1; datatype <= 4; ++datatype) {
        const UcdLayout full{markers, desc_type, false};
        const UcdLayout data{markers, desc_type, true};
        // With 5 - datatype the element data gets 4, 3, 2, 1 as the node data gets 1, 2, 3, 4, so
        // one of the two is always sparse and the other dense.
        const UcdFixture mesh = ucd_mesh(datatype, 5 - datatype, datatype == 2);
        // One step; two steps, the second of values only; three full steps from step 1.
        seed_files("ucd_binary", "mesh" + std::to_string(n), step_options(0, 0), {{"", ucd_binary_bytes(mesh, full)}});
        // The number of files must match the steps of the option byte: step_options(0, 1) runs
        // steps 0 and 1, and step_options(1, 2) below runs 1 to 3. The unnamed files take the
        // names of those steps in order.
        seed_files("ucd_binary", "steps" + std::to_string(n), step_options(0, 1),
                   {{"", ucd_binary_bytes(mesh, full)}, {"", ucd_binary_bytes(mesh, data)}});
        seed_files("ucd_binary", "full" + std::to_string(n), step_options(1, 2),
                   {{"", ucd_binary_bytes(mesh, full)}, {"", ucd_binary_bytes(mesh, full)},
                    {"", ucd_binary_bytes(mesh, full)}});
        ++n;
      }
    }
  }
  UcdFixture grid = ucd_tetra_grid(2, 1, 1);
  grid.node_data.components = {values_of("t", 1, grid.node_ids.size(), {})};
  seed_files("ucd_binary", "grid", step_options(0, 0), {{"", ucd_binary_bytes(grid, UcdLayout{})}});
  // 0x20 is the nodesearch bit, so the same bytes are also read with the node search on.
  seed_files("ucd_binary", "grid_ids", step_options(0, 0) | 0x20, {{"", ucd_binary_bytes(grid, UcdLayout{})}});
}

// A step list of `steps` blocks in `mode` (data, geom or data_geom), of two
// triangles with a node and an element component.
std::string ucd_step_list(const std::string& mode, int steps) {
  std::string text = std::to_string(steps) + "\n" + mode + "\n";
  for (int s = 1; s <= steps; ++s) {
    text += "step" + std::to_string(s) + " " + std::to_string(0.5 * s) + "\n";
    // The first step carries the mesh in every mode, and only data_geom repeats it for later
    // steps.
    if (s == 1 || mode == "data_geom")
      text += "4 2\n1 0 0 0\n2 1 0 0\n3 0 1 0\n4 1 1 0\n1 7 tri 1 2 3\n2 8 quad 1 2 4 3\n";
    // In geom mode no step has values, so from step 2 on only the step line is written.
    if (mode == "geom") continue;
    text += "2 1\n2 1 2\npressure, Pa\nvelocity, m/s\n";
    // Each node line holds the id and three values, one for the pressure and two for the velocity;
    // the pressure is the step number, which makes the steps differ.
    for (int node = 1; node <= 4; ++node) text += std::to_string(node) + " " + std::to_string(s) + " 1 2\n";
    text += "1 1\ntemperature, K\n1 3.5\n2 -1e3\n";
  }
  return text;
}

void ucd_ascii_seeds() {
  for (const char* mode : {"data", "geom", "data_geom"}) {
    // The step lists count from 1, so the runs start at step 1 as well: step 1 alone here, steps 1
    // to 3 in the next seed.
    seed_files("ucd_ascii", std::string(mode) + "1", step_options(1, 0), {{"", ucd_step_list(mode, 1)}});
    seed_files("ucd_ascii", std::string(mode) + "3", step_options(1, 2), {{"", ucd_step_list(mode, 3)}});
  }
  seed_samples("ucd_ascii", "ucd", ".inp");
}

void stl_seeds() {
  seed_samples("stl_ascii", "stl", "ascii");
  seed_samples("stl_binary", "stl", "bin");
  // This seed is built from text, so stl_ascii has one even when no sample file matches.
  seed_files("stl_ascii", "facet", 0,
             {{"", "solid s\n facet normal 0 0 1\n  outer loop\n   vertex 0 0 0\n   vertex 1 0 0\n"
                   "   vertex 0 1 0\n  endloop\n endfacet\nendsolid s\n"}});
}

// The files write_field_data_set wrote into `dir`, the description first.
std::vector<FuzzFile> field_files(const std::string& dir, const std::string& description) {
  // The description goes in unnamed and becomes case.fld, the target's default. The other files
  // keep their names, which must be made of characters that unpack_files lets through.
  std::vector<FuzzFile> files = {{"", read_file(dir + "/" + description)}};
  for (const std::string& name : list_dir(dir)) {
    if (name != description) files.push_back({name, read_file(dir + "/" + name)});
  }
  return files;
}

// ramp(3, 2) gives 0, 2, 4; a negative scale gives falling values.
std::vector<float> ramp(size_t count, float scale) {
  std::vector<float> values;
  for (size_t v = 0; v < count; ++v) values.push_back(scale * static_cast<float>(v));
  return values;
}

void avs_field_seeds() {
  const char* const kFields[] = {"uniform", "rectilinear", "irregular"};
  for (const char* field : kFields) {
    for (int steps : {1, 2}) {
      // A new folder for each data set keeps files of the set before out of field_files, which
      // packs all that it finds there.
      TempDir dir;
      FieldDataSet set;
      set.header.dims[0] = 3;
      set.header.veclen = 2;
      set.header.field = field;
      // The node count must agree with the header: dims[0] is 3, and the other two dimensions, not
      // set here, are taken to be 2, which gives 12.
      const size_t nodes = 3 * 2 * 2;
      if (std::string(field) == "uniform") {
        set.min_ext = {0, 0, 0};
        set.max_ext = {1, 2, 3};
      } else if (std::string(field) == "rectilinear") {
        set.coords = {ramp(3, 1), ramp(2, 2), ramp(2, 3)};
      } else {
        set.coords = {ramp(nodes, 1), ramp(nodes, -1), ramp(nodes, 0.5f)};
      }
      // Each step has two arrays because veclen is 2; the first is scaled by s + 1, so its values
      // differ from step to step.
      for (int s = 0; s < steps; ++s) set.values.push_back({ramp(nodes, float(s + 1)), ramp(nodes, -1)});
      write_field_data_set(dir.path(), "case.fld", set);
      seed_files("avs_field", std::string(field) + std::to_string(steps), step_options(0, steps - 1),
                 field_files(dir.path(), "case.fld"));
    }
  }
  // A 2-D grid of bytes, a repeat block, the geometry file with per-step variable files.
  std::string bytes(4, '\0');
  // The four zero bytes already in `bytes` are those that skip=4 passes over; the values 0 to 11
  // follow. The 3 by 2 grid has six nodes of one byte each.
  for (int v = 0; v < 12; ++v) bytes += static_cast<char>(v);
  seed_files("avs_field", "bytes2d", step_options(0, 1),
             {{"", "ndim=2\ndim1=3\ndim2=2\nnspace=2\nveclen=1\ndata=byte\nfield=uniform\nnstep=2\nDO\n"
                   "variable 1 file=v.dat filetype=binary skip=4 stride=1 close=0\nEOT\nENDDO\n"},
              {"v.dat", bytes + bytes}});
  std::vector<float> xyz;
  // x runs fastest, then y, then z: n = 5 gives (1, 0, 1).
  for (int n = 0; n < 8; ++n) xyz.insert(xyz.end(), {float(n % 2), float((n / 2) % 2), float(n / 4)});
  FldHeader cube;
  // The order of the unnamed files matters: avs_field_files lists the description, then case.geo
  // for option B, then one variable file per step for option A.
  seed_files("avs_field", "geometry", step_options(0, 1) | kTargetOptionA | kTargetOptionB,
             {{"", fld_header_text(cube) + "min_ext=0 0 0\nmax_ext= 1 1 1\n"},
              {"", ensight_geometry("cube", 2, 2, 2, xyz)},
              {"", ensight_variable(ramp(8, 1))},
              {"", ensight_variable(ramp(8, 2))}});
  for (const std::string& path : sample_files("ensight")) {
    // Option B alone makes the second file case.geo, for a run of step 0 only. The description
    // keeps the cube's header, whatever grid the sample holds.
    if (contains(path, ".geo"))
      seed_files("avs_field", base_name(path), kTargetOptionB,
                 {{"", fld_header_text(cube) + "field=irregular\n"}, {"", read_file(path)}});
  }
}

void plot3d_seeds() {
  const std::vector<std::array<int32_t, 3>> dims = {{3, 2, 2}, {2, 3, 1}};
  int n = 0;
  for (int text = 0; text <= 1; ++text) {
    // Each bit switches one property of the encoding, which gives 32 binary seeds; the text pass
    // keeps only bits 0 and 16, so there are 34 in all. doubles, byte_counts and block_count are
    // on when their bit is clear.
    for (int bits = 0; bits < 32; ++bits) {
      if (text == 1 && (bits & 15) != 0) continue;  // text files: only the block count varies
      Plot3dEncoding e;
      e.text = text == 1;
      e.big_endian = (bits & 1) != 0;
      e.doubles = (bits & 2) == 0;
      e.byte_counts = (bits & 4) == 0;
      e.iblanks = (bits & 8) != 0;
      e.block_count = (bits & 16) == 0;
      // The runs repeat in a cycle of four seeds: step 0, steps 0 and 1, step 0 again, then steps
      // 1 and 2.
      const int steps = 1 + n % 2;
      const uint8_t options = step_options(n % 4 == 3 ? 1 : 0, steps - 1);
      // Only a run of step 0 alone has file names without a number, q.q and f.f; otherwise step 1
      // is in q000001.q and f000001.f. The grid file has no number in either case.
      const bool numbered = (options & 4) != 0 || steps > 1;
      std::vector<FuzzFile> files = {
          {"", plot3d_config_lines("coordinate", "grid", "xyz", e) + plot3d_config_lines("solution", "q", "q", e) +
                   plot3d_config_lines("function", "f", "f", e)},
          {"grid.xyz", plot3d_grid_bytes(plot3d_blocks(dims, 0, 0), e)}};
      const int first = (options & 4) != 0 ? 1 : 0;
      for (int s = first; s < first + steps; ++s) {
        char number[16];
        std::snprintf(number, sizeof number, "%06d", s);
        const std::string tag = numbered ? number : "";
        const auto blocks = plot3d_blocks(dims, 2, s);
        files.push_back({"q" + tag + ".q", plot3d_solution_bytes(blocks, e)});
        files.push_back({"f" + tag + ".f", plot3d_function_bytes(blocks, e)});
      }
      // n goes up only here, since the steps and options above are worked out from the number of
      // the current seed.
      seed_files("plot3d", "encoding" + std::to_string(n++), options, files);
    }
  }
  const std::string samples = std::string(MORV_SHARED_DATA) + "/plot3d/";
  // This one file stands for the whole sample folder: the mbwavelet seed below is also made only
  // when it exists.
  if (file_exists(samples + "multi-bin-2d.xyz")) {
    seed_files("plot3d", "multi-bin-2d", 0,
               {{"", "coordinate_file_prefix=multi-bin-2d\ncoordinate_file_suffix=xyz\ncoordinate_read_mode=binary\n"
                     "coordinate_mode_usebytecount=0\nsolution_file_prefix=multi-bin-2d\nsolution_file_suffix=q\n"
                     "solution_read_mode=binary\nsolution_mode_usebytecount=0\n"},
                {"multi-bin-2d.xyz", read_file(samples + "multi-bin-2d.xyz")},
                {"multi-bin-2d.q", read_file(samples + "multi-bin-2d.q")}});
    // The solution is shortened to 40000 bytes before packing and comes last, so the general size
    // limit takes from it first.
    seed_files("plot3d", "mbwavelet", 0,
               {{"", "coordinate_file_prefix=mbwavelet-ascii\ncoordinate_file_suffix=xyz\n"
                     "solution_file_prefix=mbwavelet-ascii\nsolution_file_suffix=q\n"},
                {"mbwavelet-ascii.xyz", read_file(samples + "mbwavelet-ascii.xyz")},
                {"mbwavelet-ascii.q", read_file(samples + "mbwavelet-ascii.q").substr(0, 40000)}});
  }
}

// The cells folder gets a call of its own because samples are not searched for in subfolders.
void vtk_seeds() {
  seed_samples("vtk", "vtk", ".vtk");
  seed_samples("vtk", "vtk/cells", ".vtk");
  // The 2 by 2 by 1 grid has four points and one cell, which the counts after POINT_DATA and
  // CELL_DATA must match.
  const std::string two_steps =
      "# vtk DataFile Version 3.0\nsteps\nASCII\nDATASET RECTILINEAR_GRID\nDIMENSIONS 2 2 1\n"
      "X_COORDINATES 2 float\n0 1\nY_COORDINATES 2 float\n0 1\nZ_COORDINATES 1 float\n0\n"
      "POINT_DATA 4\nSCALARS s float 1\nLOOKUP_TABLE default\n1 2 3 4\n"
      "CELL_DATA 1\nVECTORS v double\n1 2 3\n";
  // Option A asks for a file per step, so the two unnamed copies become step000000.vtk and
  // step000001.vtk.
  seed_files("vtk", "per_step_files", step_options(0, 1) | kTargetOptionA, {{"", two_steps}, {"", two_steps}});
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: fuzz_seeds OUT_DIR\n");
    return 2;
  }
  g_out = argv[1];
  // Only the last folder of the path is made, so its parent must exist. An OUT_DIR that is already
  // there is used as it is, since the result is ignored.
  mkdir(g_out.c_str(), 0755);
  parameter_file_seeds();
  ucd_binary_seeds();
  ucd_ascii_seeds();
  stl_seeds();
  avs_field_seeds();
  plot3d_seeds();
  vtk_seeds();
  std::printf("fuzz_seeds: %d seeds in %s\n", g_written, g_out.c_str());
  return 0;
}
