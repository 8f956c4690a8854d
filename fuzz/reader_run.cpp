/*
 * Takes a reader through the calls of a conversion without writing any output, and stops at the
 * first call that fails. run_passes hands each pass to read_pass, which starts with an empty mesh
 * and variables; outcome_of then combines the result with the size of the error log.
 */
#include "reader_run.h"

#include "fuzz_folder.h"
#include "mesh/mesh.h"
#include "mesh/node_search.h"
#include "mesh/structured_grid.h"
#include "mesh/variables.h"
#include "run/filter_convert.h"
#include "run/process_group.h"
#include "run/run_passes.h"

using namespace morv;

namespace {

// The grid's coordinates, read once (at its grid indices first when the
// grid is decomposed in index space).
bool read_grid(MeshSource& source, Mesh& mesh, Variables& variables) {
  if (!prepare_structured_grid(mesh, variables)) return false;
  if (mesh.grid.index_space) set_index_coordinates(mesh);
  return source.read_grid_coordinates(mesh);
}

bool read_pass(const FilterParam& param, const Pass& pass) {
  Mesh mesh;
  Variables variables;
  if (!pass.mesh.read_mesh(mesh, variables)) return false;
  // Both ends count, so steps 1 to 3 give 3.
  variables.m_nsteps = static_cast<int32_t>(param.end_step - param.start_step + 1);
  if (!pass.mesh.check_inputs(mesh)) return false;
  if (!mesh.struct_grid && mesh.nodesearch == 1 && !node_search(mesh)) return false;
  if (mesh.struct_grid && !read_grid(pass.mesh, mesh, variables)) return false;
  if (!prepare_steps(mesh, variables)) return false;
  for (int64_t s = param.start_step; s <= param.end_step; ++s) {
    const int32_t step = static_cast<int32_t>(s);
    if (!pass.steps.read_step(step, mesh, variables)) return false;
    pass.steps.step_done(step);
  }
  return true;
}

}  // namespace

bool run_reader(const FilterParam& param, Reader& reader) {
  return run_passes(reader, ProcessGroup::alone(),
                    [&param](const BlockPasses&, const Pass& pass) { return read_pass(param, pass); });
}

FuzzOutcome outcome_of(bool accepted) {
  if (accepted) return FuzzOutcome::kAccepted;
  // The log is emptied by put_fuzz_files, so the input's files must be put in place before the run
  // and not again until this check.
  return fuzz_error_log_bytes() > 0 ? FuzzOutcome::kRefused : FuzzOutcome::kSilentRefusal;
}
