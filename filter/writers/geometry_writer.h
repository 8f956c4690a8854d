// Coordinates and local connectivity of one sub-volume.
#pragma once

#include <cstdint>

#include "mesh/conversion_state.h"

// Sizes m_subvolume_coord (3 × nnodes) and m_subvolume_connect (nconns)
// for one sub-volume; false after "can not allocate memory(m_subvolume_connect).\n".
bool allocate_geometry_buffers(FilterContext& ctx, int64_t nnodes, int64_t nconns);

// Fills m_subvolume_coord with the coordinates of the sub-volume's nodes in
// local order and m_subvolume_connect with its connectivity in local
// numbers from 0 (m_nodes_trans must hold the sub-volume's numbering). The
// buffers must have been sized by allocate_geometry_buffers. Always 0.
int set_geom(FilterContext& ctx, int32_t leaf, int64_t nnodes, int64_t nelems,
             int64_t node_offset, int64_t elem_offset);

// Writes "out_prefix_NNNNNNN_MMMMMMM_coord.dat" and "..._connect.dat" of
// sub-volume `number` (from 1) of `nvolumes`. A sub-volume without nodes
// gets two empty files. 0, or 255 after its message.
int write_geom(FilterContext& ctx, int32_t number, int32_t nvolumes, int32_t leaf,
               int64_t nelems, int64_t nnodes, int64_t node_offset, int64_t elem_offset);

// Connectivity entries of the sub-volume's elements.
int64_t subvolume_conn_count(const FilterContext& ctx, int64_t nelems, int64_t elem_offset);
