/*
 * Translates the connectivity from node ids to node numbers through a sorted lookup table, filling
 * a separate array in parallel.
 */
#include "mesh/node_search.h"

#include <new>
#include <vector>

#include "io/allocation.h"
#include "io/filter_message.h"
#include "mesh/log_texts.h"
#include "mesh/node_id_lookup.h"

namespace morv {

bool node_search(Mesh& mesh) {
  std::vector<int32_t> numbers;
  try {
    NodeIdLookup lookup(mesh.m_ids.data(), mesh.m_nnodes, NodeIdLookup::kFirstWins);
    numbers.resize(mesh.m_connections.size());
    const int32_t* ids = mesh.m_connections.data();
    const int64_t count = static_cast<int64_t>(numbers.size());
#pragma omp parallel for schedule(static)
    for (int64_t i = 0; i < count; ++i) numbers[i] = lookup.number(ids[i]);
  } catch (const std::bad_alloc&) {
    report_allocation_failure(kMeshConnectionsAllocation);
    filter_message(kErrorLog, kConnectOsrtError);
    return false;
  }
  // Swapped in only once every entry is translated, so a failed allocation leaves the connectivity
  // and the nodesearch flag as they were.
  mesh.m_connections.swap(numbers);
  mesh.nodesearch = false;
  return true;
}

}  // namespace morv
