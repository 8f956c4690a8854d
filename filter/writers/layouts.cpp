#include "writers/layouts.h"

#include <new>
#include <string>
#include <vector>

#include "decompose/node_sets.h"
#include "decompose/subvolumes.h"
#include "io/allocation.h"
#include "io/binary_file.h"
#include "io/filter_message.h"
#include "writers/geometry_writer.h"
#include "writers/kvsml_writer.h"
#include "writers/value_writer.h"

namespace {

bool fail(const char* line) {
  filter_message(kErrorLog, "%s", line);
  return false;
}

// Calls write(v, nodes_trans) for every sub-volume v in ascending order,
// with the local numbers of v's nodes in the table of all nodes; stops at
// the first write that fails.
template <class Write>
bool write_numbered_subvolumes(const PassOutput& out, Write write) {
  std::vector<int32_t> nodes_trans;
  if (!allocate_array(nodes_trans, out.mesh.m_nnodes, "m_nodes_trans")) return false;
  SubVolumeWalk walk(out.dec);
  for (int32_t s = 0; s < out.dec.m_nvolumes; ++s) {
    const SubVolume v = walk.next();
    if (set_node_in_subvolume(out.dec, v.nodes, v.node_offset, nodes_trans) != 0)
      return fail("set_node_in_subvolume error.\n");
    if (!write(v, nodes_trans)) return false;
  }
  return true;
}

bool write_buffer(BinaryWriter& file, const std::vector<float>& values) {
  return file.write(values.data(), values.size() * sizeof(float));
}

bool write_buffer(BinaryWriter& file, const std::vector<uint32_t>& values) {
  return file.write(values.data(), values.size() * sizeof(uint32_t));
}

// Sub-volumes between two reports of a step's progress.
const int32_t kProgressEvery = 256;

// Tells the progress of a step every so many sub-volumes.
void report_progress(const PassOutput& out, int32_t done) {
  if (out.progress && done % kProgressEvery == 0) out.progress(done, out.dec.m_nvolumes);
}

// The sizes every layout's plan is made of.
struct OutputTotals {
  int64_t volumes;
  int64_t steps;
  int64_t geometry_bytes;  // coordinates and connectivity of every sub-volume
  int64_t value_bytes;     // one step's values of every sub-volume, in the component's order
  int64_t record_bytes;    // one step's layout-2 records: every kind
  int64_t index_bytes;
};

OutputTotals output_totals(const PassOutput& out) {
  OutputTotals t;
  const Decomposition& dec = out.dec;
  t.volumes = dec.m_nvolumes;
  t.steps = out.end_step - out.start_step + 1;
  int64_t nodes = 0;
  int64_t conns = 0;
  for (int32_t s = 0; s < dec.m_nvolumes; ++s) {
    nodes += dec.m_nodes_per_subvolume[s];
    conns += dec.m_conns_per_subvolume[s];
  }
  const int64_t nkinds = out.variables.m_nkinds;
  t.geometry_bytes = 12 * nodes + 4 * conns;
  t.value_bytes = 4 * nodes * out.variables.component_kinds(out.component).count;
  t.record_bytes = 4 * nodes * nkinds;
  t.index_bytes = 60 + 32 * t.volumes + 8 * t.steps * nkinds;
  return t;
}

// A descriptor is some 900 bytes; this bounds it.
const int64_t kDescriptorBytes = 1024;

// The descriptor and the value file of sub-volume v at `step`; null, or
// the driver's line of the writer that failed.
const char* write_subvolume_step(const PassOutput& out, int32_t step, const SubVolume& v) {
  const int32_t nvolumes = out.dec.m_nvolumes;
  const int32_t number = v.index + 1;
  const int described = out.blocks != nullptr ? write_kvsml_xmls_multi(out, step, number, nvolumes)
                                              : write_kvsml_xmls(out, step, number, nvolumes, v.elems, v.nodes);
  if (described != 0) return "write_kvsml_xmls error.\n";
  if (write_kvsml_value(out, step, number, nvolumes, v.nodes, v.node_offset) != 0) return "write_kvsml_value error.\n";
  return nullptr;
}

class PerSubvolumeLayout : public OutputLayout {
 public:
  using OutputLayout::OutputLayout;

  bool write_geometry(const PassOutput& out) override {
    filter_message(kRunLog, "|||| output (file_type=0) start.\n");
    GeometryBuffers buffers;
    const bool written = write_numbered_subvolumes(out, [&](const SubVolume& v, const std::vector<int32_t>& trans) {
      return write_geom(out, v, trans, buffers) == 0 || fail("write_geom error.\n");
    });
    if (!written) return false;
    filter_message(kRunLog, "|||| output (file_type=0) end.\n");
    return true;
  }

  // Each sub-volume's descriptor and value file are its own, so the
  // threads write them, a batch of sub-volumes at a time; the run-log lines
  // of a batch come first, in order. A failure ends the step with the line
  // of the first sub-volume that failed.
  bool write_step(const PassOutput& out, int32_t step) override {
    const int32_t nvolumes = out.dec.m_nvolumes;
    SubVolumeWalk walk(out.dec);
    std::vector<SubVolume> batch;
    std::vector<const char*> failures;
    for (int32_t first = 0; first < nvolumes; first += kProgressEvery) {
      batch.clear();
      for (int32_t s = first; s < nvolumes && s < first + kProgressEvery; ++s) {
        const SubVolume v = walk.next();
        filter_message(kRunLog, " ||| volm_loop    : %d\n", s);
        filter_message(kRunLog, " ||| subvolume_id : %d\n", v.leaf);
        filter_message(kRunLog, " |||  subvolume_elems : %lld\n", static_cast<long long>(v.elems));
        filter_message(kRunLog, " |||  subvolume_nodes : %lld\n", static_cast<long long>(v.nodes));
        filter_message(kRunLog, " |||  subvolume_conns : %lld\n", static_cast<long long>(v.conns));
        batch.push_back(v);
      }
      const int64_t count = static_cast<int64_t>(batch.size());
      failures.assign(batch.size(), nullptr);
      // One sub-volume alone keeps the threads for its own loops.
#pragma omp parallel for schedule(dynamic) if (count > 1)
      for (int64_t i = 0; i < count; ++i) failures[i] = write_subvolume_step(out, step, batch[i]);
      for (const char* failure : failures) {
        if (failure != nullptr) return fail(failure);
      }
      report_progress(out, first + static_cast<int32_t>(count));
    }
    if (out.blocks != nullptr) end_kvsml_xmls_multi(out, step);
    return true;
  }

  // A block of several adds its own bytes to files that the first block
  // creates, with one temporary file per kind, sub-volume and step when
  // every variable is written.
  OutputPlan plan(const PassOutput& out) const override {
    const OutputTotals t = output_totals(out);
    OutputPlan plan = {2 * t.volumes * (1 + t.steps) + 1,
                       t.geometry_bytes + t.steps * (t.value_bytes + t.volumes * kDescriptorBytes) + t.index_bytes};
    const BlockTotals* blocks = out.blocks;
    if (blocks == nullptr || blocks->nblocks == 1) return plan;
    if (!blocks->first_block()) plan.files = 0;
    else if (out.component < 0) plan.files += t.volumes * t.steps * out.variables.m_nkinds;
    return plan;
  }
};

// Layout 1: the sub-volumes are dealt to the out_num group files like
// cards, and each file receives a contiguous range in sub-volume order.
class GroupedLayout : public OutputLayout {
 public:
  using OutputLayout::OutputLayout;

  bool build_groups(int32_t nvolumes) {
    if (out_num_ == 0) out_num_ = nvolumes;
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

  // Each group file opens with its range; the sub-volumes of a group are
  // consecutive, so the files follow one another in sub-volume order.
  bool write_geometry(const PassOutput& out) override {
    filter_message(kRunLog, "|||| output (file_type=1) start.\n");
    GeometryBuffers buffers;
    BinaryWriter file;
    int64_t group = -1;
    const bool written = write_numbered_subvolumes(out, [&](const SubVolume& v, const std::vector<int32_t>& trans) {
      // Groups that hold no sub-volume (more groups than sub-volumes) come
      // after all others.
      while (group + 1 < out_num_ && v.index == first_[group + 1]) {
        if (group >= 0 && !file.close()) return false;
        if (!open_group(out, ++group, file)) return false;
      }
      if (v.nodes < 1) return true;
      return set_geom(out, v, trans, buffers) && write_buffer(file, buffers.connect) &&
             write_buffer(file, buffers.coord);
    });
    if (!written || (group >= 0 && !file.close())) return false;
    while (group + 1 < out_num_) {
      if (!open_group(out, ++group, file) || !file.close()) return false;
    }
    filter_message(kRunLog, "|||| output (file_type=1) end.\n");
    return true;
  }

  bool write_step(const PassOutput& out, int32_t) override {
    SubVolumeWalk walk(out.dec);
    for (int64_t g = 0; g < out_num_; ++g) {
      for (int32_t s = first_[g]; s <= last_[g]; ++s) {
        SubVolume v = walk.next();
        if (write_value_per_vol(out, static_cast<int32_t>(g), v.nodes, v.node_offset) != 0)
          return fail("write_value_per_vol error.\n");
        report_progress(out, s + 1);
      }
    }
    return true;
  }

  OutputPlan plan(const PassOutput& out) const override {
    const OutputTotals t = output_totals(out);
    return {out_num_ + 1, 8 * out_num_ + t.geometry_bytes + t.steps * t.value_bytes + t.index_bytes};
  }

 private:
  bool open_group(const PassOutput& out, int64_t group, BinaryWriter& file) const {
    const int32_t range[2] = {first_[group], last_[group]};
    return file.open(out.names.path(out.names.group_name(group + 1, out_num_))) &&
           file.write(range, sizeof range);
  }

  std::vector<int32_t> first_;  // m_file_vol_first: first sub-volume of each group
  std::vector<int32_t> last_;   // m_file_vol_last
};

class JoinedLayout : public OutputLayout {
 public:
  using OutputLayout::OutputLayout;

  bool write_geometry(const PassOutput& out) override {
    filter_message(kRunLog, "|||| output (file_type=2) start.\n");
    BinaryWriter coord;
    BinaryWriter connect;
    if (!coord.open(out.names.path(out.names.joined_coord_name())) ||
        !connect.open(out.names.path(out.names.joined_connect_name())))
      return false;
    GeometryBuffers buffers;
    const bool written = write_numbered_subvolumes(out, [&](const SubVolume& v, const std::vector<int32_t>& trans) {
      if (v.nodes < 1) return true;
      return set_geom(out, v, trans, buffers) && write_buffer(coord, buffers.coord) &&
             write_buffer(connect, buffers.connect);
    });
    if (!written || !coord.close() || !connect.close()) return false;
    filter_message(kRunLog, "|||| output (file_type=2) end.\n");
    return true;
  }

  bool write_step(const PassOutput& out, int32_t step) override {
    BinaryWriter file;
    if (!file.open(out.names.path(out.names.step_value_name(step)))) return false;
    std::vector<float> record;
    SubVolumeWalk walk(out.dec);
    for (int32_t s = 0; s < out.dec.m_nvolumes; ++s) {
      SubVolume v = walk.next();
      // The buffer of the sub-volume before is reused, its size and zeros
      // set anew.
      try {
        record.assign(static_cast<size_t>(v.nodes * out.variables.m_nkinds), 0.0f);
      } catch (const std::bad_alloc&) {
        report_allocation_failure("m_subvolume_value");
        return false;
      }
      if (set_value(out, v.nodes, v.node_offset, record.data()) != 0) return fail("set_value error.\n");
      if (!write_buffer(file, record)) return false;
      report_progress(out, s + 1);
    }
    return file.close();
  }

  OutputPlan plan(const PassOutput& out) const override {
    const OutputTotals t = output_totals(out);
    return {2 + t.steps + 1, t.geometry_bytes + t.steps * t.record_bytes + t.index_bytes};
  }
};

// A file_type that names no layout writes no geometry and no values.
class NoLayout : public OutputLayout {
 public:
  using OutputLayout::OutputLayout;
  bool write_geometry(const PassOutput&) override { return true; }
  bool write_step(const PassOutput&, int32_t) override { return true; }
  OutputPlan plan(const PassOutput& out) const override { return {1, output_totals(out).index_bytes}; }
};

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
