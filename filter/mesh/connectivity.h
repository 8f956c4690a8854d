// Walking the connectivity of an unstructured mesh element by element.
#pragma once

#include <cstdint>

#include "mesh/conversion_state.h"

// Builds m_conn_offsets for a mesh of mixed types (Fparam.mult_element_type
// set): element e starts at the sum of the node counts, by
// m_elemcoms_table, of the elements before it. Checks every type code
// against the table and the total against m_connectsize. Single-type meshes
// need no table and leave it empty. Returns 0, or 255 after its message.
int build_conn_offsets(FilterContext& ctx);

// First connectivity entry and node count of element e.
inline int64_t element_conn_start(const FilterContext& ctx, int64_t e) {
  return ctx.m_conn_offsets.empty() ? e * ctx.m_elemcoms : ctx.m_conn_offsets[e];
}
inline int32_t element_node_count(const FilterContext& ctx, int64_t e) {
  return ctx.m_conn_offsets.empty()
             ? ctx.m_elemcoms
             : static_cast<int32_t>(ctx.m_conn_offsets[e + 1] - ctx.m_conn_offsets[e]);
}

// Checks that every connectivity entry of every element is a node number
// 1..m_nnodes, so later stages may index with it. A bad entry is reported
// with the first element that holds it; returns 0 or 255.
int check_connections(const FilterContext& ctx);
