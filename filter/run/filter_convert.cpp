#include "run/filter_convert.h"

#include <sys/stat.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "decompose/decomposition.h"
#include "decompose/depth.h"
#include "decompose/distribution.h"
#include "decompose/empty_subvolumes.h"
#include "decompose/leaf_boxes.h"
#include "decompose/log_texts.h"
#include "decompose/node_sets.h"
#include "decompose/octree.h"
#include "io/filter_message.h"
#include "mesh/incidence.h"
#include "mesh/log_texts.h"
#include "mesh/mesh.h"
#include "mesh/node_search.h"
#include "mesh/step_values.h"
#include "mesh/structured_grid.h"
#include "mesh/variables.h"
#include "run/log_texts.h"
#include "run/output_set.h"
#include "run/process_group.h"
#include "run/run_passes.h"
#include "split/element_type_split.h"
#include "split/type_passes.h"
#include "split/ucd_binary_writer.h"
#include "writers/block_totals.h"
#include "writers/index_file.h"
#include "writers/layouts.h"
#include "writers/log_texts.h"
#include "writers/output_names.h"
#include "writers/output_space.h"
#include "writers/pass_output.h"

namespace morv {

namespace {

// Every stage below returns true to go on. A stage that fails has written
// its line to the error log; the driver then stops where it is.
bool fail(const char* line) {
  filter_message(kErrorLog, "%s", line);
  return false;
}

// What every pass of a run works with: `blocks`, the totals that every
// pass adds to (over the blocks, when the data set's blocks share the
// sub-volumes).
struct Run {
  const FilterParam& param;
  const Reader& reader;
  BlockTotals& blocks;
  Progress& progress;
  const ProcessGroup& group;
  OutputSet& set;
};

void log_counts(const Variables& v, int32_t nvolumes) {
  filter_message(kRunLog, kStepsVolumesReport, v.m_nsteps, nvolumes);
  filter_message(kRunLog, kComponentsReport, v.m_ncomponents, v.m_nkinds);
  filter_message(kRunLog, kNodeComponentsReport, v.m_nnodecomponents, v.m_nnodekinds);
  filter_message(kRunLog, kElemComponentsReport, v.m_nelemcomponents, v.m_nelemkinds);
}

void log_statistics(const Mesh& mesh, int32_t nvolumes, int32_t nsteps) {
  filter_message(kRunLog, kTotalGridsReport, static_cast<long long>(mesh.m_nnodes));
  filter_message(kRunLog, kTotalElementsReport, static_cast<long long>(mesh.m_nelements));
  filter_message(kRunLog, kTotalSubvolumesReport, nvolumes);
  filter_message(kRunLog, kTotalStepsReport, nsteps);
  filter_message(kRunLog, kMinXReport, mesh.m_min[0]);
  filter_message(kRunLog, kMinYReport, mesh.m_min[1]);
  filter_message(kRunLog, kMinZReport, mesh.m_min[2]);
  filter_message(kRunLog, kMaxXReport, mesh.m_max[0]);
  filter_message(kRunLog, kMaxYReport, mesh.m_max[1]);
  filter_message(kRunLog, kMaxZReport, mesh.m_max[2]);
}

// A structured grid's coordinates. A grid decomposed in index space is
// distributed at its grid indices and reads them after the distribution;
// any other grid reads them before it, and the octree divides the extent
// the grid's description gives. A 3-D grid reads them again after the
// distribution, which gives the index file the box of its coordinates.
bool set_up_grid(MeshSource& source, Mesh& mesh, Variables& variables) {
  if (!prepare_structured_grid(mesh, variables)) return false;
  if (mesh.grid.index_space) {
    set_index_coordinates(mesh);
    return true;
  }
  if (!source.read_grid_coordinates(mesh)) return false;
  std::memcpy(mesh.m_min, mesh.grid.min_ext, sizeof mesh.m_min);
  std::memcpy(mesh.m_max, mesh.grid.max_ext, sizeof mesh.m_max);
  return true;
}

// The grid's coordinates after the distribution (set_up_grid).
bool complete_grid(MeshSource& source, Mesh& mesh) {
  return !(mesh.grid.index_space || mesh.grid.ndim == 3) || source.read_grid_coordinates(mesh);
}

// The octree, the distribution and the node sets.
bool decompose(MeshSource& source, Mesh& mesh, Decomposition& dec) {
  if (mesh.struct_grid) {
    if (!distribution_structure(mesh, dec)) return fail(kDistributionStructureError);
    if (!complete_grid(source, mesh)) return false;
  } else if (!distribution_unstructure(mesh, dec)) {
    return fail(kDistributionUnstructureError);
  }
  filter_message(kRunLog, kSubvolumeInfoStart);
  int64_t rank_nodes = 0;
  int64_t rank_elems = 0;
  if (!count_in_subvolumes(mesh, dec, rank_nodes, rank_elems))
    return fail(kCountInSubvolumeError);
  filter_message(kRunLog, kRankCountsReport, static_cast<long long>(rank_nodes),
                 static_cast<long long>(rank_elems));
  filter_message(kRunLog, kSubvolumeInfoEnd);
  dec.prov_len_e = rank_elems;
  dec.m_subvolume_elist = {};
  dec.m_subvolume_elist_start = {};
  return true;
}

// Every step's input is there, before anything is written: a step range
// that reaches past the data set must not leave half an output set.
bool step_inputs_exist(const FilterParam& param, const StepSource& steps) {
  for (int64_t s = param.start_step; s <= param.end_step; ++s) {
    for (const std::string& path : steps.step_files(static_cast<int32_t>(s))) {
      struct stat info;
      if (stat(path.c_str(), &info) != 0) {
        filter_message(kErrorLog, kStepInputMissingError, path.c_str(), static_cast<long long>(s));
        return false;
      }
      if (!S_ISREG(info.st_mode)) {
        filter_message(kErrorLog, kStepInputNotFileError, path.c_str(), static_cast<long long>(s));
        return false;
      }
    }
  }
  return true;
}

// A selected component must lie within the kinds the value files hold (a
// grid gives every component the grid's vector length).
bool component_fits(const Variables& variables, int64_t component) {
  const KindRange kinds = variables.component_kinds(component);
  if (kinds.first + kinds.count <= variables.m_nkinds) return true;
  filter_message(kErrorLog, kComponentKindsError, static_cast<long long>(component),
                 static_cast<long long>(kinds.first), static_cast<long long>(kinds.first + kinds.count - 1),
                 variables.m_nkinds);
  return false;
}

// Process 0 writes the geometry and the first part of the index file, under
// its part name, which the output set holds: this run's index file is
// complete only at the end (of the last block).
bool write_geometry(OutputLayout& layout, const PassOutput& out, BlockTotals& totals, Decomposition& dec,
                    const ProcessGroup& group) {
  const bool writes = group.rank() == 0;
  if (writes && !layout.write_geometry(out, totals)) return false;
  // The values need the node lists only.
  dec.m_subvolume_trans = {};
  dec.m_subvolume_elems = {};
  if (!writes) return true;
  if (out.mesh.struct_grid) set_structured_leaf_boxes(out.mesh, dec);
  filter_message(kRunLog, kIndexFileStart);
  if (!write_qvi(out, totals, out.mesh.m_min, out.mesh.m_max)) return fail(kWriteQviError);
  filter_message(kRunLog, kIndexFileEnd);
  flush_logs();
  return true;
}

bool convert_step(const FilterParam& param, StepSource& steps, OutputLayout& layout, Mesh& mesh,
                  Variables& variables, const PassOutput& out, BlockTotals& totals, Progress& progress,
                  int32_t step) {
  progress.step(out.names.prefix, step, param.start_step, param.end_step);
  filter_message(kRunLog, kTimeStepStart, step);
  filter_message(kRunLog, kReadStepStart);
  if (!steps.read_step(step, mesh, variables)) return false;
  filter_message(kRunLog, kReadStepEnd);
  if (!layout.write_step(out, totals, step)) return false;
  steps.step_done(step);
  filter_message(kRunLog, kTimeStepEnd, step);
  flush_logs();
  return true;
}

// The value ranges of every step, completing the index file: on process 0,
// with the rows of all processes.
bool write_value_ranges(const PassOutput& out, BlockTotals& totals, const ProcessGroup& group,
                        Variables& variables) {
  for (std::vector<float>* table : {&variables.m_value_min, &variables.m_value_max, &variables.mt_nulldata})
    group.gather_dealt_rows(*table, variables.m_nkinds);
  group.gather_dealt_rows(variables.mt_nullflag, variables.m_nkinds);
  if (group.rank() != 0) return true;
  return write_qvi_value(out, totals) || fail(kWriteQviValueError);
}

// The steps are dealt to the processes like cards: in each round of P
// steps process r converts the r-th, and every process stops after the
// round in which any one failed.
bool convert_steps(const FilterParam& param, StepSource& steps, OutputLayout& layout, Mesh& mesh,
                   Variables& variables, const PassOutput& out, BlockTotals& totals, Progress& progress,
                   const ProcessGroup& group) {
  const int64_t nsteps = variables.m_nsteps;
  for (int64_t round = 0; round < nsteps; round += group.size()) {
    const int64_t index = round + group.rank();
    const bool converted =
        index >= nsteps || convert_step(param, steps, layout, mesh, variables, out, totals, progress,
                                        static_cast<int32_t>(param.start_step + index));
    if (!group.all_ok(converted)) return false;
  }
  if (!group.all_ok(write_value_ranges(out, totals, group, variables))) return false;
  filter_message(kRunLog, kFileTypeReport, param.file_type);
  filter_message(kRunLog, kMpidivVReport, 1);
  return true;
}

// The octree depth of the pass. Blocks that share the sub-volumes are all
// cut at the depth chosen for the first.
int64_t pass_depth(const FilterParam& param, const Mesh& mesh, BlockTotals& blocks) {
  if (!blocks.first_block()) return blocks.n_layer;
  blocks.n_layer = choose_depth(param, mesh.m_nelements);
  return blocks.n_layer;
}

// The mesh read decomposed, and the layout of its output made.
bool set_up_pass(const FilterParam& param, MeshSource& source, BlockTotals& blocks, Mesh& mesh,
                 Variables& variables, Decomposition& dec, std::unique_ptr<OutputLayout>& layout) {
  dec.n_layer = pass_depth(param, mesh, blocks);
  dec.m_nvolumes = subvolume_count(dec.n_layer);
  variables.m_nsteps = static_cast<int32_t>(param.end_step - param.start_step + 1);
  log_counts(variables, dec.m_nvolumes);

  if (!source.check_inputs(mesh)) return false;
  if (!mesh.struct_grid && mesh.nodesearch == 1 && !node_search(mesh)) return false;
  if (mesh.struct_grid && !set_up_grid(source, mesh, variables)) return false;
  if (!component_fits(variables, param.component)) return false;
  log_statistics(mesh, dec.m_nvolumes, variables.m_nsteps);

  if (!create_tree_struct(dec.n_layer, mesh.m_min, mesh.m_max, dec.m_octree_nodes, dec.m_octree))
    return fail(kCreateTreeStructError);
  layout = make_output_layout(param.file_type, param.out_num, dec.m_nvolumes);
  if (layout == nullptr || !decompose(source, mesh, dec)) return false;
  // Blocks that share the sub-volumes fill them together: judged at the last.
  if (blocks.last_block()) report_empty_subvolumes(dec, blocks.elems_before());
  return true;
}

// The names of the pass under `prefix` of a run of several passes, before
// its mesh is read: over `nelements` elements, at the depth it will choose.
PassNames planned_pass(const FilterParam& param, const std::string& prefix, int64_t nelements) {
  const int32_t nvolumes = subvolume_count(choose_depth(param, nelements));
  PassNames pass;
  pass.names = OutputNames{param.out_dir, prefix};
  pass.file_type = param.file_type;
  pass.out_num = layout_description(param.file_type).file_number(param.out_num, nvolumes);
  pass.nvolumes = nvolumes;
  pass.start_step = param.start_step;
  pass.end_step = param.end_step;
  return pass;
}

// The output prefix of a pass: the run's, or for a pass over one element
// type of a mixed data set the type's.
std::string pass_prefix(const FilterParam& param, const Pass& pass) {
  return pass.element_type < 0 ? param.out_prefix : element_type_prefix(pass.element_type, param.out_prefix);
}

// The names of the passes of a block of several, which its first pass
// holds as one output set; empty for a block of one pass, which holds its
// own names once it has chosen them.
std::vector<PassNames> planned_passes(const FilterParam& param, const BlockPasses& block) {
  std::vector<PassNames> planned;
  if (block.passes.size() < 2) return planned;
  for (const Pass& pass : block.passes) planned.push_back(planned_pass(param, pass_prefix(param, pass), pass.nelements));
  return planned;
}

// The output set, taken by the first pass of the run: that of `planned`,
// the passes of a block of several, or of this pass alone.
bool take_output_set(const Run& run, const PassOutput& out, const std::vector<PassNames>& planned) {
  if (run.set.formed()) return true;
  return run.set.form(run.param, run.reader,
                      planned.empty() ? std::vector<PassNames>{pass_names(out, run.blocks)} : planned, {});
}

// One conversion pass over the mesh read: decompose, write the geometry,
// convert the steps, all under the pass's output prefix. Every process of
// the group has read the mesh and builds the same decomposition; process 0
// alone writes the geometry, and the processes go on to the steps only when
// all are ready (the group files of layout 1 then have their geometry). The
// first pass of a run takes its output set (take_output_set) once the room
// and the inputs are there.
bool convert_mesh(const Run& run, const Pass& pass, Mesh& mesh, Variables& variables,
                  const std::vector<PassNames>& planned) {
  const FilterParam& param = run.param;
  const ProcessGroup& group = run.group;
  Decomposition dec;
  std::unique_ptr<OutputLayout> layout;
  if (!group.all_ok(set_up_pass(param, pass.mesh, run.blocks, mesh, variables, dec, layout))) return false;

  PassOutput out{mesh,        variables,       dec,           OutputNames{param.out_dir, pass_prefix(param, pass)},
                 param.component, param.file_type, layout->out_num(), param.start_step,
                 param.end_step, {}};
  out.progress = [&run](int64_t done, int64_t total) { run.progress.subvolumes(done, total); };
  // The room first: a step range of billions is refused by its count of
  // files before every step's input is looked for.
  if (!group.all_ok(output_fits(param.out_dir, layout->plan(out, run.blocks)) && step_inputs_exist(param, pass.steps)) ||
      !take_output_set(run, out, planned))
    return false;
  out.index_part_fd = run.set.index_part_fd(out.names.prefix);
  const bool ready = write_geometry(*layout, out, run.blocks, dec, group) && prepare_steps(mesh, variables);
  if (!group.all_ok(ready) ||
      !convert_steps(param, pass.steps, *layout, mesh, variables, out, run.blocks, run.progress, group))
    return false;
  if (!run.blocks.last_block()) return true;
  run.progress.index_file(out.names.path(out.names.index_name()), variables.m_nsteps, dec.m_nvolumes);
  return true;
}

// The output set of a split mesh, taken before the split writes: the
// per-type files of every type present and step, and the passes over them.
bool hold_split(const Run& run, const std::array<int64_t, 16>& types) {
  const FilterParam& param = run.param;
  std::vector<PassNames> passes;
  std::vector<std::string> type_files;
  for (int32_t t = 0; t < static_cast<int32_t>(types.size()); ++t) {
    if (types[t] == 0) continue;
    const FilterParam pass = type_pass_param(param, t);
    passes.push_back(planned_pass(pass, pass.out_prefix, types[t]));
    for (int64_t s = param.start_step; s <= param.end_step; ++s) type_files.push_back(type_file_path(param, t, s));
  }
  return run.set.form(param, run.reader, passes, type_files);
}

bool convert_pass(const Run& run, const Pass& pass, const std::vector<PassNames>& planned);

// A mixed mesh split into one data set per element type, whose passes are
// converted in turn. Each process splits the steps it is dealt, which are
// those its passes convert; the passes start when every process has split
// its steps.
bool convert_split(const Run& run, const Pass& pass, Mesh& mesh, Variables& variables) {
  const ProcessGroup& group = run.group;
  TypeSubsets subsets;
  return group.all_ok(pass.mesh.check_inputs(mesh) && step_inputs_exist(run.param, pass.steps) &&
                      prepare_split(run.param, mesh, variables, subsets)) &&
         hold_split(run, subsets.types) &&
         group.all_ok(split_steps(run.param, pass.steps, mesh, variables, subsets, group.rank(), group.size())) &&
         run_type_passes(run.param, subsets.types,
                         [&run](const Pass& type_pass) { return convert_pass(run, type_pass, {}); });
}

// One pass: its mesh read and converted. A mesh of several element types
// that the split takes is split first (always when the parameters ask for
// it).
bool convert_pass(const Run& run, const Pass& pass, const std::vector<PassNames>& planned) {
  Mesh mesh;
  Variables variables;
  const bool split_asked = pass.splits_mixed_types && split_is_asked(run.param);
  if (!run.group.all_ok(split_asked ? read_mesh_to_split(pass.mesh, mesh, variables)
                                    : pass.mesh.read_mesh(mesh, variables)))
    return false;
  if (!split_asked && !(pass.splits_mixed_types && split_is_needed(mesh)))
    return convert_mesh(run, pass, mesh, variables, planned);
  return convert_split(run, pass, mesh, variables);
}

}  // namespace

bool prepare_steps(Mesh& mesh, Variables& variables) {
  if (!allocate_step_arrays(mesh, variables)) return false;
  filter_message(kRunLog, kElemComponentsMark);
  if (variables.m_nelemcomponents > 0 && !set_element_in_node(mesh))
    return fail(kSetElementInNodeError);
  return true;
}

bool filter_convert(const FilterParam& param, const std::string& param_file, Reader& reader,
                    const ProcessGroup& group, Progress& progress) {
  OutputSet set(param_file, group);
  BlockTotals totals;
  totals.shared = reader.blocks_share_subvolumes();
  const Run run{param, reader, totals, progress, group, set};
  const PassFunction convert = [&](const BlockPasses& block, const Pass& pass) {
    totals.nblocks = reader.block_count();
    totals.block = block.block;
    return convert_pass(run, pass, planned_passes(param, block));
  };
  return run_passes(reader, group, convert) && set.finish();
}

}  // namespace morv
