// Every sample (the shared folder's when it is there, the bundled ones) and
// every fixture data set, each file cut short at its record boundaries
// (UCD binary records, PLOT3D records, and the first 2,000 STL binary facets
// or text lines) and at 200 seeded offsets, and run through the real morv_filter: a cut either
// converts (exit 0) or stops with a line in the error log and exit 1 — no
// signal, no sanitizer report, no run over 10 s, and no index file left
// after a failure.
//
// The cuts of a file are sampled evenly, 8 of them (2 for a file over
// 256 KB), so that the sweep stays short: MORV_SWEEP_CUTS=N takes N (N / 4),
// MORV_SWEEP_ALL=1 every cut.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "fld_fixture.h"
#include "plot3d_fixture.h"
#include "test_support.h"
#include "ucd_binary_fixture.h"

using namespace morv;

namespace {

const int kSeededOffsets = 200;
const int kTimeoutSeconds = 10;
// Of a text's lines and a binary STL's facets, the ends of the first this
// many: beyond them every record is read as those before it.
const size_t kMaxRecordCuts = 2000;

enum class Records { kNone, kLines, kUcdBinary, kStlBinary, kPlot3d };

struct SweepFile {
  std::string name;  // in the input folder
  std::string bytes;
  Records records;
  std::vector<size_t> record_ends;  // kUcdBinary: as the fixture writer wrote them
};

struct SweepSet {
  std::string name;
  std::vector<std::string> params;  // besides in_dir, out_dir and out_prefix
  std::vector<SweepFile> files;
};

void PrintTo(const SweepSet& set, std::ostream* out) { *out << set.name; }

// Offsets after every line feed, the first kMaxRecordCuts of them.
std::vector<size_t> line_ends(const std::string& bytes) {
  std::vector<size_t> ends;
  for (size_t at = bytes.find('\n'); at != std::string::npos && ends.size() < kMaxRecordCuts;
       at = bytes.find('\n', at + 1))
    ends.push_back(at + 1);
  return ends;
}

// The 80-byte header, the facet count, then the first kMaxRecordCuts
// facets of 50 bytes.
std::vector<size_t> stl_binary_ends(const std::string& bytes) {
  std::vector<size_t> ends = {80, 84};
  for (size_t at = 134; at <= bytes.size() && ends.size() < kMaxRecordCuts + 2; at += 50) ends.push_back(at);
  return ends;
}

uint32_t marker_at(const std::string& bytes, size_t at, bool big_endian) {
  unsigned char b[4];
  std::memcpy(b, bytes.data() + at, 4);
  if (big_endian) std::reverse(b, b + 4);
  uint32_t value;
  std::memcpy(&value, b, 4);
  return value;
}

// Fortran records: a 4-byte length, the data, the length again (either
// byte order); a file without them has no boundaries found here.
std::vector<size_t> plot3d_ends(const std::string& bytes) {
  for (bool big_endian : {false, true}) {
    std::vector<size_t> ends;
    size_t at = 0;
    while (at + 8 <= bytes.size()) {
      const uint64_t length = marker_at(bytes, at, big_endian);
      if (at + 8 + length > bytes.size() || marker_at(bytes, at + 4 + length, big_endian) != length) break;
      ends.insert(ends.end(), {at + 4, at + 4 + static_cast<size_t>(length), at + 8 + static_cast<size_t>(length)});
      at += 8 + length;
    }
    if (at == bytes.size() && !ends.empty()) return ends;
  }
  return {};
}

std::vector<size_t> record_ends(const SweepFile& file) {
  switch (file.records) {
    case Records::kLines:
      return line_ends(file.bytes);
    case Records::kUcdBinary:
      return file.record_ends;
    case Records::kStlBinary:
      return stl_binary_ends(file.bytes);
    case Records::kPlot3d:
      return plot3d_ends(file.bytes);
    case Records::kNone:
      break;
  }
  return {};
}

uint64_t name_seed(const std::string& name) {
  uint64_t hash = 1469598103934665603ull;  // FNV-1a
  for (unsigned char c : name) hash = (hash ^ c) * 1099511628211ull;
  return hash;
}

// The record boundaries and the seeded offsets short of the file's end,
// sampled evenly as the settings above say.
std::vector<size_t> cuts_of(const std::string& set_name, const SweepFile& file) {
  std::set<size_t> cuts;
  for (size_t end : record_ends(file)) cuts.insert(end);
  std::mt19937_64 random(name_seed(set_name + "/" + file.name));
  for (int i = 0; i < kSeededOffsets && !file.bytes.empty(); ++i) cuts.insert(random() % file.bytes.size());
  cuts.erase(file.bytes.size());
  std::vector<size_t> all(cuts.begin(), cuts.lower_bound(file.bytes.size()));
  const char* every = std::getenv("MORV_SWEEP_ALL");
  const char* cuts_setting = std::getenv("MORV_SWEEP_CUTS");
  const size_t cuts_per_file = cuts_setting != nullptr ? std::max(2, std::atoi(cuts_setting)) : 8;
  const size_t budget = file.bytes.size() > (size_t{256} << 10) ? std::max<size_t>(2, cuts_per_file / 4) : cuts_per_file;
  if ((every != nullptr && std::strcmp(every, "1") == 0) || all.size() <= budget) return all;
  std::vector<size_t> sampled;
  for (size_t i = 0; i < budget; ++i) sampled.push_back(all[i * (all.size() - 1) / (budget - 1)]);
  return sampled;
}

bool has_index_file(const std::string& dir) {
  for (const std::string& name : list_dir(dir)) {
    if (name.size() > 4 && name.compare(name.size() - 4, 4, ".qvi") == 0) return true;
  }
  return false;
}

// What is wrong with the run on `set` with file `cut_file` cut at `cut`;
// empty when it stopped cleanly.
std::string run_cut(const SweepSet& set, size_t cut_file, size_t cut) {
  TempDir dir;
  mkdir((dir / "in").c_str(), 0755);
  for (size_t f = 0; f < set.files.size(); ++f) {
    const std::string& bytes = set.files[f].bytes;
    write_file(dir / ("in/" + set.files[f].name), f == cut_file ? bytes.substr(0, cut) : bytes);
  }
  std::string text = "in_dir=in\nout_dir=out\nout_prefix=cut\n";
  for (const std::string& line : set.params) text += line + "\n";
  write_file(dir / "param.txt", text);
  const RunResult run = run_filter(dir.path(), {"--quiet", "param.txt"}, {}, 2, {}, kTimeoutSeconds);
  std::string wrong;
  if (run.status == 124) wrong = "it ran over " + std::to_string(kTimeoutSeconds) + " s";
  else if (run.status != 0 && run.status != 1) wrong = "exit status " + std::to_string(run.status);
  else if (run.status == 1 && run.error_log.empty()) wrong = "exit status 1 without an error line";
  else if (run.err.find("Sanitizer") != std::string::npos || run.err.find("runtime error") != std::string::npos)
    wrong = "a sanitizer report";
  else if (run.status != 0 && has_index_file(dir / "out")) wrong = "an index file after a failure";
  if (wrong.empty()) return "";
  return set.files[cut_file].name + " cut at " + std::to_string(cut) + " of " +
         std::to_string(set.files[cut_file].bytes.size()) + ": " + wrong + "\n  error log: " +
         run.error_log.substr(0, 400) + "\n  stderr: " + run.err.substr(0, 2000);
}

class TruncationSweep : public ::testing::TestWithParam<SweepSet> {};

TEST_P(TruncationSweep, EveryCutStopsCleanly) {
  const SweepSet& set = GetParam();
  for (size_t f = 0; f < set.files.size(); ++f) {
    for (size_t cut : cuts_of(set.name, set.files[f])) {
      const std::string wrong = run_cut(set, f, cut);
      ASSERT_EQ(wrong, "");
    }
  }
}

// Test names keep letters and digits only.
std::string test_name(std::string name) {
  for (char& c : name) {
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  }
  return name;
}

std::string base_name(const std::string& path) { return path.substr(path.rfind('/') + 1); }

// The regular files of a sample kind whose names contain `part`, from the
// shared folder when it has any, else the bundled ones.
std::vector<std::string> sample_paths(const std::string& kind, const char* part) {
  std::vector<std::string> paths;
  const std::string folder = samples_folder(kind);
  for (const std::string& name : list_dir(folder)) {
    const std::string path = folder + "/" + name;
    if (name.find(part) != std::string::npos) paths.push_back(path);
  }
  return paths;
}

// One set per sample file of the kind, the file named by `key`.
void add_samples(std::vector<SweepSet>& sets, const std::string& kind, const char* part, const char* key,
                 Records records) {
  for (const std::string& path : sample_paths(kind, part)) {
    const std::string name = base_name(path);
    if (name.find("expressbin") != std::string::npos) continue;  // AVS/Express, another format
    sets.push_back({test_name(kind + "_" + name), {std::string(key) + "=" + name}, {{name, read_file(path), records, {}}}});
  }
}

UcdFixture ucd_fixture() {
  UcdFixture f = ucd_tetra_grid(2, 1, 1);
  std::vector<float> node_values;
  for (size_t n = 0; n < f.node_ids.size(); ++n) node_values.push_back(static_cast<float>(n));
  std::vector<float> element_values;
  for (size_t e = 0; e < f.element_ids.size(); ++e) element_values.push_back(0.5f * static_cast<float>(e));
  f.node_data.components = {with_values(fixture_component("t", 1, 0, 0), node_values)};
  f.element_data.components = {with_values(fixture_component("p", 1, 0, 0), element_values)};
  return f;
}

void add_ucd_binary(std::vector<SweepSet>& sets) {
  for (bool markers : {false, true}) {
    SweepSet set{markers ? "ucd_binary_markers" : "ucd_binary", {"in_prefix=case", "in_suffix=.inp", "end_step=1"}, {}};
    for (int step = 0; step < 2; ++step) {
      SweepFile file{"case0000" + std::to_string(step) + ".inp", "", Records::kUcdBinary, {}};
      file.bytes = ucd_binary_bytes(ucd_fixture(), UcdLayout{markers, markers ? 1 : 2, step == 1}, &file.record_ends);
      set.files.push_back(file);
    }
    sets.push_back(set);
  }
  const std::string example = std::string(MORV_TEST_DATA) + "/../../examples/ucd_binary/";
  sets.push_back({"ucd_binary_example",
                  {"in_prefix=box_", "in_suffix=.inp", "end_step=1"},
                  {{"box_00000.inp", read_file(example + "box_00000.inp"), Records::kNone, {}},
                   {"box_00001.inp", read_file(example + "box_00001.inp"), Records::kNone, {}}}});
}

void add_ucd_step_list(std::vector<SweepSet>& sets) {
  std::string text = "2\ndata\n";
  for (int s = 1; s <= 2; ++s) {
    text += "step" + std::to_string(s) + "\n";
    if (s == 1) text += "4 2\n1 0 0 0\n2 1 0 0\n3 0 1 0\n4 0 0 1\n1 1 tri 1 2 3\n2 1 tri 1 2 4\n";
    text += "1 1\n1 1\nt, K\n1 1\n2 2\n3 3\n4 4\n1 1\np, Pa\n1 0.5\n2 1.5\n";
  }
  sets.push_back({"ucd_ascii_step_list", {"ucd_inp=steps.inp", "start_step=1", "end_step=2"},
                  {{"steps.inp", text, Records::kLines, {}}}});
}

// A data set's files from a folder the fixture writer filled, `first` first.
std::vector<SweepFile> folder_files(const std::string& dir, const std::string& first) {
  std::vector<SweepFile> files = {{first, read_file(dir + "/" + first), Records::kLines, {}}};
  for (const std::string& name : list_dir(dir)) {
    if (name != first) files.push_back({name, read_file(dir + "/" + name), Records::kNone, {}});
  }
  return files;
}

void add_avs_field(std::vector<SweepSet>& sets) {
  TempDir dir;
  FieldDataSet set;
  set.header.dims[0] = 3;
  set.header.veclen = 2;
  set.coords = {{0, 1, 2}, {0, 2}, {0, 3}};
  for (int s = 0; s < 2; ++s) {
    std::vector<float> a, b;
    for (int n = 0; n < 12; ++n) {
      a.push_back(static_cast<float>(n + s));
      b.push_back(static_cast<float>(-n));
    }
    set.values.push_back({a, b});
  }
  write_field_data_set(dir.path(), "grid.fld", set);
  sets.push_back({"avs_field", {"field_file=grid.fld", "end_step=1"}, folder_files(dir.path(), "grid.fld")});

  std::vector<float> xyz;
  for (int n = 0; n < 8; ++n) xyz.insert(xyz.end(), {float(n % 2), float((n / 2) % 2), float(n / 4)});
  std::vector<float> values = {0, 1, 2, 3, 4, 5, 6, 7};
  sets.push_back({"avs_field_geometry",
                  {"field_file=grid.fld", "geom_file=grid.geo", "in_prefix=var", "in_suffix=.dat", "end_step=1"},
                  {{"grid.fld", fld_header_text(FldHeader{}) + "min_ext=0 0 0\nmax_ext= 1 1 1\n", Records::kLines, {}},
                   {"grid.geo", ensight_geometry("cube", 2, 2, 2, xyz), Records::kNone, {}},
                   {"var00000.dat", ensight_variable(values), Records::kNone, {}},
                   {"var00001.dat", ensight_variable(values), Records::kNone, {}}}});
}

void add_plot3d(std::vector<SweepSet>& sets) {
  Plot3dEncoding big;
  big.big_endian = true;
  big.doubles = false;
  const auto blocks = plot3d_blocks({{3, 2, 2}}, 2, 0);
  sets.push_back({"plot3d_fixture",
                  {"plot3d_config_file=p3d.cfg"},
                  {{"p3d.cfg",
                    plot3d_config_lines("coordinate", "grid", "xyz", big) + plot3d_config_lines("solution", "q", "q", big) +
                        plot3d_config_lines("function", "f", "f", big),
                    Records::kLines, {}},
                   {"grid.xyz", plot3d_grid_bytes(blocks, big), Records::kPlot3d, {}},
                   {"q.q", plot3d_solution_bytes(blocks, big), Records::kPlot3d, {}},
                   {"f.f", plot3d_function_bytes(blocks, big), Records::kPlot3d, {}}}});
  const std::string folder = std::string(MORV_SHARED_DATA) + "/plot3d/";
  if (!file_exists(folder + "multi-bin.xyz")) return;
  std::string config;
  for (const char* section : {"coordinate", "solution", "function"})
    config += std::string(section) + "_read_mode=binary\n" + section + "_mode_precision=double\n";
  config += "coordinate_file_prefix=multi-bin\ncoordinate_file_suffix=xyz\nsolution_file_prefix=multi-bin\n"
            "solution_file_suffix=q\nfunction_file_prefix=multi-bin\nfunction_file_suffix=f\n";
  sets.push_back({"plot3d_multi_bin",
                  {"plot3d_config_file=p3d.cfg"},
                  {{"p3d.cfg", config, Records::kLines, {}},
                   {"multi-bin.xyz", read_file(folder + "multi-bin.xyz"), Records::kPlot3d, {}},
                   {"multi-bin.q", read_file(folder + "multi-bin.q"), Records::kPlot3d, {}},
                   {"multi-bin.f", read_file(folder + "multi-bin.f"), Records::kPlot3d, {}}}});
  sets.push_back({"plot3d_multi_ascii",
                  {"plot3d_config_file=p3d.cfg"},
                  {{"p3d.cfg", "coordinate_file_prefix=multi-ascii\ncoordinate_file_suffix=xyz\n"
                               "solution_file_prefix=multi-ascii\nsolution_file_suffix=q\n",
                    Records::kLines, {}},
                   {"multi-ascii.xyz", read_file(folder + "multi-ascii.xyz"), Records::kLines, {}},
                   {"multi-ascii.q", read_file(folder + "multi-ascii.q"), Records::kLines, {}}}});
}

std::vector<SweepSet> sweep_sets() {
  std::vector<SweepSet> sets;
  add_ucd_binary(sets);
  add_ucd_step_list(sets);
  add_samples(sets, "ucd", ".inp", "ucd_inp", Records::kLines);
  add_samples(sets, "stl", "ascii", "stl_ascii_file", Records::kLines);
  add_samples(sets, "stl", "bin", "stl_bin_file", Records::kStlBinary);
  add_avs_field(sets);
  add_plot3d(sets);
  add_samples(sets, "vtk", ".vtk", "vtk_file", Records::kLines);
  add_samples(sets, "vtk/cells", ".vtk", "vtk_file", Records::kLines);
  return sets;
}

INSTANTIATE_TEST_SUITE_P(Samples, TruncationSweep, ::testing::ValuesIn(sweep_sets()),
                         [](const ::testing::TestParamInfo<SweepSet>& info) { return info.param.name; });

}  // namespace
