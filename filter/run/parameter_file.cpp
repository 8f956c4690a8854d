#include "run/parameter_file.h"

#include <limits.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "io/filter_message.h"
#include "io/line_reader.h"
#include "io/text_format.h"
#include "readers/plot3d/plot3d_reader.h"
#include "readers/stl/stl_reader.h"
#include "readers/vtk/vtk_reader.h"
#include "run/log_texts.h"

namespace morv {

namespace {

// Empty for a text of white space alone. The line end characters are in the set, so a line holding
// just "\r\n" counts as blank in apply_line.
std::string trimmed(const std::string& text) {
  const size_t first = text.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return std::string();
  return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

// Reads `text` as one whole decimal number: an optional sign and digits,
// blanks around them allowed, nothing else; false for any other text. A
// number beyond 32 bits is read as one just past them, which no setting
// takes.
bool whole_number(const std::string& text, int64_t& number) {
  const std::string written = trimmed(text);
  const bool negative = !written.empty() && written[0] == '-';
  size_t at = !written.empty() && (negative || written[0] == '+') ? 1 : 0;
  if (at == written.size()) return false;
  int64_t value = 0;
  for (; at < written.size(); ++at) {
    if (!std::isdigit(static_cast<unsigned char>(written[at]))) return false;
    value = std::min(10 * value + (written[at] - '0'), int64_t{INT32_MAX} + 2);
  }
  number = negative ? -value : value;
  return true;
}

// The value of a setting line: the text after the first "=" up to the line
// end, every blank removed (tabs stay); a value in double quotes is taken as
// it stands between them.
struct Value {
  std::string text;
  std::string raw;  // numbers are read from the text as it stands, blanks included
  bool quoted = false;
  // apply_line refuses such a value before the entry's function sees it.
  bool unclosed = false;
};

// With blanks around it, my run becomes "myrun", while "my run" in double quotes keeps its blank.
// Line end characters are cut off first, so a carriage return never gets into a file name.
Value value_of(const std::string& after_equals) {
  Value value;
  const size_t end = after_equals.find_first_of("\r\n");
  const std::string rest = after_equals.substr(0, end);
  // A quote counts only as the first character after blanks and tabs; further on it is an ordinary
  // character of the value.
  const size_t first = rest.find_first_not_of(" \t");
  if (first != std::string::npos && rest[first] == '"') {
    const size_t close = rest.find('"', first + 1);
    value.quoted = true;
    value.unclosed = close == std::string::npos;
    // The length leaves out both quotes: with the quotes at 0 and 3 it is 3 - 0 - 1 = 2
    // characters. Whatever follows the closing quote is dropped.
    value.text = rest.substr(first + 1, close == std::string::npos ? std::string::npos : close - first - 1);
    value.raw = value.text;
    return value;
  }
  // Numbers need the blanks: "1 2" is read as 1 from `raw`, but would be 12 from `text`.
  value.raw = rest;
  for (char c : rest) {
    if (c != ' ') value.text += c;
  }
  return value;
}

// Which keys were given, as the fields of FilterParam can not tell: vtk_file also fills field_file
// and the STL keys also fill geom_file, yet neither may turn on struct_grid.
struct Named {
  bool field_file = false;
  bool geom_file = false;
  bool input = false;  // a key that names an input was given
};

// What one key does with its value; false after the message of a value
// that does not fit.
using Apply = bool (*)(FilterParam& p, Named& named, const char* key, const Value& value);

struct KeyEntry {
  const char* key;
  const char* alias;  // a second name with the same effect, or null
  Apply apply;
  const char* default_text;
  const char* meaning;
  // A key that names the input format: its reader, which the last such key
  // given decides, and the number the run log reports for the format
  // (AVS input, which names no reader, reports 0).
  ReaderFactory reader = nullptr;
  int32_t format_number = 0;
};

bool number_fits(const char* key, const Value& value, int64_t low, int64_t high, int64_t& number) {
  if (!whole_number(value.raw, number)) {
    filter_message(kErrorLog, kNotNumberError, key, trimmed(value.raw).c_str());
    return false;
  }
  if (number >= low && number <= high) return true;
  filter_message(kErrorLog, kNumberRangeError, key, trimmed(value.raw).c_str(), static_cast<long long>(low),
                 static_cast<long long>(high));
  return false;
}

// The field is 64 bits wide but takes only 32-bit numbers, which lets later sums and differences
// of settings be formed without overflow. After a false the field may already be changed; the
// whole read then fails.
bool set_number(int64_t& field, const char* key, const Value& value) {
  return number_fits(key, value, INT32_MIN, INT32_MAX, field);
}

// 8-bit settings keep the low byte of the number.
bool set_byte(int8_t& field, const char* key, const Value& value) {
  int64_t number = 0;
  if (!number_fits(key, value, INT32_MIN, INT32_MAX, number)) return false;
  // The number 257, for example, is stored as 1.
  field = static_cast<int8_t>(number);
  return true;
}

// The flag records that the key was given, even with an empty value. The callers that also choose
// a format set input_format themselves.
bool set_input(std::string& field, Named& named, const Value& value) {
  field = value.text;
  named.input = true;
  return true;
}

// A key that is read but not used; its value is still a number.
bool ignored(const char* key, const Value& value) {
  int64_t number = 0;
  if (!number_fits(key, value, INT32_MIN, INT32_MAX, number)) return false;
  filter_message(kRunLog, kIgnoredKeyReport, key);
  return true;
}

// Tested in this order against the key part of a line, by substring, so
// that a decorated key ("out_dir_of_run") still names its entry; the first
// entry that matches decides.
const KeyEntry kKeys[] = {
    {"stl_ascii_file", nullptr,
     [](FilterParam& p, Named& n, const char*, const Value& v) { return set_input(p.geom_file, n, v); },
     "", "ASCII STL surface in in_dir", make_stl_ascii_reader, 2},
    {"stl_bin_file", nullptr,
     [](FilterParam& p, Named& n, const char*, const Value& v) { return set_input(p.geom_file, n, v); },
     "", "binary STL surface in in_dir", make_stl_binary_reader, 3},
    {"plot3d_config_file", nullptr,
     [](FilterParam& p, Named& n, const char*, const Value& v) { return set_input(p.plot3d_config_file, n, v); },
     "", "PLOT3D configuration file in in_dir", make_plot3d_reader, 4},
    {"vtk_file", nullptr,
     [](FilterParam& p, Named& n, const char*, const Value& v) { return set_input(p.field_file, n, v); },
     "", "VTK legacy file in in_dir, the same for every step", make_vtk_reader, 5},
    {"vtk_in_prefix", nullptr,
     [](FilterParam& p, Named& n, const char*, const Value& v) { return set_input(p.in_prefix, n, v); },
     "", "VTK legacy files in_dir/prefix<step as %06d>.suffix", make_vtk_reader, 5},
    {"vtk_in_suffix", nullptr,
     [](FilterParam& p, Named& n, const char*, const Value& v) { return set_input(p.in_suffix, n, v); },
     "", "suffix of the VTK files of vtk_in_prefix", make_vtk_reader, 5},
    {"in_prefix", nullptr,
     [](FilterParam& p, Named& n, const char*, const Value& v) { return set_input(p.in_prefix, n, v); },
     "", "step files in_dir/in_prefix<step>in_suffix (AVS UCD binary, AVS field variables)"},
    {"in_suffix", nullptr,
     [](FilterParam& p, Named& n, const char*, const Value& v) { return set_input(p.in_suffix, n, v); },
     "", "suffix of the step files"},
    {"out_prefix", nullptr,
     [](FilterParam& p, Named&, const char*, const Value& v) {
       p.out_prefix = v.text;
       // One dot is dropped: "run." gives "run" and "run.." gives "run.". The test for empty comes
       // first because back() needs a character.
       if (!p.out_prefix.empty() && p.out_prefix.back() == '.') p.out_prefix.pop_back();
       return true;
     },
     "", "start of every output file name, required (a final \".\" is dropped)"},
    {"out_suffix", nullptr,
     [](FilterParam& p, Named&, const char*, const Value& v) {
       p.out_suffix = v.text;
       if (!p.out_suffix.empty() && p.out_suffix.front() == '.') p.out_suffix.erase(0, 1);
       return true;
     },
     "", "reported only"},
    {"format", nullptr,
     [](FilterParam& p, Named&, const char*, const Value& v) {
       // Stored unchecked; read_filter_param tests it after the last line, before it can be used
       // on a step number.
       p.format = v.text;
       return true;
     },
     "%05d", "printf format of the step number in input file names"},
    {"in_dir", nullptr,
     [](FilterParam& p, Named&, const char*, const Value& v) {
       // An empty value keeps the folder set so far instead of making paths that start at the
       // root.
       if (!v.text.empty()) p.in_dir = v.text;
       return true;
     },
     ".", "folder of the input files"},
    {"out_dir", nullptr,
     [](FilterParam& p, Named&, const char*, const Value& v) {
       if (!v.text.empty()) p.out_dir = v.text;
       return true;
     },
     ".", "folder of the output files, made when it is missing"},
    {"field_file", nullptr,
     [](FilterParam& p, Named& n, const char*, const Value& v) {
       // The flag, not the file name, is what sets struct_grid after the last line.
       n.field_file = true;
       return set_input(p.field_file, n, v);
     },
     "", "AVS field description file in in_dir"},
    {"geom_file", nullptr,
     [](FilterParam& p, Named& n, const char*, const Value& v) {
       n.geom_file = true;
       return set_input(p.geom_file, n, v);
     },
     "", "binary geometry file of an AVS field grid in in_dir"},
    {"ucd_inp", nullptr,
     [](FilterParam& p, Named& n, const char*, const Value& v) { return set_input(p.ucd_inp, n, v); },
     "", "AVS UCD ASCII file (a step list or a single-step .inp) in in_dir"},
    {"start_step", nullptr,
     [](FilterParam& p, Named&, const char* k, const Value& v) { return set_number(p.start_step, k, v); },
     "0", "first step"},
    {"end_step", nullptr,
     [](FilterParam& p, Named&, const char* k, const Value& v) { return set_number(p.end_step, k, v); },
     "0", "last step"},
    {"n_layer", "layer_number",
     [](FilterParam& p, Named&, const char* k, const Value& v) {
       // Tells a given depth of 0 from a missing key, which the number alone can not.
       p.n_layer_set = 1;
       return set_number(p.n_layer, k, v);
     },
     "0", "octree depth, 0 to 8: 8^n_layer sub-volumes"},
    {"element_average", "ave_element",
     [](FilterParam& p, Named&, const char* k, const Value& v) { return set_number(p.elem_ave, k, v); },
     "0", "elements wanted per sub-volume; chooses n_layer when it is not given"},
    {"file_number", "output_number",
     [](FilterParam& p, Named&, const char* k, const Value& v) { return set_number(p.out_num, k, v); },
     "0", "file_type 1: number of group files (0: one per sub-volume)"},
    {"file_type", "output_type",
     [](FilterParam& p, Named&, const char* k, const Value& v) {
       if (!set_byte(p.file_type, k, v)) return false;
       if (p.file_type >= 0 && p.file_type <= 2) return true;
       filter_message(kErrorLog, kNoLayoutError, k, v.text.c_str());
       return false;
     },
     "0", "layout: 0 files per sub-volume, 1 group files, 2 one file per step"},
    {"component", nullptr,
     [](FilterParam& p, Named&, const char* k, const Value& v) { return set_number(p.component, k, v); },
     "-1", "component written to the value files; negative: all of them"},
    {"nodesearch", nullptr,
     [](FilterParam& p, Named&, const char* k, const Value& v) { return set_byte(p.nodesearch, k, v); },
     "0", "1: the connectivity holds node ids to translate"},
    {"headfoot", nullptr,
     [](FilterParam& p, Named&, const char* k, const Value& v) { return set_byte(p.headfoot, k, v); },
     "0", "accepted, not used"},
    {"avsucd", nullptr,
     [](FilterParam& p, Named&, const char* k, const Value& v) { return set_byte(p.avsucd, k, v); },
     "0", "accepted, not used"},
    {"mpi_volume_div", nullptr,
     [](FilterParam&, Named&, const char* k, const Value& v) { return ignored(k, v); },
     "-1", "reported, not used"},
    {"mpi_step_div", nullptr,
     [](FilterParam&, Named&, const char* k, const Value& v) { return ignored(k, v); },
     "-1", "reported, not used"},
    {"mpi_div", nullptr,
     [](FilterParam&, Named&, const char* k, const Value& v) { return ignored(k, v); },
     "2", "reported, not used"},
    {"multi_element_type", nullptr,
     [](FilterParam& p, Named&, const char* k, const Value& v) {
       return set_byte(p.mult_element_type, k, v);
     },
     "0", "1: the AVS UCD mesh mixes element types (found by itself too)"},
    {"temp_delete", nullptr,
     [](FilterParam& p, Named&, const char* k, const Value& v) { return set_byte(p.temp_delete, k, v); },
     "1", "1: the per-type files of a mixed mesh are removed after use"},
    {"blocksize", nullptr,
     [](FilterParam& p, Named&, const char* k, const Value& v) { return set_number(p.blocksize, k, v); },
     "1024000", "largest number of values one read of a binary reader moves"},
};

// The entry whose key (or alias) the key part contains.
const KeyEntry* entry_of(const std::string& key_part) {
  // The key part may still have blanks around it, since a substring search passes over them. Upper
  // and lower case differ. A new key that contains an existing one has to go above it in the
  // table, or it is never reached.
  for (const KeyEntry& entry : kKeys) {
    if (key_part.find(entry.key) != std::string::npos ||
        (entry.alias != nullptr && key_part.find(entry.alias) != std::string::npos))
      return &entry;
  }
  return nullptr;
}

// The edit distance of a and b when it is at most `limit`, else limit + 1:
// once a whole row of the table is beyond the limit, so is the rest.
size_t edit_distance(const std::string& a, const std::string& b, size_t limit) {
  // One row of the edit distance table serves for all: after round i, row[j] is the distance
  // between the first i characters of `a` and the first j of `b`. The first row is j insertions
  // into an empty text.
  std::vector<size_t> row(b.size() + 1);
  for (size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (size_t i = 1; i <= a.size(); ++i) {
    // Keeps the entry up and to the left, which the previous assignment to `row` has overwritten.
    size_t diagonal = row[0];
    row[0] = i;
    size_t least = row[0];
    for (size_t j = 1; j <= b.size(); ++j) {
      const size_t above = row[j];
      // The cheapest of removing a character of `a`, inserting one of `b`, or replacing one, which
      // is free when they are equal. "startstep" and "start_step" come out at 1.
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
      diagonal = above;
      least = std::min(least, row[j]);
    }
    if (least > limit) return limit + 1;
  }
  return std::min(row[b.size()], limit + 1);
}

// A warning: the run goes on. It is written to the run log and to standard
// error whatever --quiet says, since it may tell why the output is not what
// the parameter file asked for.
void warn(const std::string& line) {
  filter_message(kRunLog, "%s", line.c_str());
  std::fputs(line.c_str(), stderr);
}

// A line that names no key is not applied, but named: a misspelt key would
// otherwise be dropped without a word.
// A text longer than twice a key and two is further from that key than a
// suggestion may be, so its distance to it is not worked out: a long line
// of garbage costs no more than a short one.
void report_unknown(const std::string& key) {
  const char* nearest = nullptr;
  const size_t limit = std::max<size_t>(2, key.size() / 3);
  size_t best = limit + 1;
  for (const KeyEntry& entry : kKeys) {
    for (const char* name : {entry.key, entry.alias}) {
      if (name == nullptr || key.size() > 2 * std::strlen(name) + 2) continue;
      const size_t distance = edit_distance(key, name, limit);
      if (distance < best) {
        best = distance;
        nearest = name;
      }
    }
  }
  const std::string suggestion = nearest != nullptr ? text_format(kKeySuggestion, nearest) : std::string();
  warn(text_format(kUnknownKeyWarning, key.c_str(), suggestion.c_str()));
}

// Applies one line. Blank lines and lines whose first non-blank character
// is "#" are passed over.
bool apply_line(const std::string& line, FilterParam& p, Named& named) {
  const std::string text = trimmed(line);
  if (text.empty() || text[0] == '#') return true;
  const size_t equals = line.find('=');
  if (equals == std::string::npos) {
    report_unknown(text);
    return true;
  }
  const std::string key_part = line.substr(0, equals);
  const KeyEntry* entry = entry_of(key_part);
  if (entry == nullptr) {
    report_unknown(trimmed(key_part));
    return true;
  }
  const Value value = value_of(line.substr(equals + 1));
  if (value.unclosed) {
    filter_message(kErrorLog, kUnclosedQuoteError, entry->key);
    return false;
  }
  if (!entry->apply(p, named, entry->key, value)) return false;
  if (entry->reader != nullptr) p.make_reader = entry->reader;
  return true;
}

int32_t format_number(const FilterParam& p) {
  for (const KeyEntry& entry : kKeys) {
    if (entry.reader != nullptr && entry.reader == p.make_reader) return entry.format_number;
  }
  return 0;
}

void report(const FilterParam& p) {
  filter_message(kRunLog, kInputFormatReport, format_number(p));
  filter_message(kRunLog, kInDirReport, p.in_dir.c_str());
  filter_message(kRunLog, kInPrefixReport, p.in_prefix.c_str());
  filter_message(kRunLog, kInSuffixReport, p.in_suffix.c_str());
  filter_message(kRunLog, kOutDirReport, p.out_dir.c_str());
  filter_message(kRunLog, kOutPrefixReport, p.out_prefix.c_str());
  filter_message(kRunLog, kOutSuffixReport, p.out_suffix.c_str());
  filter_message(kRunLog, kTmpDirReport, p.tmp_dir.c_str());
  filter_message(kRunLog, kFormatReport, p.format.c_str());
  filter_message(kRunLog, kStartStepReport, static_cast<long long>(p.start_step));
  filter_message(kRunLog, kEndStepReport, static_cast<long long>(p.end_step));
  filter_message(kRunLog, kNLayerReport, static_cast<long long>(p.n_layer));
  filter_message(kRunLog, kElemAveReport, static_cast<long long>(p.elem_ave));
  filter_message(kRunLog, kFileTypeParamReport, p.file_type);
  filter_message(kRunLog, kOutNumReport, static_cast<long long>(p.out_num));
  filter_message(kRunLog, kFieldFileReport, p.field_file.c_str());
  filter_message(kRunLog, kUcdInpReport, p.ucd_inp.c_str());
  filter_message(kRunLog, kGeomFileReport, p.geom_file.c_str());
  filter_message(kRunLog, kAvsucdReport, p.avsucd);
  filter_message(kRunLog, kMpiDivReport, p.mpi_div);
  filter_message(kRunLog, kMpiVolumeDivReport, p.mpi_volume_div);
  filter_message(kRunLog, kMpiStepDivReport, p.mpi_step_div);
  filter_message(kRunLog, kMultElementTypeParamReport, p.mult_element_type);
  filter_message(kRunLog, kTempDeleteReport, p.temp_delete);
  filter_message(kRunLog, kBlocksizeReport, static_cast<long long>(p.blocksize));
}

}  // namespace

void write_key_table(FILE* out) {
  for (const KeyEntry& entry : kKeys) {
    std::string name = entry.key;
    if (entry.alias != nullptr) name += std::string(" (") + entry.alias + ")";
    // An empty default is shown as "-" to keep the column filled. The rows come in matching order,
    // with the alias in brackets after the key.
    std::fprintf(out, "  %-36s %-9s %s\n", name.c_str(), entry.default_text[0] != '\0' ? entry.default_text : "-",
                 entry.meaning);
  }
}

ParamFileStatus read_filter_param(const char* path, FilterParam& param) {
  param = FilterParam();
  LineReader lines;
  if (!lines.open(path)) {
    std::fprintf(stderr, kParamFileOpenError, path);
    return ParamFileStatus::kCannotOpen;
  }
  Named named;
  bool applied = true;
  // Lines are read whole: the tail of a long line never passes for a line
  // of its own.
  while (const char* line = lines.next_whole()) applied = apply_line(line, param, named) && applied;
  if (lines.failed() || !applied) return ParamFileStatus::kBad;
  lines.close();

  param.tmp_dir = param.out_dir;
  report(param);
  if (param.n_layer > 8) {
    param.n_layer = 8;
    warn(kNLayerLimitWarning);
  }
  param.struct_grid = (named.field_file || named.geom_file) ? 1 : 0;
  filter_message(kRunLog, kStructGridReport, param.struct_grid);

  param.nstep = param.end_step - param.start_step + 1;
  if (param.end_step < param.start_step) {
    filter_message(kErrorLog, kStepOrderError);
    return ParamFileStatus::kBad;
  }
  if (param.nstep > INT32_MAX) {
    filter_message(kErrorLog, kStepCountError, static_cast<long long>(param.start_step),
                   static_cast<long long>(param.end_step), INT32_MAX);
    return ParamFileStatus::kBad;
  }
  // The format is applied to step numbers in file names: it must not be able
  // to read arguments that are not there, nor make names no path can hold.
  if (!is_step_format(param.format)) {
    filter_message(kErrorLog, kStepFormatError, param.format.c_str(), PATH_MAX);
    return ParamFileStatus::kBad;
  }
  // Every output file name starts with the prefix: without one the index
  // file would be the hidden ".qvi".
  if (param.out_prefix.empty()) {
    filter_message(kErrorLog, kNoOutPrefixError);
    return ParamFileStatus::kBad;
  }
  param.input_named = named.input;
  return ParamFileStatus::kRead;
}

}  // namespace morv
