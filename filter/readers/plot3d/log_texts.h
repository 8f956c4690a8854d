// The texts that the PLOT3D reader writes to the run log and the error log.
// They make the logs' format, which users' scripts and the tests read, so
// they stay byte for byte as they are: texts that name a function which no
// longer exists (readTuple, filter_io_readBuffer), a grid prefix for every
// section, or source files that are no longer there, keep them for the same
// reason. The names carry the folder's prefix: the texts of every folder
// share one scope.
#pragma once

namespace morv {

// The configuration file and the settings read from it, per section.
inline constexpr char kPlot3dConfigOpenError[] = "can not open PLOT3D config: %s .\n";
inline constexpr char kPlot3dConfigReport[] = "Reading PLOT3D config file:%s\n";
inline constexpr char kPlot3dCoordinateParamsReport[] = "## PLOT3D Coordinate params:\n";
inline constexpr char kPlot3dSolutionParamsReport[] = "## PLOT3D Solution params:\n";
inline constexpr char kPlot3dFunctionParamsReport[] = "## PLOT3D Function params:\n";
inline constexpr char kPlot3dFilePrefixReport[] = "##\t grid_file_prefix:%s \n";
inline constexpr char kPlot3dFileSuffixReport[] = "##\t grid_file_suffix:%s \n";
inline constexpr char kPlot3dIblanksReport[] = "##\t  has_iblanks: %i \n";
inline constexpr char kPlot3dReadmodeReport[] = "##\t  readmode: %i \n";
inline constexpr char kPlot3dPrecisionReport[] = "##\t  precision: %i \n";
inline constexpr char kPlot3dBytecountReport[] = "##\t  use bytecount: %i \n";
inline constexpr char kPlot3dNumVarsReport[] = "##\t  num vars: %i \n";
inline constexpr char kPlot3dFileGivenReport[] = "##\t  read grid: %i \n";

// The reading of the grid and of the blocks, in the order the lines come.
inline constexpr char kPlot3dInitializingReport[] = "Initializing\n";
inline constexpr char kPlot3dGridCoordinatesReport[] = "Reading Grid Coordinates\n";
inline constexpr char kPlot3dGridRuleReport[] = "=====================================================\n";
inline constexpr char kPlot3dGridHeadingReport[] = "==========       Reading Grid File    G    ==========\n";
inline constexpr char kPlot3dBlockMinReport[] = "## block =>[ min_x:%+.5lf   min_y:%+.5lf   min_z:%+.5lf]   \n";
inline constexpr char kPlot3dBlockMaxReport[] = "## block =>[ max_x:%+.5lf   max_y:%+.5lf   max_z:%+.5lf]   \n";
inline constexpr char kPlot3dAllBlocksMinReport[] =
    "## All blocks  =>[ min_x:%+.5lf   min_y:%+.5lf   min_z:%+.5lf] \t \n";
inline constexpr char kPlot3dAllBlocksMaxReport[] =
    "## All blocks  =>[ max_x:%+.5lf   max_y:%+.5lf   max_z:%+.5lf] \t \n";
inline constexpr char kPlot3dBlockTitle[] = "Converting block %i of %i =>\n";
inline constexpr char kPlot3dGeomStartReport[] = "|||| read geom data start.\n";
inline constexpr char kPlot3dGeomEndReport[] = "|||| read geom data end.\n";
inline constexpr char kPlot3dStepValuesReport[] = "## plot3d_getBlockValuesForTstep for block: %06d, step:%06d\n";
inline constexpr char kPlot3dFunctionBlockReport[] = "#### Read function block  %i step %i  into m_values[]\n";

// Record files that end early or do not hold the records they should.
inline constexpr char kPlot3dFileOpenError[] = "##filter_io_reader cannot open data file %s \n";
inline constexpr char kPlot3dTextTupleError[] =
    "##ERROR: readTuple - Expected 1 object of type %s, but was only able to read %i \n";
inline constexpr char kPlot3dBinaryTupleError[] =
    "##ERROR: readTuple - Expected 1 object of size %i, but was only able to read %ld \n";
inline constexpr char kPlot3dTextBreakWarning[] = "##WARN: break at index %i in filter_io_readBuffer_ASCII\n";
inline constexpr char kPlot3dTextBufferError[] =
    "##ERROR: filter_io_readBuffer_ASCII - Expected %ld objects, but the file ends after %ld \n";
inline constexpr char kPlot3dBinaryBufferError[] =
    "##ERROR: filter_io_readBuffer - Expected %ld objects of size %d, but was only able to read %ld \n";
// The scanf conversions that name a value's type in kPlot3dTextTupleError.
inline constexpr char kPlot3dInt32Conversion[] = "%d";
inline constexpr char kPlot3dFloatConversion[] = "%f";
inline constexpr char kPlot3dDoubleConversion[] = "%lf";
inline constexpr char kPlot3dFblockOpenError[] = "##ERROR:!! FBLOCK ALREADY OPEN!!!\n";
inline constexpr char kPlot3dFblockSizeError[] =
    "##ERROR: !! FBLOCK: SIZE INCORRECT !!( End at %ld, but expected:%ld)\n";
inline constexpr char kPlot3dFileSizeError[] =
    "##ERROR: %s holds %lld bytes after position %lld, fewer than the %lld needed \n";

// Headers that do not describe the grid's blocks, and data sets of several
// blocks that cannot share sub-volumes.
inline constexpr char kPlot3dBlockCountError[] = "##ERROR: %s gives a block count of %d \n";
inline constexpr char kPlot3dBlockDimensionsError[] = "##ERROR: block %d of %s has dimensions %d x %d x %d \n";
inline constexpr char kPlot3dStepBlockCountError[] = "ERROR: Number of blocks not matching: %i != %i \n";
inline constexpr char kPlot3dStepBlockDimensionsError[] =
    "##ERROR: block %d of %s has dimensions %d x %d x %d, the grid block %d x %d x %d \n";
inline constexpr char kPlot3dFunctionVariablesError[] = "##ERROR: block %d of %s has %d variables \n";
inline constexpr char kPlot3dMultiBlockLayoutError[] =
    "multi-block PLOT3D needs file_type 0: the data set has %d blocks, file_type is %d.\n";
inline constexpr char kPlot3dMultiBlockVariablesError[] =
    "multi-block PLOT3D needs the same function variables in every block: block 0 has %d, block %d has %d.\n";

// The texts of the abort lines (reader_error); each call gives its own line
// number with them.
inline constexpr char kPlot3dConfigOpenAbort[] = "Cannot open config file.";
inline constexpr char kPlot3dNoGridFileAbort[] = "Cannot work without a coordinate data file";
inline constexpr char kPlot3dGridOpenAbort[] = "Failed to open grid file";
inline constexpr char kPlot3dGridDimensionsAbort[] = "Failed to read grid file block dimensions";
inline constexpr char kPlot3dBlockDimensionsAbort[] = "Failed to read block dimensions";
inline constexpr char kPlot3dCoordinatesAbort[] = "Failed to read coordinates";
inline constexpr char kPlot3dIblanksAbort[] = "Failed to read Iblank information";
inline constexpr char kPlot3dFblockSizeAbort[] = "Incorrect FBLOCK size, verify _mode_usebytecount settings";
inline constexpr char kPlot3dNoMemoryAbort[] = "Memory allocation error, pointer is null at:";
inline constexpr char kPlot3dSolutionOpenAbort[] = "Failed to open solution step file";
inline constexpr char kPlot3dSolutionCountAbort[] = "Failed to read solution file block counts";
inline constexpr char kPlot3dSolutionHeaderAbort[] = "Solution file blocks do not match the grid";
inline constexpr char kPlot3dSolutionBlockAbort[] = "Failed to read solution block data";
inline constexpr char kPlot3dSolutionBlockHeaderAbort[] = "Failed to read solution block header (mach,alpha,reyn,time";
inline constexpr char kPlot3dFunctionOpenAbort[] = "Failed to open function step data file";
inline constexpr char kPlot3dFunctionCountAbort[] = "Failed to read function file block counts";
inline constexpr char kPlot3dFunctionHeaderAbort[] = "Function file blocks do not match the grid";
inline constexpr char kPlot3dFunctionBlockAbort[] = "Failed to read function block";

// The source names of the abort lines.
inline constexpr char kPlot3dConfigSource[] = "filter/filter_io_plot3d/filter_io_plot3d_config";
inline constexpr char kPlot3dSource[] = "filter/filter_io_plot3d/filter_io_plot3d";
inline constexpr char kPlot3dGridSource[] = "filter/filter_io_plot3d/filter_io_plot3d_datasetg";
inline constexpr char kPlot3dCoordinateBlockSource[] = "filter/filter_io_plot3d/filter_io_plot3d_coordinateblock";
inline constexpr char kPlot3dRecordSource[] = "filter/filter_io_plot3d/filter_io_file_reader";
inline constexpr char kPlot3dSolutionSource[] = "filter/filter_io_plot3d/filter_io_plot3d_datasets";
inline constexpr char kPlot3dSolutionBlockSource[] = "filter/filter_io_plot3d/filter_io_plot3d_solutionblock";
inline constexpr char kPlot3dFunctionSource[] = "filter/filter_io_plot3d/filter_io_plot3d_datasetf";

// The names that failed allocations give the reader's arrays.
inline constexpr char kPlot3dBlockDimensionsAllocation[] = "block dimensions";
inline constexpr char kPlot3dBlocksAllocation[] = "blocks";
inline constexpr char kPlot3dSolutionBlocksAllocation[] = "sblocks";
inline constexpr char kPlot3dFunctionBlocksAllocation[] = "fblocks";
inline constexpr char kPlot3dVariableSetAllocation[] = "p3d_varset";

}  // namespace morv
