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

// The local numbers of the sub-volume's nodes in the table of all nodes.
bool number_nodes(const PassOutput& out, const SubVolume& v, std::vector<int32_t>& nodes_trans) {
  if (set_node_in_subvolume(out.dec, v.nodes, v.node_offset, nodes_trans) != 0)
    return fail("set_node_in_subvolume error.\n");
  return true;
}

// The table of local numbers, one entry per mesh node, while the geometry
// is written.
bool allocate_numbering(const PassOutput& out, std::vector<int32_t>& nodes_trans) {
  return allocate_array(nodes_trans, out.mesh.m_nnodes, "m_nodes_trans");
}

bool write_buffer(BinaryWriter& file, const std::vector<float>& values) {
  return file.write(values.data(), values.size() * sizeof(float));
}

bool write_buffer(BinaryWriter& file, const std::vector<uint32_t>& values) {
  return file.write(values.data(), values.size() * sizeof(uint32_t));
}

class PerSubvolumeLayout : public OutputLayout {
 public:
  explicit PerSubvolumeLayout(int64_t out_num) : out_num_(out_num) {}
  int64_t out_num() const override { return out_num_; }

  bool write_geometry(const PassOutput& out) override {
    filter_message(kRunLog, "|||| output (file_type=0) start.\n");
    std::vector<int32_t> nodes_trans;
    GeometryBuffers buffers;
    if (!allocate_numbering(out, nodes_trans)) return false;
    SubVolumeWalk walk(out.dec);
    for (int32_t s = 0; s < out.dec.m_nvolumes; ++s) {
      SubVolume v = walk.next();
      if (!number_nodes(out, v, nodes_trans)) return false;
      if (write_geom(out, v, nodes_trans, buffers) != 0) return fail("write_geom error.\n");
    }
    filter_message(kRunLog, "|||| output (file_type=0) end.\n");
    return true;
  }

  bool write_step(const PassOutput& out, int32_t step) override {
    const int32_t nvolumes = out.dec.m_nvolumes;
    SubVolumeWalk walk(out.dec);
    for (int32_t s = 0; s < nvolumes; ++s) {
      SubVolume v = walk.next();
      filter_message(kRunLog, " ||| volm_loop    : %d\n", s);
      filter_message(kRunLog, " ||| subvolume_id : %d\n", v.leaf);
      filter_message(kRunLog, " |||  subvolume_elems : %lld\n", static_cast<long long>(v.elems));
      filter_message(kRunLog, " |||  subvolume_nodes : %lld\n", static_cast<long long>(v.nodes));
      filter_message(kRunLog, " |||  subvolume_conns : %lld\n", static_cast<long long>(v.conns));
      if (write_kvsml_xmls(out, step, s + 1, nvolumes, v.elems, v.nodes) != 0)
        return fail("write_kvsml_xmls error.\n");
      if (write_kvsml_value(out, step, s + 1, nvolumes, v.nodes, v.node_offset) != 0)
        return fail("write_kvsml_value error.\n");
    }
    return true;
  }

 private:
  int64_t out_num_;
};

// Layout 1: the sub-volumes are dealt to the out_num group files like
// cards, and each file receives a contiguous range in sub-volume order.
class GroupedLayout : public OutputLayout {
 public:
  int64_t out_num() const override { return static_cast<int64_t>(first_.size()); }

  bool build_groups(int64_t out_num, int32_t nvolumes) {
    if (out_num == 0) out_num = nvolumes;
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

  bool write_geometry(const PassOutput& out) override {
    filter_message(kRunLog, "|||| output (file_type=1) start.\n");
    std::vector<int32_t> nodes_trans;
    GeometryBuffers buffers;
    if (!allocate_numbering(out, nodes_trans)) return false;
    SubVolumeWalk walk(out.dec);
    for (int64_t g = 0; g < out_num(); ++g) {
      BinaryWriter file;
      const int32_t range[2] = {first_[g], last_[g]};
      if (!file.open(out.names.path(out.names.group_name(g + 1, out_num()))) ||
          !file.write(range, sizeof range))
        return false;
      for (int32_t s = range[0]; s <= range[1]; ++s) {
        SubVolume v = walk.next();
        if (!number_nodes(out, v, nodes_trans)) return false;
        if (v.nodes < 1) continue;
        if (!set_geom(out, v, nodes_trans, buffers) || !write_buffer(file, buffers.connect) ||
            !write_buffer(file, buffers.coord))
          return false;
      }
      if (!file.close()) return false;
    }
    filter_message(kRunLog, "|||| output (file_type=1) end.\n");
    return true;
  }

  bool write_step(const PassOutput& out, int32_t) override {
    SubVolumeWalk walk(out.dec);
    for (int64_t g = 0; g < out_num(); ++g) {
      for (int32_t s = first_[g]; s <= last_[g]; ++s) {
        SubVolume v = walk.next();
        if (write_value_per_vol(out, static_cast<int32_t>(g), v.nodes, v.node_offset) != 0)
          return fail("write_value_per_vol error.\n");
      }
    }
    return true;
  }

 private:
  std::vector<int32_t> first_;  // m_file_vol_first: first sub-volume of each group
  std::vector<int32_t> last_;   // m_file_vol_last
};

class JoinedLayout : public OutputLayout {
 public:
  explicit JoinedLayout(int64_t out_num) : out_num_(out_num) {}
  int64_t out_num() const override { return out_num_; }

  bool write_geometry(const PassOutput& out) override {
    filter_message(kRunLog, "|||| output (file_type=2) start.\n");
    BinaryWriter coord;
    BinaryWriter connect;
    if (!coord.open(out.names.path(out.names.joined_coord_name())) ||
        !connect.open(out.names.path(out.names.joined_connect_name())))
      return false;
    std::vector<int32_t> nodes_trans;
    GeometryBuffers buffers;
    if (!allocate_numbering(out, nodes_trans)) return false;
    SubVolumeWalk walk(out.dec);
    for (int32_t s = 0; s < out.dec.m_nvolumes; ++s) {
      SubVolume v = walk.next();
      if (!number_nodes(out, v, nodes_trans)) return false;
      if (v.nodes < 1) continue;
      if (!set_geom(out, v, nodes_trans, buffers) || !write_buffer(coord, buffers.coord) ||
          !write_buffer(connect, buffers.connect))
        return false;
    }
    if (!coord.close() || !connect.close()) return false;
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
    }
    return file.close();
  }

 private:
  int64_t out_num_;
};

// A file_type that names no layout writes no geometry and no values.
class NoLayout : public OutputLayout {
 public:
  explicit NoLayout(int64_t out_num) : out_num_(out_num) {}
  int64_t out_num() const override { return out_num_; }
  bool write_geometry(const PassOutput&) override { return true; }
  bool write_step(const PassOutput&, int32_t) override { return true; }

 private:
  int64_t out_num_;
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
      auto grouped = std::make_unique<GroupedLayout>();
      if (!grouped->build_groups(out_num, nvolumes)) return nullptr;
      return grouped;
    }
    case 2:
      return std::make_unique<JoinedLayout>(out_num);
    default:
      return std::make_unique<NoLayout>(out_num);
  }
}
