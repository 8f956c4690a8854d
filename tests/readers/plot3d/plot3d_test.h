// What the PLOT3D reader tests share: a folder with the logs in it and the
// files of a data set.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "mesh/mesh.h"
#include "mesh/parameters.h"
#include "mesh/variables.h"
#include "plot3d_fixture.h"
#include "readers/plot3d/plot3d_reader.h"
#include "test_support.h"

using namespace morv;

class Plot3dTest : public ::testing::Test {
 protected:
  Plot3dTest() : logs_(dir_.path()) {
    param_.in_dir = dir_.path();
    param_.plot3d_config_file = "plot3d.cfg";
  }

  void write(const std::string& name, const std::string& bytes) { write_file(dir_ / name, bytes); }
  void config(const std::string& text) { write(param_.plot3d_config_file, text); }
  // The configuration written, which must read.
  Plot3dConfiguration configuration() {
    Plot3dConfiguration c;
    EXPECT_TRUE(read_plot3d_config(param_, c)) << error_log();
    return c;
  }
  // The logs, with the folder's path replaced by DIR.
  std::string error_log() const { return without_dir(logs_.error_log()); }
  std::string run_log() const { return without_dir(logs_.run_log()); }
  std::string without_dir(std::string text) const {
    for (size_t at; (at = text.find(dir_.path())) != std::string::npos;) text.replace(at, dir_.path().size(), "DIR");
    return text;
  }

  TempDir dir_;
  LogsIn logs_;
  FilterParam param_;
};

class Plot3dDataSetTest : public Plot3dTest {
 protected:
  void write_data_set(const Plot3dFiles& files) {
    write_plot3d_data_set(dir_.path(), param_.plot3d_config_file, files, param_.start_step, param_.end_step);
  }
};

// The reader run as the conversion driver runs it.
class Plot3dConversionTest : public Plot3dDataSetTest {
 protected:
  // Prepares a reader of the data set.
  std::unique_ptr<Plot3dReader> prepared() {
    auto reader = std::make_unique<Plot3dReader>(param_);
    EXPECT_TRUE(reader->prepare()) << error_log();
    return reader;
  }
  // Opens block b: its one pass reads from the reader.
  void open_block(Plot3dReader& reader, int32_t b) {
    std::vector<Pass> passes;
    ASSERT_TRUE(reader.open_block(b, passes));
    ASSERT_EQ(passes.size(), 1u);
    EXPECT_EQ(&passes[0].mesh, static_cast<MeshSource*>(&reader));
  }
  // What the driver does for block b up to the steps: the mesh, the sized
  // and zeroed arrays, the coordinates.
  void convert_block(Plot3dReader& reader, int32_t b) {
    open_block(reader, b);
    mesh_ = Mesh();
    variables_ = Variables();
    ASSERT_TRUE(reader.read_mesh(mesh_, variables_));
    mesh_.m_coords.assign(static_cast<size_t>(3 * mesh_.m_nnodes), 0.0f);
    ASSERT_TRUE(reader.read_grid_coordinates(mesh_));
    const int64_t nsteps = param_.end_step - param_.start_step + 1;
    variables_.m_nsteps = static_cast<int32_t>(nsteps);
    variables_.m_values.assign(static_cast<size_t>(mesh_.m_nnodes * variables_.m_nkinds), -1.0f);
    variables_.m_value_min.assign(static_cast<size_t>(nsteps * variables_.m_nkinds), -1.0f);
    variables_.m_value_max.assign(static_cast<size_t>(nsteps * variables_.m_nkinds), -1.0f);
  }
  float value(int64_t node, int kind) const { return variables_.m_values[node * variables_.m_nkinds + kind]; }

  Mesh mesh_;
  Variables variables_;
};
