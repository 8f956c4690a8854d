// The texts that decompose/ writes to the run log and the error log, and
// those that callers write when a decompose/ function fails. They make the
// logs' format, which users' scripts and the tests read, so they stay byte
// for byte as they are: texts that name a function which no longer exists,
// or another array than the one allocated, keep that name for the same
// reason.
#pragma once

namespace morv {

// An octree, a distribution or node lists that do not fit the mesh.
inline constexpr char kOctreeDepthError[] = "the octree depth %lld is not in 0..%lld.\n";
inline constexpr char kOctreeFitError[] = "the octree of %lld nodes does not fit depth %lld with %d sub-volumes.\n";
inline constexpr char kElementWithoutNodesError[] = "element %lld has no nodes.\n";
inline constexpr char kGridCellCountError[] = "the grid has %lld cells, the mesh %lld elements.\n";
inline constexpr char kCellCornerCountError[] = "the grid has %lld cells but first corners for %lld.\n";
inline constexpr char kCellCornerError[] =
    "cell %lld starts at node %d, which puts corners outside the %lld grid nodes.\n";
inline constexpr char kElementListsError[] = "the element lists of the %d sub-volumes do not fit the %lld elements.\n";
inline constexpr char kSubvolumeConnectionsError[] = "sub-volume %lld has more than 2147483647 connectivity entries.\n";
inline constexpr char kNodeEntriesError[] = "the node entries %lld to %lld are not in the sub-volume node lists.\n";
inline constexpr char kNodeOffsetError[] = "the node offset %lld is negative.\n";

// A failed step, named after the function that once did it.
inline constexpr char kCreateTreeStructError[] = "create_tree_struct error.\n";
inline constexpr char kDistributionStructureError[] = "distribution_structure error.\n";
inline constexpr char kDistributionUnstructureError[] = "distribution_unstructure error.\n";
inline constexpr char kCountInSubvolumeError[] = "count_in_subvolume error.\n";
inline constexpr char kSetNodeInSubvolumeError[] = "set_node_in_subvolume error.\n";
inline constexpr char kReallocWorkError[] = "realloc_work error.\n";

// The node set of one element type.
inline constexpr char kTypeCodeReport[] = "||<> elem_id      .: %5d\n";
inline constexpr char kTypeNodeCountReport[] = "||<> node_num     .: %5lld\n";
inline constexpr char kTypeNodesReport[] = "||<> nodes    / all nodes    : %9lld / %9lld\n";
inline constexpr char kTypeElementsReport[] = "||<> elements / all elements : %9lld / %9lld\n";
inline constexpr char kTypeConnectionsReport[] = "||<> subconnnum              : %9lld      \n";

// A depth that leaves most sub-volumes empty (a notice: run log and console).
inline constexpr char kEmptySubvolumesNotice[] =
    "%lld of the %lld sub-volumes are empty; n_layer = %lld is the deepest octree at which at most half of "
    "the sub-volumes would be empty.\n";

// The names that failed allocations give the decomposition's arrays.
inline constexpr char kTreeAllocation[] = "tree";
inline constexpr char kOctreeAllocation[] = "m_octree";
inline constexpr char kConnectionsAllocation[] = "connections";
inline constexpr char kSubvolumeElistAllocation[] = "m_subvolume_elist";
inline constexpr char kElemsPerSubvolumeAllocation[] = "m_elems_per_subvolume";
inline constexpr char kNodesPerSubvolumeAllocation[] = "m_nodes_per_subvolume";
inline constexpr char kSubvolumeNodesAllocation[] = "m_subvolume_nodes";
inline constexpr char kSubvolumeTransAllocation[] = "m_subvolume_trans";
inline constexpr char kSubvolumeElemsAllocation[] = "m_subvolume_elems";

}  // namespace morv
