// Connectivity given as node ids, turned into node numbers.
#pragma once

#include "mesh/mesh.h"

namespace morv {

// Every connectivity entry holds a node id: it becomes the number (from 1)
// of the first node with that id, 0 when no node has it (the decomposition
// rejects 0). Clears mesh.nodesearch. False after "can not allocate
// memory(m_connections).\n" and the caller's "connect_osrt error.\n".
[[nodiscard]] bool node_search(Mesh& mesh);

}  // namespace morv
