// Record-level reading of AVS UCD binary files, shared by the geometry
// reader and the step reader: record markers, header, nodes, arrays read in
// large blocks, and the component descriptions of the data sections.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "io/binary_file.h"
#include "mesh/parameters.h"
#include "mesh/variables.h"
#include "io/allocation.h"

namespace morv {

// The title and the time of a step, as AVS UCD binary files carry them
// (records 3 and 5): 70 bytes of text, not terminated, and a real.
struct UcdTitle {
  char m_title[70] = {};
  float m_step_time = 0;
};

// A UCD binary file being read. With markers every logical record is
// enclosed by a 4-byte length before and after it; the values of the
// markers are skipped, never compared.
struct UcdFile {
  BinaryReader in;
  bool markers = false;
  // Largest number of 4-byte entries a read through a buffer moves
  // (Fparam.blocksize); a record read straight into its array is read
  // whole.
  int64_t chunk_entries = 0;
};

// Where the step files of a data set lie: dir/prefix<step>suffix, the step
// written with the `format` setting.
struct UcdStepFiles {
  std::string dir;
  std::string prefix;
  std::string suffix;
};

// The file of `step`.
std::string ucd_step_file_name(const UcdStepFiles& files, const FilterParam& param, int64_t step);

// Reads the first integer and rewinds. 7, the length of the keyword
// record, means the file has record markers. A file in the binary UCD
// layout of AVS/Express is refused with its line.
[[nodiscard]] bool ucd_read_first_integer(UcdFile& file, int32_t& first);

// Reads records 1 to 5 (keyword, version, title, step_no, step_time), keeps the title and the
// step time, and logs keyword, version, step_no and step_time, each line beginning with
// `log_prefix`.
[[nodiscard]] bool ucd_read_step_header(UcdFile& file, const char* log_prefix, UcdTitle& title);

// One logical record of exactly `bytes` bytes.
[[nodiscard]] bool ucd_read_record(UcdFile& file, void* data, size_t bytes, const char* what);
template <class T>
[[nodiscard]] bool ucd_read_value(UcdFile& file, T& value, const char* what) {
  return ucd_read_record(file, &value, sizeof value, what);
}

// Passes over `count` logical records of `bytes` bytes each.
[[nodiscard]] bool ucd_skip_records(UcdFile& file, int64_t count, int64_t bytes, const char* what);

// Rejects a count read from the file that is negative, or that needs more
// than the rest of the file when every item takes at least `bytes_each`
// bytes; the message names the file and `what` is counted.
[[nodiscard]] bool ucd_check_count(UcdFile& file, int64_t count, int64_t bytes_each, const char* what);

// One record of `count` entries of `entry_bytes`, read straight into
// `data`, a large one on all threads.
[[nodiscard]] bool ucd_read_array(UcdFile& file, void* data, int64_t count, size_t entry_bytes, const char* what);

// One record of `count` entries into a new array that replaces `array`,
// read as ucd_read_array reads. `count` must have been checked against
// the file.
template <class T>
[[nodiscard]] bool ucd_read_new_array(UcdFile& file, std::vector<T>& array, int64_t count, const char* what,
                                      const char* name) {
  std::vector<T> fresh;
  if (!allocate_array(fresh, count, name) || !ucd_read_array(file, fresh.data(), count, sizeof(T), what))
    return false;
  array.swap(fresh);
  return true;
}

// Receives the entries of a block read: entry i (from 0) of the block is
// entry first + i of the whole run and starts at data + i * stride. Returns
// false (after its own message) to stop the read.
using UcdEntries =
    std::function<bool(const char* data, size_t stride, int64_t first, int64_t count)>;
// Reads `count` entries of `entry_bytes` in large blocks and hands each
// block to `take`. With `record_each` every entry is a record of its own
// (markers around each entry), otherwise all entries form one record.
[[nodiscard]] bool ucd_read_entries(UcdFile& file, int64_t count, size_t entry_bytes, bool record_each,
                      const char* what, const UcdEntries& take);
// Receives entries as UcdEntries does, for blocks read on different threads
// at once; it cannot fail.
using UcdSpreadEntries =
    std::function<void(const char* data, size_t stride, int64_t first, int64_t count)>;
// The same read in blocks on all threads, for entries that go each to a
// place of its own.
[[nodiscard]] bool ucd_read_entries_on_all_threads(UcdFile& file, int64_t count, size_t entry_bytes,
                                                   bool record_each, const char* what,
                                                   const UcdSpreadEntries& take);

// The count K of one sparse component (datatype 3 or 4) of `veclen`
// values per entry, checked against the rest of the file.
[[nodiscard]] bool ucd_read_sparse_count(UcdFile& file, const char* section, int32_t datatype, int32_t veclen,
                           int64_t& count);

// Byte length of record 8 (the nodes) and of records 6 to 13 (the whole
// geometry) for the given layout.
int64_t ucd_node_bytes(int32_t desc_type, int64_t nnodes, bool markers);
int64_t ucd_geom_size(int32_t desc_type, int64_t nnodes, int64_t nelements, int64_t connectsize,
                      bool markers);

// Record 8: node ids and interleaved x, y, z, for desc_type 1 one record
// per node, otherwise four arrays. `nnodes` must have been checked.
[[nodiscard]] bool ucd_read_nodes(UcdFile& file, int32_t desc_type, int64_t nnodes, int32_t* ids, float* coords);


// One component of a node or element data section.
struct UcdComponent {
  Text16 name{};
  Text16 unit{};
  int32_t veclen = 0;
  int32_t null_flag = 0;
  float null_data = 0;
};

// Null marker of the components of the sparse datatypes 3 and 4.
constexpr float kUcdSparseNull = -1.0e8f;

// The section's component count; 0 or less means the section ends there
// and gives 0. `section` names the section in messages ("node data").
[[nodiscard]] bool ucd_read_component_count(UcdFile& file, const char* section, int32_t& ncomponents);
// The section's datatype; anything but 1 to 4 is an error.
[[nodiscard]] bool ucd_read_datatype(UcdFile& file, const char* section, int32_t& datatype);
// The descriptions of `ncomponents` components (44 bytes each for
// datatypes 1 and 2, 36 for 3 and 4, which take null flag 1 and null value
// kUcdSparseNull). `nkinds` receives the sum of the vector lengths; a
// vector length below 1 or a sum beyond int32 is an error.
[[nodiscard]] bool ucd_read_descriptions(UcdFile& file, const char* section, int32_t datatype,
                           int32_t ncomponents, std::vector<UcdComponent>& components,
                           int32_t& nkinds);
// Copies names, units and vector lengths to the component tables from
// `first_component` on, and each component's null flag and value to all of
// its kinds from `first_kind` on. The tables must be large enough.
void ucd_store_components(Variables& variables, int32_t first_component, int32_t first_kind,
                          const std::vector<UcdComponent>& components);

}  // namespace morv
