// The texts that writers/ writes to the run log, the error log and the
// console, and those that callers write when a writers/ function fails.
// They make the logs' format, which users' scripts and the tests read, so
// they stay byte for byte as they are: texts that name a function which no
// longer exists (the "_multi" writers, "write_value_per_vol"), or another
// array than the one allocated, keep that name for the same reason.
#pragma once

namespace morv {

// The start and the end of a layout's geometry.
inline constexpr char kSubvolumeFilesStartReport[] = "|||| output (file_type=0) start.\n";
inline constexpr char kSubvolumeFilesEndReport[] = "|||| output (file_type=0) end.\n";
inline constexpr char kGroupedStartReport[] = "|||| output (file_type=1) start.\n";
inline constexpr char kGroupedEndReport[] = "|||| output (file_type=1) end.\n";
inline constexpr char kJoinedStartReport[] = "|||| output (file_type=2) start.\n";
inline constexpr char kJoinedEndReport[] = "|||| output (file_type=2) end.\n";

// A sub-volume's step in the layout of sub-volume files.
inline constexpr char kVolumeLoopReport[] = " ||| volm_loop    : %d\n";
inline constexpr char kSubvolumeIdReport[] = " ||| subvolume_id : %d\n";
inline constexpr char kSubvolumeElemsReport[] = " |||  subvolume_elems : %lld\n";
inline constexpr char kSubvolumeNodesReport[] = " |||  subvolume_nodes : %lld\n";
inline constexpr char kSubvolumeConnsReport[] = " |||  subvolume_conns : %lld\n";

// The index file's boxes and value ranges as they are written.
inline constexpr char kAllBoxReport[] = "all min-max\n";
inline constexpr char kLeafBoxReport[] = "min-max %04lld:\n";
inline constexpr char kRangeStepReport[] = "step:%i\n";
inline constexpr char kNullDataReport[] = "flag :  %19d, data : %20.12f\n";
inline constexpr char kValueRangeReport[] = "[%i] maxv : %20.12f, minv : %20.12f\n";

// The steps of a data set of several blocks.
inline constexpr char kIndexMeshFreedReport[] = "write_qvi_multi ONE TIME FREE\n";
inline constexpr char kIndexValuesReport[] = "Write_qvi_value %s.\n";
inline constexpr char kIndexValuesFreedReport[] = "write_qvi_value_multi ONE TIME FREE\n";
inline constexpr char kDescriptorsFreedReport[] = "write_kvsml_xmls_multi ONE TIME FREE\n";
inline constexpr char kJoiningBlocksReport[] = "Concatenating multi grid components...\n";

// More group files asked for than there are sub-volumes (a notice: run log
// and console).
inline constexpr char kGroupCountNotice[] =
    "file_number = %lld is more than the %d sub-volumes: %d group files are written, one per sub-volume.\n";

// Output that can not be written.
inline constexpr char kNegativeGroupCountError[] = "file_number %lld is negative.\n";
inline constexpr char kOutputSpaceError[] =
    "the output needs %lld files and %llu bytes of %llu-byte blocks (%lld bytes, rounded up per file), but %s has "
    "room for %llu files and %llu bytes of free blocks.\n";

// A failed step, named after the function that once did it.
inline constexpr char kWriteGeomError[] = "write_geom error.\n";
inline constexpr char kWriteKvsmlXmlsError[] = "write_kvsml_xmls error.\n";
inline constexpr char kWriteKvsmlValueError[] = "write_kvsml_value error.\n";
inline constexpr char kWriteValuePerVolError[] = "write_value_per_vol error.\n";
inline constexpr char kWriteQviError[] = "write_qvi error.\n";
inline constexpr char kWriteQviValueError[] = "write_qvi_value error.\n";

// An index file that is read back: one that can not be opened, one that is
// not an index file and why, and the parts that a short file ends before.
inline constexpr char kNotIndexFileError[] = "%s is not an index file: %s.\n";
inline constexpr char kShorterThanHeader[] = "it is shorter than its header";
inline constexpr char kVolumeCountOutOfRange[] = "its sub-volume count is out of range";
inline constexpr char kKindsOrStepsOutOfRange[] = "its kind count or step range is out of range";
inline constexpr char kLayoutOrGroupsOutOfRange[] = "its layout or group count is out of range";
inline constexpr char kElementTypeOutOfRange[] = "its element type is out of range";
inline constexpr char kEndsInsideVolumePart[] = "it ends inside its sub-volume part";
inline constexpr char kNegativeVolumeCount[] = "a sub-volume count is negative";
inline constexpr char kIncompleteValueRanges[] = "its value ranges are incomplete";
inline constexpr char kIndexHeaderPart[] = "the header";
inline constexpr char kIndexBoxPart[] = "the box";
inline constexpr char kIndexNodeCountsPart[] = "the node counts";
inline constexpr char kIndexElementCountsPart[] = "the element counts";
inline constexpr char kIndexBoxesPart[] = "the sub-volume boxes";
inline constexpr char kIndexRangesPart[] = "the value ranges";

// The part of a step's temporary files that a short file ends before.
inline constexpr char kBlocksBeforePart[] = "the values of the blocks before";

// The names that failed allocations give the writers' arrays.
inline constexpr char kGroupsAllocation[] = "m_vol_num";
inline constexpr char kNodesTransAllocation[] = "m_nodes_trans";
inline constexpr char kSubvolumeCoordAllocation[] = "m_subvolume_coord";
inline constexpr char kSubvolumeConnectAllocation[] = "m_subvolume_connect";
inline constexpr char kSubvolumeValueAllocation[] = "m_subvolume_value";
inline constexpr char kSubvolumeOutputAllocation[] = "sub-volume output";

}  // namespace morv
