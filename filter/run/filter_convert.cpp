#include "run/filter_convert.h"

#include <omp.h>
#include <sys/stat.h>

#include <array>
#include <cassert>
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
#include "decompose/node_sets.h"
#include "decompose/octree.h"
#include "io/filter_message.h"
#include "mesh/incidence.h"
#include "mesh/mesh.h"
#include "mesh/node_search.h"
#include "mesh/step_values.h"
#include "mesh/structured_grid.h"
#include "mesh/variables.h"
#include "run/output_set.h"
#include "run/process_group.h"
#include "run/reader_table.h"
#include "split/element_type_split.h"
#include "split/type_passes.h"
#include "split/ucd_binary_writer.h"
#include "writers/block_totals.h"
#include "writers/index_file.h"
#include "writers/layouts.h"
#include "writers/output_names.h"
#include "writers/output_space.h"
#include "writers/pass_output.h"

namespace {

// Every stage below returns true to go on. A stage that fails has written
// its line to the error log; the driver then stops where it is.
bool fail(const char* line) {
  filter_message(kErrorLog, "%s", line);
  return false;
}

void log_driver_start(const ProcessGroup& group) {
  filter_message(kRunLog, "\n\n");
  filter_message(kRunLog, "#### numpe   : %3d, mype   : %3d\n", group.size(), group.rank());
  // One line per thread of a parallel region, in thread order so that the
  // log is the same from run to run.
  int threads = 1;
#pragma omp parallel
#pragma omp single
  threads = omp_get_num_threads();
  for (int k = 0; k < threads; ++k) filter_message(kRunLog, "#### Thread parallel : %d / %d\n", k, threads);
}

void log_counts(const Variables& v, int32_t nvolumes) {
  filter_message(kRunLog, "#### m_nsteps         = %d, m_nvolumes  = %d\n", v.m_nsteps, nvolumes);
  filter_message(kRunLog, "#### m_ncomponents    = %d, m_nkinds    = %d\n", v.m_ncomponents,
                 v.m_nkinds);
  filter_message(kRunLog, "#### m_nnodecomponents= %d, m_nnodekinds= %d\n", v.m_nnodecomponents,
                 v.m_nnodekinds);
  filter_message(kRunLog, "#### m_nelemcomponents= %d, m_nelemkinds= %d\n", v.m_nelemcomponents,
                 v.m_nelemkinds);
}

void log_statistics(const Mesh& mesh, int32_t nvolumes, int32_t nsteps) {
  filter_message(kRunLog, "  total number of grids       : %10lld\n",
                 static_cast<long long>(mesh.m_nnodes));
  filter_message(kRunLog, "  total number of elements    : %10lld\n",
                 static_cast<long long>(mesh.m_nelements));
  filter_message(kRunLog, "  total number of sub-volumes : %10d\n", nvolumes);
  filter_message(kRunLog, "  total number of steps       : %10d\n", nsteps);
  filter_message(kRunLog, "  min.x                       : %f\n", mesh.m_min[0]);
  filter_message(kRunLog, "  min.y                       : %f\n", mesh.m_min[1]);
  filter_message(kRunLog, "  min.z                       : %f\n", mesh.m_min[2]);
  filter_message(kRunLog, "  max.x                       : %f\n", mesh.m_max[0]);
  filter_message(kRunLog, "  max.y                       : %f\n", mesh.m_max[1]);
  filter_message(kRunLog, "  max.z                       : %f\n", mesh.m_max[2]);
}

// A structured grid before the distribution: its state, and its nodes at
// their grid indices (decomposed in index space) or at their coordinates,
// the octree over the extent the grid's description gives.
bool set_up_grid(Reader& reader, Mesh& mesh, Variables& variables) {
  if (!prepare_structured_grid(mesh, variables)) return false;
  if (mesh.grid.index_space) {
    set_index_coordinates(mesh);
    return true;
  }
  if (!reader.read_grid_coordinates(mesh)) return false;
  std::memcpy(mesh.m_min, mesh.grid.min_ext, sizeof mesh.m_min);
  std::memcpy(mesh.m_max, mesh.grid.max_ext, sizeof mesh.m_max);
  return true;
}

// The octree, the distribution and the node sets. A grid's real
// coordinates are read after the distribution: those of a grid cut in
// index space, and again those of every 3-D grid.
bool decompose(Reader& reader, Mesh& mesh, Decomposition& dec) {
  if (mesh.struct_grid) {
    if (!distribution_structure(mesh, dec)) return fail("distribution_structure error.\n");
    if ((mesh.grid.index_space || mesh.grid.ndim == 3) && !reader.read_grid_coordinates(mesh))
      return false;
  } else if (!distribution_unstructure(mesh, dec)) {
    return fail("distribution_unstructure error.\n");
  }
  filter_message(kRunLog, "|||| set sub-volume informations start.\n");
  int64_t rank_nodes = 0;
  int64_t rank_elems = 0;
  if (!count_in_subvolumes(mesh, dec, rank_nodes, rank_elems))
    return fail("count_in_subvolume error.\n");
  filter_message(kRunLog, "     rank_nodes  : %lld, rank_elems  : %lld\n",
                 static_cast<long long>(rank_nodes), static_cast<long long>(rank_elems));
  filter_message(kRunLog, "|||| set sub-volume informations end.\n");
  dec.prov_len_e = rank_elems;
  dec.m_subvolume_elist = {};
  dec.m_subvolume_elist_start = {};
  return true;
}

// Every step's input is there, before anything is written: a step range
// that reaches past the data set must not leave half an output set.
bool step_inputs_exist(const FilterParam& param, const Reader& reader) {
  for (int64_t s = param.start_step; s <= param.end_step; ++s) {
    for (const std::string& path : reader.step_files(static_cast<int32_t>(s))) {
      struct stat info;
      if (stat(path.c_str(), &info) != 0) {
        filter_message(kErrorLog, "can not open %s: the input of step %lld is missing.\n", path.c_str(),
                       static_cast<long long>(s));
        return false;
      }
      if (!S_ISREG(info.st_mode)) {
        filter_message(kErrorLog, "can not read %s: the input of step %lld is not a regular file.\n",
                       path.c_str(), static_cast<long long>(s));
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
  filter_message(kErrorLog,
                 "component = %lld: its kinds %lld to %lld are not among the %d kinds of the data "
                 "set.\n",
                 static_cast<long long>(component), static_cast<long long>(kinds.first),
                 static_cast<long long>(kinds.first + kinds.count - 1), variables.m_nkinds);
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
  filter_message(kRunLog, "|||| output qvi file start.\n");
  if (!write_qvi(out, totals, out.mesh.m_min, out.mesh.m_max)) return fail("write_qvi error.\n");
  filter_message(kRunLog, "|||| output qvi file end.\n");
  flush_logs();
  return true;
}

bool convert_step(const FilterParam& param, Reader& reader, OutputLayout& layout, Mesh& mesh,
                  Variables& variables, const PassOutput& out, BlockTotals& totals, Progress& progress,
                  int32_t step) {
  progress.step(out.names.prefix, step, param.start_step, param.end_step);
  filter_message(kRunLog, ":::: time_step %d start.\n", step);
  filter_message(kRunLog, "|||| read variable data start.\n");
  if (!reader.read_step(step, mesh, variables)) return false;
  filter_message(kRunLog, "|||| read variable data end.\n");
  if (!layout.write_step(out, totals, step)) return false;
  reader.step_done(step);
  filter_message(kRunLog, ":::: time_step %d end.\n", step);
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
  return write_qvi_value(out, totals) || fail("write_qvi_value error.\n");
}

// The steps are dealt to the processes like cards: in each round of P
// steps process r converts the r-th, and every process stops after the
// round in which any one failed.
bool convert_steps(const FilterParam& param, Reader& reader, OutputLayout& layout, Mesh& mesh,
                   Variables& variables, const PassOutput& out, BlockTotals& totals, Progress& progress,
                   const ProcessGroup& group) {
  const int64_t nsteps = variables.m_nsteps;
  for (int64_t round = 0; round < nsteps; round += group.size()) {
    const int64_t index = round + group.rank();
    const bool converted =
        index >= nsteps || convert_step(param, reader, layout, mesh, variables, out, totals, progress,
                                        static_cast<int32_t>(param.start_step + index));
    if (!group.all_ok(converted)) return false;
  }
  if (!group.all_ok(write_value_ranges(out, totals, group, variables))) return false;
  filter_message(kRunLog, "Fparam.file_type %d\n", param.file_type);
  filter_message(kRunLog, "mpidiv_v         %d\n", 1);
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
bool set_up_pass(const FilterParam& param, Reader& reader, BlockTotals& blocks, Mesh& mesh, Variables& variables,
                 Decomposition& dec, std::unique_ptr<OutputLayout>& layout) {
  dec.n_layer = pass_depth(param, mesh, blocks);
  dec.m_nvolumes = subvolume_count(dec.n_layer);
  variables.m_nsteps = static_cast<int32_t>(param.end_step - param.start_step + 1);
  log_counts(variables, dec.m_nvolumes);

  if (!reader.check_inputs(mesh)) return false;
  if (!mesh.struct_grid && mesh.nodesearch == 1 && !node_search(mesh)) return false;
  if (mesh.struct_grid && !set_up_grid(reader, mesh, variables)) return false;
  if (!component_fits(variables, param.component)) return false;
  log_statistics(mesh, dec.m_nvolumes, variables.m_nsteps);

  if (!create_tree_struct(dec.n_layer, mesh.m_min, mesh.m_max, dec.m_octree_nodes, dec.m_octree))
    return fail("create_tree_struct error.\n");
  layout = make_output_layout(param.file_type, param.out_num, dec.m_nvolumes);
  if (layout == nullptr || !decompose(reader, mesh, dec)) return false;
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
  pass.out_num = param.file_type == 1 ? group_count(param.out_num, nvolumes) : param.out_num;
  pass.nvolumes = nvolumes;
  pass.start_step = param.start_step;
  pass.end_step = param.end_step;
  return pass;
}

// The output set, taken by the first pass of the run: that of `run_passes`,
// the passes of a run of several, or of this pass alone.
bool take_output_set(const FilterParam& param, const Reader& reader, const PassOutput& out,
                     const BlockTotals& blocks, const std::vector<PassNames>& run_passes, OutputSet& set) {
  if (set.formed()) return true;
  return set.form(param, reader, run_passes.empty() ? std::vector<PassNames>{pass_names(out, blocks)} : run_passes,
                  {});
}

// One conversion pass over the mesh read: decompose, write the geometry,
// convert the steps, all under the output prefix `prefix`, adding to the
// totals over the blocks `blocks`. Every process of the group has read the mesh and builds the
// same decomposition; process 0 alone writes the geometry, and the
// processes go on to the steps only when all are ready (the group files of
// layout 1 then have their geometry). The first pass of a run takes its
// output set (take_output_set) once the room and the inputs are there.
bool convert_mesh(const FilterParam& param, Reader& reader, Mesh& mesh, Variables& variables,
                  const std::string& prefix, BlockTotals& blocks, Progress& progress, const ProcessGroup& group,
                  OutputSet& set, const std::vector<PassNames>& run_passes) {
  Decomposition dec;
  std::unique_ptr<OutputLayout> layout;
  if (!group.all_ok(set_up_pass(param, reader, blocks, mesh, variables, dec, layout))) return false;

  PassOutput out{mesh,        variables,       dec,           OutputNames{param.out_dir, prefix},
                 param.component, param.file_type, layout->out_num(), param.start_step,
                 param.end_step, {}};
  out.progress = [&progress](int64_t done, int64_t total) { progress.subvolumes(done, total); };
  // The room first: a step range of billions is refused by its count of
  // files before every step's input is looked for.
  if (!group.all_ok(output_fits(param.out_dir, layout->plan(out, blocks)) && step_inputs_exist(param, reader)) ||
      !take_output_set(param, reader, out, blocks, run_passes, set))
    return false;
  out.index_part_fd = set.index_part_fd(prefix);
  const bool ready = write_geometry(*layout, out, blocks, dec, group) && prepare_steps(mesh, variables);
  if (!group.all_ok(ready) || !convert_steps(param, reader, *layout, mesh, variables, out, blocks, progress, group))
    return false;
  if (!blocks.last_block()) return true;
  progress.index_file(out.names.path(out.names.index_name()), variables.m_nsteps, dec.m_nvolumes);
  return true;
}

bool run_pass(const FilterParam& param, Reader& reader, const std::string& prefix, BlockTotals& blocks,
              Progress& progress, const ProcessGroup& group, OutputSet& set,
              const std::vector<PassNames>& run_passes) {
  Mesh mesh;
  Variables variables;
  return group.all_ok(reader.read_mesh(mesh, variables)) &&
         convert_mesh(param, reader, mesh, variables, prefix, blocks, progress, group, set, run_passes);
}

// The output set of a split mesh, taken before the split writes: the
// per-type files of every type present and step, and the passes over them.
bool hold_split(const FilterParam& param, const Reader& reader, const std::array<int64_t, 16>& types,
                OutputSet& set) {
  std::vector<PassNames> passes;
  std::vector<std::string> type_files;
  for (int32_t t = 0; t < static_cast<int32_t>(types.size()); ++t) {
    if (types[t] == 0) continue;
    const FilterParam pass = type_pass_param(param, t);
    passes.push_back(planned_pass(pass, pass.out_prefix, types[t]));
    for (int64_t s = param.start_step; s <= param.end_step; ++s) type_files.push_back(type_file_path(param, t, s));
  }
  return set.form(param, reader, passes, type_files);
}

// The passes of a split mesh, one per element type present in ascending
// order, each over the per-type files of its type.
bool convert_split_types(const FilterParam& param, const std::array<int64_t, 16>& types, Progress& progress,
                         const ProcessGroup& group, OutputSet& set) {
  for (int32_t t = 0; t < static_cast<int32_t>(types.size()); ++t) {
    if (types[t] == 0) {
      filter_message(kRunLog, "m_types[%d]:%lld\n", t, static_cast<long long>(types[t]));
      continue;
    }
    const FilterParam pass = type_pass_param(param, t);
    std::unique_ptr<Reader> reader = make_reader(pass);
    assert(reader != nullptr);  // AVS UCD binary input always has its reader
    BlockTotals one_block;
    if (!group.all_ok(reader->open()) || !run_pass(pass, *reader, pass.out_prefix, one_block, progress, group, set, {}))
      return false;
  }
  return true;
}

// The driver's run over the current block: one pass, one per element type
// of a mesh its reader converts type by type, or the split of a mixed mesh
// and its passes.
bool convert_block(const FilterParam& param, Reader& reader, BlockTotals& blocks, Progress& progress,
                   const ProcessGroup& group, OutputSet& set) {
  log_driver_start(group);
  if (!group.all_ok(reader.open())) return false;
  const std::vector<int32_t> types = reader.element_types();
  std::vector<PassNames> type_passes;
  for (int32_t code : types) {
    type_passes.push_back(
        planned_pass(param, element_type_prefix(code, param.out_prefix), reader.element_count(code)));
  }
  for (int32_t code : types) {
    reader.select_element_type(code);
    if (!run_pass(param, reader, element_type_prefix(code, param.out_prefix), blocks, progress, group, set,
                  type_passes))
      return false;
  }
  if (!types.empty()) return true;

  // A mesh of several element types is split into one data set per type
  // first (always when the parameters ask for it), then converted type by
  // type; any other mesh in one pass.
  Mesh mesh;
  Variables variables;
  const bool split_asked = split_is_asked(param);
  if (!group.all_ok(split_asked ? read_mesh_to_split(reader, mesh, variables) : reader.read_mesh(mesh, variables)))
    return false;
  if (!split_asked && !split_is_needed(param, mesh))
    return convert_mesh(param, reader, mesh, variables, param.out_prefix, blocks, progress, group, set, {});
  // Each process splits the steps it is dealt, which are those its passes
  // convert; the passes start when every process has split its steps.
  TypeSubsets subsets;
  return group.all_ok(reader.check_inputs(mesh) && step_inputs_exist(param, reader) &&
                      prepare_split(param, mesh, variables, subsets)) &&
         hold_split(param, reader, subsets.types, set) &&
         group.all_ok(split_steps(param, reader, mesh, variables, subsets, group.rank(), group.size())) &&
         convert_split_types(param, subsets.types, progress, group, set);
}

}  // namespace

bool prepare_steps(Mesh& mesh, Variables& variables) {
  if (!allocate_step_arrays(mesh, variables)) return false;
  filter_message(kRunLog, "|||| m_nelemcomponents.\n");
  if (variables.m_nelemcomponents > 0 && !set_element_in_node(mesh))
    return fail("set_element_in_node error.\n");
  return true;
}

bool filter_convert(const FilterParam& param, const std::string& param_file, Reader& reader,
                    const ProcessGroup& group, Progress& progress) {
  OutputSet set(param_file, group);
  BlockTotals totals;
  totals.shared = reader.blocks_share_subvolumes();
  totals.nblocks = reader.block_count();
  for (int32_t b = 0; b < totals.nblocks; ++b) {
    reader.select_block(b);
    totals.block = b;
    if (!convert_block(param, reader, totals, progress, group, set)) return false;
  }
  return set.finish();
}
