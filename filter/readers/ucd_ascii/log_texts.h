// The texts that the UCD ASCII reader writes to the run log and the error
// log, and those that callers write when one of its functions fails. They
// make the logs' format, which users' scripts and the tests read, so they
// stay byte for byte as they are: texts that name a function which no
// longer exists or another reader's function ("read_ucdbin_geom"), an
// array by another name, or are worded oddly, keep that for the same
// reason.
#pragma once

namespace morv {

// A failed step, named after the function that once did it.
inline constexpr char kInpReadUcdInpFileError[] = "read_ucd_inp_file error.\n";
inline constexpr char kInpReadUcdbinGeomError[] = "read_ucdbin_geom error.\n";
inline constexpr char kInpReadUcdbinDataError[] = "read_ucdbin_data error.\n";

// The start and the end of the mesh read, and its counts.
inline constexpr char kInpInputReport[] = "|||| Fparam.ucd_inp : %s, m_multi_element : %d\n";
inline constexpr char kInpMeshReadStartReport[] = "||   read ucd ascii data start.\n";
inline constexpr char kInpMeshReadEndReport[] = "||   read ucd ascii data  end.\n";
inline constexpr char kInpElementsReport[] = "|||| m_nelements       : %10lld\n";
inline constexpr char kInpConnectsizeReport[] = "|||| m_connectsize     : %10lld\n";

// A file that can not be opened, is of another kind or does not fit the
// parameters.
inline constexpr char kInpOpenError[] = "Can't open file : %s\n";
inline constexpr char kInpBinaryListError[] = "Not support ucd-binary by avsinp-file : %s\n";
inline constexpr char kInpOneStepError[] =
    "can not read %s: the file holds one step, so start_step (%lld) and end_step (%lld) must be equal.\n";
inline constexpr char kInpStepNotFoundError[] = "can not read %s: no line holds %s.\n";
inline constexpr char kInpTooFewBytesError[] = "can not read %s: %lld bytes are too few for %lld %s.\n";
inline constexpr char kInpStepLayoutError[] =
    "can not read %s: step %d has %d node and %d element values, the first step %d and %d.\n";

// A file that ends early, and a line that is wrong, with what is wrong
// with it.
inline constexpr char kInpEndsBeforeError[] = "can not read %s: the file ends before %s.\n";
inline constexpr char kInpBadLineError[] = "can not read %s: line %lld: %s.\n";
inline constexpr char kInpLineTooLongProblem[] = "%s is longer than %d characters";
inline constexpr char kInpTooFewFieldsProblem[] = "%s has %d fields, %d needed";
inline constexpr char kInpIntegerRangeProblem[] = "%s does not fit a 32-bit integer";
inline constexpr char kInpCountRangeProblem[] = "the %s count %s is not in 0..%d";
inline constexpr char kInpCellFieldsProblem[] = "element line %lld has %d fields, %d needed for its cell %s";
inline constexpr char kInpNodeIdRangeProblem[] = "the node id %s does not fit a 32-bit integer";
inline constexpr char kInpComponentCountProblem[] = "%s component count %s is not 1 or more";
inline constexpr char kInpHeaderFieldsProblem[] = "%s has %d fields, %lld needed";
inline constexpr char kInpVeclenProblem[] = "the veclen %s is not 1 or more";
inline constexpr char kInpVeclenSumProblem[] = "the %s veclens add up to %lld, the block has %d %s values";
inline constexpr char kInpStepCountMissingProblem[] = "the step count is missing";
inline constexpr char kInpBlockSizeProblem[] = "the block has %lld nodes and %lld elements, the mesh %lld and %lld";

// The lines and counts that the texts above name; "%s %lld" numbers a
// line, the formats take "node" or "element".
inline constexpr char kInpNumberedLine[] = "%s %lld";
inline constexpr char kInpStepCountLine[] = "the step count";
inline constexpr char kInpModeLine[] = "the mode line";
inline constexpr char kInpCountLine[] = "the count line";
inline constexpr char kInpKindsLine[] = "the kinds line";
inline constexpr char kInpNodeLine[] = "node line";
inline constexpr char kInpElementLine[] = "element line";
inline constexpr char kInpMeshLine[] = "mesh line";
inline constexpr char kInpDataHeaderLine[] = "the %s data header";
inline constexpr char kInpLabelLine[] = "%s label";
inline constexpr char kInpValueLine[] = "%s value line";
inline constexpr char kInpMeshLines[] = "node and element lines";
inline constexpr char kInpNodeValueLines[] = "node value lines";
inline constexpr char kInpElementValueLines[] = "element value lines";
inline constexpr char kInpNode[] = "node";
inline constexpr char kInpElement[] = "element";
inline constexpr char kInpNodeData[] = "node data";
inline constexpr char kInpCellData[] = "cell data";
inline constexpr char kInpNodeKind[] = "node kind";
inline constexpr char kInpElementKind[] = "element kind";

// The names that failed allocations give the reader's arrays.
inline constexpr char kInpIdsAllocation[] = "m_ids";
inline constexpr char kInpCoordsAllocation[] = "m_coords";
inline constexpr char kInpConnectionsAllocation[] = "m_connections";
inline constexpr char kInpElemidsAllocation[] = "m_elemids";
inline constexpr char kInpElementValuesAllocation[] = "element values";

}  // namespace morv
