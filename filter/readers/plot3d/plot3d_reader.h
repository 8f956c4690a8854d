// PLOT3D multi-block data sets as the conversion driver reads them: the
// configuration and the whole grid once, then block by block the block's
// grid and, per step, its solution and function values.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "mesh/parameters.h"
#include "readers/plot3d/plot3d_config.h"
#include "readers/plot3d/plot3d_dataset.h"
#include "readers/reader.h"

namespace morv {

// One pass per block, over the block's grid.
class Plot3dReader : public SinglePassReader {
 public:
  explicit Plot3dReader(const FilterParam& param) : param_(param) {}

  // Reads the configuration, the grid with its extents and the step files'
  // headers. False after the line that stops the read, and for a data set
  // of several blocks with a file_type other than 0 or with blocks of
  // different function variable counts.
  bool prepare() override;
  int32_t block_count() const override { return data_.nblocks; }
  std::string block_title(int32_t block) const override;
  bool blocks_share_subvolumes() const override { return true; }
  // The pass of `block`, which the sources read from then on.
  bool open_block(int32_t block, std::vector<Pass>& passes) override;
  // The current block as a grid of hexahedra; m_nkinds = S + F with S = 5
  // (solution section given) and F = the block's function variables.
  bool read_mesh(Mesh& mesh, Variables& variables) override;
  bool read_grid_coordinates(Mesh& mesh) override;
  // Per node q1..q5, then the function variables.
  bool read_step(int32_t step, Mesh& mesh, Variables& variables) override;
  std::vector<std::string> step_files(int32_t step) const override;
  // The configuration, the grid file and the step files.
  std::vector<std::string> input_files(int64_t first_step, int64_t last_step) const override;

 private:
  int32_t solution_kinds() const;
  int32_t function_kinds() const;

  FilterParam param_;
  Plot3dConfiguration config_;
  Plot3dDataSet data_;
  int32_t m_block = 0;
  // The values of one block and step, their arrays kept for the next step.
  Plot3dVariableSet solution_values_;
  Plot3dVariableSet function_values_;
};

std::unique_ptr<Reader> make_plot3d_reader(const FilterParam& param);

}  // namespace morv
