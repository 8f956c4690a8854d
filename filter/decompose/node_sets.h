// Node sets of the sub-volumes and their local numbering.
#pragma once

#include <cstdint>
#include <vector>

#include "decompose/decomposition.h"
#include "mesh/mesh.h"

namespace morv {

// The node-set phase for all sub-volumes at once: the same arrays as
// counting each sub-volume in ascending order with the running offsets.
// Fills m_nodes_per_subvolume, m_conns_per_subvolume, m_subvolume_nodes and
// m_subvolume_trans (grown through realloc_work when the total passes
// prov_len) and m_subvolume_elems (the element lists one after the other);
// `rank_nodes` and `rank_elems` receive the totals. Each sub-volume's nodes
// are listed in ascending node order and numbered 1, 2, ... in that order;
// no mark per mesh node is needed. The cost follows the connectivity of
// each sub-volume, not the mesh size.
// False after the messages of bad input or a failed growth.
[[nodiscard]] bool count_in_subvolumes(Mesh& mesh, Decomposition& dec, int64_t& rank_nodes, int64_t& rank_elems);

// Resizes m_subvolume_nodes, then m_subvolume_trans, to exactly n entries
// (keeping their contents) and sets prov_len to n. False after
// "can not allocate memory(m_subvolume_nodes).\n" or the same for
// m_subvolume_trans.
[[nodiscard]] bool realloc_work(Decomposition& dec, int64_t n);

// nodes_trans[m_subvolume_nodes[offset + i]] = m_subvolume_trans[offset + i]
// for i < count: the local number of every node of one sub-volume.
// False after a message when the entries are not in the lists.
[[nodiscard]] bool set_node_in_subvolume(const Decomposition& dec, int64_t count, int64_t offset,
                                         std::vector<int32_t>& nodes_trans);

// The node set of the elements of type code `type` (the element-type
// split), written at node_offset like a sub-volume's, growing the lists
// when needed; logs the five "||<> ..." lines. False after a message.
[[nodiscard]] bool count_in_elements(Mesh& mesh, Decomposition& dec, int type, int64_t& nelems, int64_t& nnodes,
                                     int64_t& nconns, int64_t node_offset);

}  // namespace morv
