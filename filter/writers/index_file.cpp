#include "writers/index_file.h"

#include <cstdio>
#include <vector>

#include "io/binary_file.h"
#include "io/filter_message.h"
#include "io/fixed_format.h"
#include "mesh/element_types.h"

namespace {

// The run-log line "%20.8f,%20.8f,%20.8f\n" of a point.
void log_point(const float p[3]) {
  char line[3 * 64 + 1];
  size_t n = 0;
  for (int a = 0; a < 3; ++a) {
    n += format_fixed_20_8(p[a], line + n);
    line[n++] = a < 2 ? ',' : '\n';
  }
  line[n] = '\0';
  filter_message(kRunLog, "%s", line);
}

void log_box(const float min[3], const float max[3]) {
  log_point(min);
  log_point(max);
}

template <class T>
void append(std::string& bytes, T value) {
  bytes.append(reinterpret_cast<const char*>(&value), sizeof value);
}

// The element type of the mesh: structured grids have one by construction,
// an unstructured mesh is named by its first element (by the mesh's own
// type when it has none).
int32_t qvi_element_type(const Mesh& mesh) {
  if (mesh.struct_grid || mesh.m_elemtypes.empty()) return mesh.m_element_type;
  return mesh.m_elemtypes[0];
}

}  // namespace

int write_qvi(const PassOutput& out, const float min[3], const float max[3]) {
  const Decomposition& dec = out.dec;
  const int32_t nvolumes = dec.m_nvolumes;
  const int8_t file_type = out.file_type;
  std::string bytes;
  bytes.reserve(60 + 32 * static_cast<size_t>(nvolumes));
  append<int32_t>(bytes, static_cast<int32_t>(out.mesh.m_nnodes));
  append<int32_t>(bytes, static_cast<int32_t>(out.mesh.m_nelements));
  append<int32_t>(bytes, qvi_element_type(out.mesh));
  append<int32_t>(bytes, file_type == 0 ? 0 : file_type == 1 ? 1 : 2);
  append<int32_t>(bytes, static_cast<int32_t>(out.out_num));
  append<int32_t>(bytes, out.variables.m_nkinds);
  append<int32_t>(bytes, static_cast<int32_t>(out.start_step));
  append<int32_t>(bytes, static_cast<int32_t>(out.end_step));
  append<int32_t>(bytes, nvolumes);

  filter_message(kRunLog, "all min-max\n");
  log_box(min, max);
  for (int i = 0; i < 3; ++i) append<float>(bytes, min[i]);
  for (int i = 0; i < 3; ++i) append<float>(bytes, max[i]);

  for (int32_t s = 0; s < nvolumes; ++s) append<int32_t>(bytes, dec.m_nodes_per_subvolume[s]);
  for (int32_t s = 0; s < nvolumes; ++s) append<int32_t>(bytes, dec.m_elems_per_subvolume[s]);

  const int64_t first_leaf = dec.first_leaf();
  for (int32_t s = 0; s < nvolumes; ++s) {
    const tree_node& leaf = dec.m_octree[first_leaf + s];
    filter_message(kRunLog, "min-max %04lld:\n", static_cast<long long>(first_leaf + s));
    log_box(leaf.min, leaf.max);
    for (int i = 0; i < 3; ++i) append<float>(bytes, leaf.min[i]);
    for (int i = 0; i < 3; ++i) append<float>(bytes, leaf.max[i]);
  }

  BinaryWriter file;
  if (!file.open(out.names.path(out.names.index_part_name())) ||
      !file.write(bytes.data(), bytes.size()) || !file.close())
    return 255;
  return 0;
}

int write_qvi_value(const PassOutput& out) {
  const Variables& v = out.variables;
  const int64_t nkinds = v.m_nkinds;
  std::vector<float> ranges;
  ranges.reserve(2 * static_cast<size_t>(v.m_nsteps * nkinds));
  for (int32_t t = 0; t < v.m_nsteps; ++t) {
    filter_message(kRunLog, "step:%i\n", t);
    for (int64_t k = 0; k < nkinds; ++k) {
      const int64_t i = t * nkinds + k;
      filter_message(kRunLog, "flag :  %19d, data : %20.12f\n", v.mt_nullflag[i],
                     v.mt_nulldata[i]);
      filter_message(kRunLog, "[%i] maxv : %20.12f, minv : %20.12f\n", static_cast<int>(i),
                     v.m_value_max[i], v.m_value_min[i]);
      ranges.push_back(v.m_value_min[i]);
      ranges.push_back(v.m_value_max[i]);
    }
  }
  BinaryWriter file;
  const std::string part = out.names.path(out.names.index_part_name());
  if (!file.open(part, true) || !file.write(ranges.data(), ranges.size() * sizeof(float)) ||
      !file.close())
    return 255;
  // Only a complete index file carries the final name.
  const std::string name = out.names.path(out.names.index_name());
  if (std::rename(part.c_str(), name.c_str()) != 0) {
    filter_message(kErrorLog, "can not rename %s to %s.\n", part.c_str(), name.c_str());
    return 255;
  }
  return 0;
}

namespace {

const int64_t kHeaderBytes = 60;
// Sub-volumes an index file may count: the leaves of the deepest octree.
const int64_t kMaxVolumes = int64_t{1} << 24;

bool bad_index_file(const std::string& path, const char* problem) {
  filter_message(kErrorLog, "%s is not an index file: %s.\n", path.c_str(), problem);
  return false;
}

}  // namespace

bool read_index_file(const std::string& path, IndexFileContents& c) {
  BinaryReader in;
  if (!in.open(path)) {
    filter_message(kErrorLog, "can not open %s.\n", path.c_str());
    return false;
  }
  if (in.size() < kHeaderBytes) return bad_index_file(path, "it is shorter than its header");
  int32_t header[9];
  if (!in.read(header, sizeof header, "the header") || !in.read(c.min, sizeof c.min, "the box") ||
      !in.read(c.max, sizeof c.max, "the box"))
    return false;
  c.nnodes = header[0];
  c.nelements = header[1];
  c.element_type = header[2];
  c.layout = header[3];
  c.out_num = header[4];
  c.nkinds = header[5];
  c.start_step = header[6];
  c.end_step = header[7];
  c.nvolumes = header[8];
  if (c.nvolumes < 1 || c.nvolumes > kMaxVolumes) return bad_index_file(path, "its sub-volume count is out of range");
  if (c.nkinds < 0 || c.end_step < c.start_step) return bad_index_file(path, "its kind count or step range is out of range");
  if (c.layout < 0 || c.layout > 2 || (c.layout == 1 && c.out_num < 1))
    return bad_index_file(path, "its layout or group count is out of range");
  if (c.element_type < kPoint || c.element_type > kHexahedron2)
    return bad_index_file(path, "its element type is out of range");
  const int64_t volume_bytes = 32 * static_cast<int64_t>(c.nvolumes);
  if (in.size() < kHeaderBytes + volume_bytes) return bad_index_file(path, "it ends inside its sub-volume part");
  c.nodes.resize(static_cast<size_t>(c.nvolumes));
  c.elements.resize(static_cast<size_t>(c.nvolumes));
  c.boxes.resize(6 * static_cast<size_t>(c.nvolumes));
  if (!in.read(c.nodes.data(), 4 * c.nodes.size(), "the node counts") ||
      !in.read(c.elements.data(), 4 * c.elements.size(), "the element counts") ||
      !in.read(c.boxes.data(), 4 * c.boxes.size(), "the sub-volume boxes"))
    return false;
  for (int32_t s = 0; s < c.nvolumes; ++s) {
    if (c.nodes[s] < 0 || c.elements[s] < 0) return bad_index_file(path, "a sub-volume count is negative");
  }
  const int64_t steps = static_cast<int64_t>(c.end_step) - c.start_step + 1;
  const int64_t rest = in.size() - kHeaderBytes - volume_bytes;
  c.ranges.clear();
  if (rest == 0) return true;
  // The rest holds one minimum and maximum per step and kind; divided, not
  // multiplied, since steps times kinds of a damaged file overflow.
  const int64_t pairs = rest / 8;
  if (rest % 8 != 0 || pairs % steps != 0 || pairs / steps != c.nkinds)
    return bad_index_file(path, "its value ranges are incomplete");
  c.ranges.resize(static_cast<size_t>(2 * pairs));
  return in.read(c.ranges.data(), 4 * c.ranges.size(), "the value ranges");
}
