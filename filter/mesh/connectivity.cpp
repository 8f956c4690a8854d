#include "mesh/connectivity.h"

#include <algorithm>
#include <limits>
#include <new>

#include "io/filter_message.h"
#include "io/allocation.h"

int build_conn_offsets(FilterContext& ctx) {
  ctx.m_conn_offsets.clear();
  if (!ctx.Fparam.mult_element_type) return 0;
  try {
    ctx.m_conn_offsets.resize(static_cast<size_t>(ctx.m_nelements) + 1);
  } catch (const std::bad_alloc&) {
    report_allocation_failure("m_conn_offsets");
    return 255;
  }
  int64_t offset = 0;
  for (int64_t e = 0; e < ctx.m_nelements; ++e) {
    ctx.m_conn_offsets[e] = offset;
    int type = ctx.m_elemtypes[e];
    if (type < 0 || type >= 16) {
      filter_message(kErrorLog, "element %lld has the unknown element type %d.\n",
                     static_cast<long long>(e + 1), type);
      ctx.m_conn_offsets.clear();
      return 255;
    }
    offset += kUcdNodeCounts[type];
  }
  ctx.m_conn_offsets[ctx.m_nelements] = offset;
  if (offset > ctx.m_connectsize || offset > static_cast<int64_t>(ctx.m_connections.size())) {
    filter_message(kErrorLog, "the elements need %lld connectivity entries, the mesh has %lld.\n",
                   static_cast<long long>(offset), static_cast<long long>(ctx.m_connectsize));
    ctx.m_conn_offsets.clear();
    return 255;
  }
  return 0;
}

int check_connections(const FilterContext& ctx) {
  int64_t needed = ctx.m_conn_offsets.empty() ? ctx.m_nelements * ctx.m_elemcoms
                                              : ctx.m_conn_offsets[ctx.m_nelements];
  if (needed > static_cast<int64_t>(ctx.m_connections.size())) {
    filter_message(kErrorLog, "the elements need %lld connectivity entries, the mesh has %lld.\n",
                   static_cast<long long>(needed), static_cast<long long>(ctx.m_connections.size()));
    return 255;
  }
  const int32_t* conn = ctx.m_connections.data();
  const int64_t nnodes = ctx.m_nnodes;
  int64_t first_bad = std::numeric_limits<int64_t>::max();
#pragma omp parallel for schedule(static) reduction(min : first_bad)
  for (int64_t e = 0; e < ctx.m_nelements; ++e) {
    int64_t start = element_conn_start(ctx, e);
    int32_t count = element_node_count(ctx, e);
    for (int32_t j = 0; j < count; ++j) {
      int32_t node = conn[start + j];
      if (node < 1 || node > nnodes) {
        first_bad = std::min(first_bad, e);
        break;
      }
    }
  }
  if (first_bad == std::numeric_limits<int64_t>::max()) return 0;
  int64_t start = element_conn_start(ctx, first_bad);
  int32_t count = element_node_count(ctx, first_bad);
  for (int32_t j = 0; j < count; ++j) {
    int32_t node = conn[start + j];
    if (node < 1 || node > nnodes) {
      filter_message(kErrorLog,
                     "element %lld uses the node number %d, which is not in 1..%lld.\n",
                     static_cast<long long>(first_bad + 1), node, static_cast<long long>(nnodes));
      break;
    }
  }
  return 255;
}
