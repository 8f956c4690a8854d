// The texts that run/ writes to the run log, the error log and the console,
// and those that callers write when a run/ function fails. They make the
// logs' format and the tool's console output, which users' scripts and the
// tests read, so they stay byte for byte as they are: texts that name a
// function which no longer exists, or misspell a word ("paramter",
// "laege"), keep it for the same reason.
#pragma once

namespace morv {

// The command line, on the console.
inline constexpr char kUsageText[] = "usage: morv_filter [--quiet] PARAMFILE\n";
inline constexpr char kVersionLine[] = "morv_filter %s\n";

// A parameter file that can not be read (on standard error), and values
// that do not fit their keys.
inline constexpr char kParamFileOpenError[] = "can not open %s .\n";
inline constexpr char kNotNumberError[] =
    "%s = %s is not a number: it takes one whole decimal number, digits with an optional sign.\n";
inline constexpr char kNumberRangeError[] = "%s = %s does not fit: it takes a number from %lld to %lld.\n";
inline constexpr char kNoLayoutError[] = "%s = %s names no layout: it takes 0, 1 or 2.\n";
inline constexpr char kUnclosedQuoteError[] = "%s: the value opens a quote that it does not close.\n";
inline constexpr char kStepOrderError[] = "The laege and small relation is wrong.\n";
inline constexpr char kStepCountError[] =
    "start_step = %lld to end_step = %lld: at most %d steps can be converted.\n";
inline constexpr char kStepFormatError[] =
    "format = %s is not a step number format: it needs exactly one integer conversion such as %%05d, of a "
    "width and precision up to %d.\n";
inline constexpr char kNoOutPrefixError[] =
    "out_prefix is missing or empty (a final \".\" is dropped): the output files are named after it.\n";
inline constexpr char kNoInputError[] =
    "the parameter file names no input: give one of in_prefix or in_suffix (AVS UCD binary steps), ucd_inp, "
    "field_file, geom_file, stl_ascii_file, stl_bin_file, plot3d_config_file, vtk_file or vtk_in_prefix.\n";
inline constexpr char kReadFilterParamError[] = "read_filter_param error.\n";

// Keys the run goes on without (warnings: run log and standard error, the
// unknown key's suggestion only when one is near).
inline constexpr char kIgnoredKeyReport[] = "paramter (%s) is ignored.\n";
inline constexpr char kUnknownKeyWarning[] = "unknown key '%s' ignored%s\n";
inline constexpr char kKeySuggestion[] = "; did you mean '%s'?";
inline constexpr char kNLayerLimitWarning[] = "The value of specified n_layer exceeded the limit value.\n";

// The parameters read.
inline constexpr char kInputFormatReport[] = "NEW:param->input_format     : %i\n";
inline constexpr char kInDirReport[] = "param->in_dir     : %s\n";
inline constexpr char kInPrefixReport[] = "param->in_prefix  : %s\n";
inline constexpr char kInSuffixReport[] = "param->in_suffix  : %s\n";
inline constexpr char kOutDirReport[] = "param->out_dir    : %s\n";
inline constexpr char kOutPrefixReport[] = "param->out_prefix : %s\n";
inline constexpr char kOutSuffixReport[] = "param->out_suffix : %s\n";
inline constexpr char kTmpDirReport[] = "param->tmp_dir    : %s\n";
inline constexpr char kFormatReport[] = "param->format     : %s\n";
inline constexpr char kStartStepReport[] = "param->start_step : %lld\n";
inline constexpr char kEndStepReport[] = "param->end_step   : %lld\n";
inline constexpr char kNLayerReport[] = "param->n_layer    : %lld\n";
inline constexpr char kElemAveReport[] = "param->elem_ave   : %lld\n";
inline constexpr char kFileTypeParamReport[] = "param->file_type  : %d\n";
inline constexpr char kOutNumReport[] = "param->out_num    : %lld\n";
inline constexpr char kFieldFileReport[] = "param->field_file : %s\n";
inline constexpr char kUcdInpReport[] = "param->ucd_inp    : %s\n";
inline constexpr char kGeomFileReport[] = "param->geom_file  : %s\n";
inline constexpr char kAvsucdReport[] = "param->avsucd     : %d\n";
inline constexpr char kMpiDivReport[] = "param->mpi_div          : %d\n";
inline constexpr char kMpiVolumeDivReport[] = "param->mpi_volume_div   : %d\n";
inline constexpr char kMpiStepDivReport[] = "param->mpi_step_div     : %d\n";
inline constexpr char kMultElementTypeParamReport[] = "param->mult_element_type: %d\n";
inline constexpr char kTempDeleteReport[] = "param->temp_delete      : %d\n";
inline constexpr char kBlocksizeReport[] = "param->blocksize        : %lld\n";
inline constexpr char kStructGridReport[] = "param->struct_grid      : %d\n";
inline constexpr char kEndianReport[] = "#### %s endian\n";
inline constexpr char kLittleEndian[] = "Little";

// The output folder, and a data set whose blocks share their sub-volumes
// (a notice: run log and standard error).
inline constexpr char kOutputFolderError[] = "can not make the output folder %s: %s.\n";
inline constexpr char kOutputFolderNotFolderError[] = "can not make the output folder %s: it is not a folder.\n";
inline constexpr char kSharedBlocksNotice[] =
    "the blocks of this data set share their sub-volumes: process 0 converts it alone, the other %d processes "
    "stay idle.\n";

// The output set: names that would overwrite an input (the refusal names
// the writer and what the input is), the index files held and renamed.
inline constexpr char kOverwriteInputError[] = "%s would write %s over %s: give another out_dir or out_prefix.\n";
inline constexpr char kInputFileName[] = "the input file";
inline constexpr char kParameterFileName[] = "the parameter file";
inline constexpr char kRunLogName[] = "the run log";
inline constexpr char kErrorLogName[] = "the error log";
inline constexpr char kSplitWriterName[] = "the element-type split";
inline constexpr char kConversionWriterName[] = "the conversion";
inline constexpr char kUnlockedIndexReport[] =
    "|||| %s can not be locked (%s): another run into this set is not refused.\n";
inline constexpr char kIndexLockError[] = "can not lock %s: %s.\n";
inline constexpr char kOtherRunError[] = "another run is writing %s.\n";
inline constexpr char kIndexReplacedError[] = "can not rename %s to %s: it is no longer the file this run wrote.\n";
inline constexpr char kIndexRenameError[] = "can not rename %s to %s.\n";

// The processes and threads of a block, and a process that stops for
// another.
inline constexpr char kDriverStartBreak[] = "\n\n";
inline constexpr char kProcessesReport[] = "#### numpe   : %3d, mype   : %3d\n";
inline constexpr char kThreadReport[] = "#### Thread parallel : %d / %d\n";
inline constexpr char kOtherProcessFailedError[] = "process %d stops: another process of the run failed.\n";

// The counts and the box of a pass.
inline constexpr char kStepsVolumesReport[] = "#### m_nsteps         = %d, m_nvolumes  = %d\n";
inline constexpr char kComponentsReport[] = "#### m_ncomponents    = %d, m_nkinds    = %d\n";
inline constexpr char kNodeComponentsReport[] = "#### m_nnodecomponents= %d, m_nnodekinds= %d\n";
inline constexpr char kElemComponentsReport[] = "#### m_nelemcomponents= %d, m_nelemkinds= %d\n";
inline constexpr char kTotalGridsReport[] = "  total number of grids       : %10lld\n";
inline constexpr char kTotalElementsReport[] = "  total number of elements    : %10lld\n";
inline constexpr char kTotalSubvolumesReport[] = "  total number of sub-volumes : %10d\n";
inline constexpr char kTotalStepsReport[] = "  total number of steps       : %10d\n";
inline constexpr char kMinXReport[] = "  min.x                       : %f\n";
inline constexpr char kMinYReport[] = "  min.y                       : %f\n";
inline constexpr char kMinZReport[] = "  min.z                       : %f\n";
inline constexpr char kMaxXReport[] = "  max.x                       : %f\n";
inline constexpr char kMaxYReport[] = "  max.y                       : %f\n";
inline constexpr char kMaxZReport[] = "  max.z                       : %f\n";

// Inputs that do not fit the parameters.
inline constexpr char kStepInputMissingError[] = "can not open %s: the input of step %lld is missing.\n";
inline constexpr char kStepInputNotFileError[] = "can not read %s: the input of step %lld is not a regular file.\n";
inline constexpr char kComponentKindsError[] =
    "component = %lld: its kinds %lld to %lld are not among the %d kinds of the data set.\n";

// The stages of a pass.
inline constexpr char kSubvolumeInfoStart[] = "|||| set sub-volume informations start.\n";
inline constexpr char kRankCountsReport[] = "     rank_nodes  : %lld, rank_elems  : %lld\n";
inline constexpr char kSubvolumeInfoEnd[] = "|||| set sub-volume informations end.\n";
inline constexpr char kIndexFileStart[] = "|||| output qvi file start.\n";
inline constexpr char kIndexFileEnd[] = "|||| output qvi file end.\n";
inline constexpr char kElemComponentsMark[] = "|||| m_nelemcomponents.\n";
inline constexpr char kTimeStepStart[] = ":::: time_step %d start.\n";
inline constexpr char kReadStepStart[] = "|||| read variable data start.\n";
inline constexpr char kReadStepEnd[] = "|||| read variable data end.\n";
inline constexpr char kTimeStepEnd[] = ":::: time_step %d end.\n";
inline constexpr char kFileTypeReport[] = "Fparam.file_type %d\n";
inline constexpr char kMpidivVReport[] = "mpidiv_v         %d\n";

// The name a failed allocation gives memory that runs out where no caller
// checks for it.
inline constexpr char kWorkingMemoryAllocation[] = "working memory";

// The progress line on a terminal and the summary line on standard output.
inline constexpr char kProgressStepText[] = "%s: step %lld (%lld of %lld)";
inline constexpr char kProgressUnnamedPrefix[] = "morv_filter";
inline constexpr char kProgressSubvolumeText[] = ", sub-volume %lld of %lld";
inline constexpr char kSummaryLine[] = "converted %s of %s: %lld files, %lld bytes in %.2f s; index file %s\n";
inline constexpr char kStepCounted[] = "step";
inline constexpr char kSubvolumeCounted[] = "sub-volume";

}  // namespace morv
