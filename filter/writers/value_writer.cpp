#include "writers/value_writer.h"

#include <cassert>
#include <cstdio>
#include <new>
#include <string>

#include "decompose/subvolumes.h"
#include "io/allocation.h"
#include "io/filter_message.h"

KindRange selected_kinds(const Variables& variables, int64_t component) {
  const KindRange kinds = variables.component_kinds(component);
  assert(kinds.first >= 0 && kinds.first + kinds.count <= variables.m_nkinds);
  return kinds;
}

namespace {

// The value record of the sub-volume (see write_values), into `record`.
// False after the allocation message.
bool gather_values(const Variables& variables, const Decomposition& dec, int64_t component, int64_t n,
                   int64_t offset, std::vector<float>& record) {
  const int32_t* nodes = dec.m_subvolume_nodes.data() + offset;
  const float* values = variables.m_values.data();
  const int64_t nkinds = variables.m_nkinds;
  KindRange kinds = component < 0 ? KindRange{0, nkinds} : selected_kinds(variables, component);
  try {
    record.resize(static_cast<size_t>(n * kinds.count));
  } catch (const std::bad_alloc&) {
    report_allocation_failure("m_subvolume_value");
    return false;
  }
  if (component < 0) {
    for_each_index(n, [&](int64_t i) {
      for (int64_t k = 0; k < nkinds; ++k) record[k * n + i] = values[nodes[i] * nkinds + k];
    });
  } else {
    for_each_index(n, [&](int64_t i) {
      for (int64_t k = 0; k < kinds.count; ++k)
        record[i * kinds.count + k] = values[nodes[i] * nkinds + kinds.first + k];
    });
  }
  return true;
}

// Appends the whole file `path` to `file`.
bool append_file(BinaryWriter& file, const std::string& path, std::vector<char>& bytes) {
  BinaryReader in;
  if (!in.open(path)) {
    filter_message(kErrorLog, "can not open %s.\n", path.c_str());
    return false;
  }
  if (!allocate_array(bytes, in.size(), "m_subvolume_value")) return false;
  return in.read(bytes.data(), bytes.size(), "its values") && file.write(bytes.data(), bytes.size());
}

// Several blocks of every variable: the value file holds kind 0 at the
// sub-volume's nodes of block 0, of block 1, and so on, then kind 1 the
// same way. Each block but the last appends its kinds to one temporary
// file per kind; the last block joins each kind's temporary file and its
// own values of that kind into the value file, and removes the temporary
// files, which nothing reads afterwards.
int write_value_components(const PassOutput& out, int32_t step, int32_t number, int32_t nvolumes, int64_t n,
                           int64_t offset) {
  const BlockTotals& blocks = *out.blocks;
  const int32_t nkinds = out.variables.m_nkinds;
  std::vector<float> record;
  if (!gather_values(out.variables, out.dec, -1, n, offset, record)) return 255;
  const auto part_path = [&](int32_t k) { return out.names.path(out.names.value_part_name(step, number, nvolumes, k)); };
  // Kind k of this block's nodes.
  const auto write_kind = [&](BinaryWriter& file, int32_t k) {
    return n == 0 || file.write(record.data() + k * n, static_cast<size_t>(n) * sizeof(float));
  };
  if (!blocks.last_block()) {
    for (int32_t k = 0; k < nkinds; ++k) {
      BinaryWriter part;
      if (!part.open(part_path(k), !blocks.first_block()) || !write_kind(part, k) || !part.close()) return 255;
    }
    return 0;
  }
  std::fputs("\nConcatenating multi grid components...\n", stdout);
  BinaryWriter file;
  if (!file.open(out.names.path(out.names.value_name(step, number, nvolumes)))) return 255;
  std::vector<char> bytes;
  for (int32_t k = 0; k < nkinds; ++k) {
    if (!append_file(file, part_path(k), bytes) || !write_kind(file, k)) return 255;
  }
  if (!file.close()) return 255;
  for (int32_t k = 0; k < nkinds; ++k) std::remove(part_path(k).c_str());
  return 0;
}

}  // namespace

int write_values(const Variables& variables, const Decomposition& dec, BinaryWriter& file,
                 int64_t component, int64_t n, int64_t offset) {
  std::vector<float> record;
  if (!gather_values(variables, dec, component, n, offset, record)) return 255;
  return file.write(record.data(), record.size() * sizeof(float)) ? 0 : 255;
}

int write_kvsml_value(const PassOutput& out, int32_t step, int32_t number, int32_t nvolumes,
                      int64_t n, int64_t offset) {
  const BlockTotals* blocks = out.blocks;
  if (blocks != nullptr && blocks->nblocks > 1 && out.component < 0)
    return write_value_components(out, step, number, nvolumes, n, offset);
  // A block after the first appends its node-major record.
  const bool append = blocks != nullptr && !blocks->first_block();
  BinaryWriter file;
  if (!file.open(out.names.path(out.names.value_name(step, number, nvolumes)), append)) return 255;
  if (n > 0 && write_values(out.variables, out.dec, file, out.component, n, offset) != 0) return 255;
  return file.close() ? 0 : 255;
}

int write_value_per_vol(const PassOutput& out, PositionedWriter& file, int64_t at, int64_t n, int64_t offset) {
  if (n < 1) return 0;
  std::vector<float> record;
  if (!gather_values(out.variables, out.dec, out.component, n, offset, record)) return 255;
  return file.write_at(at, record.data(), record.size() * sizeof(float)) ? 0 : 255;
}

int set_value(const PassOutput& out, int64_t n, int64_t offset, float* record) {
  const int32_t* nodes = out.dec.m_subvolume_nodes.data() + offset;
  const float* values = out.variables.m_values.data();
  const int64_t nkinds = out.variables.m_nkinds;
  const KindRange kinds = selected_kinds(out.variables, out.component);
  for_each_index(n, [&](int64_t i) {
    for (int64_t k = kinds.first; k < kinds.first + kinds.count; ++k)
      record[i + n * k] = values[nodes[i] * nkinds + k];
  });
  return 0;
}
