/*
 * Gathers the mesh totals, per sub-volume counts, boxes and value ranges of a pass block by block,
 * and lays them out as one binary index file that can also be read back. write_qvi sums the mesh
 * part of each block into `totals` and writes it with the last block; write_qvi_value does the
 * same for the ranges and puts them right behind the mesh part, so it has to come second. The
 * writers and read_index_file share one byte layout: a 60-byte header, 32 bytes per sub-volume,
 * then 8 bytes per step and kind. A change to one side needs the same change on the other.
 */
#include "writers/index_file.h"

#include <omp.h>

#include <cassert>
#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

#include "io/binary_file.h"
#include "io/filter_message.h"
#include "io/fixed_format.h"
#include "io/log_texts.h"
#include "mesh/element_types.h"
#include "writers/layout_description.h"
#include "writers/log_texts.h"
#include "writers/subvolume_ranges.h"

namespace morv {

namespace {

// The header: nine counts, the bounding box.
const int64_t kHeaderBytes = 60;

// The header and the counts and box of every sub-volume.
int64_t mesh_part_bytes(int32_t nvolumes) { return kHeaderBytes + 32 * static_cast<int64_t>(nvolumes); }

// The run-log line "%20.8f,%20.8f,%20.8f\n" of a point.
void log_point(const float p[3]) {
  // Each number has 64 bytes: the widest float needs 49 characters (sign, 39 digits, point, 8
  // decimals), which leaves room for its separator.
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

// Appends the raw bytes of the value in the machine's byte order. Callers name T, so that the
// width in the file does not follow the type of the argument.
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

// The mesh part of the pass's own index file: the box given, the leaf
// boxes of the octree.
IndexMeshPart pass_totals(const PassOutput& out, const float min[3], const float max[3]) {
  const Decomposition& dec = out.dec;
  IndexMeshPart t;
  t.nnodes = out.mesh.m_nnodes;
  t.nelements = out.mesh.m_nelements;
  for (int i = 0; i < 3; ++i) {
    t.min[i] = min[i];
    t.max[i] = max[i];
  }
  // Only the first m_nvolumes entries are taken, so that nodes, elems and boxes all describe the
  // same sub-volumes.
  t.nodes.assign(dec.m_nodes_per_subvolume.begin(), dec.m_nodes_per_subvolume.begin() + dec.m_nvolumes);
  t.elems.assign(dec.m_elems_per_subvolume.begin(), dec.m_elems_per_subvolume.begin() + dec.m_nvolumes);
  // The leaves lie one after another in the octree array, in sub-volume order, so sub-volume s is
  // node first_leaf + s. Each adds six floats, minimum before maximum.
  const int64_t first_leaf = dec.first_leaf();
  for (int32_t s = 0; s < dec.m_nvolumes; ++s) {
    const tree_node& leaf = dec.m_octree[first_leaf + s];
    t.boxes.insert(t.boxes.end(), leaf.min, leaf.min + 3);
    t.boxes.insert(t.boxes.end(), leaf.max, leaf.max + 3);
  }
  return t;
}

// Both tests are false for a NaN, so a NaN bound of a block leaves the total as it was.
void widen(float& low, float& high, float block_low, float block_high) {
  if (block_low < low) low = block_low;
  if (block_high > high) high = block_high;
}

// Adds a block: the counts summed, the boxes widened.
void add_block(IndexMeshPart& totals, const IndexMeshPart& block) {
  // Blocks are matched by sub-volume index, which works only when every block has the same number
  // of sub-volumes.
  assert(totals.nodes.size() == block.nodes.size() && totals.boxes.size() == block.boxes.size());
  totals.nnodes += block.nnodes;
  totals.nelements += block.nelements;
  for (int i = 0; i < 3; ++i) widen(totals.min[i], totals.max[i], block.min[i], block.max[i]);
  for (size_t s = 0; s < block.nodes.size(); ++s) {
    totals.nodes[s] += block.nodes[s];
    totals.elems[s] += block.elems[s];
    // Six floats per box: sub-volume 2 has its minimum at 12 to 14 and its maximum at 15 to 17.
    float* box = &totals.boxes[6 * s];
    const float* block_box = &block.boxes[6 * s];
    for (int i = 0; i < 3; ++i) widen(box[i], box[3 + i], block_box[i], block_box[3 + i]);
  }
}

// Creates the index file under its part name with the mesh part `t`.
bool write_mesh_part(const PassOutput& out, const IndexMeshPart& t) {
  assert(out.index_part_fd >= 0);
  const int32_t nvolumes = out.dec.m_nvolumes;
  std::string bytes;
  bytes.reserve(static_cast<size_t>(mesh_part_bytes(nvolumes)));
  // These nine 32-bit values are read back by position as header[0] to header[8] in
  // read_index_file, so their order is part of the format.
  append<int32_t>(bytes, static_cast<int32_t>(t.nnodes));
  append<int32_t>(bytes, static_cast<int32_t>(t.nelements));
  append<int32_t>(bytes, qvi_element_type(out.mesh));
  append<int32_t>(bytes, layout_description(out.file_type).code());
  append<int32_t>(bytes, static_cast<int32_t>(out.out_num));
  append<int32_t>(bytes, out.variables.m_nkinds);
  append<int32_t>(bytes, static_cast<int32_t>(out.start_step));
  append<int32_t>(bytes, static_cast<int32_t>(out.end_step));
  append<int32_t>(bytes, nvolumes);

  filter_message(kRunLog, kAllBoxReport);
  log_box(t.min, t.max);
  for (int i = 0; i < 3; ++i) append<float>(bytes, t.min[i]);
  for (int i = 0; i < 3; ++i) append<float>(bytes, t.max[i]);

  // The counts are stored as two whole arrays, not as pairs. With 8 sub-volumes the node counts
  // start at byte 60, the element counts at 92, the boxes at 124, and the part ends at 316.
  for (int32_t s = 0; s < nvolumes; ++s) append<int32_t>(bytes, static_cast<int32_t>(t.nodes[s]));
  for (int32_t s = 0; s < nvolumes; ++s) append<int32_t>(bytes, static_cast<int32_t>(t.elems[s]));

  // A deep octree logs millions of box lines: they are formatted on all
  // threads, range by range, and reach the log in order.
  const int64_t first_leaf = out.dec.first_leaf();
  // The string gets its final size before the threads start: each box then has a fixed slot of 24
  // bytes, and no thread can move the buffer under another.
  const size_t boxes_at = bytes.size();
  bytes.resize(boxes_at + 24 * static_cast<size_t>(nvolumes));
  const int threads = writing_threads(nvolumes, omp_get_max_threads());
  const bool logged = run_ranges(
      even_ranges(nvolumes, threads), threads,
      [&](const SubVolumeRange& range, int) {
        for (int32_t s = range.first; s < range.end; ++s) {
          const float* box = &t.boxes[6 * static_cast<size_t>(s)];
          // The log names a leaf by its node number in the octree, not by its sub-volume index.
          filter_message(kRunLog, kLeafBoxReport, static_cast<long long>(first_leaf + s));
          log_box(box, box + 3);
          // Copied as bytes, since the slot lies in a character buffer that need not be aligned
          // for floats. With 8 sub-volumes, box 3 goes to byte 124 + 72 = 196.
          std::memcpy(&bytes[boxes_at + 24 * static_cast<size_t>(s)], box, 24);
        }
        return true;
      },
      [](const SubVolumeRange&) {});
  if (!logged) return false;

  // Opening with true empties the file, so nothing of a longer earlier one stays behind the new
  // content. write_ranges passes false to keep the mesh part written here.
  PositionedWriter file;
  return file.open_held(out.index_part_fd, out.names.path(out.names.index_part_name()), true) &&
         file.write_at(0, bytes.data(), bytes.size()) && file.close();
}

// Appends the minimum and maximum of every kind in every step.
bool write_ranges(const PassOutput& out, const std::vector<float>& value_min, const std::vector<float>& value_max) {
  assert(out.index_part_fd >= 0);
  const Variables& v = out.variables;
  const int64_t nkinds = v.m_nkinds;
  std::vector<float> ranges;
  ranges.reserve(2 * static_cast<size_t>(v.m_nsteps * nkinds));
  for (int32_t t = 0; t < v.m_nsteps; ++t) {
    filter_message(kRunLog, kRangeStepReport, t);
    for (int64_t k = 0; k < nkinds; ++k) {
      // Step by step, and kind by kind within a step: with 3 kinds, kind 1 of step index 2 is
      // entry 7. `t` counts from 0 and is not the step number.
      const int64_t i = t * nkinds + k;
      filter_message(kRunLog, kNullDataReport, v.mt_nullflag[i], v.mt_nulldata[i]);
      filter_message(kRunLog, kValueRangeReport, static_cast<int>(i), value_max[i], value_min[i]);
      // The minimum goes first in the file, although the log line above prints the maximum first.
      ranges.push_back(value_min[i]);
      ranges.push_back(value_max[i]);
    }
  }
  // The ranges start where the mesh part ends, an offset worked out from the sub-volume count
  // alone; write_mesh_part must have used the same count.
  PositionedWriter file;
  return file.open_held(out.index_part_fd, out.names.path(out.names.index_part_name()), false) &&
         file.write_at(mesh_part_bytes(out.dec.m_nvolumes), ranges.data(), ranges.size() * sizeof(float)) &&
         file.close();
}

}  // namespace

bool write_qvi(const PassOutput& out, BlockTotals& totals, const float min[3], const float max[3]) {
  IndexMeshPart block = pass_totals(out, min, max);
  // Drops the counts that an earlier use of `totals` may have left, since the blocks below are
  // appended.
  if (totals.first_block()) {
    totals.block_nodes.clear();
    totals.block_elems.clear();
  }
  // The blocks after this one place their values and count their
  // descriptors' nodes and elements after these.
  if (!totals.last_block()) {
    // Copied before the block is moved into the totals below, which would leave these vectors
    // empty. A run of a single block stores nothing here, being first and last at once.
    totals.block_nodes.push_back(block.nodes);
    totals.block_elems.push_back(block.elems);
  }
  if (totals.first_block()) {
    totals.mesh = std::move(block);
  } else {
    add_block(totals.mesh, block);
  }
  // Earlier blocks succeed without touching the file; their figures wait in `totals`.
  if (!totals.last_block()) return true;
  if (!write_mesh_part(out, totals.mesh)) return false;
  // The descriptors still need the counts.
  totals.mesh.boxes = {};
  if (totals.shared) filter_message(kRunLog, kIndexMeshFreedReport);
  return true;
}

bool write_qvi_value(const PassOutput& out, BlockTotals& totals) {
  const Variables& v = out.variables;
  // The first block's ranges are the starting values. Starting from zeros would pull a range such
  // as 5 to 9 down to 0.
  if (totals.first_block()) {
    totals.value_min = v.m_value_min;
    totals.value_max = v.m_value_max;
  } else {
    // Entries are matched by position, so each block must have the same steps and kinds.
    assert(totals.value_min.size() == v.m_value_min.size());
    for (size_t i = 0; i < v.m_value_min.size(); ++i)
      widen(totals.value_min[i], totals.value_max[i], v.m_value_min[i], v.m_value_max[i]);
  }
  if (!totals.last_block()) return true;
  if (totals.shared)
    filter_message(kRunLog, kIndexValuesReport, out.names.path(out.names.index_name()).c_str());
  if (!write_ranges(out, totals.value_min, totals.value_max)) return false;
  totals.value_min = {};
  totals.value_max = {};
  if (totals.shared) filter_message(kRunLog, kIndexValuesFreedReport);
  return true;
}

namespace {

// Sub-volumes an index file may count: the leaves of the deepest octree.
const int64_t kMaxVolumes = int64_t{1} << 24;

// Returns false so that a caller can report and fail in one statement.
bool bad_index_file(const std::string& path, const char* problem) {
  filter_message(kErrorLog, kNotIndexFileError, path.c_str(), problem);
  return false;
}

}  // namespace

// Fills `c` while reading, so after a false return it may hold part of the file. Each figure is
// checked before it sizes an array or serves as a divisor.
bool read_index_file(const std::string& path, IndexFileContents& c) {
  BinaryReader in;
  if (!in.open(path)) {
    filter_message(kErrorLog, kOpenError, path.c_str());
    return false;
  }
  if (in.size() < kHeaderBytes) return bad_index_file(path, kShorterThanHeader);
  int32_t header[9];
  if (!in.read(header, sizeof header, kIndexHeaderPart) || !in.read(c.mesh.min, sizeof c.mesh.min, kIndexBoxPart) ||
      !in.read(c.mesh.max, sizeof c.mesh.max, kIndexBoxPart))
    return false;
  c.mesh.nnodes = header[0];
  c.mesh.nelements = header[1];
  c.element_type = header[2];
  c.layout = header[3];
  c.out_num = header[4];
  c.nkinds = header[5];
  c.start_step = header[6];
  c.end_step = header[7];
  c.nvolumes = header[8];
  // Checked before the count sizes any array. At the limit the mesh part takes 60 + 32 × 16777216
  // = 536870972 bytes.
  if (c.nvolumes < 1 || c.nvolumes > kMaxVolumes) return bad_index_file(path, kVolumeCountOutOfRange);
  // An end step not below the start step makes `steps` at least 1, which the divisions further
  // down need.
  if (c.nkinds < 0 || c.end_step < c.start_step) return bad_index_file(path, kKindsOrStepsOutOfRange);
  // Layout 1 divides the sub-volumes by out_num, so there it must be at least 1; the other layouts
  // may record any number.
  if (c.layout < 0 || c.layout > 2 || (c.layout == 1 && c.out_num < 1))
    return bad_index_file(path, kLayoutOrGroupsOutOfRange);
  if (c.element_type < kPoint || c.element_type > kHexahedron2)
    return bad_index_file(path, kElementTypeOutOfRange);
  // Compared with the real file size before the arrays are allocated, so a damaged count cannot
  // ask for more than the file holds.
  if (in.size() < mesh_part_bytes(c.nvolumes)) return bad_index_file(path, kEndsInsideVolumePart);
  // The file has 32-bit counts and IndexMeshPart 64-bit ones, so they pass through these arrays.
  std::vector<int32_t> nodes(static_cast<size_t>(c.nvolumes));
  std::vector<int32_t> elems(static_cast<size_t>(c.nvolumes));
  c.mesh.boxes.resize(6 * static_cast<size_t>(c.nvolumes));
  if (!in.read(nodes.data(), 4 * nodes.size(), kIndexNodeCountsPart) ||
      !in.read(elems.data(), 4 * elems.size(), kIndexElementCountsPart) ||
      !in.read(c.mesh.boxes.data(), 4 * c.mesh.boxes.size(), kIndexBoxesPart))
    return false;
  c.mesh.nodes.assign(nodes.begin(), nodes.end());
  c.mesh.elems.assign(elems.begin(), elems.end());
  for (int32_t s = 0; s < c.nvolumes; ++s) {
    if (c.mesh.nodes[s] < 0 || c.mesh.elems[s] < 0) return bad_index_file(path, kNegativeVolumeCount);
  }
  // Widened before subtracting, as the distance between two 32-bit steps may not fit in 32 bits.
  // Both ends count: steps 0 to 4 are 5.
  const int64_t steps = static_cast<int64_t>(c.end_step) - c.start_step + 1;
  const int64_t rest = in.size() - mesh_part_bytes(c.nvolumes);
  // Cleared first, so that a reused `c` does not keep old ranges when the file ends after the
  // boxes.
  c.ranges.clear();
  if (rest == 0) return true;
  // The rest holds one minimum and maximum per step and kind; divided, not
  // multiplied, since steps times kinds of a damaged file overflow.
  const int64_t pairs = rest / 8;
  // With 5 steps and 3 kinds the rest is 120 bytes: 15 pairs, divisible by 5, and 15 / 5 gives the
  // 3 kinds. With no kinds, any rest at all is refused.
  if (rest % 8 != 0 || pairs % steps != 0 || pairs / steps != c.nkinds)
    return bad_index_file(path, kIncompleteValueRanges);
  c.ranges.resize(static_cast<size_t>(2 * pairs));
  return in.read(c.ranges.data(), 4 * c.ranges.size(), kIndexRangesPart);
}

}  // namespace morv
