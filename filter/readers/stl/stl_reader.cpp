#include "readers/stl/stl_reader.h"

#include <algorithm>
#include <cassert>
#include <cfloat>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "io/binary_file.h"
#include "io/filter_message.h"
#include "mesh/node_box.h"
#include "io/allocation.h"
#include "io/line_block.h"
#include "io/line_reader.h"
#include "io/notice.h"
#include "io/text_format.h"
#include "io/text_numbers.h"
#include "readers/stl/log_texts.h"

namespace morv {

namespace {

// Every corner becomes a node with a 32-bit number, so 3 * facets must fit.
const int64_t kMaxFacets = INT32_MAX / 3;
const int kFacetValues = 9;  // three corners, x y z each
const int64_t kBinaryHeader = 84;
const int64_t kBinaryFacet = 50;

std::string stl_name(const FilterParam& param) {
  return text_format("%s/%s", param.in_dir.c_str(), param.geom_file.c_str());
}

bool facet_count_fits(const std::string& name, int64_t count) {
  if (count >= 0 && count <= kMaxFacets) return true;
  filter_message(kErrorLog, kFacetCountError, name.c_str(), static_cast<long long>(count),
                 static_cast<long long>(kMaxFacets));
  return false;
}

enum StlLine : int8_t { kVertex, kFacetNormal, kEndloop, kEndfacet, kOuterLoop, kSolid, kEndsolid, kBlank, kOther };

struct StlKeyword {
  const char* word;
  size_t length;
  StlLine kind;
};
// Tried in this order; a line matches when it starts with the keyword.
const StlKeyword kStlKeywords[] = {
    {"vertex", 6, kVertex},   {"facet normal", 12, kFacetNormal}, {"endloop", 7, kEndloop},
    {"endfacet", 8, kEndfacet}, {"outer loop", 10, kOuterLoop},    {"solid", 5, kSolid},
    {"endsolid", 8, kEndsolid}};

// strncasecmp in the "C" locale, for text that has no zero byte after it.
bool starts_with_word(const char* text, const char* end, const StlKeyword& keyword) {
  if (static_cast<size_t>(end - text) < keyword.length) return false;
  for (size_t i = 0; i < keyword.length; ++i) {
    const char c = text[i] >= 'A' && text[i] <= 'Z' ? static_cast<char>(text[i] - 'A' + 'a') : text[i];
    if (c != keyword.word[i]) return false;
  }
  return true;
}

// What a line is. Real files indent their keywords, end lines with CR LF
// and write keywords in either case, so blanks and tabs before the keyword
// are passed over and case does not count. `rest` is what follows the
// keyword.
StlLine classify(const char* line, size_t length, const char*& rest) {
  const char* const end = line + length;
  const char* p = line;
  while (p != end && (*p == ' ' || *p == '\t')) ++p;
  for (const StlKeyword& keyword : kStlKeywords) {
    if (starts_with_word(p, end, keyword)) {
      rest = p + keyword.length;
      return keyword.kind;
    }
  }
  if (p == end || *p == '\n' || *p == '#' || (*p == '\r' && (p + 1 == end || p[1] == '\n'))) return kBlank;
  return kOther;
}

bool is_facet_start(const char* line, size_t length) {
  const char* rest = nullptr;
  return classify(line, length, rest) == kFacetNormal;
}

// The three coordinates after "vertex", by the strtof rule; false when one
// of them is missing.
bool parse_vertex(const char* rest, const char* end, float* xyz) {
  for (int a = 0; a < 3; ++a) {
    const char* stop = scan_strtof(rest, end, xyz[a]);
    if (stop == rest) return false;
    rest = stop;
  }
  return true;
}

// Both passes read the whole surface: blocks from 1 MiB on.
const size_t kFirstBlockBytes = size_t{1} << 20;

// The facet count of the first pass: lines that start a facet.
int64_t count_facets(LineReader& lines) {
  return LineBlock(kFirstBlockBytes).count_to_end(lines, is_facet_start);
}

// A line of the main pass as the facets need it: its kind, and the three
// numbers of a vertex line (`numbers` false when it lacks them).
struct StlLineValues {
  StlLine kind;
  bool numbers;
  float xyz[3];
};

StlLineValues line_values(const char* line, size_t length) {
  StlLineValues values{};
  const char* rest = nullptr;
  values.kind = classify(line, length, rest);
  if (values.kind == kVertex) values.numbers = parse_vertex(rest, line + length, values.xyz);
  return values;
}

// The facets of the main pass, line after line: each "facet normal" line
// starts a facet, which holds three vertex lines before its "endfacet".
class FacetReader {
 public:
  FacetReader(const std::string& name, int32_t counted, float* coords)
      : name_(name), counted_(counted), coords_(coords) {}

  // What follows a line: the next one, the end of the surface after
  // "endsolid", or a stop after the message.
  enum class Next { kLine, kSurfaceEnd, kFailed };
  Next take(const StlLineValues& line, int64_t number) {
    return inside_ ? in_facet(line, number) : between(line, number);
  }

  bool inside() const { return inside_; }
  int64_t facets() const { return facets_; }
  int64_t stored() const { return kFacetValues * facets_; }

 private:
  Next between(const StlLineValues& line, int64_t number) {
    switch (line.kind) {
      case kEndsolid:
        return Next::kSurfaceEnd;
      case kOther:
        filter_message(kErrorLog, kNotStlLineError, name_.c_str(), static_cast<long long>(number));
        return Next::kFailed;
      case kFacetNormal:
        if (facets_ == counted_) {
          // Only when the file grew after the first pass.
          filter_message(kErrorLog, kFacetBeyondCountError, name_.c_str(), static_cast<long long>(facets_ + 1),
                         counted_);
          return Next::kFailed;
        }
        inside_ = true;
        corners_ = 0;
        return Next::kLine;
      default:
        return Next::kLine;  // "vertex", "endloop", "endfacet", "outer loop" and "solid" are passed over
    }
  }

  Next in_facet(const StlLineValues& line, int64_t number) {
    switch (line.kind) {
      case kVertex:
        if (corners_ == 3) {
          filter_message(kErrorLog, kExtraVertexError, name_.c_str(), static_cast<long long>(facets_ + 1));
          return Next::kFailed;
        }
        if (!line.numbers) {
          filter_message(kErrorLog, kVertexNumbersError, name_.c_str(), static_cast<long long>(number));
          return Next::kFailed;
        }
        std::memcpy(coords_ + kFacetValues * facets_ + 3 * corners_, line.xyz, sizeof line.xyz);
        ++corners_;
        return Next::kLine;
      case kEndfacet:
        if (corners_ != 3) {
          filter_message(kErrorLog, kVertexCountError, name_.c_str(), static_cast<long long>(facets_ + 1), corners_);
          return Next::kFailed;
        }
        ++facets_;
        inside_ = false;
        return Next::kLine;
      case kEndsolid:
        filter_message(kErrorLog, kEndsolidInFacetError);
        return Next::kFailed;
      default:
        return Next::kLine;  // the normal is not used; "outer loop", "endloop" and the rest are passed over
    }
  }

  const std::string& name_;
  int32_t counted_;
  float* coords_;
  int64_t facets_ = 0;
  int corners_ = 0;
  bool inside_ = false;
};

// The second pass: facets until "endsolid" or the end of the file, the
// lines of each block classified and their numbers read on all threads,
// then taken in order. Leaves the number of corner values stored in
// `stored`.
bool read_facets(Mesh& mesh, int32_t& nfacets, LineReader& lines, const std::string& name,
                 int64_t& stored) {
  FacetReader facets(name, nfacets, mesh.m_coords.data());
  LineBlock block(kFirstBlockBytes);
  std::vector<StlLineValues> values;
  FacetReader::Next next = FacetReader::Next::kLine;
  while (next == FacetReader::Next::kLine && block.read(lines, nullptr)) {
    const int64_t n = static_cast<int64_t>(block.size());
    values.resize(block.size());
    for_each_chunk(n, [&](int64_t, int64_t begin, int64_t end) {
      for (int64_t i = begin; i < end; ++i) values[i] = line_values(block.line(i), block.length(i));
    });
    for (int64_t i = 0; i < n && next == FacetReader::Next::kLine; ++i)
      next = facets.take(values[i], block.line_number(i));
    block.consume(lines, block.size());
  }
  stored = facets.stored();
  if (next == FacetReader::Next::kFailed) return false;
  if (facets.inside()) {
    if (!lines.failed()) filter_message(kErrorLog, kEndInFacetError);
    return false;
  }
  if (lines.failed()) return false;
  // A file cut between two facets, or any file that is no ASCII STL, would
  // otherwise pass for a smaller or empty surface.
  if (next != FacetReader::Next::kSurfaceEnd) {
    filter_message(kErrorLog, kNoEndsolidError, name.c_str());
    return false;
  }
  if (facets.facets() == 0) {
    filter_message(kErrorLog, kNoFacetError, name.c_str());
    return false;
  }
  filter_message(kRunLog, kExtractedFacetsReport, static_cast<long long>(facets.facets()), nfacets);
  // An "endsolid" before the last counted facet ends the surface: the mesh
  // holds the facets read, never corners that no facet gave.
  nfacets = static_cast<int32_t>(facets.facets());
  mesh.m_coords.resize(static_cast<size_t>(kFacetValues * facets.facets()));
  return true;
}

// A binary STL file given as ASCII: it has room for 84 bytes and 50 per
// facet of the count in its header, and its first 134 bytes hold a control
// character, which an ASCII STL file has none of (its header and first
// facet are text; the count read from text would need gigabytes).
bool is_binary_stl(const std::string& name, int32_t& count) {
  BinaryReader file;
  unsigned char head[kBinaryHeader + kBinaryFacet];
  if (!file.open(name) || file.read_up_to(head, sizeof head) != sizeof head) return false;
  std::memcpy(&count, head + 80, sizeof count);
  if (count < 1 || file.size() < kBinaryHeader + kBinaryFacet * int64_t{count}) return false;
  return std::any_of(head, head + sizeof head, [](unsigned char c) {
    return (c < 0x20 && c != '\t' && c != '\n' && c != '\r') || c == 0x7f;
  });
}

// The line every failed ASCII read ends with; gives false.
bool ascii_failure(int64_t stored) {
  filter_message(kErrorLog, kAsciiReadError, static_cast<long long>(stored));
  return false;
}

}  // namespace

bool StlReader::stl_ascii_read_geom(Mesh& mesh) {
  const std::string name = stl_name(param_);
  int32_t binary_facets = 0;
  if (is_binary_stl(name, binary_facets)) {
    filter_message(kErrorLog, kBinaryGivenAsAsciiError, name.c_str(), binary_facets);
    return ascii_failure(0);
  }
  LineReader lines;
  if (!lines.open(name)) {
    filter_message(kErrorLog, kAsciiOpenError, name.c_str());
    return ascii_failure(0);
  }
  const int64_t counted = count_facets(lines);
  if (lines.failed() || !facet_count_fits(name, counted)) return ascii_failure(0);
  m_nfacets = static_cast<int32_t>(counted);
  try {
    mesh.m_coords.assign(static_cast<size_t>(kFacetValues * counted), 0.0f);
  } catch (const std::bad_alloc&) {
    filter_message(kErrorLog, kAsciiCoordsAllocationError, static_cast<long long>(counted * 52));
    return ascii_failure(0);
  }
  lines.rewind();
  filter_message(kRunLog, kPreliminaryFacetCountReport, m_nfacets);
  int64_t stored = 0;
  if (!read_facets(mesh, m_nfacets, lines, name, stored)) return ascii_failure(stored);
  return true;
}

bool StlReader::stl_bin_read_geom(Mesh& mesh) {
  const std::string name = stl_name(param_);
  BinaryReader file;
  if (!file.open(name)) {
    filter_message(kErrorLog, kBinaryOpenError, name.c_str());
    return false;
  }
  char header[80];
  int32_t count = 0;
  if (!file.read(header, sizeof header, kFacetCountPart) || !file.read_value(count, kFacetCountPart))
    return false;
  const size_t header_length = strnlen(header, sizeof header);
  filter_message(kRunLog, kBinaryHeaderReport, static_cast<int>(header_length), header);
  filter_message(kRunLog, kBinaryFacetCountReport, count);
  // An ASCII file given as binary reads a facet count out of its text, one
  // that the file cannot hold. (Binary files with a "solid" header exist,
  // some with bytes after their last facet.)
  if (std::strncmp(header, "solid", 5) == 0 &&
      (count < 0 || file.size() < kBinaryHeader + kBinaryFacet * int64_t{count})) {
    filter_message(kErrorLog, kAsciiGivenAsBinaryError, name.c_str());
    return false;
  }
  if (!facet_count_fits(name, count)) return false;
  const int64_t needed = kBinaryHeader + kBinaryFacet * count;
  if (file.size() < needed) {
    filter_message(kErrorLog, kBinarySizeError, name.c_str(), count, static_cast<long long>(needed),
                   static_cast<long long>(file.size()));
    return false;
  }
  if (file.size() > needed) {
    const int64_t after = file.size() - needed;
    filter_notice(kTrailingBytesNotice, name.c_str(), count, static_cast<long long>(needed),
                  static_cast<long long>(after), after == 1 ? "" : "s", after == 1 ? "is" : "are");
  }
  m_nfacets = count;
  try {
    mesh.m_coords.assign(static_cast<size_t>(kFacetValues) * count, 0.0f);
  } catch (const std::bad_alloc&) {
    filter_message(kErrorLog, kBinaryCoordsAllocationError, static_cast<long long>(count) * 52);
    return false;
  }
  // Whole blocks of facets per read; each facet is a normal (skipped), nine
  // corner values and a 2-byte attribute (skipped).
  const int64_t kBlockFacets = 16384;
  std::vector<char> block(static_cast<size_t>(std::min<int64_t>(count, kBlockFacets) * kBinaryFacet));
  for (int64_t first = 0; first < count; first += kBlockFacets) {
    const int64_t facets = count - first < kBlockFacets ? count - first : kBlockFacets;
    if (!file.read(block.data(), static_cast<size_t>(facets * kBinaryFacet), kLastFacetPart)) return false;
    for (int64_t f = 0; f < facets; ++f) {
      std::memcpy(mesh.m_coords.data() + kFacetValues * (first + f), block.data() + kBinaryFacet * f + 12,
                  kFacetValues * sizeof(float));
    }
  }
  return true;
}

bool StlReader::setup_stl_geom(Mesh& mesh, Variables& variables) {
  const int64_t nfacets = m_nfacets;
  assert(nfacets >= 0 && nfacets <= kMaxFacets &&
         mesh.m_coords.size() == static_cast<size_t>(kFacetValues * nfacets));
  const int64_t nnodes = 3 * nfacets;
  mesh.m_nelements = nfacets;
  mesh.m_nnodes = nnodes;
  mesh.m_connectsize = nnodes;
  mesh.m_element_type = kTriangle;
  mesh.m_elemcoms = 3;
  mesh.mult_element_type = 0;
  variables.m_nkinds = 1;
  variables.m_nullflags.assign(1, 0);
  variables.m_nulldatas.assign(1, 0.0f);
  filter_message(kRunLog, kIdsAllocationReport, static_cast<long long>(nnodes));
  try {
    mesh.m_ids.assign(static_cast<size_t>(nnodes), 0);
  } catch (const std::bad_alloc&) {
    filter_message(kErrorLog, kIdsAllocationError);
    return false;
  }
  int32_t* ids = mesh.m_ids.data();
#pragma omp parallel for schedule(static)
  for (int64_t i = 0; i < nnodes; ++i) ids[i] = static_cast<int32_t>(i + 1);

  if (!allocate_array(mesh.m_elemids, nfacets, kElemidsAllocation) ||
      !allocate_array(mesh.m_materials, nfacets, kMaterialsAllocation) ||
      !allocate_array(mesh.m_elemtypes, nfacets, kElemtypesAllocation))
    return false;
  try {
    mesh.m_connections.assign(static_cast<size_t>(nnodes), 0);
  } catch (const std::bad_alloc&) {
    filter_message(kErrorLog, kConnectionsAllocationError);
    return false;
  }
  int32_t* elemids = mesh.m_elemids.data();
  int8_t* types = mesh.m_elemtypes.data();
  int32_t* conn = mesh.m_connections.data();
#pragma omp parallel for schedule(static)
  for (int64_t f = 0; f < nfacets; ++f) {
    elemids[f] = static_cast<int32_t>(f);
    types[f] = kTriangle;
    for (int j = 0; j < 3; ++j) conn[3 * f + j] = static_cast<int32_t>(3 * f + j + 1);
  }
  mesh.m_types[kTriangle] = nfacets;
  filter_message(kRunLog, kFacetCountReport, static_cast<long long>(nfacets));
  // Node ids are their positions + 1, so the node search is never needed.
  mesh.nodesearch = 0;
  set_node_box(mesh);
  filter_message(kRunLog, kElementCountReport, static_cast<long long>(mesh.m_nelements));
  filter_message(kRunLog, kConnectSizeReport, static_cast<long long>(mesh.m_connectsize));
  log_element_type_counts(mesh.m_types);
  return true;
}

bool StlReader::read_mesh(Mesh& mesh, Variables& variables) {
  if (ascii_) {
    filter_message(kRunLog, kAsciiInputReport);
    if (!stl_ascii_read_geom(mesh)) {
      filter_message(kErrorLog, kStlAsciiReadGeomError);
      return false;
    }
  } else {
    filter_message(kRunLog, kBinaryInputReport);
    if (!stl_bin_read_geom(mesh)) {
      filter_message(kErrorLog, kStlBinReadGeomError);
      return false;
    }
  }
  filter_message(kRunLog, kStlInputReport);
  if (!setup_stl_geom(mesh, variables)) {
    filter_message(kErrorLog, kSetupStlGeomError);
    return false;
  }
  return true;
}

bool StlReader::read_step(int32_t, Mesh&, Variables& variables) {
  // A surface carries no variables: its one scalar is the smallest positive
  // normal float everywhere.
  filter_message(kRunLog, kStepReport);
  std::fill(variables.m_values.begin(), variables.m_values.end(), FLT_MIN);
  return true;
}

std::vector<std::string> StlReader::input_files(int64_t, int64_t) const { return {stl_name(param_)}; }

std::unique_ptr<Reader> make_stl_ascii_reader(const FilterParam& param) {
  return std::make_unique<StlReader>(param, true);
}

std::unique_ptr<Reader> make_stl_binary_reader(const FilterParam& param) {
  return std::make_unique<StlReader>(param, false);
}

}  // namespace morv
