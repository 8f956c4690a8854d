// The texts that mesh/ writes to the run log and the error log, and those
// that callers write when a mesh/ function fails. They make the logs'
// format, which users' scripts and the tests read, so they stay byte for
// byte as they are: texts that name a function which no longer exists, or
// misspell one ("connect_osrt", "Trai"), or name another array than the one
// allocated, keep that name for the same reason.
#pragma once

namespace morv {

// Meshes whose sizes, element types or node numbers do not fit together.
inline constexpr char kUnknownElementTypeError[] = "element %lld has the unknown element type %d.\n";
inline constexpr char kConnectivitySizeError[] = "the elements need %lld connectivity entries, the mesh has %lld.\n";
inline constexpr char kNodeNumberError[] = "element %lld uses the node number %d, which is not in 1..%lld.\n";
inline constexpr char kElementCountError[] = "the mesh has %lld elements, not 0 to 2147483647.\n";
inline constexpr char kElementTypesSizeError[] = "the mesh has %lld elements but types for %lld.\n";
inline constexpr char kCoordinatesSizeError[] = "the mesh has %lld nodes but coordinates for %lld.\n";
inline constexpr char kNodeIncidenceError[] = "node %lld is a corner of more than 2147483647 elements.\n";
inline constexpr char kGridNodeCountError[] = "the grid of %lld x %lld x %lld nodes is not 1 to 2147483647 nodes.\n";
inline constexpr char kGridFitError[] = "the grid of %lld nodes does not fit the %lld nodes of the mesh.\n";

// A failed step, named after the function that once did it.
inline constexpr char kConnectOsrtError[] = "connect_osrt error.\n";
inline constexpr char kConnectSortError[] = "connect_sort error.\n";
inline constexpr char kSetElementInNodeError[] = "set_element_in_node error.\n";

// The element counts per type, in ascending type code; the name of each
// code counted (none for the codes left out).
inline constexpr char kElementTypeCountReport[] = "|||| %-8s(type%2d)  : %10lld\n";
inline constexpr const char* kElementTypeCountNames[16] = {
    nullptr,  nullptr, "Trai",   "Quad",     "Tetra",  "Pyramid", "Prism", "Hexa",
    nullptr,  "Trai2", "Quad2",  "Tetra2",   "Pyramid2", "Prism2", "Hexa2", nullptr};

// The box of the nodes, and the nodes found out of order.
inline constexpr char kNodeBoxMaxReport[] = "%s max -> %8.2f, %8.2f, %8.2f\n";
inline constexpr char kNodeBoxMinReport[] = "%s min -> %8.2f, %8.2f, %8.2f\n";
inline constexpr char kMeshNodeBoxPrefix[] = "||||";
inline constexpr char kUnorderedNodeReport[] = "     mids[%10lld]        : %d\n";
inline constexpr char kNodeSearchReport[] = "     Fparam.nodesearch : %d\n";

// The names that failed allocations give the mesh's and the steps' arrays.
inline constexpr char kConnOffsetsAllocation[] = "m_conn_offsets";
inline constexpr char kMeshConnectionsAllocation[] = "m_connections";
inline constexpr char kElemInNodeCountAllocation[] = "m_elem_in_node_count";
inline constexpr char kElemInNodeStartAllocation[] = "m_elem_in_node_start";
inline constexpr char kElemInNodeAllocation[] = "m_elem_in_node";
inline constexpr char kCoordsAllocation[] = "coords";
inline constexpr char kNulldatasAllocation[] = "nulldatas";
inline constexpr char kValueMinAllocation[] = "m_value_min";
inline constexpr char kNulldataAllocation[] = "mt_nulldata";
inline constexpr char kNullflagAllocation[] = "mt_nullflag";
inline constexpr char kValuesAllocation[] = "values";

}  // namespace morv
