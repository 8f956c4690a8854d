/*
 * Checks a mesh's connectivity before other code indexes with it. prepare_connectivity first
 * settles the element count, the type table and the element starts, then walks the corners. The
 * order matters: the walk finds an element through m_conn_offsets or, when that table is empty,
 * through m_elemcoms. A check that fails writes its message to the error log and returns false.
 */
#include "mesh/connectivity.h"

#include <algorithm>
#include <limits>
#include <new>

#include "io/filter_message.h"
#include "mesh/log_texts.h"
#include "io/allocation.h"
#include "mesh/element_types.h"

namespace morv {

bool build_conn_offsets(Mesh& mesh) {
  // The table is empty after a failure as well, so a half-filled one is not taken for a built one.
  // A triangle followed by a hexahedron gives 0, 3, 11.
  mesh.m_conn_offsets.clear();
  if (!mesh.mult_element_type) return true;
  try {
    mesh.m_conn_offsets.resize(static_cast<size_t>(mesh.m_nelements) + 1);
  } catch (const std::bad_alloc&) {
    report_allocation_failure(kConnOffsetsAllocation);
    return false;
  }
  int64_t offset = 0;
  for (int64_t e = 0; e < mesh.m_nelements; ++e) {
    mesh.m_conn_offsets[e] = offset;
    int type = mesh.m_elemtypes[e];
    // Code 15 passes and takes up no entries, as its node count is 0.
    if (type < 0 || type >= 16) {
      filter_message(kErrorLog, kUnknownElementTypeError, static_cast<long long>(e + 1), type);
      mesh.m_conn_offsets.clear();
      return false;
    }
    offset += kUcdNodeCounts[type];
  }
  // The extra entry ends the last element, so every node count is the difference of two
  // neighbouring entries.
  mesh.m_conn_offsets[mesh.m_nelements] = offset;
  if (offset > mesh.m_connectsize || offset > static_cast<int64_t>(mesh.m_connections.size())) {
    filter_message(kErrorLog, kConnectivitySizeError,
                   static_cast<long long>(offset), static_cast<long long>(mesh.m_connectsize));
    mesh.m_conn_offsets.clear();
    return false;
  }
  return true;
}

namespace {

// Fewer elements are checked by one thread: waking the others costs more.
const int64_t kParallelElements = 1 << 14;

// Checks the corners of `count` elements, element_at(0), element_at(1), ...
// in ascending element order, and names the first that has a bad one.
template <class ElementAt>
bool check_corners(const Mesh& mesh, int64_t count, ElementAt element_at) {
  // The entries that all elements need, even when only some are checked: with them present, start
  // + j stays inside the array for any element below m_nelements.
  int64_t needed = mesh.m_conn_offsets.empty() ? mesh.m_nelements * mesh.m_elemcoms
                                              : mesh.m_conn_offsets[mesh.m_nelements];
  if (needed > static_cast<int64_t>(mesh.m_connections.size())) {
    filter_message(kErrorLog, kConnectivitySizeError,
                   static_cast<long long>(needed), static_cast<long long>(mesh.m_connections.size()));
    return false;
  }
  const int32_t* conn = mesh.m_connections.data();
  const int64_t nnodes = mesh.m_nnodes;
  // The reduction keeps the lowest bad index of all threads, so the element reported does not
  // depend on the thread count. The maximum stands for none found.
  int64_t first_bad = std::numeric_limits<int64_t>::max();
#pragma omp parallel for schedule(static) reduction(min : first_bad) if (count >= kParallelElements)
  for (int64_t i = 0; i < count; ++i) {
    const int64_t e = element_at(i);
    int64_t start = element_conn_start(mesh, e);
    int32_t corners = element_node_count(mesh, e);
    for (int32_t j = 0; j < corners; ++j) {
      int32_t node = conn[start + j];
      if (node < 1 || node > nnodes) {
        first_bad = std::min(first_bad, i);
        break;
      }
    }
  }
  if (first_bad == std::numeric_limits<int64_t>::max()) return true;
  // The parallel loop kept only the index, so the corners are walked once more to find the node
  // number for the message.
  const int64_t e = element_at(first_bad);
  int64_t start = element_conn_start(mesh, e);
  int32_t corners = element_node_count(mesh, e);
  for (int32_t j = 0; j < corners; ++j) {
    int32_t node = conn[start + j];
    if (node < 1 || node > nnodes) {
      filter_message(kErrorLog, kNodeNumberError, static_cast<long long>(e + 1), node, static_cast<long long>(nnodes));
      break;
    }
  }
  return false;
}

}  // namespace

bool check_connections(const Mesh& mesh) {
  return check_corners(mesh, mesh.m_nelements, [](int64_t e) { return e; });
}

namespace {

bool element_count_fits(const Mesh& mesh) {
  // Element numbers count from 1 and are stored as int32_t, so the last one, equal to m_nelements,
  // has to fit.
  if (mesh.m_nelements >= 0 && mesh.m_nelements <= std::numeric_limits<int32_t>::max()) return true;
  filter_message(kErrorLog, kElementCountError, static_cast<long long>(mesh.m_nelements));
  return false;
}

}  // namespace

bool element_types_fit(const Mesh& mesh) {
  if (static_cast<int64_t>(mesh.m_elemtypes.size()) >= mesh.m_nelements) return true;
  filter_message(kErrorLog, kElementTypesSizeError,
                 static_cast<long long>(mesh.m_nelements), static_cast<long long>(mesh.m_elemtypes.size()));
  return false;
}

namespace {

// The element count, the type table of a mixed mesh and its element starts.
bool prepare_starts(Mesh& mesh) {
  if (!element_count_fits(mesh) || (mesh.mult_element_type && !element_types_fit(mesh))) {
    return false;
  }
  // An empty table is complete for a single-type mesh but missing for a mixed one. Only the size
  // of an existing table is compared, so code that changes the element types but not their number
  // must clear m_conn_offsets to have it rebuilt.
  const bool starts_fit = mesh.m_conn_offsets.empty()
                              ? !mesh.mult_element_type
                              : static_cast<int64_t>(mesh.m_conn_offsets.size()) == mesh.m_nelements + 1;
  return starts_fit || build_conn_offsets(mesh);
}

}  // namespace

bool prepare_connectivity(Mesh& mesh) {
  return prepare_starts(mesh) && check_connections(mesh);
}

bool prepare_connectivity(Mesh& mesh, const int32_t* elems, int64_t count) {
  // The loop index is a place in elems, not an element; as elems ascends, the lowest bad place is
  // also the lowest bad element.
  return prepare_starts(mesh) && check_corners(mesh, count, [elems](int64_t i) { return int64_t{elems[i]}; });
}

}  // namespace morv
