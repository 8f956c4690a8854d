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
#include "io/log_texts.h"
#include "io/text_format.h"
#include "readers/avs_field/log_texts.h"

namespace morv {

namespace {

bool contains(const std::string& text, const char* part) {
  return text.find(part) != std::string::npos;
}

// Points along i, j and k; a 2-D grid has one layer whatever dim3 says.
void grid_points(const FieldDescription& p, int64_t points[3]) {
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

// Completes the extent of a grid that gives none: (0, 0, 0) to the last
// indices.
void compute_uniform_grid(FieldDescription& p, Mesh& mesh) {
  assert(mesh.m_coords.size() == 3 * static_cast<size_t>(mesh.m_nnodes));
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
  float* xyz = mesh.m_coords.data();
  // x = ((max_ext - min_ext) / (dim1 - 1)) * i + min_ext, all in float32.
  for_each_node(points, [&](int64_t n, int64_t i, int64_t j, int64_t k) {
    xyz[3 * n] = step[0] * static_cast<float>(i) + low[0];
    xyz[3 * n + 1] = step[1] * static_cast<float>(j) + low[1];
    xyz[3 * n + 2] = flat ? 0.0f : step[2] * static_cast<float>(k) + low[2];
  });
}

// m_min and m_max over the first `nodes` nodes, starting at node 0.
void set_extent(Mesh& mesh, int64_t nodes) {
  node_box(mesh.m_coords.data(), nodes, mesh.m_min, mesh.m_max);
  log_node_box(kFieldNodeBoxPrefix, mesh.m_min, mesh.m_max);
}

bool open_data_file(BinaryReader& in, const std::string& path) {
  if (in.open(path)) return true;
  filter_message(kErrorLog, kOpenError, path.c_str());
  return false;
}

// x, y and z interleaved as float32 in one binary file.
bool is_interleaved(const FieldDescription& p) {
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

bool read_interleaved(const FilterParam& param, const FieldDescription& p, Mesh& mesh) {
  BinaryReader in;
  if (!open_data_file(in, param.in_dir + "/" + p.stepf[0].coord[0].fname)) return false;
  const int64_t count = 3 * mesh.m_nnodes;
  if (!file_holds(in, count * 4, kCoordinatesPart)) return false;
  return read_field_data(in, FieldData::kFloat, count, 1, param.blocksize, mesh.m_coords.data(), 1);
}

// Values of coordinate component c: one per node of an irregular grid, one
// per point of axis c otherwise.
int64_t component_count(const FieldDescription& p, const Mesh& mesh, int c, bool irregular) {
  int64_t points[3];
  grid_points(p, points);
  return irregular ? mesh.m_nnodes : points[c];
}

// Bytes from the start of its file to the last value of a component.
int64_t component_bytes(const fld_file& e, int64_t count, int64_t size) {
  // count and stride are below 2^31, so only the byte count can overflow.
  const int64_t elements = (count - 1) * e.stride + 1;
  return elements > (INT64_MAX - e.skip) / size ? INT64_MAX : e.skip + elements * size;
}

// The size a geometry file of `nnodes` nodes has at least.
int64_t geometry_file_bytes(int64_t nnodes) { return 656 + 12 * nnodes; }

// Coordinate component c: every stride-th value from byte `skip` on.
bool read_component(const FilterParam& param, const FieldDescription& p, Mesh& mesh, int c,
                    FieldData type, bool irregular) {
  const fld_file& e = p.stepf[0].coord[static_cast<size_t>(c)];
  if (e.fname.empty()) {
    filter_message(kErrorLog, kNoCoordFileError, c + 1);
    return false;
  }
  BinaryReader in;
  if (!open_data_file(in, param.in_dir + "/" + e.fname)) return false;
  const int64_t count = component_count(p, mesh, c, irregular);
  const int64_t bytes = component_bytes(e, count, field_data_size(type));
  const std::string what = text_format(kCoordValuesPart, c + 1);
  if (!file_holds(in, bytes, what.c_str()) || !in.skip(e.skip, what.c_str())) return false;

  float* xyz = mesh.m_coords.data();
  if (irregular) {
    return read_field_data(in, type, count, e.stride, param.blocksize, xyz + c, 3);
  }
  std::vector<float> axis;
  try {
    axis.resize(static_cast<size_t>(count));
  } catch (const std::bad_alloc&) {
    report_allocation_failure(kAxisAllocation);
    return false;
  }
  if (!read_field_data(in, type, count, e.stride, param.blocksize, axis.data(), 1)) return false;
  const float* values = axis.data();
  int64_t points[3];
  grid_points(p, points);
  for_each_node(points, [&](int64_t n, int64_t i, int64_t j, int64_t k) {
    xyz[3 * n + c] = values[c == 0 ? i : c == 1 ? j : k];
  });
  return true;
}

}  // namespace

bool data_file_holds(const std::string& path, int64_t bytes, const char* what) {
  BinaryReader in;
  return open_data_file(in, path) && file_holds(in, bytes, what);
}

bool AvsFieldReader::read_fld_coords(Mesh& mesh) {
  const FieldDescription& p = fld_;
  assert(mesh.m_coords.size() == 3 * static_cast<size_t>(mesh.m_nnodes));
  if (p.stepf.empty() || p.stepf[0].coord.size() < static_cast<size_t>(p.nspace) || p.nspace > 3) {
    filter_message(kErrorLog, kNoStepCoordFilesError);
    return false;
  }
  if (is_interleaved(p)) {
    if (!read_interleaved(param_, p, mesh)) return false;
  } else {
    const FieldData type = field_data_type(p.data);
    if (type == FieldData::kUnknown) {
      filter_message(kErrorLog, kDataTypeError, p.data.c_str());
      return false;
    }
    const bool irregular = contains(p.field, "irregular");
    // Components beyond nspace keep their zeroes.
    for (int c = 0; c < p.nspace; ++c) {
      if (!read_component(param_, p, mesh, c, type, irregular)) return false;
    }
  }
  set_extent(mesh, mesh.m_nnodes);
  return true;
}

bool AvsFieldReader::read_geom_file(Mesh& mesh) {
  assert(mesh.m_coords.size() == 3 * static_cast<size_t>(mesh.m_nnodes));
  BinaryReader in;
  if (!open_data_file(in, param_.in_dir + "/" + param_.geom_file)) return false;
  // Nine text records and int32 fields up to ni, nj, nk (EnSight Gold binary,
  // one structured block part, no extents record); nothing but ni, nj, nk
  // is used.
  char header[656];
  if (!in.read(header, sizeof header, kGeometryHeaderPart)) return false;
  int32_t ijk[3];
  std::memcpy(ijk, header + 644, sizeof ijk);

  const int64_t nnodes = mesh.m_nnodes;
  if (!file_holds(in, geometry_file_bytes(nnodes) - 656, kCoordinatesPart)) return false;
  float* xyz = mesh.m_coords.data();
  for (int c = 0; c < 3; ++c) {
    if (!read_field_data(in, FieldData::kFloat, nnodes, 1, param_.blocksize, xyz + c, 3)) return false;
  }
  // ni*nj*nk bounds the extent; the nodes are the description's.
  int64_t extent_nodes = 1;
  for (int a = 0; a < 3; ++a) extent_nodes = std::min(extent_nodes * std::max(ijk[a], 0), nnodes);
  set_extent(mesh, std::max<int64_t>(extent_nodes, 1));
  return true;
}

bool AvsFieldReader::read_struct_grid(Mesh& mesh) {
  if (contains(fld_.field, "uniform")) {
    compute_uniform_grid(fld_, mesh);
    return true;
  }
  filter_message(kRunLog, kGeomStartReport);
  const bool read = fld_.coordfile[0].empty() ? read_geom_file(mesh) : read_fld_coords(mesh);
  filter_message(kRunLog, kGeomEndReport);
  if (!read) filter_message(kErrorLog, kFilterBinaryError);
  return read;
}

bool AvsFieldReader::read_grid_coordinates(Mesh& mesh) {
  if (!read_struct_grid(mesh)) {
    filter_message(kErrorLog, kStructGridError);
    return false;
  }
  std::memcpy(mesh.grid.min_ext, fld_.min_ext, sizeof fld_.min_ext);
  std::memcpy(mesh.grid.max_ext, fld_.max_ext, sizeof fld_.max_ext);
  // A uniform grid's box is the extent its nodes are computed from.
  if (contains(fld_.field, "uniform")) {
    std::memcpy(mesh.m_min, fld_.min_ext, sizeof fld_.min_ext);
    std::memcpy(mesh.m_max, fld_.max_ext, sizeof fld_.max_ext);
  }
  return true;
}

bool AvsFieldReader::check_coordinate_files(const Mesh& mesh) const {
  const FieldDescription& p = fld_;
  if (contains(p.field, "uniform")) return true;
  if (p.coordfile[0].empty()) {
    return data_file_holds(param_.in_dir + "/" + param_.geom_file, geometry_file_bytes(mesh.m_nnodes),
                           kCoordinatesPart);
  }
  if (p.stepf.empty() || p.stepf[0].coord.size() < static_cast<size_t>(p.nspace)) return true;
  const bool irregular = contains(p.field, "irregular");
  const int64_t size = field_data_size(field_data_type(p.data));
  for (int c = 0; c < p.nspace; ++c) {
    const fld_file& e = p.stepf[0].coord[static_cast<size_t>(c)];
    if (e.fname.empty()) continue;  // read_component names it
    const std::string what = text_format(kCoordValuesPart, c + 1);
    const int64_t bytes = component_bytes(e, component_count(p, mesh, c, irregular), size);
    if (!data_file_holds(param_.in_dir + "/" + e.fname, bytes, what.c_str())) return false;
  }
  return true;
}

}  // namespace morv
