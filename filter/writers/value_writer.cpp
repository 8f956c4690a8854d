#include "writers/value_writer.h"

#include <new>
#include <vector>

#include "io/filter_message.h"
#include "io/allocation.h"
#include "io/text_format.h"

namespace {

// The kinds of component c: after the kinds of the components before it.
// All kinds when c is negative or names no component. The range never
// reaches past m_nkinds, whatever the vector lengths claim.
KindRange component_kinds(const FilterContext& ctx, int64_t c) {
  if (c < 0 || c >= ctx.m_ncomponents) return {0, ctx.m_nkinds};
  int64_t first = 0;
  for (int64_t i = 0; i < c; ++i) first += ctx.m_veclens[i];
  int64_t last = first + ctx.m_veclens[c];
  if (first > ctx.m_nkinds) first = ctx.m_nkinds;
  if (last > ctx.m_nkinds) last = ctx.m_nkinds;
  return {first, last > first ? last - first : 0};
}

}  // namespace

std::string group_file_name(const FilterContext& ctx, int64_t group) {
  return text_format("%s/%s_%07d_%07lld.dat", ctx.Fparam.out_dir.c_str(),
                     ctx.Fparam.out_prefix.c_str(), static_cast<int>(group),
                     static_cast<long long>(ctx.Fparam.out_num));
}

int write_values(FilterContext& ctx, BinaryWriter& file, int64_t component, int64_t n,
                 int64_t offset) {
  const int32_t* nodes = ctx.m_subvolume_nodes.data() + offset;
  const float* values = ctx.m_values.data();
  const int64_t nkinds = ctx.m_nkinds;
  std::vector<float>& record = ctx.m_subvolume_value;
  KindRange kinds = component < 0 ? KindRange{0, nkinds} : component_kinds(ctx, component);
  try {
    record.resize(static_cast<size_t>(n * kinds.count));
  } catch (const std::bad_alloc&) {
    report_allocation_failure("m_subvolume_value");
    return 255;
  }
  if (component < 0) {
#pragma omp parallel for schedule(static) if (n >= kParallelMinimum)
    for (int64_t i = 0; i < n; ++i) {
      for (int64_t k = 0; k < nkinds; ++k) record[k * n + i] = values[nodes[i] * nkinds + k];
    }
  } else {
#pragma omp parallel for schedule(static) if (n >= kParallelMinimum)
    for (int64_t i = 0; i < n; ++i) {
      for (int64_t k = 0; k < kinds.count; ++k)
        record[i * kinds.count + k] = values[nodes[i] * nkinds + kinds.first + k];
    }
  }
  return file.write(record.data(), record.size() * sizeof(float)) ? 0 : 255;
}

int write_kvsml_value(FilterContext& ctx, int32_t step, int32_t number, int32_t nvolumes,
                      int64_t n, int64_t offset) {
  const FilterParam& p = ctx.Fparam;
  BinaryWriter file;
  if (!file.open(text_format("%s/%s_%05d_%07d_%07d_value.dat", p.out_dir.c_str(),
                             p.out_prefix.c_str(), step, number, nvolumes)))
    return 255;
  if (n > 0 && write_values(ctx, file, p.component, n, offset) != 0) return 255;
  return file.close() ? 0 : 255;
}

int write_value_per_vol(FilterContext& ctx, int32_t group, int64_t n, int64_t offset) {
  BinaryWriter file;
  if (!file.open(group_file_name(ctx, group + 1), true)) return 255;
  if (n > 0 && write_values(ctx, file, ctx.Fparam.component, n, offset) != 0) return 255;
  return file.close() ? 0 : 255;
}

int set_value(FilterContext& ctx, int64_t n, int64_t offset) {
  const int32_t* nodes = ctx.m_subvolume_nodes.data() + offset;
  const float* values = ctx.m_values.data();
  const int64_t nkinds = ctx.m_nkinds;
  KindRange kinds = component_kinds(ctx, ctx.Fparam.component);
  float* record = ctx.m_subvolume_value.data();
#pragma omp parallel for schedule(static) if (n >= kParallelMinimum)
  for (int64_t i = 0; i < n; ++i) {
    for (int64_t k = kinds.first; k < kinds.first + kinds.count; ++k)
      record[i + n * k] = values[nodes[i] * nkinds + k];
  }
  return 0;
}
