#include "readers/ucd_binary/ucd_binary_records.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <limits>
#include <new>

#include "io/filter_message.h"
#include "io/log_texts.h"
#include "io/text_format.h"
#include "readers/ucd_binary/log_texts.h"

namespace morv {

namespace {

const int64_t kMarkerBytes = 4;

// The block of a read through a buffer stays small enough to live in the
// cache and on the heap (a fresh mapping of megabytes costs more in page
// faults than the read itself).
const int64_t kBufferBytes = 256 << 10;

// The length markers around a record, when the file has them.
bool ucd_read_marker(UcdFile& file, const char* what) {
  int32_t marker;
  return !file.markers || file.in.read_value(marker, what);
}

// Entries of `entry_bytes` per block of a read through a buffer: a
// cache-sized block, at most chunk_entries 4-byte entries, at least one
// entry, at most `count`.
int64_t ucd_block_entries(const UcdFile& file, int64_t count, size_t entry_bytes) {
  int64_t bytes = kBufferBytes;
  if (file.chunk_entries > 0 && file.chunk_entries < kBufferBytes / 4) {
    bytes = 4 * file.chunk_entries;
  }
  const int64_t per_block = bytes / static_cast<int64_t>(entry_bytes);
  return std::max<int64_t>(1, std::min(per_block, count));
}

}  // namespace

std::string ucd_step_file_name(const UcdStepFiles& files, const FilterParam& param, int64_t step) {
  return text_format("%s/%s%s%s", files.dir.c_str(), files.prefix.c_str(),
                     step_text(param, step).c_str(), files.suffix.c_str());
}

namespace {

// AVS/Express writes binary UCD files that begin with the byte 7 and go on
// with the counts. The layout read here begins with the keyword record:
// without markers its text, with markers the marker 7 before it and the
// marker 7 after it (bytes 0 and 11). A file too short to show the second
// marker is left to the reads, which report where it ends.
bool is_express_binary(UcdFile& file, int32_t first) {
  unsigned char head[15];
  const size_t bytes = file.in.read_up_to(head, sizeof head);
  if (head[0] != 7) return false;
  const unsigned char marker[4] = {7, 0, 0, 0};
  return first != 7 || (bytes == sizeof head && std::memcmp(head + 11, marker, sizeof marker) != 0);
}

}  // namespace

bool ucd_read_first_integer(UcdFile& file, int32_t& first) {
  if (!file.in.read_value(first, kUcdFirstRecordPart) || !file.in.seek(0)) return false;
  if (is_express_binary(file, first)) {
    filter_message(kErrorLog, kUcdExpressBinaryError, file.in.path().c_str());
    return false;
  }
  return file.in.seek(0);
}

namespace {

// Records 1 to 5.
struct UcdHeader {
  char keyword[7];
  float version;
  char title[70];
  int32_t step_no;
  float step_time;
};

bool read_header(UcdFile& file, UcdHeader& header) {
  return ucd_read_record(file, header.keyword, sizeof header.keyword, kUcdKeywordPart) &&
         ucd_read_value(file, header.version, kUcdVersionPart) &&
         ucd_read_record(file, header.title, sizeof header.title, kUcdTitlePart) &&
         ucd_read_value(file, header.step_no, kUcdStepNumberPart) &&
         ucd_read_value(file, header.step_time, kUcdStepTimePart);
}

}  // namespace

bool ucd_read_step_header(UcdFile& file, const char* log_prefix, UcdTitle& title) {
  UcdHeader header;
  if (!read_header(file, header)) return false;
  std::memcpy(title.m_title, header.title, sizeof title.m_title);
  title.m_step_time = header.step_time;
  // The keyword as text ends at its first zero byte.
  const char* end =
      static_cast<const char*>(std::memchr(header.keyword, '\0', sizeof header.keyword));
  const std::string keyword(header.keyword,
                            end == nullptr ? sizeof header.keyword : end - header.keyword);
  filter_message(kRunLog, kUcdKeywordReport, log_prefix, keyword.c_str());
  filter_message(kRunLog, kUcdVersionReport, log_prefix, header.version);
  filter_message(kRunLog, kUcdStepNoReport, log_prefix, header.step_no);
  filter_message(kRunLog, kUcdStepTimeReport, log_prefix, header.step_time);
  return true;
}

bool ucd_read_record(UcdFile& file, void* data, size_t bytes, const char* what) {
  if (!ucd_read_marker(file, what)) return false;
  if (!file.in.read(data, bytes, what)) return false;
  return ucd_read_marker(file, what);
}

bool ucd_skip_records(UcdFile& file, int64_t count, int64_t bytes, const char* what) {
  const int64_t each = bytes + (file.markers ? 2 * kMarkerBytes : 0);
  if (count < 0 || bytes < 0 || (count > 0 && each > std::numeric_limits<int64_t>::max() / count)) {
    return file.in.skip(-1, what);  // reports the file as too short
  }
  return file.in.skip(count * each, what);
}

bool ucd_check_count(UcdFile& file, int64_t count, int64_t bytes_each, const char* what) {
  if (count < 0) {
    filter_message(kErrorLog, kUcdNegativeCountError, file.in.path().c_str(),
                   what, static_cast<long long>(count));
    return false;
  }
  if (bytes_each > 0 && count > file.in.remaining() / bytes_each) {
    filter_message(kErrorLog,
                   kUcdCountBeyondFileError,
                   file.in.path().c_str(), what, static_cast<long long>(count));
    return false;
  }
  return true;
}

bool ucd_read_array(UcdFile& file, void* data, int64_t count, size_t entry_bytes,
                    const char* what) {
  assert(count >= 0);
  return ucd_read_marker(file, what) &&
         file.in.read_on_all_threads(data, static_cast<size_t>(count) * entry_bytes, what) &&
         ucd_read_marker(file, what);
}

namespace {

// The bytes of one entry in a run of entries, with the markers around
// each entry when every entry is a record of its own, and where the entry
// starts in them.
struct EntryLayout {
  size_t stride;
  size_t offset;
};

EntryLayout entry_layout(const UcdFile& file, size_t entry_bytes, bool record_each) {
  const bool entry_markers = file.markers && record_each;
  return {entry_bytes + (entry_markers ? 2 * kMarkerBytes : 0), entry_markers ? size_t{kMarkerBytes} : 0};
}

// Reads a run of `count` entries with `read_run(layout)` between the
// markers of the record they form (when they are one); a file shorter than
// the run fails before anything is sized by it.
template <class ReadRun>
bool read_entry_run(UcdFile& file, int64_t count, size_t entry_bytes, bool record_each, const char* what,
                    ReadRun read_run) {
  const EntryLayout layout = entry_layout(file, entry_bytes, record_each);
  if (!record_each && !ucd_read_marker(file, what)) return false;
  if (count > 0) {
    // The impossible skip reports the file as too short.
    if (count > file.in.remaining() / static_cast<int64_t>(layout.stride)) return file.in.skip(-1, what);
    if (!read_run(layout)) return false;
  }
  return record_each || ucd_read_marker(file, what);
}

}  // namespace

bool ucd_read_entries(UcdFile& file, int64_t count, size_t entry_bytes, bool record_each,
                      const char* what, const UcdEntries& take) {
  return read_entry_run(file, count, entry_bytes, record_each, what, [&](const EntryLayout& layout) {
    const int64_t per_block = ucd_block_entries(file, count, layout.stride);
    std::vector<char> block;
    try {
      block.resize(static_cast<size_t>(per_block) * layout.stride);
    } catch (const std::bad_alloc&) {
      report_allocation_failure(kReadBufferAllocation);
      return false;
    }
    for (int64_t first = 0; first < count; first += per_block) {
      const int64_t n = std::min(per_block, count - first);
      if (!file.in.read(block.data(), static_cast<size_t>(n) * layout.stride, what)) return false;
      if (!take(block.data() + layout.offset, layout.stride, first, n)) return false;
    }
    return true;
  });
}

bool ucd_read_entries_on_all_threads(UcdFile& file, int64_t count, size_t entry_bytes, bool record_each,
                                     const char* what, const UcdSpreadEntries& take) {
  return read_entry_run(file, count, entry_bytes, record_each, what, [&](const EntryLayout& layout) {
    // Blocks of whole entries, one buffer's worth each.
    const size_t per_block = std::max<size_t>(1, static_cast<size_t>(kBufferBytes) / layout.stride);
    return file.in.read_pieces_on_all_threads(
        static_cast<size_t>(count) * layout.stride, per_block * layout.stride, what,
        [&](size_t first, const char* data, size_t bytes) {
          take(data + layout.offset, layout.stride, static_cast<int64_t>(first / layout.stride),
               static_cast<int64_t>(bytes / layout.stride));
        });
  });
}

int64_t ucd_node_bytes(int32_t desc_type, int64_t nnodes, bool markers) {
  if (!markers) return 16 * nnodes;
  return desc_type == 1 ? 24 * nnodes : 16 * nnodes + 4 * 2 * kMarkerBytes;
}

int64_t ucd_geom_size(int32_t desc_type, int64_t nnodes, int64_t nelements, int64_t connectsize,
                      bool markers) {
  // Records 6, 7 and 9 to 13 around the nodes.
  const int64_t other_records = 8 + 4 + 9 * nelements + 4 * connectsize;
  return other_records + (markers ? 7 * 2 * kMarkerBytes : 0) +
         ucd_node_bytes(desc_type, nnodes, markers);
}

bool ucd_read_nodes(UcdFile& file, int32_t desc_type, int64_t nnodes, int32_t* ids, float* coords) {
  if (desc_type == 1) {
    return ucd_read_entries_on_all_threads(file, nnodes, 16, true, kUcdNodesPart,
                                           [&](const char* data, size_t stride, int64_t first, int64_t count) {
                                             for (int64_t i = 0; i < count; ++i) {
                                               const char* node = data + i * stride;
                                               std::memcpy(&ids[first + i], node, 4);
                                               std::memcpy(&coords[3 * (first + i)], node + 4, 12);
                                             }
                                           });
  }
  if (!ucd_read_array(file, ids, nnodes, 4, kUcdNodeIdsPart)) return false;
  for (int axis = 0; axis < 3; ++axis) {
    bool read = ucd_read_entries_on_all_threads(file, nnodes, 4, false, kUcdCoordinatesParts[axis],
                                                [&](const char* data, size_t, int64_t first, int64_t count) {
                                                  float* out = coords + 3 * first + axis;
                                                  for (int64_t i = 0; i < count; ++i) {
                                                    std::memcpy(out + 3 * i, data + 4 * i, 4);
                                                  }
                                                });
    if (!read) return false;
  }
  return true;
}

bool ucd_read_component_count(UcdFile& file, const char* section, int32_t& ncomponents) {
  const std::string what = text_format(kUcdComponentCountPart, section);
  if (!ucd_read_value(file, ncomponents, what.c_str())) return false;
  if (ncomponents <= 0) {
    ncomponents = 0;
    return true;
  }
  // Every component has a description of at least 36 bytes.
  return ucd_check_count(file, ncomponents, 36, what.c_str());
}

bool ucd_read_datatype(UcdFile& file, const char* section, int32_t& datatype) {
  const std::string what = text_format(kUcdDatatypePart, section);
  if (!ucd_read_value(file, datatype, what.c_str())) return false;
  if (datatype >= 1 && datatype <= 4) return true;
  filter_message(kErrorLog, kUcdUnknownDatatypeError,
                 file.in.path().c_str(), section, datatype);
  return false;
}

bool ucd_read_descriptions(UcdFile& file, const char* section, int32_t datatype,
                           int32_t ncomponents, std::vector<UcdComponent>& components,
                           int32_t& nkinds) {
  const std::string what = text_format(kUcdDescriptionsPart, section);
  const bool dense = datatype == 1 || datatype == 2;
  // A section spends at least 4 bytes on each of its kinds: a value in every
  // entry or, for a sparse component without entries, a share of its
  // description. The kinds size tables and the value array of every node,
  // so they are held to the bytes left before anything is sized by them.
  const int64_t section_bytes = file.in.remaining();
  components.assign(static_cast<size_t>(ncomponents), UcdComponent());
  int64_t kinds = 0;
  for (int32_t i = 0; i < ncomponents; ++i) {
    UcdComponent& c = components[i];
    char record[44];
    const size_t bytes = dense ? 44 : 36;
    if (!ucd_read_record(file, record, bytes, what.c_str())) return false;
    std::memcpy(c.name.data(), record, 16);
    std::memcpy(c.unit.data(), record + 16, 16);
    std::memcpy(&c.veclen, record + 32, 4);
    if (dense) {
      std::memcpy(&c.null_flag, record + 36, 4);
      std::memcpy(&c.null_data, record + 40, 4);
    } else {
      c.null_flag = 1;
      c.null_data = kUcdSparseNull;
    }
    if (c.veclen < 1) {
      filter_message(kErrorLog,
                     kUcdVectorLengthError,
                     file.in.path().c_str(), i + 1, section, c.veclen);
      return false;
    }
    kinds += c.veclen;
    if (kinds > std::numeric_limits<int32_t>::max()) {
      filter_message(kErrorLog, kUcdSectionKindsOverflowError,
                     file.in.path().c_str(), section);
      return false;
    }
    if (kinds > section_bytes / 4) {
      filter_message(kErrorLog,
                     kUcdSectionKindsBeyondFileError,
                     file.in.path().c_str(), section, static_cast<long long>(kinds),
                     static_cast<long long>(section_bytes));
      return false;
    }
  }
  nkinds = static_cast<int32_t>(kinds);
  return true;
}

void ucd_store_components(Variables& variables, int32_t first_component, int32_t first_kind,
                          const std::vector<UcdComponent>& components) {
  int32_t kind = first_kind;
  for (size_t i = 0; i < components.size(); ++i) {
    const UcdComponent& c = components[i];
    variables.m_names[first_component + i] = c.name;
    variables.m_units[first_component + i] = c.unit;
    variables.m_veclens[first_component + i] = c.veclen;
    for (int32_t j = 0; j < c.veclen; ++j, ++kind) {
      variables.m_nullflags[kind] = c.null_flag;
      variables.m_nulldatas[kind] = c.null_data;
    }
  }
}


bool ucd_read_sparse_count(UcdFile& file, const char* section, int32_t datatype, int32_t veclen,
                           int64_t& count) {
  const std::string what = text_format(kUcdSparseCountPart, section);
  int32_t value;
  if (!ucd_read_value(file, value, what.c_str())) return false;
  count = value;
  // Each entry takes its id and its values; in datatype 3 it is a record of its own.
  int64_t bytes_each = 4 + 4 * static_cast<int64_t>(veclen);
  if (datatype == 3 && file.markers) bytes_each += 2 * kMarkerBytes;
  return ucd_check_count(file, count, bytes_each, what.c_str());
}

}  // namespace morv
