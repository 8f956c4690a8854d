#include "writers/layouts.h"

#include <omp.h>

#include <algorithm>
#include <cassert>
#include <cstdint>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "decompose/subvolumes.h"
#include "io/allocation.h"
#include "io/binary_file.h"
#include "io/filter_message.h"
#include "io/notice.h"
#include "writers/geometry_writer.h"
#include "writers/kvsml_writer.h"
#include "writers/subvolume_ranges.h"
#include "writers/value_writer.h"

namespace {

bool fail(const char* line) {
  filter_message(kErrorLog, "%s", line);
  return false;
}

// The parts of consecutive sub-volumes in a joined file, gathered and
// written a few megabytes at a time: few system calls, and a buffer that
// stays in the cache instead of a whole range's copy in memory.
template <class T>
class PendingPart {
 public:
  // Room for `count` values (zeros) at the end, at `room`, whose place in
  // the file is `offset`: right after the values held, when there are any.
  // False after the allocation message.
  bool extend(int64_t offset, int64_t count, const char* name, T*& room) {
    if (values_.empty()) at_ = offset;
    assert(at_ + static_cast<int64_t>(values_.size() * sizeof(T)) == offset);
    const size_t held = values_.size();
    try {
      values_.resize(held + static_cast<size_t>(count));
    } catch (const std::bad_alloc&) {
      report_allocation_failure(name);
      return false;
    }
    room = values_.data() + held;
    return true;
  }
  // Writes what is held once it is a piece's worth, or at the end of a range.
  bool write(PositionedWriter& file, bool range_ends) {
    if (values_.empty() || (!range_ends && values_.size() * sizeof(T) < kPieceBytes)) return true;
    const bool written = file.write_at(at_, values_.data(), values_.size() * sizeof(T));
    values_.clear();
    return written;
  }

 private:
  static constexpr size_t kPieceBytes = size_t{4} << 20;
  std::vector<T> values_;
  int64_t at_ = 0;
};

// What a writing thread keeps from sub-volume to sub-volume.
struct ThreadBuffers {
  // The local numbers of the current sub-volume's nodes, for the geometry.
  std::unique_ptr<LocalNumbers> nodes_trans;
  GeometryBuffers geometry;
  PendingPart<float> coord_part;
  PendingPart<uint32_t> connect_part;
  PendingPart<float> record_part;
};

// The numbering of the geometry writers' nodes for the sub-volumes, with
// the threads it allows; false after the allocation message.
bool plan_numbering(const PassOutput& out, const std::vector<SubVolume>& volumes, int most, NodeNumbering& numbering) {
  return numbering.plan(out.dec, volumes, out.mesh.m_nnodes, out.mesh.m_connectsize, most);
}

// Calls write(v, buffers) for the sub-volumes v of `range` in ascending
// order, with buffers.nodes_trans holding the local numbers of v's nodes;
// stops at the first write that fails.
template <class Write>
bool write_numbered_range(const PassOutput& out, const std::vector<SubVolume>& volumes, SubVolumeRange range,
                          NodeNumbering& numbering, ThreadBuffers& buffers, Write write) {
  if (!buffers.nodes_trans) buffers.nodes_trans = std::make_unique<LocalNumbers>(numbering);
  for (int32_t s = range.first; s < range.end; ++s) {
    const SubVolume& v = volumes[s];
    if (!buffers.nodes_trans->set(out.dec, v)) return false;
    if (!write(v, buffers)) return false;
  }
  return true;
}

// Tells the progress of a step after each range.
void report_progress(const PassOutput& out, const SubVolumeRange& range) {
  if (out.progress) out.progress(range.end, out.dec.m_nvolumes);
}

// Runs write(v, buffers) for every sub-volume, split across `threads`
// threads, with the local numbers of v's nodes when `numbering` is given
// (the geometry), and after each range of sub-volumes finish(range,
// buffers) on the same thread.
template <class Write, class Finish>
bool write_subvolumes(const PassOutput& out, const std::vector<SubVolume>& volumes, int threads,
                      NodeNumbering* numbering, Write write, Finish finish) {
  std::vector<ThreadBuffers> buffers(static_cast<size_t>(threads));
  return run_ranges(
      balanced_ranges(volumes, threads), threads,
      [&](const SubVolumeRange& range, int thread) {
        ThreadBuffers& own = buffers[static_cast<size_t>(thread)];
        if (numbering != nullptr)
          return write_numbered_range(out, volumes, range, *numbering, own, write) && finish(range, own);
        for (int32_t s = range.first; s < range.end; ++s) {
          if (!write(volumes[s], own)) return false;
        }
        return finish(range, own);
      },
      [&](const SubVolumeRange& range) { report_progress(out, range); });
}

bool nothing_to_finish(const SubVolumeRange&, ThreadBuffers&) { return true; }

// Where each sub-volume's part of a joined file starts, for parts of
// `bytes_per_node` bytes per node and `bytes_per_conn` per connectivity
// entry (sub-volumes without nodes have none), and after the last one,
// where the parts end.
std::vector<int64_t> part_offsets(const std::vector<SubVolume>& volumes, int64_t bytes_per_node,
                                  int64_t bytes_per_conn) {
  std::vector<int64_t> offsets(volumes.size() + 1);
  int64_t at = 0;
  for (size_t s = 0; s < volumes.size(); ++s) {
    offsets[s] = at;
    if (volumes[s].nodes > 0) at += bytes_per_node * volumes[s].nodes + bytes_per_conn * volumes[s].conns;
  }
  offsets[volumes.size()] = at;
  return offsets;
}

// The sizes every layout's plan is made of, in double: a step range of
// billions must give a figure too large for any disk, not one that wrapped
// around.
struct OutputTotals {
  double volumes;
  double steps;
  double geometry_bytes;  // coordinates and connectivity of every sub-volume
  double value_bytes;     // one step's values of every sub-volume, in the component's order
  double record_bytes;    // one step's layout-2 records: every kind
  double index_bytes;
};

OutputTotals output_totals(const PassOutput& out) {
  OutputTotals t;
  const Decomposition& dec = out.dec;
  t.volumes = dec.m_nvolumes;
  t.steps = static_cast<double>(out.end_step - out.start_step + 1);
  int64_t nodes = 0;
  int64_t conns = 0;
  for (int32_t s = 0; s < dec.m_nvolumes; ++s) {
    nodes += dec.m_nodes_per_subvolume[s];
    conns += dec.m_conns_per_subvolume[s];
  }
  const double nkinds = out.variables.m_nkinds;
  t.geometry_bytes = 12.0 * nodes + 4.0 * conns;
  t.value_bytes = 4.0 * nodes * out.variables.component_kinds(out.component).count;
  t.record_bytes = 4.0 * nodes * nkinds;
  t.index_bytes = 60 + 32 * t.volumes + 8 * t.steps * nkinds;
  return t;
}

// A descriptor is some 900 bytes; this bounds it.
const int64_t kDescriptorBytes = 1024;

// The descriptor and the value file of sub-volume v at `step`; null, or
// the driver's line of the writer that failed.
const char* write_subvolume_step(const PassOutput& out, const BlockTotals& totals, int32_t step, const SubVolume& v,
                                 StepParts* parts) {
  const int32_t nvolumes = out.dec.m_nvolumes;
  const int32_t number = v.index + 1;
  if (!write_kvsml_xmls(out, totals, step, number, nvolumes, v.elems, v.nodes)) return "write_kvsml_xmls error.\n";
  if (!write_kvsml_value(out, totals, step, number, nvolumes, v.nodes, v.node_offset, parts))
    return "write_kvsml_value error.\n";
  return nullptr;
}

class PerSubvolumeLayout : public OutputLayout {
 public:
  using OutputLayout::OutputLayout;

  bool write_geometry(const PassOutput& out, const BlockTotals& totals) override {
    filter_message(kRunLog, "|||| output (file_type=0) start.\n");
    const std::vector<SubVolume> volumes = list_subvolumes(out.dec);
    NodeNumbering numbering;
    if (!plan_numbering(out, volumes, omp_get_max_threads(), numbering)) return false;
    const bool written = write_subvolumes(
        out, volumes, writing_threads(out.dec.m_nvolumes, numbering.threads()), &numbering,
        [&](const SubVolume& v, ThreadBuffers& buffers) {
          return write_geom(out, totals, v, *buffers.nodes_trans, buffers.geometry) || fail("write_geom error.\n");
        },
        nothing_to_finish);
    if (!written) return false;
    filter_message(kRunLog, "|||| output (file_type=0) end.\n");
    return true;
  }

  // Each sub-volume's descriptor and value file are its own, so the
  // threads write them, a batch of sub-volumes at a time; the run-log lines
  // of a batch come first, in order. A failure ends the step with the line
  // of the first sub-volume that failed.
  bool write_step(const PassOutput& out, BlockTotals& totals, int32_t step) override {
    const int32_t nvolumes = out.dec.m_nvolumes;
    const std::vector<SubVolume> volumes = list_subvolumes(out.dec);
    StepParts parts;
    StepParts* step_parts = writes_step_parts(out, totals) ? &parts : nullptr;
    if (step_parts != nullptr && !parts.open(out, totals, step)) return false;
    const bool written = write_subvolumes(
        out, volumes, writing_threads(nvolumes, omp_get_max_threads()), nullptr,
        [&](const SubVolume& v, ThreadBuffers&) {
          filter_message(kRunLog, " ||| volm_loop    : %d\n", v.index);
          filter_message(kRunLog, " ||| subvolume_id : %d\n", v.leaf);
          filter_message(kRunLog, " |||  subvolume_elems : %lld\n", static_cast<long long>(v.elems));
          filter_message(kRunLog, " |||  subvolume_nodes : %lld\n", static_cast<long long>(v.nodes));
          filter_message(kRunLog, " |||  subvolume_conns : %lld\n", static_cast<long long>(v.conns));
          const char* failure = write_subvolume_step(out, totals, step, v, step_parts);
          return failure == nullptr || fail(failure);
        },
        nothing_to_finish);
    if (step_parts != nullptr && !parts.close()) return false;
    if (!written) return false;
    end_kvsml_xmls(out, totals, step);
    return true;
  }

  // A block of several adds its own bytes to files that the first block
  // creates, with one temporary file per kind and step when every variable
  // is written.
  OutputPlan plan(const PassOutput& out, const BlockTotals& totals) const override {
    const OutputTotals t = output_totals(out);
    const double files = 2 * t.volumes * (1 + t.steps) + 1;
    const double bytes = t.geometry_bytes + t.steps * (t.value_bytes + t.volumes * kDescriptorBytes) + t.index_bytes;
    if (!totals.first_block()) return plan_of(0, bytes);
    return plan_of(writes_step_parts(out, totals) ? files + t.steps * out.variables.m_nkinds : files, bytes);
  }
};

// Layout 1: the sub-volumes are dealt to the out_num group files like
// cards, and each file receives a contiguous range in sub-volume order.
// Each group is written by one thread.
class GroupedLayout : public OutputLayout {
 public:
  using OutputLayout::OutputLayout;

  bool build_groups(int32_t nvolumes) {
    // A group file without a sub-volume would hold nothing but its range.
    if (out_num_ > nvolumes)
      filter_notice("file_number = %lld is more than the %d sub-volumes: %d group files are written, one per "
                    "sub-volume.\n",
                    static_cast<long long>(out_num_), nvolumes, nvolumes);
    out_num_ = group_count(out_num_, nvolumes);
    const int64_t out_num = out_num_;
    const char* failure = "m_vol_num";
    if (!allocate_array(first_, out_num, failure) || !allocate_array(last_, out_num, failure)) return false;
    const int64_t per_file = nvolumes / out_num;
    const int64_t extra = nvolumes % out_num;
    int64_t first = 0;
    for (int64_t k = 0; k < out_num; ++k) {
      const int64_t count = per_file + (k < extra ? 1 : 0);
      first_[k] = static_cast<int32_t>(first);
      last_[k] = static_cast<int32_t>(first + count - 1);
      first += count;
    }
    return true;
  }

  // Each group file opens with its range.
  bool write_geometry(const PassOutput& out, const BlockTotals& totals) override {
    filter_message(kRunLog, "|||| output (file_type=1) start.\n");
    const std::vector<SubVolume> volumes = list_subvolumes(out.dec);
    const std::vector<SubVolumeRange> ranges = groups();
    NodeNumbering numbering;
    if (!plan_numbering(out, volumes, group_threads(), numbering)) return false;
    const int threads = numbering.threads();
    std::vector<ThreadBuffers> buffers(static_cast<size_t>(threads));
    const bool written = run_ranges(
        ranges, threads,
        [&](const SubVolumeRange& group, int thread) {
          BinaryWriter file;
          if (!open_group(out, &group - ranges.data(), group, file)) return false;
          const bool filled = write_numbered_range(
              out, volumes, group, numbering, buffers[static_cast<size_t>(thread)],
              [&](const SubVolume& v, ThreadBuffers& own) {
                if (v.nodes < 1) return true;
                return set_geom(out, totals, v, *own.nodes_trans, own.geometry) &&
                       file.write(own.geometry.connect.data(), own.geometry.connect.size() * sizeof(uint32_t)) &&
                       file.write(own.geometry.coord.data(), own.geometry.coord.size() * sizeof(float));
              });
          return filled && file.close();
        },
        [&](const SubVolumeRange& group) { report_progress(out, group); });
    if (!written) return false;
    filter_message(kRunLog, "|||| output (file_type=1) end.\n");
    return true;
  }

  // A group file holds its geometry and then one record of its sub-volumes
  // per step, in step order, so every step has its place in the file before
  // any is written: the processes of a run write their steps at once.
  bool write_step(const PassOutput& out, BlockTotals&, int32_t step) override {
    const std::vector<SubVolume> volumes = list_subvolumes(out.dec);
    const std::vector<SubVolumeRange> ranges = groups();
    const std::vector<int64_t> geometry_at = part_offsets(volumes, 3 * sizeof(float), sizeof(uint32_t));
    const int64_t kinds = out.variables.component_kinds(out.component).count;
    const std::vector<int64_t> record_at = part_offsets(volumes, kinds * sizeof(float), 0);
    const int64_t steps_before = step - out.start_step;
    return run_ranges(
        ranges, group_threads(),
        [&](const SubVolumeRange& group, int) {
          if (group.first == group.end) return true;
          const int64_t geometry_bytes = geometry_at[group.end] - geometry_at[group.first];
          const int64_t step_bytes = record_at[group.end] - record_at[group.first];
          const int64_t step_at = kGroupHeaderBytes + geometry_bytes + steps_before * step_bytes - record_at[group.first];
          PositionedWriter file;
          if (!file.open_existing(out.names.path(out.names.group_name(&group - ranges.data() + 1, out_num_))))
            return fail("write_value_per_vol error.\n");
          for (int32_t s = group.first; s < group.end; ++s) {
            if (!write_value_per_vol(out, file, step_at + record_at[s], volumes[s].nodes, volumes[s].node_offset))
              return fail("write_value_per_vol error.\n");
          }
          return file.close() || fail("write_value_per_vol error.\n");
        },
        [&](const SubVolumeRange& group) { report_progress(out, group); });
  }

  OutputPlan plan(const PassOutput& out, const BlockTotals&) const override {
    const OutputTotals t = output_totals(out);
    return plan_of(out_num_ + 1.0, 8.0 * out_num_ + t.geometry_bytes + t.steps * t.value_bytes + t.index_bytes);
  }

 private:
  std::vector<SubVolumeRange> groups() const {
    std::vector<SubVolumeRange> ranges(static_cast<size_t>(out_num_));
    for (int64_t g = 0; g < out_num_; ++g) ranges[g] = {first_[g], last_[g] + 1};
    return ranges;
  }

  int group_threads() const { return static_cast<int>(std::max<int64_t>(1, std::min<int64_t>(out_num_, omp_get_max_threads()))); }

  // The first and the last sub-volume index.
  static constexpr int64_t kGroupHeaderBytes = 2 * sizeof(int32_t);

  // Group g (from 0) of the ranges that groups() gives.
  bool open_group(const PassOutput& out, int64_t g, const SubVolumeRange& group, BinaryWriter& file) const {
    const int32_t range[2] = {group.first, group.end - 1};
    static_assert(sizeof range == kGroupHeaderBytes, "the group header");
    return file.open(out.names.path(out.names.group_name(g + 1, out_num_))) && file.write(range, sizeof range);
  }

  std::vector<int32_t> first_;  // m_file_vol_first: first sub-volume of each group
  std::vector<int32_t> last_;   // m_file_vol_last
};

// Layout 2: every sub-volume's part of the joined files has its place
// before it is written, so the threads write their parts where they go.
class JoinedLayout : public OutputLayout {
 public:
  using OutputLayout::OutputLayout;

  bool write_geometry(const PassOutput& out, const BlockTotals& totals) override {
    filter_message(kRunLog, "|||| output (file_type=2) start.\n");
    PositionedWriter coord;
    PositionedWriter connect;
    if (!coord.open(out.names.path(out.names.joined_coord_name())) ||
        !connect.open(out.names.path(out.names.joined_connect_name())))
      return false;
    const std::vector<SubVolume> volumes = list_subvolumes(out.dec);
    const std::vector<int64_t> coord_at = part_offsets(volumes, 3 * sizeof(float), 0);
    const std::vector<int64_t> connect_at = part_offsets(volumes, 0, sizeof(uint32_t));
    coord.reserve(coord_at.back());
    connect.reserve(connect_at.back());
    NodeNumbering numbering;
    if (!plan_numbering(out, volumes, omp_get_max_threads(), numbering)) return false;
    const bool written = write_subvolumes(
        out, volumes, writing_threads(out.dec.m_nvolumes, numbering.threads()), &numbering,
        [&](const SubVolume& v, ThreadBuffers& buffers) {
          if (v.nodes < 1) return true;
          // The geometry is made in place.
          float* coord_room = nullptr;
          uint32_t* connect_room = nullptr;
          if (!buffers.coord_part.extend(coord_at[v.index], 3 * v.nodes, "m_subvolume_coord", coord_room) ||
              !buffers.connect_part.extend(connect_at[v.index], v.conns, "m_subvolume_connect", connect_room))
            return false;
          fill_geom(out, totals, v, *buffers.nodes_trans, coord_room, connect_room);
          return buffers.coord_part.write(coord, false) && buffers.connect_part.write(connect, false);
        },
        [&](const SubVolumeRange&, ThreadBuffers& buffers) {
          return buffers.coord_part.write(coord, true) && buffers.connect_part.write(connect, true);
        });
    if (!written || !coord.close() || !connect.close()) return false;
    filter_message(kRunLog, "|||| output (file_type=2) end.\n");
    return true;
  }

  bool write_step(const PassOutput& out, BlockTotals&, int32_t step) override {
    PositionedWriter file;
    if (!file.open(out.names.path(out.names.step_value_name(step)))) return false;
    const std::vector<SubVolume> volumes = list_subvolumes(out.dec);
    const int64_t nkinds = out.variables.m_nkinds;
    const std::vector<int64_t> record_at = part_offsets(volumes, nkinds * sizeof(float), 0);
    file.reserve(record_at.back());
    const bool written = write_subvolumes(
        out, volumes, writing_threads(out.dec.m_nvolumes, omp_get_max_threads()), nullptr,
        [&](const SubVolume& v, ThreadBuffers& buffers) {
          // The record is made in place, from zeros.
          float* record = nullptr;
          if (!buffers.record_part.extend(record_at[v.index], v.nodes * nkinds, "m_subvolume_value", record))
            return false;
          set_value(out, v.nodes, v.node_offset, record);
          return buffers.record_part.write(file, false);
        },
        [&](const SubVolumeRange&, ThreadBuffers& buffers) { return buffers.record_part.write(file, true); });
    return written && file.close();
  }

  OutputPlan plan(const PassOutput& out, const BlockTotals&) const override {
    const OutputTotals t = output_totals(out);
    return plan_of(2 + t.steps + 1, t.geometry_bytes + t.steps * t.record_bytes + t.index_bytes);
  }
};

// A file_type that names no layout writes no geometry and no values.
class NoLayout : public OutputLayout {
 public:
  using OutputLayout::OutputLayout;
  bool write_geometry(const PassOutput&, const BlockTotals&) override { return true; }
  bool write_step(const PassOutput&, BlockTotals&, int32_t) override { return true; }
  OutputPlan plan(const PassOutput& out, const BlockTotals&) const override {
    return plan_of(1, output_totals(out).index_bytes);
  }
};

// Every number that a field of `name` may hold: each run of digits, read
// as it is and negated (a negative step is written "-0001"). A field holds
// a 32-bit number, so longer runs are none.
std::vector<int64_t> spelled_numbers(const std::string& name) {
  std::vector<int64_t> numbers;
  size_t at = 0;
  while (at < name.size()) {
    if (name[at] < '0' || name[at] > '9') {
      ++at;
      continue;
    }
    int64_t value = 0;
    const size_t first = at;
    for (; at < name.size() && name[at] >= '0' && name[at] <= '9'; ++at) {
      if (at - first < 10) value = 10 * value + (name[at] - '0');
    }
    if (at - first > 10) continue;
    numbers.push_back(value);
    numbers.push_back(-value);
  }
  return numbers;
}

}  // namespace

std::unique_ptr<OutputLayout> make_output_layout(int8_t file_type, int64_t out_num, int32_t nvolumes) {
  switch (file_type) {
    case 0:
      return std::make_unique<PerSubvolumeLayout>(out_num);
    case 1: {
      if (out_num < 0) {
        filter_message(kErrorLog, "file_number %lld is negative.\n", static_cast<long long>(out_num));
        return nullptr;
      }
      auto grouped = std::make_unique<GroupedLayout>(out_num);
      if (!grouped->build_groups(nvolumes)) return nullptr;
      return grouped;
    }
    case 2:
      return std::make_unique<JoinedLayout>(out_num);
    default:
      return std::make_unique<NoLayout>(out_num);
  }
}

OutputPlan plan_of(double files, double bytes) {
  const double most = static_cast<double>(INT64_MAX);
  return {files >= most ? INT64_MAX : static_cast<int64_t>(files),
          bytes >= most ? INT64_MAX : static_cast<int64_t>(bytes)};
}

int64_t group_count(int64_t out_num, int32_t nvolumes) {
  return out_num == 0 || out_num > nvolumes ? nvolumes : out_num;
}

bool PassNames::holds(const std::string& name) const {
  if (name == names.index_name() || name == names.index_part_name()) return true;
  const std::vector<int64_t> numbers = spelled_numbers(name);
  const auto is = [&name](const std::string& made) { return made == name; };
  const auto in = [](int64_t n, int64_t first, int64_t last) { return n >= first && n <= last; };
  switch (file_type) {
    case 0:
      for (int64_t step : numbers) {
        if (!in(step, start_step, end_step)) continue;
        const int32_t s = static_cast<int32_t>(step);
        for (int64_t n : numbers) {
          const int32_t k = static_cast<int32_t>(n);
          if ((in(n, 1, nvolumes) && (is(names.kvsml_name(s, k, nvolumes)) || is(names.value_name(s, k, nvolumes)))) ||
              (in(n, 0, step_part_kinds - 1) && is(names.step_part_name(s, k))))
            return true;
        }
      }
      for (int64_t n : numbers) {
        const int32_t number = static_cast<int32_t>(n);
        if (in(n, 1, nvolumes) && (is(names.coord_name(number, nvolumes)) || is(names.connect_name(number, nvolumes))))
          return true;
      }
      return false;
    case 1:
      for (int64_t group : numbers) {
        if (in(group, 1, out_num) && is(names.group_name(group, out_num))) return true;
      }
      return false;
    case 2:
      if (is(names.joined_coord_name()) || is(names.joined_connect_name())) return true;
      for (int64_t step : numbers) {
        if (in(step, start_step, end_step) && is(names.step_value_name(static_cast<int32_t>(step)))) return true;
      }
      return false;
    default:
      return false;
  }
}

PassNames pass_names(const PassOutput& out, const BlockTotals& totals) {
  return {out.names,         out.file_type, out.out_num,
          out.dec.m_nvolumes, out.start_step, out.end_step,
          writes_step_parts(out, totals) ? out.variables.m_nkinds : 0};
}
