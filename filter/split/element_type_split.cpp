#include "split/element_type_split.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <vector>

#include "decompose/log_texts.h"
#include "decompose/node_sets.h"
#include "io/allocation.h"
#include "io/filter_message.h"
#include "mesh/incidence.h"
#include "mesh/log_texts.h"
#include "mesh/node_search.h"
#include "mesh/step_values.h"
#include "readers/ucd_binary/ucd_binary_reader.h"
#include "split/log_texts.h"
#include "split/ucd_binary_writer.h"
#include "writers/layouts.h"
#include "writers/log_texts.h"
#include "writers/output_space.h"

namespace morv {

namespace {

const int32_t kTypeIndices = 16;

bool fail(const char* line) {
  filter_message(kErrorLog, "%s", line);
  return false;
}

// The node set of every type index, laid out one after the other like the
// node sets of sub-volumes, with the element and node count of each index.
bool count_types(Mesh& mesh, Decomposition& dec) {
  int64_t rank_elems = 0;
  for (int64_t count : mesh.m_types) rank_elems += count;
  filter_message(kRunLog, kRankElemsReport, static_cast<long long>(rank_elems));
  if (!allocate_array(dec.m_elems_per_subvolume, kTypeIndices, kElemsPerSubvolumeAllocation) ||
      !allocate_array(dec.m_nodes_per_subvolume, kTypeIndices, kNodesPerSubvolumeAllocation)) {
    return false;
  }
  // A first guess at the node lists; count_in_elements grows them as needed.
  dec.prov_len = mesh.m_nnodes / 16 * 2;
  filter_message(kRunLog, kProvLenReport, static_cast<long long>(dec.prov_len));
  if (!allocate_array(dec.m_subvolume_nodes, dec.prov_len, kSubvolumeNodesAllocation) ||
      !allocate_array(dec.m_subvolume_trans, dec.prov_len, kSubvolumeTransAllocation)) {
    return false;
  }
  dec.prov_len_e = rank_elems;
  filter_message(kRunLog, kMultElementTypeReport, mesh.mult_element_type);
  filter_message(kRunLog, kProvLenEReport, static_cast<long long>(dec.prov_len_e));

  filter_message(kRunLog, kCountInElementsStart);
  int64_t node_offset = 0;
  for (int32_t t = 0; t < kTypeIndices; ++t) {
    int64_t nelems = 0;
    int64_t nnodes = 0;
    int64_t nconns = 0;
    if (!count_in_elements(mesh, dec, t, nelems, nnodes, nconns, node_offset)) {
      return fail(kCountInSubvolumeError);
    }
    filter_message(kRunLog, kElemLoopReport, t, static_cast<long long>(nelems));
    // Both fit: the mesh has at most 2^31 - 1 elements and nodes.
    dec.m_elems_per_subvolume[t] = static_cast<int32_t>(nelems);
    dec.m_nodes_per_subvolume[t] = static_cast<int32_t>(nnodes);
    node_offset += nnodes;
  }
  filter_message(kRunLog, kCountInElementsEnd);
  return true;
}

// The arrays the step reads fill, and the elements at each node when
// element values are averaged onto the nodes.
bool prepare_steps(const FilterParam& param, Mesh& mesh, Variables& variables) {
  variables.m_nsteps = static_cast<int32_t>(param.end_step - param.start_step + 1);
  if (!allocate_step_arrays(mesh, variables)) return false;
  if (variables.m_nelemcomponents <= 0) return true;
  filter_message(kRunLog, kSetElementInNodeStart);
  if (!set_element_in_node(mesh)) return fail(kSetElementInNodeError);
  filter_message(kRunLog, kSetElementInNodeEnd);
  return true;
}

// The element records of every type present, the same in all its files:
// the type's nodes numbered in turn, its elements gathered with those
// numbers.
bool gather_types(const Mesh& mesh, const Decomposition& dec,
                  std::array<UcdSubsetElements, kTypeIndices>& elements) {
  std::vector<int32_t> nodes_trans;
  if (!allocate_array(nodes_trans, mesh.m_nnodes, kNodesTransAllocation)) return false;
  int64_t node_offset = 0;
  for (int32_t t = 0; t < kTypeIndices; ++t) {
    const int64_t nnodes = dec.m_nodes_per_subvolume[t];
    if (!set_node_in_subvolume(dec, nnodes, node_offset, nodes_trans)) {
      return fail(kSetNodeInSubvolumeError);
    }
    if (mesh.m_types[t] != 0 &&
        !gather_subset_elements(mesh, nodes_trans, t, dec.m_elems_per_subvolume[t], nnodes, elements[t])) {
      return fail(kWriteUcdbinError);
    }
    // The next type's elements must not find this type's numbers.
    for (int64_t i = 0; i < nnodes; ++i) nodes_trans[dec.m_subvolume_nodes[node_offset + i]] = 0;
    node_offset += nnodes;
  }
  return true;
}

// The title and the time of the step read last: those of an AVS UCD
// binary step; other steps have none.
UcdTitle step_title(const StepSource& steps) {
  const auto* binary = dynamic_cast<const UcdBinaryReader*>(&steps);
  if (binary == nullptr) return {};
  return binary->state();
}

// One step: its values, then the file of every type present.
bool split_step(const FilterParam& param, StepSource& steps, Mesh& mesh, Variables& variables,
                const Decomposition& dec, const std::array<UcdSubsetElements, kTypeIndices>& elements,
                int32_t step) {
  filter_message(kRunLog, kSplitStepStart, step);
  if (!steps.read_step(step, mesh, variables)) return false;
  const UcdTitle title = step_title(steps);
  const UcdSubsetSource source{mesh, variables, dec.m_subvolume_nodes};
  int64_t node_offset = 0;
  for (int32_t t = 0; t < kTypeIndices; ++t) {
    if (mesh.m_types[t] != 0 && !write_ucdbin(source, elements[t], title, param, step, node_offset)) {
      return fail(kWriteUcdbinError);
    }
    node_offset += dec.m_nodes_per_subvolume[t];
  }
  filter_message(kRunLog, kSplitStepEnd, step);
  return true;
}

// Room in out_dir for the files of every type present and step.
bool type_files_fit(const FilterParam& param, const Variables& variables, const TypeSubsets& subsets) {
  const double steps = static_cast<double>(param.end_step - param.start_step + 1);
  double files = 0;
  double bytes = 0;
  for (int32_t t = 0; t < kTypeIndices; ++t) {
    if (subsets.types[t] == 0) continue;
    files += steps;
    bytes += steps * static_cast<double>(ucdbin_file_bytes(subsets.elements[t], variables));
  }
  return output_fits(param.out_dir, plan_of(files, bytes));
}

}  // namespace

bool read_mesh_to_split(MeshSource& source, Mesh& mesh, Variables& variables) {
  filter_message(kRunLog, kReadSplitMeshStart);
  if (!source.read_mesh(mesh, variables)) return fail(kReadUcdAsciiGeomError);
  filter_message(kRunLog, kReadSplitMeshEnd);
  return true;
}

bool prepare_split(const FilterParam& param, Mesh& mesh, Variables& variables, TypeSubsets& subsets) {
  std::copy(std::begin(mesh.m_types), std::end(mesh.m_types), subsets.types.begin());
  if (mesh.nodesearch == 1 && !node_search(mesh)) return fail(kConnectSortError);
  // The room before the arrays of every step.
  return count_types(mesh, subsets.dec) && gather_types(mesh, subsets.dec, subsets.elements) &&
         type_files_fit(param, variables, subsets) && prepare_steps(param, mesh, variables);
}

bool split_steps(const FilterParam& param, StepSource& steps, Mesh& mesh, Variables& variables,
                 const TypeSubsets& subsets, int process, int processes) {
  assert(process >= 0 && process < processes);
  bool split = true;
  for (int64_t s = param.start_step + process; split && s <= param.end_step; s += processes)
    split = split_step(param, steps, mesh, variables, subsets.dec, subsets.elements, static_cast<int32_t>(s));
  // The passes start afresh and read only the files written here.
  mesh = Mesh();
  variables = Variables();
  return split;
}

}  // namespace morv
