/*
 * Turns a text file of "section_key=value" lines into the three per-file records and the shared
 * field_type that the grid and step file code works from. The reader fills the configuration with
 * defaults, lets each matching line change single fields through apply_line, and logs the three
 * finished records. Lines are applied in file order, so a later prefix or suffix replaces an
 * earlier one. The configuration is replaced only once the file is open, so a failed open leaves
 * the caller's copy as it was.
 */
#include "readers/plot3d/plot3d_config.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "io/filter_message.h"
#include "io/line_reader.h"
#include "readers/plot3d/log_texts.h"
#include "readers/plot3d/plot3d_record_reader.h"
#include "readers/reader_error.h"

namespace morv {

namespace {

// Flags move only away from their defaults, on the first character of the
// value.
bool starts_with_b(const char* value) { return value[0] == 'B' || value[0] == 'b'; }

// One "section_key=value" line; every key of the table is tested by
// substring, so a key may set several fields.
void apply_line(Plot3dConfiguration& config, const char* section, const char* key, const char* value) {
  Plot3dFileConfig* record = nullptr;
  if (std::strstr(section, "coordinate") != nullptr) {
    record = &config.coordinate;
  } else if (std::strstr(section, "solution") != nullptr) {
    record = &config.solution;
  } else if (std::strstr(section, "function") != nullptr) {
    record = &config.function;
  } else {
    // A line of an unknown section is dropped whole, so even field_type, which belongs to no
    // record, needs one of the three section names in front of it.
    return;
  }
  const auto has = [key](const char* name) { return std::strstr(key, name) != nullptr; };
  if (has("field_type")) config.field_type = value;
  if (has("file_prefix")) {
    record->file_prefix = value;
    record->file_given = true;
  }
  if (has("file_suffix")) {
    record->file_suffix = value;
    record->file_given = true;
  }
  if (has("mode_iblanks") && value[0] == '1') record->has_iblanks = true;
  // A later line cannot undo a flag: "b" followed by "l" for the same key leaves endian at 1.
  if (has("mode_endian") && starts_with_b(value)) record->endian = 1;
  if (has("read_mode") && starts_with_b(value)) record->readmode = 1;
  if (has("mode_precision") && (value[0] == 'F' || value[0] == 'f')) record->precision = kPlot3dFloat32;
  if (has("mode_usebytecount") && value[0] == '0') record->usebytecount = false;
  if (has("mode_useblockcount") && value[0] == '0') record->useblockcount = false;
  // atoi gives 0 for a value that does not begin with a number.
  if (has("num_vars")) record->num_vars = std::atoi(value);
}

// Called after the last line is applied, so the log shows the settings in force, defaults
// included.
void report(const Plot3dFileConfig& record) {
  filter_message(kRunLog, kPlot3dFilePrefixReport, record.file_prefix.c_str());
  filter_message(kRunLog, kPlot3dFileSuffixReport, record.file_suffix.c_str());
  filter_message(kRunLog, kPlot3dIblanksReport, record.has_iblanks);
  filter_message(kRunLog, kPlot3dReadmodeReport, record.readmode);
  filter_message(kRunLog, kPlot3dPrecisionReport, record.precision);
  filter_message(kRunLog, kPlot3dBytecountReport, record.usebytecount);
  filter_message(kRunLog, kPlot3dNumVarsReport, record.num_vars);
  filter_message(kRunLog, kPlot3dFileGivenReport, record.file_given);
}

// The records before any line of the file.
Plot3dConfiguration default_config() {
  Plot3dConfiguration config;
  config.coordinate.kind = 0;
  config.coordinate.num_vars = 3;
  config.solution.kind = 1;
  config.solution.num_vars = 5;
  config.function.kind = 2;
  config.function.num_vars = 0;
  return config;
}

}  // namespace

bool read_plot3d_config(const FilterParam& param, Plot3dConfiguration& config) {
  const std::string path = param.in_dir + "/" + param.plot3d_config_file;
  LineReader lines;
  if (!lines.open(path)) {
    filter_message(kErrorLog, kPlot3dConfigOpenError, path.c_str());
    return reader_error(kPlot3dConfigOpenAbort, 81, kPlot3dConfigSource);
  }
  filter_message(kRunLog, kPlot3dConfigReport, path.c_str());
  // Starting from fresh defaults keeps settings of an earlier read out of this one.
  config = default_config();
  // A line holds at most 511 characters, so no part can overflow its buffer.
  char section[LineReader::kCapacity];
  char key[LineReader::kCapacity];
  char value[LineReader::kCapacity];
  while (const char* line = lines.next()) {
    if (line[0] == '#') continue;
    // "coordinate_file_prefix=wing" splits at the first underscore into "coordinate",
    // "file_prefix" and "wing". The value ends at white space. An empty line, a leading blank or a
    // missing value gives fewer than three parts, and the line is skipped.
    if (std::sscanf(line, "%511[a-zA-Z]_%511[a-zA-Z_]=%511s", section, key, value) != 3) continue;
    apply_line(config, section, key, value);
  }
  lines.close();
  filter_message(kRunLog, kPlot3dCoordinateParamsReport);
  report(config.coordinate);
  filter_message(kRunLog, kPlot3dSolutionParamsReport);
  report(config.solution);
  filter_message(kRunLog, kPlot3dFunctionParamsReport);
  report(config.function);
  return true;
}

}  // namespace morv
