// The texts that the STL reader writes to the run log and the error log,
// and those that its caller writes when one of its steps fails. They make
// the logs' format, which users' scripts and the tests read, so they stay
// byte for byte as they are: texts that name a function which no longer
// exists, or another function than the one that failed, keep that name for
// the same reason.
#pragma once

namespace morv {

// Files that are not the STL surface they are given as.
inline constexpr char kAsciiOpenError[] = "ERROR: Can't open the STL ASCII input file: %s\n";
inline constexpr char kBinaryOpenError[] = "Can't STL Binary input: %s\n";
inline constexpr char kBinaryGivenAsAsciiError[] =
    "can not read %s: it has 84 + 50 bytes for each of the %d facets its header counts and "
    "bytes that are not text, so it is a binary STL file: give it as stl_bin_file.\n";
inline constexpr char kAsciiGivenAsBinaryError[] =
    "can not read %s: it begins with \"solid\" and is shorter than 84 + 50 bytes per "
    "facet, so it is an ASCII STL file: give it as stl_ascii_file.\n";
inline constexpr char kFacetCountError[] = "can not read %s: %lld facets, only 0..%lld can be read.\n";
inline constexpr char kBinarySizeError[] = "can not read %s: %d facets need %lld bytes, the file has %lld.\n";

// ASCII lines that do not make facets.
inline constexpr char kNotStlLineError[] = "can not read %s: line %lld is not an STL line.\n";
inline constexpr char kFacetBeyondCountError[] = "can not read %s: facet %lld is beyond the %d counted.\n";
inline constexpr char kExtraVertexError[] = "can not read %s: facet %lld has more than three vertex lines.\n";
inline constexpr char kVertexNumbersError[] = "can not read %s: line %lld: a vertex needs three numbers.\n";
inline constexpr char kVertexCountError[] = "can not read %s: facet %lld has %d vertex lines, not three.\n";
inline constexpr char kEndsolidInFacetError[] = "Unexpected 'endsolid'\n";
inline constexpr char kEndInFacetError[] = "Unexpected end of file\n";
inline constexpr char kNoEndsolidError[] = "can not read %s: it ends before its endsolid line.\n";
inline constexpr char kNoFacetError[] = "can not read %s: it holds no facet.\n";

// Failed allocations, and the names the triangle mesh's arrays are given.
inline constexpr char kAsciiCoordsAllocationError[] =
    "ERROR: Allocating memory for the coordinates array size in function stl_ascii_read_geom %lld\n";
inline constexpr char kBinaryCoordsAllocationError[] = "Error, allocating memory for the coordinates array size %lld\n";
inline constexpr char kIdsAllocationError[] = "can not allocate memory for m_ids in function setup_stl_geom .\n";
inline constexpr char kConnectionsAllocationError[] =
    "Can not allocate memory for m_connections in function setup_stl_geom.\n";
inline constexpr char kElemidsAllocation[] = "m_elemids";
inline constexpr char kMaterialsAllocation[] = "m_materials";
inline constexpr char kElemtypesAllocation[] = "m_elemtypes";

// What a binary file ends before when it is cut.
inline constexpr char kFacetCountPart[] = "the facet count";
inline constexpr char kLastFacetPart[] = "the last facet";

// A failed step, named after the function that once did it.
inline constexpr char kAsciiReadError[] = "ERROR: The stl_ascii_read function did not execute correctly:%lld   .\n";
inline constexpr char kStlAsciiReadGeomError[] = "stl_ascii_read_geom error in filter_convert .\n";
inline constexpr char kStlBinReadGeomError[] = "stl_bin_read_geom error in filter_convert .\n";
inline constexpr char kSetupStlGeomError[] = "setup_stl_geom error.\n";

// The reading of the surface, in the order the lines come.
inline constexpr char kAsciiInputReport[] = "INPUT IS STL ASCII.\n";
inline constexpr char kBinaryInputReport[] = "INPUT IS STL BINARY.\n";
inline constexpr char kPreliminaryFacetCountReport[] = "Preliminary facet Count :%d   .\n";
inline constexpr char kExtractedFacetsReport[] = "Extracted %lld facets %d .\n";
inline constexpr char kBinaryHeaderReport[] = "Header : %.*s\n";
inline constexpr char kBinaryFacetCountReport[] = "Number of facets : %i \n";
inline constexpr char kStlInputReport[] = "INPUT IS STL.\n";
inline constexpr char kIdsAllocationReport[] = "Try to allocate %lld (m_ids).\n";
inline constexpr char kFacetCountReport[] = "NUMBER OF FACETS: %lld\n";
inline constexpr char kElementCountReport[] = "|||| m_nelements       : %10lld\n";
inline constexpr char kConnectSizeReport[] = "|||| m_connectsize     : %10lld\n";
inline constexpr char kStepReport[] = "ENTER STL BRANCH.\n";

// Bytes after the last facet of a binary file (a notice: run log and
// console).
inline constexpr char kTrailingBytesNotice[] =
    "%s: its header counts %d facets, which end at byte %lld; the %lld byte%s after them %s ignored.\n";

}  // namespace morv
