// The AVS field description file: keyword lines that describe a structured
// grid and say which binary file holds which coordinate and value component
// in which time step.
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "readers/avs_field/avs_field.h"
#include "io/filter_message.h"
#include "mesh/element_types.h"
#include "io/allocation.h"
#include "io/line_reader.h"
#include "io/text_format.h"
#include "readers/avs_field/log_texts.h"

namespace morv {

namespace {

// Entries (nstep x (nspace + veclen)) a step table may have. A repeat block
// lets a few lines stand for many steps, so the table is not bounded by the
// file's size, and an entry costs some 90 bytes: 2^20 of them (90 MB) hold
// 100000 steps of ten components; a bigger count is a typing error, not a
// data set, and must not take gigabytes.
const int64_t kMaxTableEntries = int64_t(1) << 20;
// The data, field and filetype words are 16-byte fields of the format.
const size_t kMaxWordLength = 15;

// atoi / atof: the number at the start of the text, 0 when there is none.
int atoi_rule(const std::string& text) {
  return static_cast<int>(std::strtol(text.c_str(), nullptr, 10));
}
float atof_rule(const std::string& text) {
  return static_cast<float>(std::strtod(text.c_str(), nullptr));
}

bool contains(const std::string& text, const char* part) {
  return text.find(part) != std::string::npos;
}

// Words separated by any of `separators`; runs of separators give no empty
// words (the strtok rule).
std::vector<std::string> split(const std::string& text, const char* separators) {
  std::vector<std::string> words;
  size_t at = text.find_first_not_of(separators);
  while (at != std::string::npos) {
    size_t end = text.find_first_of(separators, at);
    words.push_back(text.substr(at, end == std::string::npos ? std::string::npos : end - at));
    at = end == std::string::npos ? end : text.find_first_not_of(separators, end);
  }
  return words;
}

// The blank-separated words of a line; the line feed belongs to none.
std::vector<std::string> blank_words(const char* line) {
  std::string text = line;
  if (!text.empty() && text.back() == '\n') text.pop_back();
  return split(text, " ");
}

bool is_comment(const char* line) { return line[0] == '#' || line[0] == '\n'; }

enum class LineKind { kIgnored, kSetting, kEndDo, kEot, kDo };

// Markers are found anywhere in a line without "=", longest first, since
// "ENDDO" also contains "DO".
LineKind line_kind(const char* line) {
  if (is_comment(line)) return LineKind::kIgnored;
  if (std::strchr(line, '=') != nullptr) return LineKind::kSetting;
  if (std::strstr(line, "ENDDO") != nullptr) return LineKind::kEndDo;
  if (std::strstr(line, "EOT") != nullptr) return LineKind::kEot;
  if (std::strstr(line, "DO") != nullptr) return LineKind::kDo;
  return LineKind::kIgnored;
}

enum class Key {
  kNone,
  kNstep,
  kNdim,
  kDim1,
  kDim2,
  kDim3,
  kNspace,
  kVeclen,
  kData,
  kField,
  kMinExt,
  kMaxExt,
  kCoord,
  kVariable
};

struct Setting {
  Key key = Key::kNone;
  std::string value;  // the second word
};

// The line split at blanks, "=", tabs and line feeds: the first word is the
// key, matched by substring in this order, the second the value.
Setting parse_setting(const char* line) {
  static const struct {
    const char* name;
    Key key;
  } kKeys[] = {{"nstep", Key::kNstep},      {"ndim", Key::kNdim},      {"dim1", Key::kDim1},
               {"dim2", Key::kDim2},        {"dim3", Key::kDim3},      {"nspace", Key::kNspace},
               {"veclen", Key::kVeclen},    {"data", Key::kData},      {"field", Key::kField},
               {"min_ext", Key::kMinExt},   {"max_ext", Key::kMaxExt}, {"coord", Key::kCoord},
               {"variable", Key::kVariable}};
  Setting setting;
  std::vector<std::string> words = split(line, " =\t\n");
  if (words.empty()) return setting;
  if (words.size() > 1) setting.value = words[1];
  for (const auto& key : kKeys) {
    if (contains(words[0], key.name)) {
      setting.key = key.key;
      break;
    }
  }
  return setting;
}

// First pass: the number of steps is the first nstep setting before a
// repeat block, else the count of EOT lines before it, else 1.
void count_steps(LineReader& in, FieldDescription& p, bool& nstep_known) {
  p.nstep = 1;
  nstep_known = false;
  int64_t eot_lines = 0;
  while (const char* line = in.next()) {
    switch (line_kind(line)) {
      case LineKind::kSetting: {
        Setting setting = parse_setting(line);
        if (setting.key == Key::kNstep) {
          p.nstep = atoi_rule(setting.value);
          nstep_known = true;
          return;
        }
        break;
      }
      case LineKind::kEot:
        p.nstep = ++eot_lines;
        nstep_known = true;
        break;
      case LineKind::kEndDo:
      case LineKind::kDo:
        return;
      case LineKind::kIgnored:
        break;
    }
  }
}

void set_defaults(FieldDescription& p) {
  p.ndim = 1;
  p.dim1 = p.dim2 = p.dim3 = 1;
  p.nspace = 1;
  p.veclen = 1;
  p.data.clear();
  p.field.clear();
  for (int c = 0; c < 3; ++c) {
    p.coordfile[c].clear();
    p.coordtype[c].clear();
    p.coordskip[c] = 0;
    p.coordstride[c] = 1;
  }
  p.valuefile.clear();
  p.valuetype.clear();
  p.valueskip = 0;
  for (int c = 0; c < 3; ++c) {
    p.min_ext[c] = p.max_ext[c] = 0;
    p.dim_given[c] = false;
  }
  p.stepf.clear();
}

// The second pass over the lines.
class DescriptionReader {
 public:
  DescriptionReader(LineReader& in, FieldDescription& p, bool nstep_known)
      : in_(in), p_(p), nstep_known_(nstep_known) {}

  // False after the message.
  bool read();
  int64_t do_step() const { return do_step_; }

 private:
  bool apply_setting(const char* line);
  bool apply_sizing(const char* name, int64_t& field, int64_t value, int64_t sized);
  bool apply_word(std::string& field, const std::string& word, const char* name);
  bool allocate_table();
  bool apply_file_line(const char* line, Key key, int number);
  bool apply_option(fld_file& entry, const std::string& word, Key key, int number);
  // The message, then " in line N of FILE.".
  void report_line(const char* format, ...) const __attribute__((format(printf, 2, 3)));

  LineReader& in_;
  FieldDescription& p_;
  bool nstep_known_;
  bool ndim_seen_ = false;
  bool veclen_seen_ = false;
  bool table_ = false;
  int64_t step_ = 0;
  int64_t do_step_ = -1;
  int64_t do_line_ = 0;
};

void DescriptionReader::report_line(const char* format, ...) const {
  va_list args;
  va_start(args, format);
  const std::string what = text_vformat(format, args);
  va_end(args);
  filter_message(kErrorLog, kDescriptionLineError, what.c_str(),
                 static_cast<long long>(in_.line_number()), in_.path().c_str());
}

bool DescriptionReader::read() {
  while (const char* line = in_.next()) {
    if (is_comment(line)) continue;
    // Only binary data files are read.
    if (std::strstr(line, "filetype=ascii") != nullptr) {
      filter_message(kErrorLog, kAsciiFileTypeError);
      return false;
    }
    if (std::strstr(line, "filetype=unformatted") != nullptr) {
      filter_message(kErrorLog, kUnformattedFileTypeError);
      return false;
    }
    switch (line_kind(line)) {
      case LineKind::kSetting:
        if (!apply_setting(line)) return false;
        if (nstep_known_ && ndim_seen_ && veclen_seen_ && !table_ && !allocate_table()) {
          return false;
        }
        break;
      case LineKind::kEot:
        // Lines after the EOT of the last step are not read.
        if (++step_ >= p_.nstep) return true;
        break;
      case LineKind::kDo:
        do_step_ = step_;
        do_line_ = in_.line_number();
        break;
      case LineKind::kEndDo:
      case LineKind::kIgnored:
        break;
    }
  }
  if (in_.failed()) return false;
  // A repeat block cut before its EOT would stand for every later step with
  // entries it never finished.
  if (do_step_ >= 0 && step_ == do_step_) {
    filter_message(kErrorLog, kRepeatBlockEndError, in_.path().c_str(), static_cast<long long>(do_line_));
    return false;
  }
  return true;
}

// nstep, nspace and veclen size the step table: once it is made they may be
// repeated but not changed.
bool DescriptionReader::apply_sizing(const char* name, int64_t& field, int64_t value,
                                     int64_t sized) {
  if (table_ && value != sized) {
    report_line(kLineResizeError, name,
                static_cast<long long>(value), name, static_cast<long long>(sized));
    return false;
  }
  field = value;
  return true;
}

bool DescriptionReader::apply_word(std::string& field, const std::string& word, const char* name) {
  if (word.size() > kMaxWordLength) {
    report_line(kLineWordLengthError, name, word.c_str(), kMaxWordLength);
    return false;
  }
  field = word;
  return true;
}

bool DescriptionReader::apply_setting(const char* line) {
  Setting setting = parse_setting(line);
  const std::string& value = setting.value;
  const int64_t sized_nstep = static_cast<int64_t>(p_.stepf.size());
  const int64_t sized_nspace = table_ ? static_cast<int64_t>(p_.stepf[0].coord.size()) : 0;
  const int64_t sized_veclen = table_ ? static_cast<int64_t>(p_.stepf[0].value.size()) : 0;
  switch (setting.key) {
    case Key::kNstep:
      return apply_sizing(kNstepWord, p_.nstep, atoi_rule(value), sized_nstep);
    case Key::kNdim:
      p_.ndim = atoi_rule(value);
      ndim_seen_ = true;
      return true;
    case Key::kDim1:
      p_.dim1 = atoi_rule(value);
      p_.dim_given[0] = true;
      return true;
    case Key::kDim2:
      p_.dim2 = atoi_rule(value);
      p_.dim_given[1] = true;
      return true;
    case Key::kDim3:
      p_.dim3 = atoi_rule(value);
      p_.dim_given[2] = true;
      return true;
    case Key::kNspace:
      return apply_sizing(kNspaceWord, p_.nspace, atoi_rule(value), sized_nspace);
    case Key::kVeclen:
      veclen_seen_ = true;
      return apply_sizing(kVeclenWord, p_.veclen, atoi_rule(value), sized_veclen);
    case Key::kData:
      return apply_word(p_.data, value, kDataWord);
    case Key::kField:
      return apply_word(p_.field, value, kFieldWord);
    case Key::kMinExt:
    case Key::kMaxExt: {
      // Element 0 is the value word; elements 1 and 2 are blank-separated
      // words 2 and 3 (min_ext) or 3 and 4 (max_ext), so "min_ext=a b c" and
      // "max_ext= a b c" both give a, b, c. Missing words keep the elements.
      const bool is_min = setting.key == Key::kMinExt;
      float* ext = is_min ? p_.min_ext : p_.max_ext;
      const std::vector<std::string> words = blank_words(line);
      ext[0] = atof_rule(value);
      for (size_t e = 1; e < 3; ++e) {
        const size_t word = (is_min ? 0 : 1) + e;
        if (word < words.size()) ext[e] = atof_rule(words[word]);
      }
      return true;
    }
    case Key::kCoord:
    case Key::kVariable:
      if (!table_ && !allocate_table()) return false;
      return apply_file_line(line, setting.key, atoi_rule(value));
    case Key::kNone:
      return true;
  }
  return true;
}

bool DescriptionReader::allocate_table() {
  const int64_t nstep = p_.nstep, nspace = p_.nspace, veclen = p_.veclen;
  if (nstep < 1 || nspace < 1 || nspace > 3 || veclen < 1) {
    report_line(kLineTableSizesError, static_cast<long long>(nstep), static_cast<long long>(nspace),
                static_cast<long long>(veclen));
    return false;
  }
  // Each count is below 2^31, so the product cannot overflow.
  if (nstep * (nspace + veclen) > kMaxTableEntries) {
    report_line(kLineTableEntriesError, static_cast<long long>(nstep), static_cast<long long>(nspace),
                static_cast<long long>(veclen), static_cast<long long>(kMaxTableEntries));
    return false;
  }
  try {
    std::vector<fld_step> table(static_cast<size_t>(nstep));
    for (fld_step& step : table) {
      step.coord.resize(static_cast<size_t>(nspace));
      step.value.resize(static_cast<size_t>(veclen));
    }
    p_.stepf = std::move(table);
  } catch (const std::bad_alloc&) {
    report_allocation_failure(kStepTableAllocation);
    return false;
  }
  table_ = true;
  return true;
}

bool DescriptionReader::apply_file_line(const char* line, Key key, int number) {
  const bool is_coord = key == Key::kCoord;
  const int64_t components = is_coord ? p_.nspace : p_.veclen;
  if (number < 1 || number > components) {
    report_line(kLineComponentError, is_coord ? kCoordWord : kVariableWord, number,
                static_cast<long long>(components));
    return false;
  }
  // nstep can have fallen below the current step before the table was made.
  if (step_ >= static_cast<int64_t>(p_.stepf.size())) {
    report_line(kLineStepError, static_cast<long long>(step_), p_.stepf.size());
    return false;
  }
  fld_step& step = p_.stepf[static_cast<size_t>(step_)];
  fld_file& entry = is_coord ? step.coord[number - 1] : step.value[number - 1];
  for (const std::string& word : blank_words(line)) {
    if (!apply_option(entry, word, key, number)) return false;
  }
  return true;
}

// One blank-separated word of a coord or variable line; the first option
// name it contains decides, and its value is the text after the first "=".
bool DescriptionReader::apply_option(fld_file& entry, const std::string& word, Key key, int number) {
  const bool is_coord = key == Key::kCoord;
  const size_t c = static_cast<size_t>(number - 1);
  const size_t equals = word.find('=');
  const std::string value = equals == std::string::npos ? std::string() : word.substr(equals + 1);
  if (contains(word, "file=")) {
    entry.fname = value;
    (is_coord ? p_.coordfile[c] : p_.valuefile) = value;
  } else if (contains(word, "filetype=")) {
    if (!apply_word(entry.ftype, value, kFiletypeWord)) return false;
    (is_coord ? p_.coordtype[c] : p_.valuetype) = value;
  } else if (contains(word, "skip=")) {
    entry.skip = atoi_rule(value);
    if (entry.skip < 0) {
      report_line(kLineSkipError, entry.skip);
      return false;
    }
    (is_coord ? p_.coordskip[c] : p_.valueskip) = entry.skip;
  } else if (contains(word, "offset=")) {
    entry.offset = atoi_rule(value);
  } else if (contains(word, "stride=")) {
    entry.stride = atoi_rule(value);
    if (entry.stride < 1) {
      report_line(kLineStrideError, static_cast<long long>(entry.stride));
      return false;
    }
    if (is_coord) p_.coordstride[c] = entry.stride;
  } else if (contains(word, "close=")) {
    entry.close = static_cast<int8_t>(atoi_rule(value));
  }
  return true;
}

void log_summary(const FieldDescription& p, int64_t do_step) {
  auto ll = [](int64_t v) { return static_cast<long long>(v); };
  filter_message(kRunLog, kNstepReport, ll(p.nstep));
  filter_message(kRunLog, kNdimReport, ll(p.ndim));
  filter_message(kRunLog, kDim1Report, ll(p.dim1));
  filter_message(kRunLog, kDim2Report, ll(p.dim2));
  filter_message(kRunLog, kDim3Report, ll(p.dim3));
  filter_message(kRunLog, kNspaceReport, ll(p.nspace));
  filter_message(kRunLog, kVeclenReport, ll(p.veclen));
  filter_message(kRunLog, kDataReport, p.data.c_str());
  filter_message(kRunLog, kFieldReport, p.field.c_str());
  for (int c = 0; c < 3; ++c) {
    filter_message(kRunLog, kCoordFileReport, p.coordfile[c].c_str());
    filter_message(kRunLog, kCoordTypeReport, p.coordtype[c].c_str());
    filter_message(kRunLog, kCoordSkipReport, ll(p.coordskip[c]));
    filter_message(kRunLog, kCoordStrideReport, ll(p.coordstride[c]));
  }
  filter_message(kRunLog, kValueFileReport, p.valuefile.c_str());
  filter_message(kRunLog, kValueTypeReport, p.valuetype.c_str());
  filter_message(kRunLog, kValueSkipReport, ll(p.valueskip));
  filter_message(kRunLog, kDoStepReport, ll(do_step));
  for (int e = 0; e < 3; ++e)
    filter_message(kRunLog, kMinExtReport, e, p.min_ext[e]);
  for (int e = 0; e < 3; ++e)
    filter_message(kRunLog, kMaxExtReport, e, p.max_ext[e]);
}

// A repeat block (DO ... EOT ... ENDDO) describes one step that stands for
// itself and every later step.
void copy_repeat_block(FieldDescription& p, int64_t do_step) {
  if (do_step < 0 || do_step >= static_cast<int64_t>(p.stepf.size())) return;
  for (size_t i = static_cast<size_t>(do_step) + 1; i < p.stepf.size(); ++i) {
    p.stepf[i] = p.stepf[static_cast<size_t>(do_step)];
  }
}

void log_entries(int step, const char* kind, const std::vector<fld_file>& entries) {
  for (size_t i = 0; i < entries.size(); ++i) {
    const fld_file& e = entries[i];
    const int n = static_cast<int>(i);
    filter_message(kRunLog, kEntryFileReport, step, kind, n, e.fname.c_str());
    filter_message(kRunLog, kEntryTypeReport, step, kind, n, e.ftype.c_str());
    filter_message(kRunLog, kEntrySkipReport, step, kind, n, e.skip);
    filter_message(kRunLog, kEntryOffsetReport, step, kind, n, e.offset);
    filter_message(kRunLog, kEntryStrideReport, step, kind, n, static_cast<long long>(e.stride));
    filter_message(kRunLog, kEntryCloseReport, step, kind, n, e.close);
  }
}

// The first four steps of the table.
void log_table(const FieldDescription& p) {
  for (size_t s = 0; s < p.stepf.size() && s < 4; ++s) {
    log_entries(static_cast<int>(s), kCoordKind, p.stepf[s].coord);
    log_entries(static_cast<int>(s), kValueKind, p.stepf[s].value);
  }
}

// Quadrilaterals for ndim 2, hexahedra for ndim 3. The counts size arrays
// and node numbers are int32, so every axis needs a point and the grid at
// most INT32_MAX nodes.
bool set_cell_model(const FieldDescription& p, Mesh& mesh, Variables& variables) {
  if (p.ndim != 2 && p.ndim != 3) {
    filter_message(kErrorLog, kDimensionError, static_cast<long long>(p.ndim));
    return false;
  }
  for (int a = 0; a < p.ndim; ++a) {
    // A description cut short would otherwise pass for a grid of one point
    // along the axes it no longer gives.
    if (!p.dim_given[a]) {
      filter_message(kErrorLog, kMissingDimError, a + 1, static_cast<long long>(p.ndim));
      return false;
    }
  }
  const int64_t dims[3] = {p.dim1, p.dim2, p.ndim == 3 ? p.dim3 : 1};
  int64_t nodes = 1;
  int64_t cells = 1;
  for (int a = 0; a < p.ndim; ++a) {
    if (dims[a] < 1) {
      filter_message(kErrorLog, kDimSizeError, a + 1, static_cast<long long>(dims[a]));
      return false;
    }
    nodes *= dims[a];  // each factor is below 2^31 and the product so far too
    cells *= dims[a] - 1;
    if (nodes > INT32_MAX) {
      filter_message(kErrorLog, kGridNodesError,
                     static_cast<long long>(dims[0]), static_cast<long long>(dims[1]),
                     static_cast<long long>(dims[2]), INT32_MAX);
      return false;
    }
  }
  if (p.veclen < 1) {
    filter_message(kErrorLog, kVeclenError, static_cast<long long>(p.veclen));
    return false;
  }
  mesh.m_element_type = p.ndim == 2 ? kQuadrilateral : kHexahedron;
  mesh.m_elemcoms = p.ndim == 2 ? 4 : 8;
  mesh.m_nnodes = nodes;
  mesh.m_nelements = cells;
  mesh.m_connectsize = static_cast<int64_t>(mesh.m_elemcoms) * cells;
  variables.m_ncomponents = variables.m_nkinds = static_cast<int32_t>(p.veclen);
  return true;
}

// Without in_prefix every converted step takes its values from the table.
bool check_step_range(const FilterParam& param, const FieldDescription& p) {
  if (!param.in_prefix.empty()) return true;
  const int64_t needed = param.end_step - param.start_step + 1;
  if (needed <= static_cast<int64_t>(p.stepf.size())) return true;
  filter_message(kErrorLog, kStepTableRangeError, static_cast<long long>(param.start_step),
                 static_cast<long long>(param.end_step), static_cast<long long>(needed), param.field_file.c_str(),
                 static_cast<long long>(p.stepf.size()));
  return false;
}

}  // namespace

bool AvsFieldReader::read_filter_fld(Mesh& mesh, Variables& variables) {
  FieldDescription& p = fld_;
  const std::string path = param_.in_dir + "/" + param_.field_file;
  LineReader in;
  if (!in.open(path)) {
    std::printf(kDescriptionOpenMessage, path.c_str());
    return false;
  }
  bool nstep_known = false;
  count_steps(in, p, nstep_known);
  in.rewind();
  set_defaults(p);
  DescriptionReader reader(in, p, nstep_known);
  if (!reader.read()) return false;
  in.close();

  log_summary(p, reader.do_step());
  copy_repeat_block(p, reader.do_step());
  if (!check_value_names()) return false;
  log_table(p);
  if (!set_cell_model(p, mesh, variables)) return false;
  return check_step_range(param_, p);
}

}  // namespace morv
