#include "fuzz_drivers.h"

#include <memory>

#include "fuzz_data_set.h"
#include "fuzz_folder.h"
#include "fuzz_options.h"
#include "io/text_format.h"
#include "readers/avs_field/avs_field.h"
#include "readers/plot3d/plot3d_reader.h"
#include "readers/stl/stl_reader.h"
#include "readers/ucd_ascii/ucd_ascii.h"
#include "readers/ucd_binary/ucd_binary_reader.h"
#include "readers/vtk/vtk_reader.h"
#include "reader_run.h"
#include "run/parameter_file.h"

using namespace morv;

namespace {

// The file of every step of the run, from start_step on: the default names
// of a format with one file per step.
std::vector<std::string> step_names(const FilterParam& param, const std::string& prefix,
                                    const std::string& suffix) {
  std::vector<std::string> names;
  for (int64_t s = param.start_step; s <= param.end_step; ++s)
    names.push_back(prefix + step_text(param, s) + suffix);
  return names;
}

// The settings of a format, from the option bits of the target (A and B):
// the names of its files, in the order a fuzz input gives them by default.
using Configure = std::vector<std::string> (*)(uint8_t options, FilterParam& param);

FuzzOutcome run_reader_target(const uint8_t* data, size_t size, Configure configure,
                              std::unique_ptr<Reader> (*make)(const FilterParam&)) {
  const uint8_t options = size > 0 ? data[0] : 0;
  FilterParam param;
  apply_options(options, param);
  param.in_dir = fuzz_folder();
  const std::vector<std::string> names = configure(options, param);
  put_fuzz_files(size > 0 ? unpack_files(data + 1, size - 1, names) : unpack_files(data, 0, names));
  std::unique_ptr<Reader> reader = make(param);
  return outcome_of(run_reader(param, *reader));
}

// One file per step, case<step>.bin.
std::vector<std::string> ucd_binary_files(uint8_t, FilterParam& param) {
  param.in_prefix = "case";
  param.in_suffix = ".bin";
  return step_names(param, param.in_prefix, param.in_suffix);
}

std::vector<std::string> ucd_ascii_files(uint8_t, FilterParam& param) {
  param.ucd_inp = "case.inp";
  return {param.ucd_inp};
}

std::vector<std::string> stl_ascii_files(uint8_t, FilterParam& param) {
  param.geom_file = "surface.stl";
  return {param.geom_file};
}

std::vector<std::string> stl_binary_files(uint8_t options, FilterParam& param) {
  std::vector<std::string> names = stl_ascii_files(options, param);
  return names;
}

// The description case.fld; option A: the values of each step in
// var<step>.dat; option B: the coordinates in the geometry file case.geo.
std::vector<std::string> avs_field_files(uint8_t options, FilterParam& param) {
  param.struct_grid = 1;
  param.field_file = "case.fld";
  std::vector<std::string> names = {param.field_file};
  if ((options & kTargetOptionB) != 0) {
    param.geom_file = "case.geo";
    names.push_back(param.geom_file);
  }
  if ((options & kTargetOptionA) != 0) {
    param.in_prefix = "var";
    param.in_suffix = ".dat";
    for (const std::string& name : step_names(param, param.in_prefix, param.in_suffix)) names.push_back(name);
  }
  return names;
}

// The configuration plot3d.cfg, which names the other files; option A:
// file_type 1, which a data set of several blocks refuses.
std::vector<std::string> plot3d_files(uint8_t options, FilterParam& param) {
  param.plot3d_config_file = "plot3d.cfg";
  if ((options & kTargetOptionA) != 0) param.file_type = 1;
  return {param.plot3d_config_file, "grid.xyz", "q.q", "f.f"};
}

// One file for every step, data.vtk; option A: one per step,
// step<step as %06d>.vtk.
std::vector<std::string> vtk_files(uint8_t options, FilterParam& param) {
  if ((options & kTargetOptionA) == 0) {
    param.field_file = "data.vtk";
    return {param.field_file};
  }
  param.in_prefix = "step";
  param.in_suffix = "vtk";
  std::vector<std::string> names;
  for (int64_t s = param.start_step; s <= param.end_step; ++s)
    names.push_back(text_format("step%06lld.vtk", static_cast<long long>(s)));
  return names;
}

// The whole input is the parameter file.
FuzzOutcome fuzz_parameter_file(const uint8_t* data, size_t size) {
  const FuzzFile file{"param.txt", std::string(reinterpret_cast<const char*>(data), size)};
  put_fuzz_files({file});
  const std::string path = fuzz_folder() + "/" + file.name;
  FilterParam param;
  return outcome_of(read_filter_param(path.c_str(), param) == ParamFileStatus::kRead);
}

template <Configure configure, std::unique_ptr<Reader> (*make)(const FilterParam&)>
FuzzOutcome fuzz_reader(const uint8_t* data, size_t size) {
  return run_reader_target(data, size, configure, make);
}

}  // namespace

const std::vector<FuzzDriver>& fuzz_drivers() {
  static const std::vector<FuzzDriver> drivers = {
      {"parameter_file", fuzz_parameter_file},
      {"ucd_binary", fuzz_reader<ucd_binary_files, make_ucd_binary_reader>},
      {"ucd_ascii", fuzz_reader<ucd_ascii_files, make_ucd_ascii_reader>},
      {"stl_ascii", fuzz_reader<stl_ascii_files, make_stl_ascii_reader>},
      {"stl_binary", fuzz_reader<stl_binary_files, make_stl_binary_reader>},
      {"avs_field", fuzz_reader<avs_field_files, make_avs_field_reader>},
      {"plot3d", fuzz_reader<plot3d_files, make_plot3d_reader>},
      {"vtk", fuzz_reader<vtk_files, make_vtk_reader>},
  };
  return drivers;
}

const FuzzDriver* find_fuzz_driver(const std::string& name) {
  for (const FuzzDriver& driver : fuzz_drivers()) {
    if (name == driver.name) return &driver;
  }
  return nullptr;
}
