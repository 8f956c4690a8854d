/*
 * Presents a PLOT3D data set to the conversion as one pass per block. prepare loads the
 * configuration, the whole grid and the step file headers, and everything after it works from that
 * data. open_block selects the current block, on which the mesh, coordinate and step reads as well
 * as the function variable count depend. Step values are read from disk one block at a time and
 * interleaved per node, solution variables ahead of function variables.
 */
#include "readers/plot3d/plot3d_reader.h"

#include <cassert>
#include <string>
#include <utility>
#include <vector>

#include "io/filter_message.h"
#include "io/text_format.h"
#include "readers/plot3d/log_texts.h"

namespace morv {

bool Plot3dReader::prepare() {
  filter_message(kRunLog, kPlot3dInitializingReport);
  if (!read_plot3d_config(param_, config_)) return false;
  filter_message(kRunLog, kPlot3dGridCoordinatesReport);
  if (!plot3d_read_grid(param_, config_, data_)) return false;
  // The packed layouts hold one block's sub-volumes; only layout 0 appends
  // every block to the same sub-volume files.
  if (data_.nblocks > 1 && param_.file_type != 0) {
    filter_message(kErrorLog, kPlot3dMultiBlockLayoutError, data_.nblocks, static_cast<int>(param_.file_type));
    return false;
  }
  // The blocks' values go into the same value files, kind by kind.
  for (int32_t b = 1; b < static_cast<int32_t>(data_.fblocks.size()); ++b) {
    if (data_.fblocks[b].nvars == data_.fblocks[0].nvars) continue;
    filter_message(kErrorLog, kPlot3dMultiBlockVariablesError, data_.fblocks[0].nvars, b, data_.fblocks[b].nvars);
    return false;
  }
  return true;
}

std::string Plot3dReader::block_title(int32_t block) const {
  // Blocks are numbered from 0 internally and from 1 in the title, so block 0 of 4 passes 1 and 4.
  return text_format(kPlot3dBlockTitle, block + 1, data_.nblocks);
}

bool Plot3dReader::open_block(int32_t block, std::vector<Pass>& passes) {
  assert(block >= 0 && block < data_.nblocks);
  // Set before the base class call, so that whatever it asks of this reader already concerns the
  // new block.
  m_block = block;
  return SinglePassReader::open_block(block, passes);
}

int32_t Plot3dReader::solution_kinds() const { return config_.solution.file_given ? 5 : 0; }

int32_t Plot3dReader::function_kinds() const {
  // file_given is tested first because fblocks has no elements without a function section.
  return config_.function.file_given ? data_.fblocks[m_block].nvars : 0;
}

bool Plot3dReader::read_mesh(Mesh& mesh, Variables& variables) {
  const Plot3dGridBlock& block = data_.blocks[m_block];
  StructuredGrid& grid = mesh.grid;
  mesh.struct_grid = 1;
  grid.ndim = 3;
  grid.dim1 = block.i;
  grid.dim2 = block.j;
  grid.dim3 = block.k;
  mesh.m_nnodes = block.npoints;
  // One cell fewer than points along each axis: 10 x 20 x 5 points make 9 * 19 * 4 = 684 hexahedra
  // and 5472 connectivity entries. The cast keeps the whole product in 64 bits.
  mesh.m_nelements = static_cast<int64_t>(block.i - 1) * (block.j - 1) * (block.k - 1);
  mesh.m_connectsize = 8 * mesh.m_nelements;
  mesh.m_elemcoms = 8;
  mesh.m_element_type = kHexahedron;
  variables.m_ncomponents = variables.m_nkinds = solution_kinds() + function_kinds();
  grid.veclen = variables.m_nkinds;

  // In index space the octree divides the block's own index box.
  grid.index_space = config_.field_type.find("irregular") != std::string::npos;
  // The extents of the whole data set, not of this block, so every block reports the same physical
  // box.
  const float min_ext[3] = {data_.min_x, data_.min_y, data_.min_z};
  const float max_ext[3] = {data_.max_x, data_.max_y, data_.max_z};
  const int32_t dims[3] = {block.i, block.j, block.k};
  for (int a = 0; a < 3; ++a) {
    grid.min_ext[a] = min_ext[a];
    grid.max_ext[a] = max_ext[a];
    mesh.m_min[a] = grid.index_space ? 0.0f : min_ext[a];
    // The last index, not the count: 10 points along an axis span 0 to 9.
    mesh.m_max[a] = grid.index_space ? static_cast<float>(dims[a] - 1) : max_ext[a];
  }
  return true;
}

// Expects m_coords to be sized already for three floats per point of the current block.
bool Plot3dReader::read_grid_coordinates(Mesh& mesh) {
  Plot3dGridBlock& block = data_.blocks[m_block];
  assert(static_cast<int64_t>(mesh.m_coords.size()) == 3 * block.npoints);
  filter_message(kRunLog, kPlot3dGeomStartReport);
  interleave_variables(block.coords, mesh.m_coords.data(), 0, 0);
  // Replaces the index box that read_mesh may have put here with the physical extents, to match
  // the coordinates just delivered.
  mesh.m_min[0] = data_.min_x;
  mesh.m_min[1] = data_.min_y;
  mesh.m_min[2] = data_.min_z;
  mesh.m_max[0] = data_.max_x;
  mesh.m_max[1] = data_.max_y;
  mesh.m_max[2] = data_.max_z;
  filter_message(kRunLog, kPlot3dGeomEndReport);
  return true;
}

bool Plot3dReader::read_step(int32_t step, Mesh& mesh, Variables& variables) {
  (void)mesh;
  // Step files and value ranges are addressed by offset from start_step, not by step number.
  const int64_t s = step - param_.start_step;
  const int32_t S = solution_kinds();
  const int32_t F = function_kinds();
  const int32_t nkinds = S + F;
  assert(s >= 0 && s < data_.nsteps);
  assert(variables.m_nkinds == nkinds);
  assert(static_cast<int64_t>(variables.m_values.size()) >= data_.blocks[m_block].npoints * nkinds);
  assert(static_cast<int64_t>(variables.m_value_min.size()) >= (s + 1) * nkinds);
  assert(static_cast<int64_t>(variables.m_value_max.size()) >= (s + 1) * nkinds);
  filter_message(kRunLog, kPlot3dStepValuesReport, m_block, step);
  if (config_.function.file_given) {
    if (!plot3d_read_function_block(param_, config_.function, data_, m_block, s, function_values_)) return false;
    // Leaves the first S slots of each node to the solution. The solution call below leaves the
    // last F slots in turn, so neither overwrites the other.
    interleave_variables(function_values_, variables.m_values.data(), S, 0);
    // Ranges are stored step by step, nkinds entries each. With S = 5, F = 3 and s = 2, the
    // solution ranges start at 16 and the function ranges at 21.
    copy_variable_ranges(function_values_, variables.m_value_min.data(), variables.m_value_max.data(), nkinds * s + S);
  }
  if (config_.solution.file_given) {
    if (!plot3d_read_solution_block(param_, config_.solution, data_, m_block, s, solution_values_)) return false;
    interleave_variables(solution_values_, variables.m_values.data(), 0, F);
    copy_variable_ranges(solution_values_, variables.m_value_min.data(), variables.m_value_max.data(), nkinds * s);
  }
  return true;
}

// Solution file first, then function file; the list is empty when neither section is given.
std::vector<std::string> Plot3dReader::step_files(int32_t step) const {
  std::vector<std::string> files;
  for (const Plot3dFileConfig* section : {&config_.solution, &config_.function}) {
    if (section->file_given) files.push_back(plot3d_step_file_name(param_, *section, step - param_.start_step));
  }
  return files;
}

std::vector<std::string> Plot3dReader::input_files(int64_t first_step, int64_t last_step) const {
  std::vector<std::string> files = {param_.in_dir + "/" + param_.plot3d_config_file,
                                    plot3d_grid_file_name(param_, config_.coordinate)};
  for (std::string& path : SinglePassReader::input_files(first_step, last_step)) files.push_back(std::move(path));
  return files;
}

std::unique_ptr<Reader> make_plot3d_reader(const FilterParam& param) {
  // The reader keeps its own copy of the parameters, so the caller's object need not outlive it.
  return std::make_unique<Plot3dReader>(param);
}

}  // namespace morv
