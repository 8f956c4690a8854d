#include "readers/vtk/vtk_legacy_check.h"

#include <vtkCellType.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iomanip>
#include <limits>
#include <vector>

#include "io/filter_message.h"
#include "io/log_texts.h"
#include "readers/vtk/log_texts.h"

namespace morv {

namespace {

enum class Dataset { kStructuredPoints, kStructuredGrid, kRectilinearGrid, kPolyData, kUnstructuredGrid };

struct DatasetName {
  const char* name;
  Dataset type;
};
const DatasetName kDatasets[] = {{"structured_points", Dataset::kStructuredPoints},
                                 {"structured_grid", Dataset::kStructuredGrid},
                                 {"rectilinear_grid", Dataset::kRectilinearGrid},
                                 {"polydata", Dataset::kPolyData},
                                 {"unstructured_grid", Dataset::kUnstructuredGrid}};

// The array element types of the legacy readers, matched as they match
// them: by the first letters of the word. `bytes` is the size in a binary
// file (vtkIdType is written as int32; a bit array packs 8 values a byte,
// bytes 0; strings have a length each, bytes -1).
enum class Element { kString, kBit, kChar, kShort, kUnsignedShort, kIdType, kInt, kUnsignedInt, kLong, kUnsignedLong,
                     kInt64, kUnsignedInt64, kFloat, kDouble };
struct ElementName {
  const char* name;
  Element element;
  int bytes;
};
const ElementName kElements[] = {
    {"string", Element::kString, -1},   {"bit", Element::kBit, 0},          {"char", Element::kChar, 1},
    {"signed_char", Element::kChar, 1}, {"unsigned_char", Element::kChar, 1},
    {"short", Element::kShort, 2},      {"unsigned_short", Element::kUnsignedShort, 2},
    {"vtkidtype", Element::kIdType, 4}, {"int", Element::kInt, 4},
    {"unsigned_int", Element::kUnsignedInt, 4}, {"long", Element::kLong, 8},
    {"unsigned_long", Element::kUnsignedLong, 8}, {"vtktypeint64", Element::kInt64, 8},
    {"vtktypeuint64", Element::kUnsignedInt64, 8}, {"float", Element::kFloat, 4},
    {"double", Element::kDouble, 8}};

// The type of the legacy cell lists and cell types.
const ElementName kInt32 = {"int", Element::kInt, 4};

bool starts_with(const std::string& word, const char* prefix) { return word.compare(0, std::strlen(prefix), prefix) == 0; }

std::string lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// Receives the values of a list whose values must agree with each other,
// `count` at `values` after those of the calls before; false stops the
// walk (after the walker's message).
using ValueCheck = std::function<bool(const int64_t* values, int64_t count)>;

class LegacyWalk {
 public:
  explicit LegacyWalk(const std::string& path) : path_(path) {}
  bool walk();

 private:
  bool fail(const char* what);
  bool word(std::string& text);
  bool keyword(std::string& text);
  bool line(std::string& text);
  bool count(int64_t& value, const char* what);
  template <class T>
  bool numbers(T* values, int n, const char* what);
  bool header();
  bool section(const std::string& key);
  bool attribute(const std::string& key);
  bool array(int64_t tuples, int64_t components, const char* what, const ValueCheck* check = nullptr);
  bool array_of(const std::string& type, int64_t tuples, int64_t components, const char* what,
                const ValueCheck* check = nullptr);
  template <class T, class Read = T>
  bool ascii_values(int64_t n, const char* what, const ValueCheck* check);
  template <class T>
  bool binary_values(int64_t n, const char* what, const ValueCheck* check);
  bool values(const ElementName& element, int64_t n, const char* what, const ValueCheck* check);
  bool strings(int64_t n, const char* what);
  void metadata();
  bool points();
  bool coordinates();
  bool cells();
  bool cell_types();
  bool named_array(int64_t components, const char* what);
  bool scalars();
  bool field();
  int64_t left();

  std::string path_;
  std::ifstream in_;
  std::vector<char> buffer_ = std::vector<char>(size_t{1} << 16);
  int64_t size_ = 0;
  bool binary_ = false;
  int major_version_ = 0;
  Dataset dataset_ = Dataset::kUnstructuredGrid;
  bool attributes_ = false;  // a POINT_DATA or CELL_DATA section has begun
  int64_t attribute_tuples_ = 0;
  int64_t cells_ = -1;  // of the last cell list of an unstructured grid
  int64_t cell_types_ = -1;
};

bool LegacyWalk::fail(const char* what) {
  in_.clear();
  const long long at = static_cast<long long>(in_.tellg());
  filter_message(kErrorLog, kVtkLegacyFileError, path_.c_str(), what, at);
  return false;
}

int64_t LegacyWalk::left() {
  const int64_t at = static_cast<int64_t>(in_.tellg());
  return at < 0 ? 0 : size_ - at;
}

// The readers' ReadString: the next word of at most 255 characters.
bool LegacyWalk::word(std::string& text) {
  in_ >> std::setw(256) >> text;
  return !in_.fail();
}

// A word as the readers compare it, in lower case.
bool LegacyWalk::keyword(std::string& text) {
  if (!word(text)) return false;
  text = lower(text);
  return true;
}

// The readers' ReadLine: at most 255 characters, the rest of a longer line
// passed over.
bool LegacyWalk::line(std::string& text) {
  char buffer[256];
  in_.getline(buffer, sizeof buffer);
  if (in_.fail() && !in_.eof() && in_.gcount() == 255) {
    in_.clear();
    in_.ignore(std::numeric_limits<std::streamsize>::max(), '\n');
  }
  if (in_.fail() && in_.gcount() == 0) return false;
  text = buffer;
  return true;
}

bool LegacyWalk::count(int64_t& value, const char* what) {
  long long read = 0;
  in_ >> read;
  value = read;
  if (in_.fail()) return fail(what);
  if (value < 0) return fail(kVtkNegativeCount);
  return true;
}

template <class T>
bool LegacyWalk::numbers(T* values, int n, const char* what) {
  for (int i = 0; i < n; ++i) {
    in_ >> values[i];
    if (in_.fail()) return fail(what);
  }
  return true;
}

bool LegacyWalk::header() {
  std::string text;
  if (!line(text) || !starts_with(text, "# vtk DataFile Version")) return fail(kVtkNoLegacyHeader);
  int minor = 0;
  if (std::sscanf(text.c_str(), "# vtk DataFile Version %d.%d", &major_version_, &minor) != 2) major_version_ = 0;
  if (!line(text)) return fail(kVtkHeaderEnds);
  if (!keyword(text)) return fail(kVtkHeaderEnds);
  if (starts_with(text, "binary")) {
    binary_ = true;
  } else if (!starts_with(text, "ascii")) {
    return fail(kVtkNoFileFormat);
  }
  if (!keyword(text) || !starts_with(text, "dataset")) return fail(kVtkNoDatasetLine);
  if (!keyword(text)) return fail(kVtkNoDatasetType);
  for (const DatasetName& d : kDatasets) {
    if (starts_with(text, d.name)) {
      dataset_ = d.type;
      return true;
    }
  }
  return fail(kVtkUnknownDatasetType);
}

// After an array the readers look for a METADATA block: past blank lines,
// a line that begins with the word, then lines up to an empty one.
void LegacyWalk::metadata() {
  const std::streampos start = in_.tellg();
  std::string text;
  bool found = false;
  while (line(text)) {
    if (text.find_first_not_of(" \t\r") == std::string::npos) continue;
    found = starts_with(lower(text), "metadata");
    break;
  }
  if (found) {
    while (line(text) && !text.empty()) {
    }
    in_.clear();
    return;
  }
  in_.clear();
  in_.seekg(start);
}

// ASCII values are read with the readers' own stream extraction into the
// type they use (int for the char and bit types), so that a word they
// cannot read is found here.
template <class T, class Read>
bool LegacyWalk::ascii_values(int64_t n, const char* what, const ValueCheck* check) {
  // Every value takes a character and a separator, the last one perhaps no separator.
  if (n > 0 && (n - 1) > left() / 2) return fail(kVtkFileTooShort);
  for (int64_t i = 0; i < n; ++i) {
    Read value{};
    in_ >> value;
    if (in_.fail()) return fail(what);
    if (check == nullptr) continue;
    const int64_t checked = static_cast<int64_t>(static_cast<T>(value));
    if (!(*check)(&checked, 1)) return false;
  }
  return true;
}

int32_t big_endian(int32_t value) { return static_cast<int32_t>(__builtin_bswap32(static_cast<uint32_t>(value))); }
int64_t big_endian(int64_t value) { return static_cast<int64_t>(__builtin_bswap64(static_cast<uint64_t>(value))); }

// Binary values are big-endian.
template <class T>
bool LegacyWalk::binary_values(int64_t n, const char* what, const ValueCheck* check) {
  const int64_t most = int64_t{1} << 17;
  std::vector<T> block(static_cast<size_t>(std::min(n, most)));
  std::vector<int64_t> checked(block.size());
  for (int64_t first = 0; first < n;) {
    const int64_t m = std::min(n - first, most);
    in_.read(reinterpret_cast<char*>(block.data()), static_cast<std::streamsize>(m * sizeof(T)));
    if (in_.gcount() != static_cast<std::streamsize>(m * sizeof(T))) return fail(what);
    for (int64_t i = 0; i < m; ++i) checked[i] = static_cast<int64_t>(big_endian(block[i]));
    if (!(*check)(checked.data(), m)) return false;
    first += m;
  }
  return true;
}

bool LegacyWalk::values(const ElementName& element, int64_t n, const char* what, const ValueCheck* check) {
  if (element.element == Element::kString) return strings(n, what);
  if (binary_) {
    // The rest of the header line, at most 255 characters, then the data.
    char rest[256];
    in_.getline(rest, sizeof rest);
    if (in_.fail()) return fail(what);
    if (check != nullptr) {
      switch (element.bytes) {
        case 4:
          return binary_values<int32_t>(n, what, check);
        case 8:
          return binary_values<int64_t>(n, what, check);
        default:
          return fail(kVtkCountsWithoutType);
      }
    }
    if (element.bytes > 0 && n > left() / element.bytes) return fail(what);
    const int64_t bytes = element.bytes == 0 ? n / 8 + (n % 8 != 0 ? 1 : 0) : n * element.bytes;
    if (bytes > left()) return fail(what);
    in_.seekg(bytes, std::ios::cur);
    return true;
  }
  switch (element.element) {
    case Element::kBit:
    case Element::kChar:
      return ascii_values<int, int>(n, what, check);
    case Element::kShort:
      return ascii_values<short>(n, what, check);
    case Element::kUnsignedShort:
      return ascii_values<unsigned short>(n, what, check);
    case Element::kIdType:
    case Element::kInt64:
      return ascii_values<long long>(n, what, check);
    case Element::kInt:
      return ascii_values<int>(n, what, check);
    case Element::kUnsignedInt:
      return ascii_values<unsigned int>(n, what, check);
    case Element::kLong:
      return ascii_values<long>(n, what, check);
    case Element::kUnsignedLong:
      return ascii_values<unsigned long>(n, what, check);
    case Element::kUnsignedInt64:
      return ascii_values<unsigned long long>(n, what, check);
    case Element::kFloat:
      return ascii_values<float>(n, what, check);
    case Element::kDouble:
      return ascii_values<double>(n, what, check);
    case Element::kString:
      break;
  }
  return fail(what);
}

// A string array: in a text file the rest of the header line, then a line
// per string; in a binary file the rest of the header line, then per string
// a big-endian length of 1, 2, 4 or 8 bytes (the top two bits of its first
// byte say which: 11, 10, 01, 00; the other bits are the length) and the
// string's bytes.
bool LegacyWalk::strings(int64_t n, const char* what) {
  std::string text;
  if (!std::getline(in_, text)) return fail(what);
  for (int64_t i = 0; i < n; ++i) {
    if (!binary_) {
      if (!std::getline(in_, text)) return fail(what);
      continue;
    }
    const int first = in_.peek();
    if (first == std::char_traits<char>::eof()) return fail(what);
    const int header_bytes = 1 << (3 - (first >> 6));
    unsigned char header[8];
    in_.read(reinterpret_cast<char*>(header), header_bytes);
    if (in_.gcount() != header_bytes) return fail(what);
    uint64_t length = header[0] & 0x3f;
    for (int b = 1; b < header_bytes; ++b) length = length << 8 | header[b];
    if (length > static_cast<uint64_t>(left())) return fail(what);
    in_.seekg(static_cast<std::streamoff>(length), std::ios::cur);
  }
  return true;
}

// The readers' ReadArray: `tuples` x `components` values of the named type,
// then perhaps a METADATA block.
bool LegacyWalk::array_of(const std::string& type, int64_t tuples, int64_t components, const char* what,
                          const ValueCheck* check) {
  const ElementName* element = nullptr;
  for (const ElementName& e : kElements) {
    if (starts_with(type, e.name)) {
      element = &e;
      break;
    }
  }
  if (element == nullptr) return fail(kVtkUnknownElementType);
  if (components > 0 && tuples > std::numeric_limits<int64_t>::max() / components) return fail(kVtkArrayTooLarge);
  if (!values(*element, tuples * components, what, check)) return false;
  metadata();
  return true;
}

bool LegacyWalk::array(int64_t tuples, int64_t components, const char* what, const ValueCheck* check) {
  std::string type;
  if (!keyword(type)) return fail(what);
  return array_of(type, tuples, components, what, check);
}

bool LegacyWalk::points() {
  int64_t n;
  return count(n, kVtkNoPointCount) && array(n, 3, kVtkPointsEnd);
}

bool LegacyWalk::coordinates() {
  int64_t n;
  return count(n, kVtkNoCoordinateCount) && array(n, 1, kVtkCoordinatesEnd);
}

// A cell list: before version 5 each cell's point count followed by its
// points, `size` values in all; from version 5 on OFFSETS and CONNECTIVITY
// arrays, `n` offsets rising from 0 to `size`.
bool LegacyWalk::cells() {
  int64_t n;
  int64_t size;
  if (!count(n, kVtkNoCellCount) || !count(size, kVtkNoCellListSize)) return false;
  if (major_version_ < 5) {
    int64_t cells = 0;
    int64_t next_cell = 0;
    int64_t entry = 0;
    // Each cell's point count, then its points.
    const ValueCheck check = [&](const int64_t* block, int64_t count) {
      for (; next_cell < entry + count; ++cells) {
        const int64_t value = block[next_cell - entry];
        if (value < 0 || value > size - next_cell - 1) return fail(kVtkCellBeyondList);
        next_cell += value + 1;
      }
      entry += count;
      return true;
    };
    if (!values(kInt32, size, kVtkCellListEnds, &check)) return false;
    if (cells != n || next_cell != size) return fail(kVtkCellListMismatch);
    cells_ = cells;
    return true;
  }
  if (n < 1) return fail(kVtkNoOffsets);
  std::string key;
  if (!keyword(key) || key != "offsets") return fail(kVtkNoOffsetsArray);
  std::string type;
  if (!keyword(type) || !(starts_with(type, "int") || starts_with(type, "vtktypeint64") || starts_with(type, "vtkidtype")))
    return fail(kVtkOffsetsType);
  int64_t previous = 0;
  int64_t offsets = 0;
  const ValueCheck check = [&](const int64_t* block, int64_t count) {
    for (int64_t i = 0; i < count; ++i) {
      const int64_t value = block[i];
      if ((offsets++ == 0 && value != 0) || value < previous || value > size) return fail(kVtkOffsetsNotRising);
      previous = value;
    }
    return true;
  };
  if (!array_of(type, n, 1, kVtkOffsetsEnd, &check)) return false;
  if (previous != size) return fail(kVtkOffsetsNotRising);
  if (!keyword(key) || key != "connectivity") return fail(kVtkNoConnectivityArray);
  if (!keyword(type) || !(starts_with(type, "int") || starts_with(type, "vtktypeint64") || starts_with(type, "vtkidtype")))
    return fail(kVtkConnectivityType);
  if (!array_of(type, size, 1, kVtkConnectivityEnds)) return false;
  cells_ = n - 1;
  return true;
}

// VTK stores each type as a byte. A polyhedron's point list would be read
// as a stream of faces that no legacy cell list describes (and the
// conversion has no element type for it).
bool LegacyWalk::cell_types() {
  int64_t n;
  const ValueCheck no_polyhedron = [this](const int64_t* block, int64_t count) {
    for (int64_t i = 0; i < count; ++i) {
      if (static_cast<uint8_t>(block[i]) == VTK_POLYHEDRON) return fail(kVtkPolyhedronCells);
    }
    return true;
  };
  if (!count(n, kVtkNoCellTypeCount) || !values(kInt32, n, kVtkCellTypesEnd, &no_polyhedron)) return false;
  cell_types_ = n;
  return true;
}

bool LegacyWalk::section(const std::string& key) {
  const bool grid = dataset_ != Dataset::kPolyData && dataset_ != Dataset::kUnstructuredGrid;
  if (starts_with(key, "field")) return field();
  if (starts_with(key, "point_data") || starts_with(key, "cell_data")) {
    attributes_ = true;
    return count(attribute_tuples_, kVtkNoAttributeCount);
  }
  if (attributes_) return attribute(key);
  if (grid && starts_with(key, "dimensions")) {
    int dims[3];
    return numbers(dims, 3, kVtkDimensionsNotNumbers);
  }
  if (dataset_ == Dataset::kStructuredPoints &&
      (starts_with(key, "spacing") || starts_with(key, "aspect_ratio") || starts_with(key, "origin"))) {
    double xyz[3];
    return numbers(xyz, 3, kVtkSpacingNotNumbers);
  }
  if ((dataset_ == Dataset::kStructuredGrid || !grid) && starts_with(key, "points")) return points();
  if (dataset_ == Dataset::kRectilinearGrid &&
      (starts_with(key, "x_coordinates") || starts_with(key, "y_coordinates") || starts_with(key, "z_coordinates")))
    return coordinates();
  if (dataset_ == Dataset::kPolyData && (starts_with(key, "vertices") || starts_with(key, "lines") ||
                                         starts_with(key, "polygons") || starts_with(key, "triangle_strips")))
    return cells();
  if (dataset_ == Dataset::kUnstructuredGrid && starts_with(key, "cells")) return cells();
  if (dataset_ == Dataset::kUnstructuredGrid && starts_with(key, "cell_types")) return cell_types();
  return fail(kVtkUnknownKeyword);
}

// An attribute of a name and an element type.
bool LegacyWalk::named_array(int64_t components, const char* what) {
  std::string name;
  return (word(name) || fail(what)) && array(attribute_tuples_, components, what);
}

// SCALARS name type [components], then LOOKUP_TABLE and its name.
bool LegacyWalk::scalars() {
  std::string name;
  std::string type;
  std::string key;
  if (!word(name) || !keyword(type) || !word(key)) return fail(kVtkScalarsLineEnds);
  int components = 1;
  if (lower(key) != "lookup_table") {
    components = std::atoi(key.c_str());
    if (components < 1 || !word(key)) return fail(kVtkScalarsComponents);
  }
  if (lower(key) != "lookup_table" || !word(name)) return fail(kVtkScalarsWithoutTable);
  return array_of(type, attribute_tuples_, components, kVtkScalarsEnd);
}

// FIELD name n, then n arrays: name components tuples type (or NULL_ARRAY).
bool LegacyWalk::field() {
  std::string name;
  int64_t arrays;
  if (!word(name)) return fail(kVtkFieldLineEnds);
  if (!count(arrays, kVtkFieldLineEnds)) return false;
  for (int64_t a = 0; a < arrays; ++a) {
    if (!word(name)) return fail(kVtkFieldEnds);
    if (name == "NULL_ARRAY") continue;
    int64_t components;
    int64_t tuples;
    if (!count(components, kVtkNoFieldComponents) || !count(tuples, kVtkNoFieldTuples) ||
        !array(tuples, components, kVtkFieldArrayEnds))
      return false;
  }
  return true;
}

bool LegacyWalk::attribute(const std::string& key) {
  if (starts_with(key, "scalars")) return scalars();
  if (starts_with(key, "vectors") || starts_with(key, "normals")) return named_array(3, kVtkVectorsEnd);
  if (starts_with(key, "tensors6")) return named_array(6, kVtkTensorsEnd);
  if (starts_with(key, "tensors")) return named_array(9, kVtkTensorsEnd);
  if (starts_with(key, "global_ids") || starts_with(key, "pedigree_ids") || starts_with(key, "edge_flags"))
    return named_array(1, kVtkIdsEnd);
  std::string name;
  int64_t n;
  if (starts_with(key, "texture_coordinates")) {
    if (!word(name)) return fail(kVtkTextureLineEnds);
    if (!count(n, kVtkTextureLineEnds)) return false;
    if (n < 1 || n > 3) return fail(kVtkTextureDimensions);
    return array(attribute_tuples_, n, kVtkTextureEnd);
  }
  // Colours are bytes in a binary file and reals in a text file, a table
  // four colours per entry.
  const bool colors = starts_with(key, "color_scalars");
  if (colors || starts_with(key, "lookup_table")) {
    if (!word(name)) return fail(kVtkColourLineEnds);
    if (!count(n, kVtkColourLineEnds)) return false;
    return array_of(binary_ ? "unsigned_char" : "float", colors ? attribute_tuples_ : n, colors ? n : 4,
                    kVtkColoursEnd);
  }
  return fail(kVtkUnknownAttribute);
}

bool LegacyWalk::walk() {
  in_.rdbuf()->pubsetbuf(buffer_.data(), static_cast<std::streamsize>(buffer_.size()));
  in_.open(path_, std::ios::in | std::ios::binary);
  if (!in_.is_open()) {
    filter_message(kErrorLog, kOpenError, path_.c_str());
    return false;
  }
  in_.seekg(0, std::ios::end);
  size_ = static_cast<int64_t>(in_.tellg());
  in_.seekg(0);
  if (!header()) return false;
  std::string key;
  while (keyword(key)) {
    if (!section(key)) return false;
  }
  if (cells_ >= 0 && cell_types_ >= 0 && cell_types_ < cells_) return fail(kVtkFewerCellTypes);
  return true;
}

}  // namespace

bool check_vtk_legacy_file(const std::string& path) { return LegacyWalk(path).walk(); }

}  // namespace morv
