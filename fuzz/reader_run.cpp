#include "reader_run.h"

#include "fuzz_folder.h"
#include "mesh/mesh.h"
#include "mesh/node_search.h"
#include "mesh/structured_grid.h"
#include "mesh/variables.h"
#include "run/filter_convert.h"

namespace {

// The grid's coordinates when the driver reads them: before the
// distribution unless the grid is decomposed in index space, and after it
// for a grid in index space or of three dimensions.
bool read_grid(Reader& reader, Mesh& mesh, Variables& variables) {
  if (!prepare_structured_grid(mesh, variables)) return false;
  if (mesh.grid.index_space) {
    set_index_coordinates(mesh);
  } else if (!reader.read_grid_coordinates(mesh)) {
    return false;
  }
  return !(mesh.grid.index_space || mesh.grid.ndim == 3) || reader.read_grid_coordinates(mesh);
}

bool run_pass(const FilterParam& param, Reader& reader) {
  Mesh mesh;
  Variables variables;
  if (!reader.read_mesh(mesh, variables)) return false;
  variables.m_nsteps = static_cast<int32_t>(param.end_step - param.start_step + 1);
  if (!reader.check_inputs(mesh)) return false;
  if (!mesh.struct_grid && mesh.nodesearch == 1 && !node_search(mesh)) return false;
  if (mesh.struct_grid && !read_grid(reader, mesh, variables)) return false;
  if (!prepare_steps(mesh, variables)) return false;
  for (int64_t s = param.start_step; s <= param.end_step; ++s) {
    const int32_t step = static_cast<int32_t>(s);
    if (!reader.read_step(step, mesh, variables)) return false;
    reader.step_done(step);
  }
  return true;
}

}  // namespace

bool run_reader(const FilterParam& param, Reader& reader) {
  if (!reader.prepare()) return false;
  for (int32_t block = 0; block < reader.block_count(); ++block) {
    reader.select_block(block);
    if (!reader.open()) return false;
    const std::vector<int32_t> types = reader.element_types();
    if (types.empty() && !run_pass(param, reader)) return false;
    for (int32_t code : types) {
      reader.select_element_type(code);
      if (!run_pass(param, reader)) return false;
    }
  }
  return true;
}

FuzzOutcome outcome_of(bool accepted) {
  if (accepted) return FuzzOutcome::kAccepted;
  return fuzz_error_log_bytes() > 0 ? FuzzOutcome::kRefused : FuzzOutcome::kSilentRefusal;
}
