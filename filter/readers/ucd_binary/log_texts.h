// The texts that the UCD binary reader writes to the run log and the error
// log, and those that callers write when one of its functions fails. They
// make the logs' format, which users' scripts and the tests read, so they
// stay byte for byte as they are: texts that name a function which no
// longer exists, an array by another name, or misspell a word ("headder",
// "Unkown"), keep that for the same reason.
#pragma once

namespace morv {

// A failed step, named after the function that once did it.
inline constexpr char kUcdReadUcdbinGeomError[] = "read_ucdbin_geom error.\n";
inline constexpr char kUcdReadUcdbinDataError[] = "read_ucdbin_data error.\n";

// The start and the end of the mesh read.
inline constexpr char kUcdInputReport[] = "|||| Fparam.ucd_inp : %s, m_multi_element : %d\n";
inline constexpr char kUcdMeshReadStartReport[] = "||   read ucd binary data start.\n";
inline constexpr char kUcdMeshReadEndReport[] = "||   read ucd binary data end.\n";

// Files that can not be opened or are of another layout.
inline constexpr char kUcdGeometryFileOpenError[] = "can not open %s .\n";
inline constexpr char kUcdExpressBinaryError[] =
    "can not read %s: it is an AVS/Express binary UCD file, not the keyword layout that morv_filter reads.\n";

// Counts and descriptions the file can not hold or that do not fit the
// first step's file.
inline constexpr char kUcdNegativeCountError[] = "can not read %s: %s is negative (%lld).\n";
inline constexpr char kUcdCountBeyondFileError[] = "can not read %s: %s (%lld) is more than the rest of the file can hold.\n";
inline constexpr char kUcdUnknownDatatypeError[] = "can not read %s: the %s have the unknown datatype %d.\n";
inline constexpr char kUcdVectorLengthError[] = "can not read %s: component %d of the %s has the vector length %d.\n";
inline constexpr char kUcdSectionKindsOverflowError[] = "can not read %s: the %s have more kinds than an int32 counts.\n";
inline constexpr char kUcdSectionKindsBeyondFileError[] =
    "can not read %s: the %s have %lld kinds or more, more than the %lld bytes of the section hold.\n";
inline constexpr char kUcdDataKindsOverflowError[] = "the node and element data have more kinds than an int32 counts.\n";
inline constexpr char kUcdNoNodesError[] = "can not read %s: the mesh has no nodes.\n";
inline constexpr char kUcdNoElementsError[] = "can not read %s: the mesh has no elements.\n";
inline constexpr char kUcdUnknownElementTypeError[] = "Unkown element type : %d\n";
inline constexpr char kUcdUnknownNodeIdError[] =
    "can not read %s: element %lld (id %d) uses the node id %d, which no node carries.\n";
inline constexpr char kUcdConnectivityNodesError[] = "can not read %s: its connectivity names nodes it does not have.\n";
inline constexpr char kUcdStepNodesError[] =
    "can not read %s: it has %d nodes in layout %d, the first step's file %lld in layout %d.\n";
inline constexpr char kUcdStepElementsError[] = "can not read %s: it has %d elements, the first step's file %lld.\n";
inline constexpr char kUcdStepComponentsError[] =
    "can not read %s: its %s do not have the components and vector lengths of the first step's file.\n";
inline constexpr char kUcdUnknownElementIdError[] =
    "can not read %s: the element data name the element id %d, which no element carries.\n";
inline constexpr char kUcdUnknownNodeError[] =
    "can not read %s: the node data name the node %d, which is not in 1..%lld.\n";

// The parts of a file that the error lines name ("the file ends before
// the node count"); the formats take the section's name.
inline constexpr char kUcdFirstRecordPart[] = "the first record";
inline constexpr char kUcdKeywordPart[] = "the keyword";
inline constexpr char kUcdVersionPart[] = "the version";
inline constexpr char kUcdTitlePart[] = "the title";
inline constexpr char kUcdStepNumberPart[] = "the step number";
inline constexpr char kUcdStepTimePart[] = "the step time";
inline constexpr char kUcdNodeCountPart[] = "the node count";
inline constexpr char kUcdNodeLayoutPart[] = "the node layout";
inline constexpr char kUcdNodesPart[] = "the nodes";
inline constexpr char kUcdNodeIdsPart[] = "the node ids";
inline constexpr const char* kUcdCoordinatesParts[3] = {"the x coordinates", "the y coordinates", "the z coordinates"};
inline constexpr char kUcdElementCountPart[] = "the element count";
inline constexpr char kUcdElementIdsPart[] = "the element ids";
inline constexpr char kUcdMaterialsPart[] = "the materials";
inline constexpr char kUcdElementTypesPart[] = "the element types";
inline constexpr char kUcdConnectivityLengthPart[] = "the connectivity length";
inline constexpr char kUcdConnectivityPart[] = "the connectivity";
inline constexpr char kUcdComponentCountPart[] = "the number of components of the %s";
inline constexpr char kUcdDatatypePart[] = "the datatype of the %s";
inline constexpr char kUcdDescriptionsPart[] = "the component descriptions of the %s";
inline constexpr char kUcdSparseCountPart[] = "the entry count of a sparse component of the %s";
inline constexpr char kUcdSparseIdsPart[] = "the ids of a sparse component";
inline constexpr char kUcdValuesPart[] = "the values of the ";
inline constexpr char kUcdNodeSection[] = "node data";
inline constexpr char kUcdElementSection[] = "element data";

// The header of every file, each line after the prefix of the mesh read
// (kUcdGeometryPrefix) or of a step read (kUcdStepPrefix).
inline constexpr char kUcdGeometryPrefix[] = "||||";
inline constexpr char kUcdStepPrefix[] = "|||+";
inline constexpr char kUcdKeywordReport[] = "%s keyword           : %s\n";
inline constexpr char kUcdVersionReport[] = "%s version           : %10.3f\n";
inline constexpr char kUcdStepNoReport[] = "%s step_no           : %10d\n";
inline constexpr char kUcdStepTimeReport[] = "%s step_time         : %10.3f\n";

// The mesh read from the first step's file.
inline constexpr char kUcdHeaderReport[] = "|||| headder           : %10d\n";
inline constexpr char kUcdFilenameReport[] = "|||| filename          : %s\n";
inline constexpr char kUcdHeadfootReport[] = "|||| m_headfoot        : %10d\n";
inline constexpr char kUcdNodeCountReport[] = "|||| m_nnodes          : %10d\n";
inline constexpr char kUcdDesctypeReport[] = "|||| m_desctype        : %10d\n";
inline constexpr char kUcdElementCountReport[] = "|||| m_nelements       : %10d\n";
inline constexpr char kUcdElementIdsReadReport[] = "|||| element id read         \n";
inline constexpr char kUcdMaterialsReadReport[] = "|||| element material read   \n";
inline constexpr char kUcdFirstElementTypeReport[] = "|||| element_type      : %10d\n";
inline constexpr char kUcdElementTypeReport[] = "|||| m_element_type    : %10d\n";
inline constexpr char kUcdElemcomsReport[] = "|||| m_elemcoms        : %10d\n";
inline constexpr char kUcdElementsReport[] = "|||| m_nelements       : %10lld\n";
inline constexpr char kUcdConnectsizeReport[] = "|||| m_connectsize     : %10lld\n";
inline constexpr char kUcdFilesizeReport[] = "|||| m_filesize        : %10lld\n";

// The data sections of the first step's file: counts under their run-log
// names, and the descriptions of datatype 1.
inline constexpr char kUcdSectionCountReport[] = "|||| %-17s : %10d\n";
inline constexpr char kUcdNodeComponentsName[] = "m_nnodecomponents";
inline constexpr char kUcdNodeKindsName[] = "m_nnodekinds";
inline constexpr char kUcdElementComponentsName[] = "m_nelemcomponents";
inline constexpr char kUcdElementKindsName[] = "m_nelemkinds";
inline constexpr char kUcdDatatypeReport[] = "||||  m_datatype        : %10d\n";
inline constexpr char kUcdComponentIndexReport[] = "||||  i  : %2d\n";
inline constexpr char kUcdComponentNameReport[] = "||||  component_name    : %s\n";
inline constexpr char kUcdComponentUnitReport[] = "||||  unit              : %s\n";
inline constexpr char kUcdComponentVeclenReport[] = "||||  veclen            : %10d\n";
inline constexpr char kUcdComponentNullFlagReport[] = "||||  null_flag         : %10d\n";
inline constexpr char kUcdComponentNullDataReport[] = "||||  null_data         : %10.5f\n";
inline constexpr char kUcdElemkindsReport[] = "|||| m_nelemkinds      : %10d\n";
inline constexpr char kUcdComponentsReport[] = "|||| m_ncomponents     : %10d\n";
inline constexpr char kUcdKindsReport[] = "|||| m_nkinds          : %10d\n";

// A step file.
inline constexpr char kUcdStepHeaderReport[] = "|||+ header            : %10d\n";
inline constexpr char kUcdStepFilenameReport[] = "|||+ filename          : %s\n";
inline constexpr char kUcdStepHeadfootReport[] = "|||+ m_headfoot        : %10d\n";
inline constexpr char kUcdStepFileHeadfootReport[] = "|||+ headfoot          : %10d\n";
inline constexpr char kUcdStepFileSizeReport[] = "|||+ f_size            : %10lld\n";
inline constexpr char kUcdStepFilesizeReport[] = "|||+ m_filesize        : %10lld\n";
inline constexpr char kUcdStepGeomSizeReport[] = "|||+ geom_size         : %10lld\n";
inline constexpr char kUcdStepNodeCountReport[] = "|||+ nnodes            : %10d\n";
inline constexpr char kUcdStepDescTypeReport[] = "|||+ desc_type         : %10d\n";
inline constexpr char kUcdStepNodeSearchReport[] = "  Fparam.nodesearch : %d\n";
inline constexpr char kUcdStepNodeBoxPrefix[] = "|||+ ";
inline constexpr char kUcdStepComponentsReport[] = "|||+ ncomponents       : %10d\n";
inline constexpr char kUcdStepNodesReport[] = "|||+ m_nnodes          : %10lld\n";
inline constexpr char kUcdStepNodeKindsReport[] = "|||+ m_nnodekinds      : %10d\n";
inline constexpr char kUcdStepElementsReport[] = "|||+ m_nelements       : %10lld\n";
inline constexpr char kUcdStepElementKindsReport[] = "|||+ m_nelemkinds      : %10d\n";
inline constexpr char kUcdStepDatatypeReport[] = "|||+ datatype          : %10d\n";

// The names that failed allocations give the reader's arrays (with
// mesh/'s "coords", "nulldatas" and "values").
inline constexpr char kUcdIdsAllocation[] = "ids";
inline constexpr char kUcdElemidsAllocation[] = "elemids";
inline constexpr char kUcdMaterialsAllocation[] = "materials";
inline constexpr char kUcdElemtypesAllocation[] = "elemtypes";
inline constexpr char kUcdConnectionsAllocation[] = "connections";
inline constexpr char kUcdNodeIdTableAllocation[] = "node id table";
inline constexpr char kUcdNodeDescriptionsAllocation[] = "mn_name";
inline constexpr char kUcdElementDescriptionsAllocation[] = "me_name";
inline constexpr char kUcdNamesAllocation[] = "names";
inline constexpr char kUcdUnitsAllocation[] = "units";
inline constexpr char kUcdVeclensAllocation[] = "veclens";
inline constexpr char kUcdNullflagsAllocation[] = "nullflags";

}  // namespace morv
