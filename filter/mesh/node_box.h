// The box around the nodes of a mesh, and the node-id order check.
#pragma once

#include <cstdint>

#include "mesh/mesh.h"

// Box of the first `nnodes` nodes of `coords` (x, y, z per node): from node
// 0 on, a strictly smaller or larger coordinate moves a side. Leaves min and
// max as they are when there are no nodes. The same box, down to the sign
// of a zero, for any number of threads.
void node_box(const float* coords, int64_t nnodes, float min[3], float max[3]);

// "<prefix> max -> x, y, z" and "<prefix> min -> x, y, z" in the run log.
void log_node_box(const char* prefix, const float min[3], const float max[3]);

// m_min / m_max over all nodes, logged with the prefix "||||".
void set_node_box(Mesh& mesh);

// Index of the first node whose id is not its position + 1, or -1.
int64_t first_unordered_node(const int32_t* ids, int64_t nnodes);

// The node-id check of the mesh readers: at the first node whose id is not
// its position + 1, sets mesh.nodesearch and logs that node. Ids 1..N in
// order leave mesh.nodesearch as it is.
void check_node_order(Mesh& mesh);
