#include "writers/value_writer.h"

#include <cassert>
#include <new>

#include "decompose/subvolumes.h"
#include "io/allocation.h"

KindRange selected_kinds(const Variables& variables, int64_t component) {
  const KindRange kinds = variables.component_kinds(component);
  assert(kinds.first >= 0 && kinds.first + kinds.count <= variables.m_nkinds);
  return kinds;
}

int write_values(const Variables& variables, const Decomposition& dec, BinaryWriter& file,
                 int64_t component, int64_t n, int64_t offset) {
  const int32_t* nodes = dec.m_subvolume_nodes.data() + offset;
  const float* values = variables.m_values.data();
  const int64_t nkinds = variables.m_nkinds;
  KindRange kinds = component < 0 ? KindRange{0, nkinds} : selected_kinds(variables, component);
  std::vector<float> record;
  try {
    record.resize(static_cast<size_t>(n * kinds.count));
  } catch (const std::bad_alloc&) {
    report_allocation_failure("m_subvolume_value");
    return 255;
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
  return file.write(record.data(), record.size() * sizeof(float)) ? 0 : 255;
}

int write_kvsml_value(const PassOutput& out, int32_t step, int32_t number, int32_t nvolumes,
                      int64_t n, int64_t offset) {
  BinaryWriter file;
  if (!file.open(out.names.path(out.names.value_name(step, number, nvolumes)))) return 255;
  if (n > 0 && write_values(out.variables, out.dec, file, out.component, n, offset) != 0) return 255;
  return file.close() ? 0 : 255;
}

int write_value_per_vol(const PassOutput& out, int32_t group, int64_t n, int64_t offset) {
  BinaryWriter file;
  if (!file.open(out.names.path(out.names.group_name(group + 1, out.out_num)), true)) return 255;
  if (n > 0 && write_values(out.variables, out.dec, file, out.component, n, offset) != 0) return 255;
  return file.close() ? 0 : 255;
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
