#include "readers/ucd_ascii/ucd_ascii.h"

#include <sys/stat.h>

#include <algorithm>
#include <cassert>
#include <cstdint>
#include <cstring>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "io/allocation.h"
#include "io/filter_message.h"
#include "io/line_block.h"
#include "io/text_format.h"
#include "io/text_numbers.h"
#include "mesh/node_box.h"
#include "mesh/step_values.h"
#include "readers/ucd_ascii/log_texts.h"

namespace morv {

namespace {

// A line of at most 511 characters holds at most 256 fields.
const int kMaxFields = 256;
// The shortest node or element line: four one-character fields.
const int64_t kMinMeshLineBytes = 7;

// A field of a line, in place.
struct Field {
  const char* begin;
  const char* end;
  std::string text() const { return std::string(begin, end); }
};

// One significant line split into its fields (the line end left out). The
// fields point into the line, which must outlive them.
struct Fields {
  Field field[kMaxFields];
  int count = 0;
  int64_t line = 0;  // line number in the file
};

// The open step-list file with its name for the messages.
struct InpFile {
  LineReader& lines;
  std::string name;
};

std::string inp_name(const FilterParam& param) {
  return text_format("%s/%s", param.in_dir.c_str(), param.ucd_inp.c_str());
}

// A line is passed over when it is empty or begins with "#". An empty line
// of a CR LF file counts as empty too.
bool is_significant(const char* line, size_t length) {
  return line[0] != '\n' && line[0] != '#' && !(length > 1 && line[0] == '\r' && line[1] == '\n');
}

// True for the first piece of a line longer than 511 characters.
bool is_cut(const char* line, size_t length) {
  return length == LineReader::kCapacity - 1 && line[length - 1] != '\n';
}

const char* next_significant(LineReader& lines) {
  const char* line;
  while ((line = next_line_start(lines)) != nullptr && !is_significant(line, lines.length())) {
  }
  return line;
}

// Node, element and variable lines may use tabs between fields; the count
// line of a mesh part only blanks.
enum Separators { kBlanks, kBlanksAndTabs };

// Splits a line into its fields, the first `most` of them: a line that
// must have n fields is split into at most n, which tells whether it has
// them (and how many it has when it has fewer).
void split_fields(const char* line, size_t length, Separators separators, Fields& out,
                  int most = kMaxFields) {
  if (length > 0 && line[length - 1] == '\n') --length;
  if (length > 0 && line[length - 1] == '\r') --length;
  const char* p = line;
  const char* const end = line + length;
  const char tab = separators == kBlanksAndTabs ? '\t' : ' ';
  out.count = 0;
  for (;;) {
    while (p != end && (*p == ' ' || *p == tab)) ++p;
    if (p == end || out.count == most) break;
    const char* start = p;
    while (p != end && *p != ' ' && *p != tab) ++p;
    out.field[out.count++] = Field{start, p};
  }
}

// "node line 5", or just "the count line" when there is no number.
std::string describe(const char* what, int64_t number) {
  return number < 0 ? std::string(what) : text_format(kInpNumberedLine, what, static_cast<long long>(number));
}

void ends_before(const InpFile& in, const char* what, int64_t number) {
  filter_message(kErrorLog, kInpEndsBeforeError, in.name.c_str(),
                 describe(what, number).c_str());
}

void bad_line(const InpFile& in, int64_t line, const std::string& problem) {
  filter_message(kErrorLog, kInpBadLineError, in.name.c_str(),
                 static_cast<long long>(line), problem.c_str());
}

// The next significant line, or nullptr after the message of a file that
// ends before it.
const char* read_line(InpFile& in, const char* what, int64_t number) {
  const char* line = next_significant(in.lines);
  if (line == nullptr && !in.lines.failed()) ends_before(in, what, number);
  return line;
}

// Whether the line split into `f` has the `needed` fields of `what`
// `number`; what is wrong with it otherwise.
bool has_fields(const char* line, size_t length, const Fields& f, int needed, const char* what,
                int64_t number, std::string& problem) {
  if (f.count >= needed) return true;
  if (is_cut(line, length)) {
    problem = text_format(kInpLineTooLongProblem, describe(what, number).c_str(),
                          static_cast<int>(LineReader::kCapacity - 1));
  } else {
    problem = text_format(kInpTooFewFieldsProblem, describe(what, number).c_str(), f.count, needed);
  }
  return false;
}

// Reads the next significant line into `f`; it must have at least `needed`
// fields. False after the message.
bool read_fields(InpFile& in, Separators separators, int needed, const char* what, int64_t number,
                Fields& f) {
  const char* line = read_line(in, what, number);
  if (line == nullptr) return false;
  f.line = in.lines.line_number();
  split_fields(line, in.lines.length(), separators, f);
  std::string problem;
  if (has_fields(line, in.lines.length(), f, needed, what, number, problem)) return true;
  bad_line(in, f.line, problem);
  return false;
}

// The atoi rule (leading digits, 0 without any), for a value that must fit
// int32.
bool parse_int32(const Field& field, int32_t& value) {
  long long v = 0;
  scan_strtoll(field.begin, field.end, v);
  if (v < INT32_MIN || v > INT32_MAX) return false;
  value = static_cast<int32_t>(v);
  return true;
}

// An integer field by the atoi rule; false, with the problem, when it does
// not fit int32.
bool int32_field(const Field& field, int32_t& value, std::string& problem) {
  if (parse_int32(field, value)) return true;
  problem = text_format(kInpIntegerRangeProblem, field.text().c_str());
  return false;
}

// The atof rule, stored as single precision: a double rounded to float,
// which is not always the float that strtof would give.
float parse_real(const Field& field) {
  double v = 0;
  scan_strtod(field.begin, field.end, v);
  return static_cast<float>(v);
}

// A count of nodes or elements: 0 .. INT32_MAX, as node and element
// numbers are 32-bit.
bool checked_count(const InpFile& in, const Fields& f, const Field& field, const char* what,
                   int64_t& count) {
  long long v = 0;
  scan_strtoll(field.begin, field.end, v);
  if (v >= 0 && v <= INT32_MAX) {
    count = v;
    return true;
  }
  bad_line(in, f.line,
           text_format(kInpCountRangeProblem, what, field.text().c_str(), INT32_MAX));
  return false;
}

// A count of values per node or element: a value line holds an id and
// the values in at most 511 characters.
bool checked_kinds(const InpFile& in, const Fields& f, const Field& field, const char* what,
                   int32_t& kinds) {
  long long v = 0;
  scan_strtoll(field.begin, field.end, v);
  if (v >= 0 && v < kMaxFields) {
    kinds = static_cast<int32_t>(v);
    return true;
  }
  bad_line(in, f.line,
           text_format(kInpCountRangeProblem, what, field.text().c_str(), kMaxFields - 1));
  return false;
}

int64_t file_size(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0 ? static_cast<int64_t>(info.st_size) : 0;
}

// `lines` lines of at least `line_bytes` bytes each must fit the file, so
// that no count from the file allocates more than the file could fill.
bool fits_file(const InpFile& in, int64_t lines, int64_t line_bytes, const char* what) {
  const int64_t size = file_size(in.name);
  if (lines == 0 || line_bytes <= size / lines) return true;
  filter_message(kErrorLog, kInpTooFewBytesError,
                 in.name.c_str(), static_cast<long long>(size), static_cast<long long>(lines), what);
  return false;
}

// False, after the message, when read_ucd_inp_file has not opened the file.
bool is_open(const std::unique_ptr<LineReader>& file, const FilterParam& param) {
  if (file != nullptr && file->is_open()) return true;
  filter_message(kErrorLog, kInpOpenError, inp_name(param).c_str());
  return false;
}

// Reads the next `count` significant lines, `what` 1 to `count`, a block
// at a time: parse(block, first, n) parses the block's first n lines,
// which are lines first + 1 to first + n of `what`, and gives the first
// failure among them.
template <class Parse>
bool read_lines(InpFile& in, int64_t count, const char* what, Parse parse) {
  // The first block about as large as the lines, which are mostly under
  // 64 bytes.
  LineBlock block(static_cast<size_t>(std::max<int64_t>(count, 1)) * 64);
  for (int64_t done = 0; done < count;) {
    if (!block.read(in.lines, is_significant)) {
      if (!in.lines.failed()) ends_before(in, what, done + 1);
      return false;
    }
    const int64_t n = std::min(static_cast<int64_t>(block.size()), count - done);
    const LineFailure failure = parse(block, done, n);
    if (failure.index < n) {
      if (!failure.reported) bad_line(in, block.line_number(failure.index), failure.problem);
      return false;
    }
    block.consume(in.lines, static_cast<size_t>(n));
    done += n;
  }
  return true;
}

// The count line of a mesh part: node and element counts (a classic file
// adds three data counts, read by read_ucd_inp_file).
bool read_mesh_counts(InpFile& in, Fields& f, int64_t& nnodes, int64_t& nelements) {
  return read_fields(in, kBlanks, 2, kInpCountLine, -1, f) &&
         checked_count(in, f, f.field[0], kInpNode, nnodes) &&
         checked_count(in, f, f.field[1], kInpElement, nelements);
}

// True when the line holds exactly five integers: the count line of a
// classic single-step file.
bool is_classic_count_line(const Fields& f) {
  if (f.count != 5) return false;
  for (int i = 0; i < 5; ++i) {
    long long v = 0;
    const char* stop = scan_strtoll(f.field[i].begin, f.field[i].end, v);
    if (stop == f.field[i].begin || stop != f.field[i].end) return false;
  }
  return true;
}

// The classic file's count line: the one block's node and cell data counts.
bool read_classic_counts(const FilterParam& param, InpFile& in, const Fields& f, int32_t& node_kinds,
                        int32_t& elem_kinds) {
  if (param.start_step != param.end_step) {
    filter_message(kErrorLog,
                   kInpOneStepError, in.name.c_str(), static_cast<long long>(param.start_step),
                   static_cast<long long>(param.end_step));
    return false;
  }
  if (!checked_kinds(in, f, f.field[2], kInpNodeData, node_kinds) ||
      !checked_kinds(in, f, f.field[3], kInpCellData, elem_kinds))
    return false;
  in.lines.rewind();
  return true;
}

int mode_of(const char* line, int mode) {
  if (std::strstr(line, "data_geom") != nullptr) return 1;
  if (std::strstr(line, "data") != nullptr) return 2;
  if (std::strstr(line, "geom") != nullptr) return 3;
  return mode;
}

// Node line i: id, x, y, z.
bool parse_node_line(const char* line, size_t length, int64_t i, Mesh& mesh, std::string& problem) {
  Fields f;
  split_fields(line, length, kBlanksAndTabs, f, 4);
  if (!has_fields(line, length, f, 4, kInpNodeLine, i + 1, problem) ||
      !int32_field(f.field[0], mesh.m_ids[i], problem))
    return false;
  for (int a = 0; a < 3; ++a) mesh.m_coords[3 * i + a] = parse_real(f.field[1 + a]);
  return true;
}

bool read_nodes(Mesh& mesh, InpFile& in) {
  return read_lines(in, mesh.m_nnodes, kInpNodeLine, [&mesh](const LineBlock& block, int64_t first,
                                                              int64_t n) {
    return first_failure(n, [&](int64_t i, std::string& problem) {
      return parse_node_line(block.line(i), block.length(i), first + i, mesh, problem);
    });
  });
}

struct CellKeyword {
  std::string_view word;
  int8_t code;
};
// Tested as substrings in this order, so "hex2" is found before "hex".
const CellKeyword kCellKeywords[] = {
    {"hex2", kHexahedron2}, {"prism2", kPrism2},       {"pyr2", kPyramid2}, {"tet2", kTetrahedron2},
    {"quad2", kQuadrilateral2}, {"tri2", kTriangle2},   {"line2", kLine2},   {"hex", kHexahedron},
    {"prism", kPrism},      {"pyr", kPyramid},          {"tet", kTetrahedron}, {"quad", kQuadrilateral},
    {"tri", kTriangle},     {"line", kLine}};

// Any word that names none of the cells is a point.
int8_t cell_code(const Field& keyword) {
  const std::string_view text(keyword.begin, static_cast<size_t>(keyword.end - keyword.begin));
  for (const CellKeyword& cell : kCellKeywords) {
    if (text.find(cell.word) != std::string_view::npos) return cell.code;
  }
  return kPoint;
}

// A corner written as a real is truncated toward zero; it must fit int32.
// One written as an integer, as most are, is read as one: the atof rule
// would give the same number, or one as far out of range.
bool parse_corner(const Field& field, int32_t& id) {
  long long whole = 0;
  if (scan_strtoll(field.begin, field.end, whole) == field.end) {
    if (whole < INT32_MIN || whole > INT32_MAX) return false;
    id = static_cast<int32_t>(whole);
    return true;
  }
  double v = 0;
  scan_strtod(field.begin, field.end, v);
  if (!(v > -2147483649.0 && v < 2147483648.0)) return false;
  id = static_cast<int32_t>(v);
  return true;
}

// The cell of an element line, which says how many corners it has (a line
// without a keyword is refused when it is parsed).
int8_t line_cell(const char* line, size_t length) {
  Fields f;
  split_fields(line, length, kBlanksAndTabs, f, 4);
  return f.count == 4 ? cell_code(f.field[2]) : static_cast<int8_t>(kPoint);
}

// Element line e, of the cell line_cell found: id, material, then the
// corners into `corners`.
bool parse_element_line(const char* line, size_t length, int64_t e, Mesh& mesh, int32_t* corners,
                        std::string& problem) {
  const int32_t count = kUcdNodeCounts[mesh.m_elemtypes[e]];
  Fields f;
  split_fields(line, length, kBlanksAndTabs, f, 3 + count);
  if (!has_fields(line, length, f, 4, kInpElementLine, e + 1, problem)) return false;
  if (f.count < 3 + count) {
    problem = text_format(kInpCellFieldsProblem,
                          static_cast<long long>(e + 1), f.count, 3 + count, f.field[2].text().c_str());
    return false;
  }
  if (!int32_field(f.field[0], mesh.m_elemids[e], problem) ||
      !int32_field(f.field[1], mesh.m_materials[e], problem))
    return false;
  for (int32_t j = 0; j < count; ++j) {
    if (!parse_corner(f.field[3 + j], corners[j])) {
      problem = text_format(kInpNodeIdRangeProblem, f.field[3 + j].text().c_str());
      return false;
    }
  }
  return true;
}

// What the element lines say of the whole mesh: m_element_type and
// m_elemcoms are the last element's, the type counts and the connectivity
// length are sums, and the types mix when one differs from the first.
void set_element_facts(Mesh& mesh) {
  int64_t connectsize = 0;
  mesh.mult_element_type = 0;
  for (const int8_t code : mesh.m_elemtypes) {
    if (code != mesh.m_elemtypes[0]) mesh.mult_element_type = 1;
    mesh.m_types[code] += 1;
    connectsize += kUcdNodeCounts[code];
  }
  if (!mesh.m_elemtypes.empty()) {
    mesh.m_element_type = mesh.m_elemtypes.back();
    mesh.m_elemcoms = kUcdNodeCounts[mesh.m_element_type];
  }
  mesh.m_connectsize = connectsize;
}

bool read_elements(Mesh& mesh, InpFile& in) {
  std::vector<int64_t> chunk_starts;
  const bool read = read_lines(
      in, mesh.m_nelements, kInpElementLine, [&](const LineBlock& block, int64_t first, int64_t n) {
        // An element's corners follow those of the elements before it: the
        // cells first, then where each chunk of lines puts its corners.
        int8_t* types = mesh.m_elemtypes.data() + first;
        chunk_starts.assign(static_cast<size_t>((n + kLinesPerChunk - 1) / kLinesPerChunk) + 1, 0);
        for_each_chunk(n, [&](int64_t c, int64_t begin, int64_t end) {
          int64_t corners = 0;
          for (int64_t i = begin; i < end; ++i) {
            types[i] = line_cell(block.line(i), block.length(i));
            corners += kUcdNodeCounts[types[i]];
          }
          chunk_starts[c + 1] = corners;
        });
        chunk_starts[0] = static_cast<int64_t>(mesh.m_connections.size());
        for (size_t c = 1; c < chunk_starts.size(); ++c) chunk_starts[c] += chunk_starts[c - 1];
        if (first == 0 && n > 0)
          mesh.m_connections.reserve(static_cast<size_t>(mesh.m_nelements * kUcdNodeCounts[types[0]]));
        mesh.m_connections.resize(static_cast<size_t>(chunk_starts.back()));
        int32_t* connections = mesh.m_connections.data();
        return first_failure_in_chunks(n, [&](int64_t c, int64_t begin, int64_t end, std::string& problem) {
          int32_t* corners = connections + chunk_starts[c];
          for (int64_t i = begin; i < end; ++i) {
            if (!parse_element_line(block.line(i), block.length(i), first + i, mesh, corners, problem)) return i;
            corners += kUcdNodeCounts[types[i]];
          }
          return end;
        });
      });
  if (read) set_element_facts(mesh);
  return read;
}

// One variable section of a block (nodes or elements): header line with the
// component count and veclens, one label line per component, then `count`
// value lines of an id and `kinds` reals.
struct Section {
  std::vector<int32_t> veclens;
  std::vector<Text16> names;
  std::vector<Text16> units;
};

// The first 16 bytes of the text between `begin` and `end`, without the
// blanks and tabs around it; a shorter text ends with zero bytes.
Text16 text16_of(const char* begin, const char* end) {
  auto blank = [](char c) { return c == ' ' || c == '\t'; };
  while (begin < end && blank(*begin)) ++begin;
  while (end > begin && blank(end[-1])) --end;
  Text16 text{};
  size_t length = static_cast<size_t>(end - begin);
  std::memcpy(text.data(), begin, length < text.size() ? length : text.size());
  return text;
}

bool read_section_layout(InpFile& in, const char* entity, int32_t kinds, Section& section) {
  Fields f;
  const std::string header = text_format(kInpDataHeaderLine, entity);
  if (!read_fields(in, kBlanksAndTabs, 1, header.c_str(), -1, f)) return false;
  int32_t ncomponents = 0;
  if (!parse_int32(f.field[0], ncomponents) || ncomponents < 1) {
    bad_line(in, f.line,
             text_format(kInpComponentCountProblem, entity, f.field[0].text().c_str()));
    return false;
  }
  if (ncomponents > f.count - 1) {
    bad_line(in, f.line,
             text_format(kInpHeaderFieldsProblem, header.c_str(), f.count,
                         static_cast<long long>(ncomponents) + 1));
    return false;
  }
  section.veclens.resize(ncomponents);
  int64_t total = 0;
  for (int32_t c = 0; c < ncomponents; ++c) {
    int32_t veclen = 0;
    if (!parse_int32(f.field[1 + c], veclen) || veclen < 1) {
      bad_line(in, f.line, text_format(kInpVeclenProblem, f.field[1 + c].text().c_str()));
      return false;
    }
    section.veclens[c] = veclen;
    total += veclen;
  }
  if (total != kinds) {
    bad_line(in, f.line,
             text_format(kInpVeclenSumProblem, entity,
                         static_cast<long long>(total), kinds, entity));
    return false;
  }
  section.names.resize(ncomponents);
  section.units.resize(ncomponents);
  const std::string label = text_format(kInpLabelLine, entity);
  for (int32_t c = 0; c < ncomponents; ++c) {
    const char* line = read_line(in, label.c_str(), c + 1);
    if (line == nullptr) return false;
    const char* end = line + in.lines.length();
    while (end > line && (end[-1] == '\n' || end[-1] == '\r')) --end;
    const char* comma = static_cast<const char*>(std::memchr(line, ',', end - line));
    section.names[c] = text16_of(line, comma == nullptr ? end : comma);
    section.units[c] = comma == nullptr ? Text16{} : text16_of(comma + 1, end);
  }
  return true;
}

// Value line i of `what`: an id and `kinds` reals, the reals into `values`
// (not parsed when it is null).
bool parse_value_line(const char* line, size_t length, const char* what, int64_t i, int32_t kinds,
                      int32_t& id, float* values, std::string& problem) {
  Fields f;
  split_fields(line, length, kBlanksAndTabs, f, 1 + kinds);
  if (!has_fields(line, length, f, 1 + kinds, what, i + 1, problem) || !int32_field(f.field[0], id, problem))
    return false;
  if (values != nullptr) {
    for (int32_t k = 0; k < kinds; ++k) values[k] = parse_real(f.field[1 + k]);
  }
  return true;
}

// `count` value lines, each an id and `kinds` reals: the ids go to `ids`,
// value k of entry i to values[i * stride + k] (not parsed when `values` is
// null, for the layout pass).
bool read_section_values(InpFile& in, const char* entity, int64_t count, int32_t kinds,
                        std::vector<int32_t>& ids, float* values, int64_t stride) {
  const std::string what = text_format(kInpValueLine, entity);
  return read_lines(in, count, what.c_str(), [&](const LineBlock& block, int64_t first, int64_t n) {
    return first_failure(n, [&](int64_t i, std::string& problem) {
      const int64_t entry = first + i;
      return parse_value_line(block.line(i), block.length(i), what.c_str(), entry, kinds, ids[entry],
                              values == nullptr ? nullptr : values + entry * stride, problem);
    });
  });
}

// The node and element kinds of a block's kinds line.
bool read_kinds(InpFile& in, int32_t& node_kinds, int32_t& elem_kinds) {
  Fields f;
  return read_fields(in, kBlanksAndTabs, 2, kInpKindsLine, -1, f) &&
         checked_kinds(in, f, f.field[0], kInpNodeKind, node_kinds) &&
         checked_kinds(in, f, f.field[1], kInpElementKind, elem_kinds);
}

// A step's values go into the arrays that the caller sized from the layout
// pass, so the step must have that layout.
bool check_step_layout(const Mesh& mesh, const Variables& variables, const InpFile& in,
                      int64_t offset, int32_t step, int32_t node_kinds, int32_t elem_kinds) {
  if (node_kinds != variables.m_nnodekinds || elem_kinds != variables.m_nelemkinds) {
    filter_message(kErrorLog,
                   kInpStepLayoutError, in.name.c_str(), step, node_kinds, elem_kinds, variables.m_nnodekinds,
                   variables.m_nelemkinds);
    return false;
  }
  const size_t ranges = static_cast<size_t>((offset + 1) * variables.m_nkinds);
  const bool sized = offset >= 0 &&
                     variables.m_values.size() == static_cast<size_t>(mesh.m_nnodes * variables.m_nkinds) &&
                     variables.m_value_min.size() >= ranges && variables.m_value_max.size() >= ranges &&
                     variables.mt_nullflag.size() >= ranges && variables.mt_nulldata.size() >= ranges &&
                     (elem_kinds == 0 ||
                      (mesh.m_elem_in_node_count.size() == static_cast<size_t>(mesh.m_nnodes) &&
                       mesh.m_elem_in_node_start.size() == static_cast<size_t>(mesh.m_nnodes)));
  assert(sized);
  return sized;
}

void set_component_tables(Variables& variables, const Section& nodes, const Section& elems) {
  variables.m_nnodecomponents = static_cast<int32_t>(nodes.veclens.size());
  variables.m_nelemcomponents = static_cast<int32_t>(elems.veclens.size());
  variables.m_ncomponents = variables.m_nnodecomponents + variables.m_nelemcomponents;
  variables.m_nkinds = variables.m_nnodekinds + variables.m_nelemkinds;
  variables.m_veclens = nodes.veclens;
  variables.m_veclens.insert(variables.m_veclens.end(), elems.veclens.begin(), elems.veclens.end());
  variables.m_names = nodes.names;
  variables.m_names.insert(variables.m_names.end(), elems.names.begin(), elems.names.end());
  variables.m_units = nodes.units;
  variables.m_units.insert(variables.m_units.end(), elems.units.begin(), elems.units.end());
  // No kind of this format marks missing values.
  variables.m_nullflags.assign(static_cast<size_t>(variables.m_nkinds), 0);
  variables.m_nulldatas.assign(static_cast<size_t>(variables.m_nkinds), 0.0f);
}

}  // namespace

bool UcdAsciiReader::read_ucd_inp_file() {
  const std::string name = inp_name(param_);
  m_inp_file.reset(new LineReader);
  m_inp_mode = 0;
  classic_ = false;
  classic_nodekinds_ = classic_elemkinds_ = 0;
  if (!m_inp_file->open(name)) {
    filter_message(kErrorLog, kInpOpenError, name.c_str());
    m_inp_file.reset();
    return false;
  }
  nstep_ = 1;
  InpFile in{*m_inp_file, name};
  bool read = false;
  if (const char* line = read_line(in, kInpStepCountLine, -1)) {
    Fields f;
    f.line = in.lines.line_number();
    split_fields(line, in.lines.length(), kBlanks, f);
    if (mode_of(line, 0) != 0) {
      // A list that starts with its mode line names binary step files.
      filter_message(kErrorLog, kInpBinaryListError, name.c_str());
    } else if (is_classic_count_line(f)) {
      read = read_classic_counts(param_, in, f, classic_nodekinds_, classic_elemkinds_);
      classic_ = read;
      m_inp_mode = 2;  // the one block has the mesh, like the first block of mode 2
    } else if (f.count == 0) {
      bad_line(in, f.line, kInpStepCountMissingProblem);
    } else {
      // Read before the mode line, which takes the place of this one.
      long long steps = 0;
      scan_strtoll(f.field[0].begin, f.field[0].end, steps);
      if (const char* mode = read_line(in, kInpModeLine, -1)) {
        nstep_ = steps;
        m_inp_mode = mode_of(mode, m_inp_mode);
        read = true;
      }
    }
  }
  if (!read) m_inp_file.reset();
  return read;
}

bool UcdAsciiReader::find_ucd_inp_step(int32_t step) {
  if (!is_open(m_inp_file, param_)) return false;
  InpFile in{*m_inp_file, m_inp_file->path()};
  if (classic_) {
    // The one block starts with the first significant line.
    in.lines.rewind();
    return true;
  }
  // Found by substring from here on: "step1" also matches a "step10" line
  // that comes first.
  const std::string key = text_format("step%d", step);
  while (const char* line = next_significant(in.lines)) {
    if (std::strstr(line, key.c_str()) != nullptr) return true;
  }
  if (!in.lines.failed())
    filter_message(kErrorLog, kInpStepNotFoundError, in.name.c_str(), key.c_str());
  return false;
}

bool UcdAsciiReader::read_ucd_ascii_geom(Mesh& mesh) {
  if (!is_open(m_inp_file, param_)) return false;
  InpFile in{*m_inp_file, m_inp_file->path()};
  Fields f;
  int64_t nnodes = 0;
  int64_t nelements = 0;
  geometry_end_ = {-1, 0};
  geometry_start_ = in.lines.position();
  if (!read_mesh_counts(in, f, nnodes, nelements) ||
      !fits_file(in, nnodes + nelements, kMinMeshLineBytes, kInpMeshLines))
    return false;
  mesh.m_nnodes = nnodes;
  mesh.m_nelements = nelements;
  mesh.m_connections.clear();
  if (!allocate_array(mesh.m_ids, nnodes, kInpIdsAllocation) ||
      !allocate_array(mesh.m_coords, 3 * nnodes, kInpCoordsAllocation) ||
      !allocate_array(mesh.m_elemids, nelements, kInpConnectionsAllocation) ||
      !allocate_array(mesh.m_materials, nelements, kInpConnectionsAllocation) ||
      !allocate_array(mesh.m_elemtypes, nelements, kInpConnectionsAllocation) || !read_nodes(mesh, in))
    return false;
  // Ids 1..N in order clear a node search the parameter file asked for.
  mesh.nodesearch = 0;
  check_node_order(mesh);
  set_node_box(mesh);
  try {
    if (!read_elements(mesh, in)) return false;
  } catch (const std::bad_alloc&) {
    report_allocation_failure(kInpConnectionsAllocation);
    return false;
  }
  filter_message(kRunLog, kInpElementsReport, static_cast<long long>(mesh.m_nelements));
  filter_message(kRunLog, kInpConnectsizeReport, static_cast<long long>(mesh.m_connectsize));
  log_element_type_counts(mesh.m_types);
  geometry_end_ = in.lines.position();
  geometry_nodes_ = nnodes;
  geometry_elements_ = nelements;
  return true;
}

bool UcdAsciiReader::skip_ucd_ascii_geom(const Mesh& mesh) {
  if (!is_open(m_inp_file, param_)) return false;
  InpFile in{*m_inp_file, m_inp_file->path()};
  // The block read for the mesh, which was read whole and matches it.
  if (geometry_start_.offset >= 0 && geometry_end_.offset >= 0 && in.lines.position() == geometry_start_ &&
      geometry_nodes_ == mesh.m_nnodes && geometry_elements_ == mesh.m_nelements && in.lines.seek(geometry_end_))
    return true;
  Fields f;
  int64_t nnodes = 0;
  int64_t nelements = 0;
  if (!read_mesh_counts(in, f, nnodes, nelements)) return false;
  // The values that follow are read for the mesh in memory.
  if (nnodes != mesh.m_nnodes || nelements != mesh.m_nelements) {
    bad_line(in, f.line,
             text_format(kInpBlockSizeProblem,
                         static_cast<long long>(nnodes), static_cast<long long>(nelements),
                         static_cast<long long>(mesh.m_nnodes), static_cast<long long>(mesh.m_nelements)));
    return false;
  }
  return read_lines(in, nnodes + nelements, kInpMeshLine,
                    [](const LineBlock&, int64_t, int64_t n) { return LineFailure{n, {}}; });
}

bool UcdAsciiReader::read_ucd_ascii_value(int32_t step, Mesh& mesh, Variables& variables) {
  if (!is_open(m_inp_file, param_)) return false;
  InpFile in{*m_inp_file, m_inp_file->path()};
  int32_t node_kinds = classic_nodekinds_;
  int32_t elem_kinds = classic_elemkinds_;
  if (!classic_ && !read_kinds(in, node_kinds, elem_kinds)) return false;
  const bool store = step >= 0;
  const int64_t offset = step - param_.start_step;
  if (store && !check_step_layout(mesh, variables, in, offset, step, node_kinds, elem_kinds)) return false;
  const int64_t nkinds = static_cast<int64_t>(node_kinds) + elem_kinds;

  Section nodes;
  if (node_kinds != 0) {
    if (!read_section_layout(in, kInpNode, node_kinds, nodes) ||
        !fits_file(in, mesh.m_nnodes, 2 * (1 + static_cast<int64_t>(node_kinds)) - 1, kInpNodeValueLines) ||
        !allocate_array(mesh.m_ids, mesh.m_nnodes, kInpIdsAllocation))
      return false;
    // Node values go straight to their place in m_values.
    float* values = store ? variables.m_values.data() : nullptr;
    if (!read_section_values(in, kInpNode, mesh.m_nnodes, node_kinds, mesh.m_ids, values, nkinds))
      return false;
  }
  Section elems;
  std::vector<float> elem_values;
  if (elem_kinds != 0) {
    if (!read_section_layout(in, kInpElement, elem_kinds, elems) ||
        !fits_file(in, mesh.m_nelements, 2 * (1 + static_cast<int64_t>(elem_kinds)) - 1,
                   kInpElementValueLines) ||
        !allocate_array(mesh.m_elemids, mesh.m_nelements, kInpElemidsAllocation) ||
        (store && !allocate_array(elem_values, mesh.m_nelements * elem_kinds, kInpElementValuesAllocation)))
      return false;
    float* values = store ? elem_values.data() : nullptr;
    if (!read_section_values(in, kInpElement, mesh.m_nelements, elem_kinds, mesh.m_elemids, values,
                             elem_kinds))
      return false;
  }

  variables.m_nnodekinds = node_kinds;
  variables.m_nelemkinds = elem_kinds;
  set_component_tables(variables, nodes, elems);
  if (store) {
    if (elem_kinds != 0) average_element_values(mesh, variables, elem_values.data());
    set_step_value_ranges(mesh.m_nnodes, variables, offset);
  }
  return true;
}

void UcdAsciiReader::rewind_ucd_inp_file() {
  if (m_inp_file != nullptr) m_inp_file->rewind();
}

bool UcdAsciiReader::open() {
  if (read_ucd_inp_file()) return true;
  filter_message(kErrorLog, kInpReadUcdInpFileError);
  return false;
}

bool UcdAsciiReader::read_mesh(Mesh& mesh, Variables& variables) {
  filter_message(kRunLog, kInpInputReport, param_.ucd_inp.c_str(),
                 param_.mult_element_type);
  filter_message(kRunLog, kInpMeshReadStartReport);
  if (!find_ucd_inp_step(1) || !read_ucd_ascii_geom(mesh) || !read_ucd_ascii_value(-1, mesh, variables)) {
    filter_message(kErrorLog, kInpReadUcdbinGeomError);
    return false;
  }
  rewind_ucd_inp_file();
  filter_message(kRunLog, kInpMeshReadEndReport);
  return true;
}

bool UcdAsciiReader::read_step(int32_t step, Mesh& mesh, Variables& variables) {
  const bool block_has_mesh = m_inp_mode == 1 || (m_inp_mode == 2 && step == param_.start_step);
  if (!find_ucd_inp_step(step) || (block_has_mesh && !skip_ucd_ascii_geom(mesh)) ||
      !read_ucd_ascii_value(step, mesh, variables)) {
    filter_message(kErrorLog, kInpReadUcdbinDataError);
    return false;
  }
  return true;
}

std::vector<std::string> UcdAsciiReader::input_files(int64_t, int64_t) const { return {inp_name(param_)}; }

std::unique_ptr<Reader> make_ucd_ascii_reader(const FilterParam& param) {
  return std::make_unique<UcdAsciiReader>(param);
}

}  // namespace morv
