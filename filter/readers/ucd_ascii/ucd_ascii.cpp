#include "readers/ucd_ascii/ucd_ascii.h"

#include <sys/stat.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "io/filter_message.h"
#include "mesh/node_box.h"
#include "io/allocation.h"
#include "mesh/step_values.h"
#include "io/text_format.h"

namespace {

// A line of at most 511 characters holds at most 256 fields.
const int kMaxFields = 256;
// The shortest node or element line: four one-character fields.
const int64_t kMinMeshLineBytes = 7;

// One significant line split into its fields (the line end left out).
struct Fields {
  char text[LineReader::kCapacity];
  char* field[kMaxFields];
  int count = 0;
  int64_t line = 0;  // line number in the file
};

// The open step-list file with its name for the messages.
struct InpFile {
  LineReader& lines;
  std::string name;
};

std::string inp_name(const FilterContext& ctx) {
  return text_format("%s/%s", ctx.Fparam.in_dir.c_str(), ctx.Fparam.ucd_inp.c_str());
}

// A line is passed over when it is empty or begins with "#". An empty line
// of a CR LF file counts as empty too.
bool is_significant(const char* line) {
  return line[0] != '\n' && line[0] != '#' && !(line[0] == '\r' && line[1] == '\n');
}

// True for the first piece of a line longer than 511 characters.
bool is_cut(const char* line, size_t length) {
  return length == LineReader::kCapacity - 1 && line[length - 1] != '\n';
}

const char* next_significant(LineReader& lines) {
  const char* line;
  while ((line = next_line_start(lines)) != nullptr && !is_significant(line)) {
  }
  return line;
}

// Node, element and variable lines may use tabs between fields; the count
// line of a mesh part only blanks.
enum Separators { kBlanks, kBlanksAndTabs };

void split_fields(const char* line, size_t length, Separators separators, Fields& out) {
  if (length > 0 && line[length - 1] == '\n') --length;
  if (length > 0 && line[length - 1] == '\r') --length;
  std::memcpy(out.text, line, length);
  out.text[length] = '\0';
  out.count = 0;
  char* p = out.text;
  auto separates = [separators](char c) {
    return c == ' ' || (separators == kBlanksAndTabs && c == '\t');
  };
  while (*p != '\0') {
    while (separates(*p)) *p++ = '\0';
    if (*p == '\0' || out.count == kMaxFields) break;
    out.field[out.count++] = p;
    while (*p != '\0' && !separates(*p)) ++p;
  }
}

// "node line 5", or just "the count line" when there is no number.
std::string describe(const char* what, int64_t number) {
  return number < 0 ? std::string(what) : text_format("%s %lld", what, static_cast<long long>(number));
}

int ends_before(const InpFile& in, const char* what, int64_t number) {
  filter_message(kErrorLog, "can not read %s: the file ends before %s.\n", in.name.c_str(),
                 describe(what, number).c_str());
  return 255;
}

int bad_line(const InpFile& in, const Fields& f, const char* problem) {
  filter_message(kErrorLog, "can not read %s: line %lld: %s.\n", in.name.c_str(),
                 static_cast<long long>(f.line), problem);
  return 255;
}

// The next significant line, or nullptr after the message of a file that
// ends before it.
const char* read_line(InpFile& in, const char* what, int64_t number) {
  const char* line = next_significant(in.lines);
  if (line == nullptr) ends_before(in, what, number);
  return line;
}

// Reads the next significant line into `f`; it must have at least `needed`
// fields. 0, or 255 after the message.
int read_fields(InpFile& in, Separators separators, int needed, const char* what, int64_t number,
                Fields& f) {
  const char* line = read_line(in, what, number);
  if (line == nullptr) return 255;
  f.line = in.lines.line_number();
  split_fields(line, in.lines.length(), separators, f);
  if (f.count >= needed) return 0;
  if (is_cut(line, in.lines.length())) {
    return bad_line(in, f,
                    text_format("%s is longer than %d characters", describe(what, number).c_str(),
                                static_cast<int>(LineReader::kCapacity - 1))
                        .c_str());
  }
  return bad_line(in, f,
                  text_format("%s has %d fields, %d needed", describe(what, number).c_str(), f.count,
                              needed)
                      .c_str());
}

// The atoi rule (leading digits, 0 without any), for a value that must fit
// int32.
bool parse_int32(const char* field, int32_t& value) {
  long long v = std::strtoll(field, nullptr, 10);
  if (v < INT32_MIN || v > INT32_MAX) return false;
  value = static_cast<int32_t>(v);
  return true;
}

// An integer field by the atoi rule; false after the message when it does
// not fit int32.
bool field_int32(const InpFile& in, const Fields& f, const char* field, int32_t& value) {
  if (parse_int32(field, value)) return true;
  bad_line(in, f, text_format("%s does not fit a 32-bit integer", field).c_str());
  return false;
}

// The atof rule, stored as single precision.
float parse_real(const char* field) { return static_cast<float>(std::strtod(field, nullptr)); }

// A count of nodes or elements: 0 .. INT32_MAX, as node and element
// numbers are 32-bit.
bool checked_count(const InpFile& in, const Fields& f, const char* field, const char* what,
                   int64_t& count) {
  long long v = std::strtoll(field, nullptr, 10);
  if (v >= 0 && v <= INT32_MAX) {
    count = v;
    return true;
  }
  bad_line(in, f, text_format("the %s count %s is not in 0..%d", what, field, INT32_MAX).c_str());
  return false;
}

// A count of values per node or element: a value line holds an id and
// the values in at most 511 characters.
bool checked_kinds(const InpFile& in, const Fields& f, const char* field, const char* what,
                   int32_t& kinds) {
  long long v = std::strtoll(field, nullptr, 10);
  if (v >= 0 && v < kMaxFields) {
    kinds = static_cast<int32_t>(v);
    return true;
  }
  bad_line(in, f, text_format("the %s count %s is not in 0..%d", what, field, kMaxFields - 1).c_str());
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
  filter_message(kErrorLog, "can not read %s: %lld bytes are too few for %lld %s.\n",
                 in.name.c_str(), static_cast<long long>(size), static_cast<long long>(lines), what);
  return false;
}

// False, after the message, when read_ucd_inp_file has not opened the file.
bool is_open(const FilterContext& ctx) {
  if (ctx.m_inp_file != nullptr && ctx.m_inp_file->is_open()) return true;
  filter_message(kErrorLog, "Can't open file : %s\n", inp_name(ctx).c_str());
  return false;
}

InpFile inp_file(FilterContext& ctx) { return InpFile{*ctx.m_inp_file, ctx.m_inp_file->path()}; }

// The count line of a mesh part: node and element counts (a classic file
// adds three data counts, read by read_ucd_inp_file).
int read_mesh_counts(InpFile& in, Fields& f, int64_t& nnodes, int64_t& nelements) {
  if (read_fields(in, kBlanks, 2, "the count line", -1, f) != 0) return 255;
  if (!checked_count(in, f, f.field[0], "node", nnodes) ||
      !checked_count(in, f, f.field[1], "element", nelements))
    return 255;
  return 0;
}

// True when the line holds exactly five integers: the count line of a
// classic single-step file.
bool is_classic_count_line(const Fields& f) {
  if (f.count != 5) return false;
  for (int i = 0; i < 5; ++i) {
    char* end = nullptr;
    std::strtoll(f.field[i], &end, 10);
    if (end == f.field[i] || *end != '\0') return false;
  }
  return true;
}

int open_classic(FilterContext& ctx, InpFile& in, const Fields& f) {
  if (ctx.Fparam.start_step != ctx.Fparam.end_step) {
    filter_message(kErrorLog,
                   "can not read %s: the file holds one step, so start_step (%lld) and end_step "
                   "(%lld) must be equal.\n",
                   in.name.c_str(), static_cast<long long>(ctx.Fparam.start_step),
                   static_cast<long long>(ctx.Fparam.end_step));
    return 255;
  }
  if (!checked_kinds(in, f, f.field[2], "node data", ctx.m_inp_nodekinds) ||
      !checked_kinds(in, f, f.field[3], "cell data", ctx.m_inp_elemkinds))
    return 255;
  ctx.m_inp_classic = 1;
  ctx.m_inp_mode = 2;  // the one block has the mesh, like the first block of mode 2
  ctx.Fparam.nstep = 1;
  in.lines.rewind();
  return 0;
}

int mode_of(const char* line, int mode) {
  if (std::strstr(line, "data_geom") != nullptr) return 1;
  if (std::strstr(line, "data") != nullptr) return 2;
  if (std::strstr(line, "geom") != nullptr) return 3;
  return mode;
}

int read_nodes(FilterContext& ctx, InpFile& in) {
  Fields f;
  for (int64_t i = 0; i < ctx.m_nnodes; ++i) {
    if (read_fields(in, kBlanksAndTabs, 4, "node line", i + 1, f) != 0) return 255;
    if (!field_int32(in, f, f.field[0], ctx.m_ids[i])) return 255;
    for (int a = 0; a < 3; ++a) ctx.m_coords[3 * i + a] = parse_real(f.field[1 + a]);
  }
  return 0;
}

struct CellKeyword {
  const char* word;
  int8_t code;
};
// Tested as substrings in this order, so "hex2" is found before "hex".
const CellKeyword kCellKeywords[] = {
    {"hex2", kHexahedron2}, {"prism2", kPrism2},       {"pyr2", kPyramid2}, {"tet2", kTetrahedron2},
    {"quad2", kQuadrilateral2}, {"tri2", kTriangle2},   {"line2", kLine2},   {"hex", kHexahedron},
    {"prism", kPrism},      {"pyr", kPyramid},          {"tet", kTetrahedron}, {"quad", kQuadrilateral},
    {"tri", kTriangle},     {"line", kLine}};

// Any word that names none of the cells is a point.
int8_t cell_code(const char* keyword) {
  for (const CellKeyword& cell : kCellKeywords) {
    if (std::strstr(keyword, cell.word) != nullptr) return cell.code;
  }
  return kPoint;
}

// A corner written as a real is truncated toward zero; it must fit int32.
bool parse_corner(const char* field, int32_t& id) {
  double v = std::strtod(field, nullptr);
  if (!(v > -2147483649.0 && v < 2147483648.0)) return false;
  id = static_cast<int32_t>(v);
  return true;
}

int read_elements(FilterContext& ctx, InpFile& in) {
  Fields f;
  int64_t connectsize = 0;
  ctx.Fparam.mult_element_type = 0;
  for (int64_t e = 0; e < ctx.m_nelements; ++e) {
    if (read_fields(in, kBlanksAndTabs, 4, "element line", e + 1, f) != 0) return 255;
    const int8_t code = cell_code(f.field[2]);
    const int32_t corners = kUcdNodeCounts[code];
    if (f.count < 3 + corners) {
      return bad_line(in, f,
                      text_format("element line %lld has %d fields, %d needed for its cell %s",
                                  static_cast<long long>(e + 1), f.count, 3 + corners, f.field[2])
                          .c_str());
    }
    if (!field_int32(in, f, f.field[0], ctx.m_elemids[e]) ||
        !field_int32(in, f, f.field[1], ctx.m_materials[e]))
      return 255;
    ctx.m_elemtypes[e] = code;
    ctx.m_element_type = code;
    ctx.m_elemcoms = corners;
    if (e == 0) ctx.m_connections.reserve(static_cast<size_t>(ctx.m_nelements * corners));
    if (code != ctx.m_elemtypes[0]) ctx.Fparam.mult_element_type = 1;
    for (int32_t j = 0; j < corners; ++j) {
      int32_t id = 0;
      if (!parse_corner(f.field[3 + j], id)) {
        return bad_line(in, f,
                        text_format("the node id %s does not fit a 32-bit integer", f.field[3 + j])
                            .c_str());
      }
      ctx.m_connections.push_back(id);
    }
    ctx.m_types[code] += 1;
    connectsize += corners;
  }
  ctx.m_connectsize = connectsize;
  return 0;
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

int read_section_layout(InpFile& in, const char* entity, int32_t kinds, Section& section) {
  Fields f;
  const std::string header = text_format("the %s data header", entity);
  if (read_fields(in, kBlanksAndTabs, 1, header.c_str(), -1, f) != 0) return 255;
  int32_t ncomponents = 0;
  if (!parse_int32(f.field[0], ncomponents) || ncomponents < 1) {
    return bad_line(in, f, text_format("%s component count %s is not 1 or more", entity, f.field[0]).c_str());
  }
  if (f.count < 1 + ncomponents) {
    return bad_line(in, f,
                    text_format("%s has %d fields, %d needed", header.c_str(), f.count, 1 + ncomponents)
                        .c_str());
  }
  section.veclens.resize(ncomponents);
  int64_t total = 0;
  for (int32_t c = 0; c < ncomponents; ++c) {
    int32_t veclen = 0;
    if (!parse_int32(f.field[1 + c], veclen) || veclen < 1) {
      return bad_line(in, f, text_format("the veclen %s is not 1 or more", f.field[1 + c]).c_str());
    }
    section.veclens[c] = veclen;
    total += veclen;
  }
  if (total != kinds) {
    return bad_line(in, f,
                    text_format("the %s veclens add up to %lld, the block has %d %s values",
                                entity, static_cast<long long>(total), kinds, entity)
                        .c_str());
  }
  section.names.resize(ncomponents);
  section.units.resize(ncomponents);
  const std::string label = text_format("%s label", entity);
  for (int32_t c = 0; c < ncomponents; ++c) {
    const char* line = read_line(in, label.c_str(), c + 1);
    if (line == nullptr) return 255;
    const char* end = line + in.lines.length();
    while (end > line && (end[-1] == '\n' || end[-1] == '\r')) --end;
    const char* comma = static_cast<const char*>(std::memchr(line, ',', end - line));
    section.names[c] = text16_of(line, comma == nullptr ? end : comma);
    section.units[c] = comma == nullptr ? Text16{} : text16_of(comma + 1, end);
  }
  return 0;
}

// `count` value lines, each an id and `kinds` reals: the ids go to `ids`,
// value k of entry i to values[i * stride + k] (not parsed when `values` is
// null, for the layout pass).
int read_section_values(InpFile& in, const char* entity, int64_t count, int32_t kinds,
                        std::vector<int32_t>& ids, float* values, int64_t stride) {
  const std::string what = text_format("%s value line", entity);
  Fields f;
  for (int64_t i = 0; i < count; ++i) {
    if (read_fields(in, kBlanksAndTabs, 1 + kinds, what.c_str(), i + 1, f) != 0) return 255;
    if (!field_int32(in, f, f.field[0], ids[i])) return 255;
    if (values == nullptr) continue;
    float* entry = values + i * stride;
    for (int32_t k = 0; k < kinds; ++k) entry[k] = parse_real(f.field[1 + k]);
  }
  return 0;
}

// The node and element kinds of a block: its kinds line, or the data
// counts of a classic file's count line.
int read_kinds(FilterContext& ctx, InpFile& in, int32_t& node_kinds, int32_t& elem_kinds) {
  if (ctx.m_inp_classic) {
    node_kinds = ctx.m_inp_nodekinds;
    elem_kinds = ctx.m_inp_elemkinds;
    return 0;
  }
  Fields f;
  if (read_fields(in, kBlanksAndTabs, 2, "the kinds line", -1, f) != 0) return 255;
  if (!checked_kinds(in, f, f.field[0], "node kind", node_kinds) ||
      !checked_kinds(in, f, f.field[1], "element kind", elem_kinds))
    return 255;
  return 0;
}

// A step's values go into the arrays that the driver sized from the layout
// pass, so the step must have that layout.
int check_step_layout(const FilterContext& ctx, const InpFile& in, int32_t step,
                      int32_t node_kinds, int32_t elem_kinds) {
  if (node_kinds != ctx.m_nnodekinds || elem_kinds != ctx.m_nelemkinds) {
    filter_message(kErrorLog,
                   "can not read %s: step %d has %d node and %d element values, the first step "
                   "%d and %d.\n",
                   in.name.c_str(), step, node_kinds, elem_kinds, ctx.m_nnodekinds,
                   ctx.m_nelemkinds);
    return 255;
  }
  const int64_t offset = step - ctx.Fparam.start_step;
  const size_t ranges = static_cast<size_t>((offset + 1) * ctx.m_nkinds);
  const bool sized = offset >= 0 &&
                     ctx.m_values.size() == static_cast<size_t>(ctx.m_nnodes * ctx.m_nkinds) &&
                     ctx.m_value_min.size() >= ranges && ctx.m_value_max.size() >= ranges &&
                     ctx.mt_nullflag.size() >= ranges && ctx.mt_nulldata.size() >= ranges &&
                     (elem_kinds == 0 ||
                      (ctx.m_elem_in_node_count.size() == static_cast<size_t>(ctx.m_nnodes) &&
                       ctx.m_elem_in_node_start.size() == static_cast<size_t>(ctx.m_nnodes)));
  if (sized) return 0;
  filter_message(kErrorLog, "can not read step %d of %s: the value arrays are not prepared for it.\n",
                 step, in.name.c_str());
  return 255;
}

void set_component_tables(FilterContext& ctx, const Section& nodes, const Section& elems) {
  ctx.m_nnodecomponents = static_cast<int32_t>(nodes.veclens.size());
  ctx.m_nelemcomponents = static_cast<int32_t>(elems.veclens.size());
  ctx.m_ncomponents = ctx.m_nnodecomponents + ctx.m_nelemcomponents;
  ctx.m_nkinds = ctx.m_nnodekinds + ctx.m_nelemkinds;
  ctx.m_veclens = nodes.veclens;
  ctx.m_veclens.insert(ctx.m_veclens.end(), elems.veclens.begin(), elems.veclens.end());
  ctx.m_names = nodes.names;
  ctx.m_names.insert(ctx.m_names.end(), elems.names.begin(), elems.names.end());
  ctx.m_units = nodes.units;
  ctx.m_units.insert(ctx.m_units.end(), elems.units.begin(), elems.units.end());
  // No kind of this format marks missing values.
  ctx.m_nullflags.assign(static_cast<size_t>(ctx.m_nkinds), 0);
  ctx.m_nulldatas.assign(static_cast<size_t>(ctx.m_nkinds), 0.0f);
}

}  // namespace

int read_ucd_inp_file(FilterContext& ctx) {
  const std::string name = inp_name(ctx);
  ctx.m_inp_file.reset(new LineReader);
  ctx.m_inp_mode = 0;
  ctx.m_inp_classic = 0;
  ctx.m_inp_nodekinds = ctx.m_inp_elemkinds = 0;
  if (!ctx.m_inp_file->open(name)) {
    filter_message(kErrorLog, "Can't open file : %s\n", name.c_str());
    ctx.m_inp_file.reset();
    return 255;
  }
  ctx.Fparam.nstep = 1;
  ctx.m_ucdbin = 0;
  InpFile in = inp_file(ctx);
  int status = 255;
  if (const char* line = read_line(in, "the step count", -1)) {
    Fields f;
    f.line = in.lines.line_number();
    split_fields(line, in.lines.length(), kBlanks, f);
    if (mode_of(line, 0) != 0) {
      // A list that starts with its mode line names binary step files.
      ctx.m_ucdbin = 1;
      filter_message(kErrorLog, "Not support ucd-binary by avsinp-file : %s\n", name.c_str());
    } else if (is_classic_count_line(f)) {
      status = open_classic(ctx, in, f);
    } else if (f.count == 0) {
      bad_line(in, f, "the step count is missing");
    } else if (const char* mode = read_line(in, "the mode line", -1)) {
      ctx.Fparam.nstep = std::strtoll(f.field[0], nullptr, 10);
      ctx.m_inp_mode = mode_of(mode, ctx.m_inp_mode);
      status = 0;
    }
  }
  if (status != 0) ctx.m_inp_file.reset();
  return status;
}

int find_ucd_inp_step(FilterContext& ctx, int32_t step) {
  if (!is_open(ctx)) return 255;
  InpFile in = inp_file(ctx);
  if (ctx.m_inp_classic) {
    // The one block starts with the first significant line.
    in.lines.rewind();
    return 0;
  }
  // Found by substring from here on: "step1" also matches a "step10" line
  // that comes first.
  const std::string key = text_format("step%d", step);
  while (const char* line = next_significant(in.lines)) {
    if (std::strstr(line, key.c_str()) != nullptr) return 0;
  }
  filter_message(kErrorLog, "can not read %s: no line holds %s.\n", in.name.c_str(), key.c_str());
  return 255;
}

int read_ucd_ascii_geom(FilterContext& ctx) {
  if (!is_open(ctx)) return 255;
  InpFile in = inp_file(ctx);
  Fields f;
  int64_t nnodes = 0;
  int64_t nelements = 0;
  if (read_mesh_counts(in, f, nnodes, nelements) != 0) return 255;
  if (!fits_file(in, nnodes + nelements, kMinMeshLineBytes, "node and element lines")) return 255;
  ctx.m_nnodes = nnodes;
  ctx.m_nelements = nelements;
  ctx.m_connections.clear();
  if (!allocate_array(ctx.m_ids, nnodes, "m_ids") || !allocate_array(ctx.m_coords, 3 * nnodes, "m_coords") ||
      !allocate_array(ctx.m_elemids, nelements, "m_connections") ||
      !allocate_array(ctx.m_materials, nelements, "m_connections") ||
      !allocate_array(ctx.m_elemtypes, nelements, "m_connections"))
    return 255;
  if (read_nodes(ctx, in) != 0) return 255;
  // Ids 1..N in order clear a node search the parameter file asked for.
  ctx.Fparam.nodesearch = 0;
  check_node_order(ctx);
  set_node_box(ctx);
  try {
    if (read_elements(ctx, in) != 0) return 255;
  } catch (const std::bad_alloc&) {
    report_allocation_failure("m_connections");
    return 255;
  }
  filter_message(kRunLog, "|||| m_nelements       : %10lld\n", static_cast<long long>(ctx.m_nelements));
  filter_message(kRunLog, "|||| m_connectsize     : %10lld\n", static_cast<long long>(ctx.m_connectsize));
  log_element_type_counts(ctx.m_types);
  return 0;
}

int skip_ucd_ascii_geom(FilterContext& ctx) {
  if (!is_open(ctx)) return 255;
  InpFile in = inp_file(ctx);
  Fields f;
  int64_t nnodes = 0;
  int64_t nelements = 0;
  if (read_mesh_counts(in, f, nnodes, nelements) != 0) return 255;
  // The values that follow are read for the mesh in memory.
  if (nnodes != ctx.m_nnodes || nelements != ctx.m_nelements) {
    return bad_line(in, f,
                    text_format("the block has %lld nodes and %lld elements, the mesh %lld and %lld",
                                static_cast<long long>(nnodes), static_cast<long long>(nelements),
                                static_cast<long long>(ctx.m_nnodes),
                                static_cast<long long>(ctx.m_nelements))
                        .c_str());
  }
  for (int64_t i = 0; i < nnodes + nelements; ++i) {
    if (read_line(in, "mesh line", i + 1) == nullptr) return 255;
  }
  return 0;
}

int read_ucd_ascii_value(FilterContext& ctx, int32_t step) {
  if (!is_open(ctx)) return 255;
  InpFile in = inp_file(ctx);
  int32_t node_kinds = 0;
  int32_t elem_kinds = 0;
  if (read_kinds(ctx, in, node_kinds, elem_kinds) != 0) return 255;
  const bool store = step >= 0;
  if (store && check_step_layout(ctx, in, step, node_kinds, elem_kinds) != 0) return 255;
  const int64_t nkinds = static_cast<int64_t>(node_kinds) + elem_kinds;

  Section nodes;
  if (node_kinds != 0) {
    if (read_section_layout(in, "node", node_kinds, nodes) != 0 ||
        !fits_file(in, ctx.m_nnodes, 2 * (1 + static_cast<int64_t>(node_kinds)) - 1, "node value lines") ||
        !allocate_array(ctx.m_ids, ctx.m_nnodes, "m_ids"))
      return 255;
    // Node values go straight to their place in m_values.
    float* values = store ? ctx.m_values.data() : nullptr;
    if (read_section_values(in, "node", ctx.m_nnodes, node_kinds, ctx.m_ids, values, nkinds) != 0)
      return 255;
  }
  Section elems;
  std::vector<float> elem_values;
  if (elem_kinds != 0) {
    if (read_section_layout(in, "element", elem_kinds, elems) != 0 ||
        !fits_file(in, ctx.m_nelements, 2 * (1 + static_cast<int64_t>(elem_kinds)) - 1,
                   "element value lines") ||
        !allocate_array(ctx.m_elemids, ctx.m_nelements, "m_elemids") ||
        (store && !allocate_array(elem_values, ctx.m_nelements * elem_kinds, "element values")))
      return 255;
    float* values = store ? elem_values.data() : nullptr;
    if (read_section_values(in, "element", ctx.m_nelements, elem_kinds, ctx.m_elemids, values,
                            elem_kinds) != 0)
      return 255;
  }

  ctx.m_nnodekinds = node_kinds;
  ctx.m_nelemkinds = elem_kinds;
  set_component_tables(ctx, nodes, elems);
  if (store) {
    if (elem_kinds != 0) average_element_values(ctx, elem_values.data());
    set_step_value_ranges(ctx, step - ctx.Fparam.start_step);
  }
  return 0;
}

void rewind_ucd_inp_file(FilterContext& ctx) {
  if (ctx.m_inp_file != nullptr) ctx.m_inp_file->rewind();
}
