// AVS field values per step, and the binary element reading that the
// coordinate reader shares.
#include <algorithm>
#include <cstring>
#include <cassert>
#include <cstdint>
#include <memory>
#include <new>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "readers/avs_field/avs_field.h"
#include "io/filter_message.h"
#include "io/allocation.h"
#include "io/log_texts.h"
#include "io/text_format.h"
#include "readers/avs_field/log_texts.h"

namespace morv {

FieldData field_data_type(const std::string& word) {
  if (word == "byte") return FieldData::kByte;
  if (word == "short") return FieldData::kShort;
  if (word == "integer") return FieldData::kInteger;
  if (word == "float") return FieldData::kFloat;
  if (word == "double") return FieldData::kDouble;
  return FieldData::kUnknown;
}

int64_t field_data_size(FieldData type) {
  switch (type) {
    case FieldData::kShort:
      return 2;
    case FieldData::kInteger:
    case FieldData::kFloat:
      return 4;
    case FieldData::kDouble:
      return 8;
    case FieldData::kByte:
    case FieldData::kUnknown:
      return 1;
  }
  return 1;
}

namespace {

// Reads elements of type T in blocks and keeps every stride-th one. Returns
// the number of values stored, or -1 when the block buffer cannot be had.
template <class T>
int64_t read_elements(BinaryReader& in, int64_t count, int64_t stride, int64_t block, float* out,
                      int64_t out_stride) {
  const int64_t span = (count - 1) * stride + 1;  // elements from the first value to the last
  // A block never needs to be larger than what the file still holds.
  const int64_t available = std::max<int64_t>(1, in.remaining() / static_cast<int64_t>(sizeof(T)));
  int64_t chunk = block > 0 && block < span ? block : span;
  chunk = std::min(chunk, available);

  // Contiguous float32 values go straight to their place.
  if constexpr (std::is_same<T, float>::value) {
    if (stride == 1 && out_stride == 1) {
      int64_t done = 0;
      while (done < count) {
        const int64_t n = std::min(chunk, count - done);
        const size_t bytes = in.read_up_to(out + done, static_cast<size_t>(n) * sizeof(T));
        const int64_t got = static_cast<int64_t>(bytes / sizeof(T));
        done += got;
        if (got < n) break;
      }
      return done;
    }
  }

  std::vector<T> buffer;
  try {
    buffer.resize(static_cast<size_t>(chunk));
  } catch (const std::bad_alloc&) {
    report_allocation_failure(kReadBlockAllocation);
    return -1;
  }
  int64_t done = 0;
  for (int64_t first = 0; first < span; first += chunk) {
    const int64_t n = std::min(chunk, span - first);
    const int64_t got = static_cast<int64_t>(
        in.read_up_to(buffer.data(), static_cast<size_t>(n) * sizeof(T)) / sizeof(T));
    // Values v with first <= v * stride < first + got lie in this block. The
    // block is in cache and the loop is memory-bound: one thread keeps pace
    // with the reads, where a parallel region per block would not.
    const int64_t end = (first + got + stride - 1) / stride;
    const T* elements = buffer.data();
    for (int64_t v = done; v < end; ++v) {
      out[v * out_stride] = static_cast<float>(elements[v * stride - first]);
    }
    done = end;
    if (got < n) break;
  }
  return done;
}

// Minimum and maximum of one kind: both start at the value of node 0, and
// only a strictly larger or smaller value replaces them.
void set_range(const float* values, int64_t nnodes, int64_t stride, float& low, float& high) {
  if (nnodes < 1) return;
  low = high = values[0];
  for (int64_t n = 1; n < nnodes; ++n) {
    const float value = values[n * stride];
    if (value > high) high = value;
    if (value < low) low = value;
  }
}

}  // namespace

bool read_field_data(BinaryReader& in, FieldData type, int64_t count, int64_t stride, int64_t block,
                     float* out, int64_t out_stride) {
  if (count <= 0) return true;
  int64_t got = 0;
  switch (type) {
    case FieldData::kByte:
      got = read_elements<int8_t>(in, count, stride, block, out, out_stride);
      break;
    case FieldData::kShort:
      got = read_elements<int16_t>(in, count, stride, block, out, out_stride);
      break;
    case FieldData::kInteger:
      got = read_elements<int32_t>(in, count, stride, block, out, out_stride);
      break;
    case FieldData::kFloat:
      got = read_elements<float>(in, count, stride, block, out, out_stride);
      break;
    case FieldData::kDouble:
      got = read_elements<double>(in, count, stride, block, out, out_stride);
      break;
    case FieldData::kUnknown:
      break;
  }
  if (got < 0) return false;
  if (got != count) {
    filter_message(kErrorLog, kShortReadError, static_cast<long long>(got),
                   static_cast<long long>(count));
    return false;
  }
  return true;
}

namespace {

// An EnSight Gold per-node variable file: three 80-byte text records and an
// int32 part number, then the values.
const int64_t kVariableFileHeader = 80 + 80 + 4 + 80;

// The file of value component v for step offset d: the one left open by an
// earlier step, else the entry's file opened afresh.
BinaryReader* value_file(std::unique_ptr<BinaryReader>& kept, const FilterParam& param, int32_t v,
                         int64_t d, const fld_file& entry) {
  if (kept != nullptr && kept->is_open()) return kept.get();
  if (entry.fname.empty()) {
    filter_message(kErrorLog, kNoVariableFileError, v + 1, static_cast<long long>(d));
    return nullptr;
  }
  const std::string path = param.in_dir + "/" + entry.fname;
  kept = std::make_unique<BinaryReader>();
  if (!kept->open(path)) {
    filter_message(kErrorLog, kOpenError, path.c_str());
    kept.reset();
    return nullptr;
  }
  return kept.get();
}

// Reads step offset s of value component v into m_values, with its range.
bool read_component(const FilterParam& param, const Mesh& mesh, Variables& variables, BinaryReader& in,
                    int32_t v, int s, FieldData type, const fld_file& entry) {
  const std::string what = text_format(kStepVariablePart, v + 1, static_cast<long long>(s));
  if (!in.skip(entry.skip, what.c_str())) return false;
  const int64_t nnodes = mesh.m_nnodes;
  const int32_t nkinds = variables.m_nkinds;
  float* values = variables.m_values.data() + v;
  if (!read_field_data(in, type, nnodes, 1, param.blocksize, values, nkinds)) return false;
  const size_t at = static_cast<size_t>(v) + static_cast<size_t>(nkinds) * static_cast<size_t>(s);
  set_range(values, nnodes, nkinds, variables.m_value_min[at], variables.m_value_max[at]);
  return true;
}

}  // namespace

bool AvsFieldReader::read_fld_values(int s, const Mesh& mesh, Variables& variables) {
  const FieldDescription& p = fld_;
  const int32_t nkinds = variables.m_nkinds;
  const int64_t steps = static_cast<int64_t>(p.stepf.size());
  if (s < 0 || s >= steps ||
      (nkinds > 0 && p.stepf[0].value.size() < static_cast<size_t>(nkinds))) {
    filter_message(kErrorLog, kStepOffsetError, s, static_cast<long long>(steps));
    return false;
  }
  assert(variables.m_values.size() >= static_cast<size_t>(mesh.m_nnodes) * static_cast<size_t>(nkinds));
  assert(variables.m_value_min.size() >= static_cast<size_t>(nkinds) * static_cast<size_t>(s + 1));
  if (m_value_files.size() < static_cast<size_t>(nkinds)) m_value_files.resize(nkinds);
  const FieldData type = field_data_type(p.data);
  const int64_t size = field_data_size(type);
  for (int32_t v = 0; v < nkinds; ++v) {
    // Each component's file advances on its own: steps between the last one
    // loaded and s are passed over.
    for (int64_t d = std::max(0, m_last_value_step + 1); d <= s; ++d) {
      const fld_file& entry = p.stepf[static_cast<size_t>(d)].value[static_cast<size_t>(v)];
      BinaryReader* in = value_file(m_value_files[static_cast<size_t>(v)], param_, v, d, entry);
      if (in == nullptr) return false;
      if (d < s) {
        const std::string what = text_format(kStepVariablePart, v + 1, static_cast<long long>(d));
        if (!in->skip(entry.skip + mesh.m_nnodes * size, what.c_str())) return false;
      } else if (!read_component(param_, mesh, variables, *in, v, s, type, entry)) {
        return false;
      }
      if (entry.close == 1) m_value_files[static_cast<size_t>(v)].reset();
    }
  }
  m_last_value_step = s;
  return true;
}

bool AvsFieldReader::read_step_file_values(int step, const Mesh& mesh, Variables& variables) {
  const FilterParam& p = param_;
  const int64_t offset = step - p.start_step;
  if (variables.m_nkinds != 1) {
    filter_message(kErrorLog, kStepFileVeclenError, variables.m_nkinds);
    return false;
  }
  if (offset < 0 || offset >= static_cast<int64_t>(variables.m_value_min.size())) {
    filter_message(kErrorLog, kStepRangeError, step,
                   static_cast<long long>(p.start_step), static_cast<long long>(p.end_step));
    return false;
  }
  assert(variables.m_values.size() >= static_cast<size_t>(mesh.m_nnodes));
  const std::string path = p.in_dir + "/" + p.in_prefix + step_text(p, step) + p.in_suffix;
  BinaryReader in;
  if (!in.open(path)) {
    filter_message(kErrorLog, kOpenError, path.c_str());
    return false;
  }
  // A file shorter than its header has no values: the read below reports 0
  // of them.
  if (!in.seek(std::min(kVariableFileHeader, in.size())) ||
      !read_field_data(in, FieldData::kFloat, mesh.m_nnodes, 1, p.blocksize, variables.m_values.data(),
                       1)) {
    return false;
  }
  set_range(variables.m_values.data(), mesh.m_nnodes, 1, variables.m_value_min[static_cast<size_t>(offset)],
            variables.m_value_max[static_cast<size_t>(offset)]);
  return true;
}

bool AvsFieldReader::check_value_names() const {
  const FilterParam& p = param_;
  if (!p.in_prefix.empty()) {
    if (fld_.veclen == 1) return true;
    filter_message(kErrorLog, kValueNamesVeclenError, static_cast<long long>(fld_.veclen));
    return false;
  }
  for (int64_t d = 0; d <= p.end_step - p.start_step && d < static_cast<int64_t>(fld_.stepf.size()); ++d) {
    const std::vector<fld_file>& values = fld_.stepf[static_cast<size_t>(d)].value;
    for (size_t v = 0; v < values.size(); ++v) {
      if (!values[v].fname.empty()) continue;
      filter_message(kErrorLog, kNoValueFileError, v + 1, static_cast<long long>(d));
      return false;
    }
  }
  return true;
}

// A uniform grid's node count rests on its description alone: the value
// files of the first step are what backs it.
bool AvsFieldReader::check_value_files(const Mesh& mesh) const {
  const FilterParam& p = param_;
  if (!p.in_prefix.empty()) {
    return data_file_holds(step_files(static_cast<int32_t>(p.start_step))[0],
                           kVariableFileHeader + 4 * mesh.m_nnodes, kValuesPart);
  }
  if (fld_.stepf.empty()) return true;
  const int64_t size = field_data_size(field_data_type(fld_.data));
  for (size_t v = 0; v < fld_.stepf[0].value.size(); ++v) {
    const fld_file& e = fld_.stepf[0].value[v];
    const std::string what = text_format(kVariableValuesPart, v + 1);
    if (!data_file_holds(p.in_dir + "/" + e.fname, e.skip + mesh.m_nnodes * size, what.c_str())) return false;
  }
  return true;
}

bool AvsFieldReader::check_inputs(const Mesh& mesh) const {
  return check_value_files(mesh) && check_coordinate_files(mesh);
}

bool AvsFieldReader::read_mesh(Mesh& mesh, Variables& variables) {
  if (!read_filter_fld(mesh, variables)) {
    filter_message(kErrorLog, kReadFilterFldError);
    return false;
  }
  mesh.struct_grid = 1;
  StructuredGrid& grid = mesh.grid;
  grid.ndim = fld_.ndim;
  grid.dim1 = fld_.dim1;
  grid.dim2 = fld_.dim2;
  grid.dim3 = fld_.dim3;
  grid.veclen = fld_.veclen;
  // An irregular 3-D grid is cut in index space: its coordinates say
  // nothing about where the cells lie before they are read.
  grid.index_space = fld_.ndim == 3 && fld_.field.find("irregular") != std::string::npos;
  std::memcpy(grid.min_ext, fld_.min_ext, sizeof fld_.min_ext);
  std::memcpy(grid.max_ext, fld_.max_ext, sizeof fld_.max_ext);
  m_value_files.clear();
  m_value_files.resize(static_cast<size_t>(variables.m_nkinds));
  m_last_value_step = -1;
  return true;
}

bool AvsFieldReader::read_step(int32_t step, Mesh& mesh, Variables& variables) {
  const bool read = param_.in_prefix.empty()
                        ? read_fld_values(static_cast<int>(step - param_.start_step), mesh, variables)
                        : read_step_file_values(step, mesh, variables);
  if (read) return true;
  filter_message(kErrorLog, kReadVariablesPerStepError);
  return false;
}

std::vector<std::string> AvsFieldReader::step_files(int32_t step) const {
  const FilterParam& p = param_;
  if (!p.in_prefix.empty()) return {p.in_dir + "/" + p.in_prefix + step_text(p, step) + p.in_suffix};
  std::vector<std::string> files;
  const size_t s = static_cast<size_t>(step - p.start_step);
  if (s >= fld_.stepf.size()) return files;
  for (const fld_file& entry : fld_.stepf[s].value) {
    if (!entry.fname.empty()) files.push_back(p.in_dir + "/" + entry.fname);
  }
  return files;
}

std::vector<std::string> AvsFieldReader::input_files(int64_t first_step, int64_t last_step) const {
  const FilterParam& p = param_;
  std::vector<std::string> files = {p.in_dir + "/" + p.field_file};
  if (!p.geom_file.empty()) files.push_back(p.in_dir + "/" + p.geom_file);
  if (!fld_.stepf.empty()) {
    for (const fld_file& entry : fld_.stepf[0].coord) {
      if (!entry.fname.empty()) files.push_back(p.in_dir + "/" + entry.fname);
    }
  }
  for (std::string& path : SinglePassReader::input_files(first_step, last_step)) files.push_back(std::move(path));
  return files;
}

std::unique_ptr<Reader> make_avs_field_reader(const FilterParam& param) {
  return std::make_unique<AvsFieldReader>(param);
}

}  // namespace morv
