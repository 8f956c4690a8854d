/*
 * Turns the connectivity around, from the nodes of each element to the elements at each node, as a
 * parallel counting sort: count the corners per node, sum the counts into starts, place the
 * element numbers, sort each run. prepare_connectivity has to come first, because the passes index
 * with the node numbers without checking them.
 */
#include "mesh/incidence.h"

#include <algorithm>
#include <limits>
#include <vector>

#include "io/allocation.h"
#include "io/filter_message.h"
#include "mesh/log_texts.h"
#include "mesh/connectivity.h"

namespace morv {

namespace {

const int64_t kInt32Max = std::numeric_limits<int32_t>::max();

}  // namespace

bool set_element_in_node(Mesh& mesh) {
  if (!prepare_connectivity(mesh)) return false;
  const int64_t nnodes = std::max<int64_t>(mesh.m_nnodes, 0);
  const int64_t nelements = mesh.m_nelements;
  std::vector<int32_t> fill;
  // The counts and fill are only incremented below, so both must start as zeros. The start of the
  // element one past the last is the total number of corners.
  if (!allocate_array(mesh.m_elem_in_node_count, nnodes, kElemInNodeCountAllocation) ||
      !allocate_array(mesh.m_elem_in_node_start, nnodes, kElemInNodeStartAllocation) ||
      !allocate_array(mesh.m_elem_in_node, element_conn_start(mesh, nelements), kElemInNodeAllocation) ||
      !allocate_array(fill, nnodes, kElemInNodeAllocation)) {
    return false;
  }
  const int32_t* conn = mesh.m_connections.data();
  int32_t* count = mesh.m_elem_in_node_count.data();
  int64_t too_many = -1;  // a node with more incidences than int32 counts
#pragma omp parallel for schedule(static)
  for (int64_t e = 0; e < nelements; ++e) {
    const int32_t* corner = conn + element_conn_start(mesh, e);
    for (int32_t j = 0; j < element_node_count(mesh, e); ++j) {
      int32_t before;
#pragma omp atomic capture
      before = count[corner[j] - 1]++;
      if (before == kInt32Max) {
#pragma omp atomic write
        too_many = corner[j];
      }
    }
  }
  if (too_many >= 0) {
    filter_message(kErrorLog, kNodeIncidenceError, static_cast<long long>(too_many));
    return false;
  }
  int64_t running = 0;
  for (int64_t v = 0; v < nnodes; ++v) {
    // Counts of 2, 0 and 3 give the starts 0, 2 and 2; a node without elements has an empty run.
    mesh.m_elem_in_node_start[v] = running;
    running += count[v];
  }
  // Every corner takes the next free place in its node's run, in no fixed
  // order across threads; sorting each run then lists its elements in
  // ascending order, exactly as one pass in element order would.
  const int64_t* start = mesh.m_elem_in_node_start.data();
  int32_t* elems = mesh.m_elem_in_node.data();
#pragma omp parallel for schedule(static)
  for (int64_t e = 0; e < nelements; ++e) {
    const int32_t* corner = conn + element_conn_start(mesh, e);
    for (int32_t j = 0; j < element_node_count(mesh, e); ++j) {
      const int32_t node = corner[j] - 1;
      int32_t at;
#pragma omp atomic capture
      // Reading the old value and incrementing it are one atomic step, so two threads at the same
      // node get different places.
      at = fill[node]++;
      elems[start[node] + at] = static_cast<int32_t>(e + 1);
    }
  }
#pragma omp parallel for schedule(static)
  // The runs do not overlap, so each can be sorted by any thread without locking.
  for (int64_t v = 0; v < nnodes; ++v) std::sort(elems + start[v], elems + start[v] + count[v]);
  return true;
}

}  // namespace morv
