// AVS field grid coordinates: computed for a uniform grid, read from the
// coordinate files of the description, or read from an EnSight Gold
// structured geometry file. Node (i, j, k) is node i + dim1*j + dim1*dim2*k.
#include <algorithm>
#include <cassert>
#include <cstdint>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "readers/avs_field/avs_field.h"
#include "io/filter_message.h"
#include "io/allocation.h"
#include "mesh/node_box.h"
#include "io/text_format.h"

namespace {

bool contains(const std::string& text, const char* part) {
  return text.find(part) != std::string::npos;
}

// Points along i, j and k; a 2-D grid has one layer whatever dim3 says.
void grid_points(const FilterParam& p, int64_t points[3]) {
  points[0] = p.dim1;
  points[1] = p.dim2;
  points[2] = p.ndim == 2 ? 1 : p.dim3;
}

// Fails with the reader's "the file ends before" message when fewer than
// `bytes` bytes follow the current position; the position stays.
bool file_holds(BinaryReader& in, int64_t bytes, const char* what) {
  const int64_t at = in.tell();
  return in.skip(bytes, what) && in.seek(at);
}

// Calls set(n, i, j, k) for every node, rows of i in parallel.
template <class Set>
void for_each_node(const int64_t points[3], Set set) {
  const int64_t ni = points[0], nj = points[1], rows = points[1] * points[2];
#pragma omp parallel for schedule(static)
  for (int64_t row = 0; row < rows; ++row) {
    const int64_t j = row % nj, k = row / nj;
    for (int64_t i = 0; i < ni; ++i) set(row * ni + i, i, j, k);
  }
}

// Spacing of a uniform axis in float32; an axis of one point has none
// (its nodes all lie at min_ext).
float axis_spacing(float low, float high, int64_t points) {
  return points > 1 ? (high - low) / static_cast<float>(points - 1) : 0.0f;
}

void compute_uniform_grid(FilterContext& ctx) {
  FilterParam& p = ctx.Fparam;
  assert(ctx.m_coords.size() == 3 * static_cast<size_t>(ctx.m_nnodes));
  int64_t points[3];
  grid_points(p, points);
  bool no_extent = true;
  for (int a = 0; a < 3; ++a) no_extent = no_extent && p.min_ext[a] == 0 && p.max_ext[a] == 0;
  if (no_extent) {
    for (int a = 0; a < 3; ++a) p.max_ext[a] = static_cast<float>(points[a] - 1);
  }
  float step[3], low[3];
  for (int a = 0; a < 3; ++a) {
    step[a] = axis_spacing(p.min_ext[a], p.max_ext[a], points[a]);
    low[a] = p.min_ext[a];
  }
  const bool flat = p.ndim == 2;
  float* xyz = ctx.m_coords.data();
  // x = ((max_ext - min_ext) / (dim1 - 1)) * i + min_ext, all in float32.
  for_each_node(points, [&](int64_t n, int64_t i, int64_t j, int64_t k) {
    xyz[3 * n] = step[0] * static_cast<float>(i) + low[0];
    xyz[3 * n + 1] = step[1] * static_cast<float>(j) + low[1];
    xyz[3 * n + 2] = flat ? 0.0f : step[2] * static_cast<float>(k) + low[2];
  });
}

// m_min and m_max over the first `nodes` nodes, starting at node 0.
void set_extent(FilterContext& ctx, int64_t nodes) {
  node_box(ctx.m_coords.data(), nodes, ctx.m_min, ctx.m_max);
  if (ctx.mype == 0) log_node_box(" ", ctx.m_min, ctx.m_max);
}

bool open_data_file(BinaryReader& in, const std::string& path) {
  if (in.open(path)) return true;
  filter_message(kErrorLog, "can not open %s.\n", path.c_str());
  return false;
}

// x, y and z interleaved as float32 in one binary file.
bool is_interleaved(const FilterParam& p) {
  if (p.nspace != 3 || p.data != "float") return false;
  const std::vector<fld_file>& coord = p.stepf[0].coord;
  for (int c = 0; c < 3; ++c) {
    const fld_file& e = coord[c];
    if (e.fname != coord[0].fname || !contains(e.ftype, "binary") || e.stride != 3 ||
        e.skip != 4 * c) {
      return false;
    }
  }
  return true;
}

int read_interleaved(FilterContext& ctx) {
  const FilterParam& p = ctx.Fparam;
  BinaryReader in;
  if (!open_data_file(in, p.in_dir + "/" + p.stepf[0].coord[0].fname)) return 255;
  const int64_t count = 3 * ctx.m_nnodes;
  if (!file_holds(in, count * 4, "the coordinates")) return 255;
  return read_field_data(in, FieldData::kFloat, count, 1, p.blocksize, ctx.m_coords.data(), 1)
             ? 0
             : 255;
}

// Coordinate component c: every stride-th value from byte `skip` on; one
// value per node of an irregular grid, one per point of axis c otherwise.
int read_component(FilterContext& ctx, int c, FieldData type, bool irregular) {
  const FilterParam& p = ctx.Fparam;
  const fld_file& e = p.stepf[0].coord[static_cast<size_t>(c)];
  if (e.fname.empty()) {
    filter_message(kErrorLog, "the description gives no file for coord %d.\n", c + 1);
    return 255;
  }
  BinaryReader in;
  if (!open_data_file(in, p.in_dir + "/" + e.fname)) return 255;
  int64_t points[3];
  grid_points(p, points);
  const int64_t count = irregular ? ctx.m_nnodes : points[c];
  const int64_t size = field_data_size(type);
  // count and stride are below 2^31, so only the byte count can overflow.
  const int64_t elements = (count - 1) * e.stride + 1;
  const int64_t bytes =
      elements > (INT64_MAX - e.skip) / size ? INT64_MAX : e.skip + elements * size;
  const std::string what = text_format("the values of coord %d", c + 1);
  if (!file_holds(in, bytes, what.c_str()) || !in.skip(e.skip, what.c_str())) return 255;

  float* xyz = ctx.m_coords.data();
  if (irregular) {
    return read_field_data(in, type, count, e.stride, p.blocksize, xyz + c, 3) ? 0 : 255;
  }
  std::vector<float> axis;
  try {
    axis.resize(static_cast<size_t>(count));
  } catch (const std::bad_alloc&) {
    report_allocation_failure("coord");
    return 255;
  }
  if (!read_field_data(in, type, count, e.stride, p.blocksize, axis.data(), 1)) return 255;
  const float* values = axis.data();
  for_each_node(points, [&](int64_t n, int64_t i, int64_t j, int64_t k) {
    xyz[3 * n + c] = values[c == 0 ? i : c == 1 ? j : k];
  });
  return 0;
}

}  // namespace

int read_fld_coords(FilterContext& ctx) {
  const FilterParam& p = ctx.Fparam;
  assert(ctx.m_coords.size() == 3 * static_cast<size_t>(ctx.m_nnodes));
  if (p.stepf.empty() || p.stepf[0].coord.size() < static_cast<size_t>(p.nspace) || p.nspace > 3) {
    filter_message(kErrorLog, "the description gives no coordinate files for step 0.\n");
    return 255;
  }
  if (is_interleaved(p)) {
    if (read_interleaved(ctx) != 0) return 255;
  } else {
    const FieldData type = field_data_type(p.data);
    if (type == FieldData::kUnknown) {
      filter_message(kErrorLog, "data = %s is not byte, short, integer, float or double.\n",
                     p.data.c_str());
      return 255;
    }
    const bool irregular = contains(p.field, "irregular");
    // Components beyond nspace keep their zeroes.
    for (int c = 0; c < p.nspace; ++c) {
      if (read_component(ctx, c, type, irregular) != 0) return 255;
    }
  }
  set_extent(ctx, ctx.m_nnodes);
  return 0;
}

int read_geom_file(FilterContext& ctx) {
  const FilterParam& p = ctx.Fparam;
  assert(ctx.m_coords.size() == 3 * static_cast<size_t>(ctx.m_nnodes));
  BinaryReader in;
  if (!open_data_file(in, p.in_dir + "/" + p.geom_file)) return 255;
  // Nine text records and int32 fields up to ni, nj, nk (EnSight Gold binary,
  // one structured block part, no extents record).
  char header[656];
  if (!in.read(header, sizeof header, "the geometry header")) return 255;
  const char* title = header + 160;
  const size_t title_length = strnlen(title, sizeof ctx.m_title);
  std::memset(ctx.m_title, 0, sizeof ctx.m_title);
  std::memcpy(ctx.m_title, title, title_length);
  int32_t ijk[3];
  std::memcpy(ijk, header + 644, sizeof ijk);

  const int64_t nnodes = ctx.m_nnodes;
  if (!file_holds(in, 3 * 4 * nnodes, "the coordinates")) return 255;
  float* xyz = ctx.m_coords.data();
  for (int c = 0; c < 3; ++c) {
    if (!read_field_data(in, FieldData::kFloat, nnodes, 1, p.blocksize, xyz + c, 3)) return 255;
  }
  if (ctx.m_ids.size() == static_cast<size_t>(nnodes)) {
    int32_t* ids = ctx.m_ids.data();
#pragma omp parallel for schedule(static)
    for (int64_t n = 0; n < nnodes; ++n) ids[n] = static_cast<int32_t>(n + 1);
  }
  // ni*nj*nk bounds the extent; the nodes are the description's.
  int64_t extent_nodes = 1;
  for (int a = 0; a < 3; ++a) extent_nodes = std::min(extent_nodes * std::max(ijk[a], 0), nnodes);
  set_extent(ctx, std::max<int64_t>(extent_nodes, 1));
  return 0;
}

int read_struct_grid(FilterContext& ctx, int numpe, int mype) {
  (void)numpe;
  if (contains(ctx.Fparam.field, "uniform")) {
    compute_uniform_grid(ctx);
    return 0;
  }
  if (mype != 0) return 0;
  filter_message(kRunLog, "|||| read geom data start.\n");
  const int result = ctx.Fparam.coordfile[0].empty() ? read_geom_file(ctx) : read_fld_coords(ctx);
  filter_message(kRunLog, "|||| read geom data end.\n");
  if (result != 0) {
    filter_message(kErrorLog, "filter_binary error.\n");
    return result;
  }
  return 0;
}
