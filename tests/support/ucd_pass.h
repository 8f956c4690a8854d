// A pass over an AVS UCD binary data set as the driver holds it: the
// records and the reader, for the reader and split tests.
#pragma once

#include <cstdio>
#include <memory>
#include <string>

#include "mesh/incidence.h"
#include "pass_records.h"
#include "readers/ucd_binary/ucd_binary_reader.h"

using namespace morv;

struct UcdPass : PassRecords {
  std::unique_ptr<UcdBinaryReader> reader;

  // read_ucdbin_geom of a reader made now, for the files that param names.
  bool read_geom() {
    reader = std::make_unique<UcdBinaryReader>(
        param, UcdStepFiles{param.in_dir, param.in_prefix, param.in_suffix});
    return reader->read_ucdbin_geom(mesh, variables);
  }
  bool read_data(int32_t step) { return reader->read_ucdbin_data(step, mesh, variables); }
  const UcdBinaryState& state() const { return reader->state(); }

  // What the driver sets up between the geometry and the steps.
  bool prepare_steps(int32_t nsteps) {
    param.end_step = param.start_step + nsteps - 1;
    size_step_arrays();
    return variables.m_nelemcomponents <= 0 || set_element_in_node(mesh);
  }
};

// The data set dir/case<step>.bin.
inline UcdPass ucd_pass_in(const std::string& dir) {
  UcdPass pass;
  pass.param.in_dir = dir;
  pass.param.in_prefix = "case";
  pass.param.in_suffix = ".bin";
  return pass;
}

inline std::string ucd_step_file(const std::string& dir, int step) {
  char name[32];
  std::snprintf(name, sizeof name, "case%05d.bin", step);
  return dir + "/" + name;
}
