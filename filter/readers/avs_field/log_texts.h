// The texts that the AVS field reader writes to the run log, the error log
// and the console, and those that its caller writes when one of its steps
// fails. They make the logs' format, which users' scripts and the tests
// read, so they stay byte for byte as they are: texts that name a function
// which no longer exists or another one than the one that failed
// ("filter_binary", "read_variables_per_step"), or that are worded oddly
// ("Not support", "struct grid.)."), keep that for the same reason.
#pragma once

namespace morv {

// Description lines the reader does not take; report_line adds the line
// and the file to each of the kLine... texts.
inline constexpr char kDescriptionLineError[] = "%s in line %lld of %s.\n";
inline constexpr char kAsciiFileTypeError[] = "Not support file_type=ascii .\n";
inline constexpr char kUnformattedFileTypeError[] = "Not support file_type=unformatted .\n";
inline constexpr char kRepeatBlockEndError[] =
    "can not read %s: the repeat block that begins in line %lld ends before its EOT line.\n";
inline constexpr char kLineResizeError[] = "%s = %lld comes after the step table was made for %s = %lld";
inline constexpr char kLineWordLengthError[] = "%s word \"%s\" is longer than %zu characters";
inline constexpr char kLineTableSizesError[] =
    "the step table needs nstep >= 1, nspace 1 to 3 and veclen >= 1, not nstep = %lld, nspace = %lld, "
    "veclen = %lld";
inline constexpr char kLineTableEntriesError[] =
    "nstep = %lld with nspace = %lld and veclen = %lld makes a step table of more than %lld entries";
inline constexpr char kLineComponentError[] = "%s %d is not a component 1 to %lld";
inline constexpr char kLineStepError[] = "step %lld is beyond the %zu steps of the step table";
inline constexpr char kLineSkipError[] = "skip=%d is negative";
inline constexpr char kLineStrideError[] = "stride=%lld is below 1";
// The description's words as those texts name them.
inline constexpr char kNstepWord[] = "nstep";
inline constexpr char kNspaceWord[] = "nspace";
inline constexpr char kVeclenWord[] = "veclen";
inline constexpr char kDataWord[] = "data";
inline constexpr char kFieldWord[] = "field";
inline constexpr char kFiletypeWord[] = "filetype";
inline constexpr char kCoordWord[] = "coord";
inline constexpr char kVariableWord[] = "variable";

// Grids and step ranges a description can not give.
inline constexpr char kDimensionError[] = "Not support dimension : %lld\n";
inline constexpr char kMissingDimError[] = "the description gives no dim%d, which a grid of ndim %lld needs.\n";
inline constexpr char kDimSizeError[] = "dim%d = %lld: a grid needs at least one point along each axis.\n";
inline constexpr char kGridNodesError[] = "a grid of %lld x %lld x %lld points has more than %d nodes.\n";
inline constexpr char kVeclenError[] = "veclen = %lld: a grid needs at least one value component.\n";
inline constexpr char kStepTableRangeError[] =
    "steps %lld to %lld need %lld steps of values, but the step table of %s has %lld.\n";

// Coordinate and value files the description does not name, or that can
// not be read.
inline constexpr char kNoCoordFileError[] = "the description gives no file for coord %d.\n";
inline constexpr char kNoStepCoordFilesError[] = "the description gives no coordinate files for step 0.\n";
inline constexpr char kDataTypeError[] = "data = %s is not byte, short, integer, float or double.\n";
inline constexpr char kNoVariableFileError[] = "the description gives no file for variable %d of step %lld.\n";
inline constexpr char kNoValueFileError[] = "the description gives no file for variable %zu of step %lld.\n";
inline constexpr char kStepOffsetError[] = "step offset %d has no entry in the step table of %lld steps.\n";
inline constexpr char kStepFileVeclenError[] = "a per-step variable file holds one value per node, but veclen is %d.\n";
inline constexpr char kValueNamesVeclenError[] =
    "a per-step variable file holds one value per node, but veclen is %lld.\n";
inline constexpr char kStepRangeError[] = "step %d is outside the steps %lld to %lld.\n";
inline constexpr char kShortReadError[] = "read error %lld != %lld .\n";

// What a data file ends before when it is cut.
inline constexpr char kCoordinatesPart[] = "the coordinates";
inline constexpr char kCoordValuesPart[] = "the values of coord %d";
inline constexpr char kGeometryHeaderPart[] = "the geometry header";
inline constexpr char kValuesPart[] = "the values";
inline constexpr char kVariableValuesPart[] = "the values of variable %zu";
inline constexpr char kStepVariablePart[] = "variable %d of step %lld";

// The names that failed allocations give the reader's buffers.
inline constexpr char kStepTableAllocation[] = "sf";
inline constexpr char kAxisAllocation[] = "coord";
inline constexpr char kReadBlockAllocation[] = "read block";

// A failed step, named after the function that once did it.
inline constexpr char kFilterBinaryError[] = "filter_binary error.\n";
inline constexpr char kStructGridError[] = "can not read struct grid.).\n";
inline constexpr char kReadFilterFldError[] = "read_filter_fld error.\n";
inline constexpr char kReadVariablesPerStepError[] = "read_variables_per_step error.\n";

// The description as read: its settings, then the first steps of its table
// (kind "coord" or "value").
inline constexpr char kNstepReport[] = "param->nstep    : %lld\n";
inline constexpr char kNdimReport[] = "param->ndim     : %lld\n";
inline constexpr char kDim1Report[] = "param->dim1     : %lld\n";
inline constexpr char kDim2Report[] = "param->dim2     : %lld\n";
inline constexpr char kDim3Report[] = "param->dim3     : %lld\n";
inline constexpr char kNspaceReport[] = "param->nspace   : %lld\n";
inline constexpr char kVeclenReport[] = "param->veclen   : %lld\n";
inline constexpr char kDataReport[] = "param->data     : %s\n";
inline constexpr char kFieldReport[] = "param->field    : %s\n";
inline constexpr char kCoordFileReport[] = "param->coordfile   : %s\n";
inline constexpr char kCoordTypeReport[] = "param->coordtype   : %s\n";
inline constexpr char kCoordSkipReport[] = "param->coordskip   : %lld\n";
inline constexpr char kCoordStrideReport[] = "param->coordstride : %lld\n";
inline constexpr char kValueFileReport[] = "param->valuefile   : %s\n";
inline constexpr char kValueTypeReport[] = "param->valuetype   : %s\n";
inline constexpr char kValueSkipReport[] = "param->valueskip   : %lld\n";
inline constexpr char kDoStepReport[] = "do_step            : %lld\n";
inline constexpr char kMinExtReport[] = "param->min_ext[%d]  : %f\n";
inline constexpr char kMaxExtReport[] = "param->max_ext[%d]  : %f\n";
inline constexpr char kEntryFileReport[] = "param->stepf[%3d].%s[%2d].fname : %s\n";
inline constexpr char kEntryTypeReport[] = "param->stepf[%3d].%s[%2d].ftype : %s\n";
inline constexpr char kEntrySkipReport[] = "param->stepf[%3d].%s[%2d].skip  : %d\n";
inline constexpr char kEntryOffsetReport[] = "param->stepf[%3d].%s[%2d].offset: %d\n";
inline constexpr char kEntryStrideReport[] = "param->stepf[%3d].%s[%2d].stride: %lld\n";
inline constexpr char kEntryCloseReport[] = "param->stepf[%3d].%s[%2d].close : %d\n";
inline constexpr char kCoordKind[] = "coord";
inline constexpr char kValueKind[] = "value";

// The reading of the coordinates, and the box of the nodes read.
inline constexpr char kGeomStartReport[] = "|||| read geom data start.\n";
inline constexpr char kGeomEndReport[] = "|||| read geom data end.\n";
inline constexpr char kFieldNodeBoxPrefix[] = " ";

// On the console (standard output), not in a log.
inline constexpr char kDescriptionOpenMessage[] = "Can't open file : %s\n";

}  // namespace morv
