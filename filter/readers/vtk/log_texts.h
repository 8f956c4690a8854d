// The texts that the VTK reader writes to the run log and the error log.
// They make the logs' format, which users' scripts and the tests read, so
// they stay byte for byte as they are: texts that name a function which no
// longer exists, or another read than the one that failed (the structured
// points after an unstructured read), keep that name for the same reason.
// The names carry the folder's prefix: the texts of every folder share one
// scope.
#pragma once

namespace morv {

// Files that cannot be read, and VTK's own messages.
inline constexpr char kVtkNoFileNameError[] = "no input filename.\n";
inline constexpr char kVtkFileReadError[] = "can not read %s.\n";
inline constexpr char kVtkMessage[] = "VTK: %s\n";
inline constexpr char kVtkDatasetTypeReport[] = "param->datasettype: %d\n";
inline constexpr char kVtkUnknownDatasetError[] = "Dataset type of ( %s) is unknown \n";

// A file that is no legacy file of what its header declares: the line, and
// what its %s (after the file's name) says.
inline constexpr char kVtkLegacyFileError[] = "can not read %s: %s (at byte %lld).\n";
inline constexpr char kVtkNoLegacyHeader[] = "it is no VTK legacy file";
inline constexpr char kVtkHeaderEnds[] = "the file ends in its header";
inline constexpr char kVtkNoFileFormat[] = "the header says neither ASCII nor BINARY";
inline constexpr char kVtkNoDatasetLine[] = "no DATASET line after the header";
inline constexpr char kVtkNoDatasetType[] = "the DATASET line names no type";
inline constexpr char kVtkUnknownDatasetType[] = "the dataset type is none of the five legacy types";
inline constexpr char kVtkUnknownKeyword[] = "a keyword the legacy reader of the dataset does not know";
inline constexpr char kVtkUnknownAttribute[] = "an attribute the legacy readers do not know";
inline constexpr char kVtkNegativeCount[] = "a count is negative";
inline constexpr char kVtkFileTooShort[] = "the file is too short for the values it declares";
inline constexpr char kVtkCountsWithoutType[] = "a list of counts has an element type that holds none";
inline constexpr char kVtkUnknownElementType[] = "an array has an element type the legacy readers do not read";
inline constexpr char kVtkArrayTooLarge[] = "an array declares more values than a file can hold";
inline constexpr char kVtkNoPointCount[] = "the point count is missing";
inline constexpr char kVtkPointsEnd[] = "the points end early";
inline constexpr char kVtkNoCoordinateCount[] = "a coordinate count is missing";
inline constexpr char kVtkCoordinatesEnd[] = "the coordinates end early";
inline constexpr char kVtkDimensionsNotNumbers[] = "the dimensions are not three numbers";
inline constexpr char kVtkSpacingNotNumbers[] = "the spacing or origin is not three numbers";
inline constexpr char kVtkNoCellCount[] = "the cell count is missing";
inline constexpr char kVtkNoCellListSize[] = "the cell list size is missing";
inline constexpr char kVtkCellBeyondList[] = "a cell has more points than its list holds";
inline constexpr char kVtkCellListEnds[] = "the cell list ends early";
inline constexpr char kVtkCellListMismatch[] = "the cells of a cell list do not add up to its count and size";
inline constexpr char kVtkNoOffsets[] = "a cell list has no offsets";
inline constexpr char kVtkNoOffsetsArray[] = "a cell list has no OFFSETS array";
inline constexpr char kVtkOffsetsType[] = "the cell offsets are neither int nor vtktypeint64";
inline constexpr char kVtkOffsetsNotRising[] = "the cell offsets do not rise from 0 to the connectivity size";
inline constexpr char kVtkOffsetsEnd[] = "the cell offsets end early";
inline constexpr char kVtkNoConnectivityArray[] = "a cell list has no CONNECTIVITY array";
inline constexpr char kVtkConnectivityType[] = "the cell connectivity is neither int nor vtktypeint64";
inline constexpr char kVtkConnectivityEnds[] = "the cell connectivity ends early";
inline constexpr char kVtkPolyhedronCells[] = "the grid has polyhedron cells (VTK type 42)";
inline constexpr char kVtkNoCellTypeCount[] = "the cell type count is missing";
inline constexpr char kVtkCellTypesEnd[] = "the cell types end early";
inline constexpr char kVtkFewerCellTypes[] = "the grid has fewer cell types than cells";
inline constexpr char kVtkNoAttributeCount[] = "the attribute count is missing";
inline constexpr char kVtkScalarsLineEnds[] = "a SCALARS line ends early";
inline constexpr char kVtkScalarsComponents[] = "a SCALARS line has a bad component count";
inline constexpr char kVtkScalarsWithoutTable[] = "SCALARS without LOOKUP_TABLE";
inline constexpr char kVtkScalarsEnd[] = "the scalars end early";
inline constexpr char kVtkFieldLineEnds[] = "a FIELD line ends early";
inline constexpr char kVtkFieldEnds[] = "the field ends before its arrays";
inline constexpr char kVtkNoFieldComponents[] = "a field array has no component count";
inline constexpr char kVtkNoFieldTuples[] = "a field array has no tuple count";
inline constexpr char kVtkFieldArrayEnds[] = "a field array ends early";
inline constexpr char kVtkVectorsEnd[] = "a vector array ends early";
inline constexpr char kVtkTensorsEnd[] = "a tensor array ends early";
inline constexpr char kVtkIdsEnd[] = "an id array ends early";
inline constexpr char kVtkTextureLineEnds[] = "a TEXTURE_COORDINATES line ends early";
inline constexpr char kVtkTextureDimensions[] = "texture coordinates of other than 1 to 3 dimensions";
inline constexpr char kVtkTextureEnd[] = "the texture coordinates end early";
inline constexpr char kVtkColourLineEnds[] = "a colour line ends early";
inline constexpr char kVtkColoursEnd[] = "the colours end early";

// Data sets whose cells, points or values do not fit the conversion.
inline constexpr char kVtkCellTypeCountError[] = "%s: %lld cell types for %lld cells.\n";
inline constexpr char kVtkShortPolyCellError[] =
    "%s: a cell has too few points for a vertex, line, polygon or strip.\n";
inline constexpr char kVtkAxisCoordinatesError[] = "%s: %lld %c coordinates for %d points.\n";
inline constexpr char kVtkAxisLetters[] = "xyz";  // the %c of kVtkAxisCoordinatesError
inline constexpr char kVtkCellPointCountError[] = "%s: cell %lld of VTK type %d has %lld points, not %d.\n";
inline constexpr char kVtkCellPointError[] = "%s: cell %lld uses point %lld, the data set has %lld points.\n";
inline constexpr char kVtkGridPointsError[] = "%s: %lld points for dimensions %d x %d x %d.\n";
inline constexpr char kVtkNoCellsError[] = "%s holds no cells to convert.\n";
inline constexpr char kVtkCellTypeError[] =
    "This version of MORV filter can not convert VTK cell type %d to UCD element type\n";
inline constexpr char kVtkNoElementTypeCellsError[] = "%s holds no cells of element type %d.\n";
inline constexpr char kVtkCornerCountError[] = "%s: %lld cell corners, at most %lld nodes can be converted.\n";
inline constexpr char kVtkImplicitGridError[] =
    "%s: a grid of %lld points without point or cell data, more than %lld per byte of the file.\n";
inline constexpr char kVtkPointCountError[] = "%s: %lld points, at most %lld nodes can be converted.\n";
inline constexpr char kVtkComponentCountError[] = "%s: %lld value components, at most %d can be converted.\n";

// Step files that do not give what the geometry's file gave.
inline constexpr char kVtkStepKindsError[] =
    "%s: %d point and %d cell value kinds, the geometry's file has %d and %d.\n";
inline constexpr char kVtkStepGridError[] =
    "%s: a grid of %lld x %lld x %lld points, the geometry's has %lld x %lld x %lld.\n";
inline constexpr char kVtkStepNodesError[] = "%s: %lld nodes of element type %d, the geometry has %lld.\n";

// A failed step, named after the function that once did it.
inline constexpr char kVtkCountCellTypesError[] = "vtk_count_cell_types error.\n";
inline constexpr char kVtkReadDimsError[] = "vtk_read_dims error.\n";
inline constexpr char kVtkReadStructuredPointsError[] = "vtk_read_structured_points error.\n";
inline constexpr char kVtkStructGridError[] = "can not read struct grid.).\n";
inline constexpr char kVtkReadStructuredStepError[] = "vtk_read_structured_step error.\n";
inline constexpr char kVtkReadUnstructuredStepError[] = "vtk_read_unstructured_step error.\n";

// The reading of the geometry.
inline constexpr char kVtkUnstructuredStartReport[] = "||   read vtk unstr data start.\n";
inline constexpr char kVtkUnstructuredEndReport[] = "||   read vtk unstr data end.\n";
inline constexpr char kVtkGeomStartReport[] = "|||| read geom data start.\n";
inline constexpr char kVtkGeomEndReport[] = "|||| read geom data end.\n";

// The texts and source names of the abort lines (reader_error); each call
// gives its own line number with them.
inline constexpr char kVtkCellTypeAbort[] = "UCD TYPE NOT FOUND";
inline constexpr char kVtkElementTypeAbort[] = "Can not convert unknown UCD element type to VTK cell type\n";
inline constexpr char kVtkNoMemoryAbort[] = "Memory allocation error, pointer is null at:";
inline constexpr char kVtkSource[] = "filter/filter_io_vtk/filter_io_vtk";
inline constexpr char kVtkUnstructuredSource[] = "filter/filter_io_vtk/filter_io_vtk_unstructured";

// The names that failed allocations give the reader's arrays.
inline constexpr char kVtkPointsAllocation[] = "vtk points";
inline constexpr char kVtkPointValuesAllocation[] = "vtk point values";
inline constexpr char kVtkComponentsAllocation[] = "vtk components";
inline constexpr char kVtkCellTypesAllocation[] = "vtk cell types";
inline constexpr char kVtkCellStartsAllocation[] = "vtk cell starts";
inline constexpr char kVtkCellPointsAllocation[] = "vtk cell points";
inline constexpr char kVtkSelectedCellsAllocation[] = "vtk cells of the element type";
inline constexpr char kVtkPointCellsAllocation[] = "vtk point cells";
inline constexpr char kVtkIdsAllocation[] = "m_ids";
inline constexpr char kVtkConnectionsAllocation[] = "m_connections";
inline constexpr char kVtkCoordsAllocation[] = "m_coords";
inline constexpr char kVtkElemtypesAllocation[] = "m_elemtypes";

}  // namespace morv
