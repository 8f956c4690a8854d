// The texts that split/ writes to the run log and the error log, and those
// that callers write when a split/ function fails. They make the logs'
// format, which users' scripts and the tests read, so they stay byte for
// byte as they are: texts that name a function which no longer exists, or
// another reader than the one that read the mesh ("read_ucd_ascii_geom"),
// keep that name for the same reason.
#pragma once

namespace morv {

// The mesh read for the split, and a mesh found to mix element types.
inline constexpr char kReadSplitMeshStart[] = "|||| read multi ucd binary data start.\n";
inline constexpr char kReadSplitMeshEnd[] = "|||| read multi ucd binary data end.\n";
inline constexpr char kMixedTypesNotice[] =
    "|||| the elements are of several types: the mesh is split by element type as with "
    "multi_element_type = 1.\n";

// The node sets of the element types.
inline constexpr char kRankElemsReport[] = "|||  rank_elems = %lld\n";
inline constexpr char kProvLenReport[] = "|||  prov_len = %lld\n";
inline constexpr char kMultElementTypeReport[] = "|||  Fparam.mult_element_type   = %d\n";
inline constexpr char kProvLenEReport[] = "|||  prov_len_e = %lld\n";
inline constexpr char kCountInElementsStart[] = "|||  count_in_elements start.\n";
inline constexpr char kElemLoopReport[] = "|||   elem_loop : %7d , subvolume_elems : %7lld\n";
inline constexpr char kCountInElementsEnd[] = "|||  count_in_elements ended.\n";
inline constexpr char kSetElementInNodeStart[] = "|||  set_element_in_node start.\n";
inline constexpr char kSetElementInNodeEnd[] = "|||  set_element_in_node ended.\n";

// The per-type files of each step, and the types a mesh does not have.
inline constexpr char kSplitStepStart[] = "<><> time_step %d start.\n";
inline constexpr char kSplitStepEnd[] = "<><> time_step %d ended.\n";
inline constexpr char kTypeFileNameReport[] = "|||| filename          : %s\n";
inline constexpr char kAbsentTypeReport[] = "m_types[%d]:%lld\n";

// A subset that the caller did not prepare to fit its mesh and step.
inline constexpr char kSubsetNotPreparedError[] = "write_ucdbin: the subset of type %d is not prepared.\n";
inline constexpr char kSubsetNodeIndexError[] = "write_ucdbin: the subset of type %d lists the node index %d.\n";
inline constexpr char kSubsetComponentsError[] = "write_ucdbin: the component tables are not complete.\n";
inline constexpr char kSubsetConnectivityError[] = "write_ucdbin: element %lld has no connectivity.\n";
inline constexpr char kSubsetNodeNumberError[] =
    "write_ucdbin: element %lld has no node number in the subset of type %d.\n";
inline constexpr char kSubsetElementCountError[] =
    "write_ucdbin: the mesh has %lld elements of type %d, not %lld.\n";

// A failed step, named after the function that once did it.
inline constexpr char kReadUcdAsciiGeomError[] = "read_ucd_ascii_geom error.\n";
inline constexpr char kWriteUcdbinError[] = "write_ucdbin error.\n";

// The names that failed allocations give the split's arrays.
inline constexpr char kSubsetElementsAllocation[] = "subset elements";

}  // namespace morv
