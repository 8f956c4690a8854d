/*
 * Writes and describes the layout in which each of out_num files holds a consecutive range of
 * sub-volumes. A group file is an 8-byte range, then the connectivity and coordinates of one
 * sub-volume after another, then the values step after step. build_groups must run first, and
 * write_geometry before write_step, which opens the files already made. The writer appends the
 * geometry in sequence while the description computes the same places from the counts, so the
 * order of writing and the offset formulas have to change together.
 */
#include "writers/layout_groups.h"

#include <omp.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "decompose/subvolumes.h"
#include "io/allocation.h"
#include "io/binary_file.h"
#include "io/filter_message.h"
#include "io/notice.h"
#include "writers/geometry_writer.h"
#include "writers/layouts.h"
#include "writers/log_texts.h"
#include "writers/parallel_writing.h"
#include "writers/subvolume_ranges.h"
#include "writers/value_writer.h"

namespace morv {

namespace {

// The first and the last sub-volume index.
constexpr int64_t kGroupHeaderBytes = 2 * sizeof(int32_t);

// The sub-volumes of group g: from `first`, `count` of them.
void deal(const LayoutFigures& figures, int64_t g, int64_t& first, int64_t& count) {
  // The first `extra` groups take one sub-volume more. Ten sub-volumes in 4 groups give sizes 3,
  // 3, 2, 2 starting at 0, 3, 6, 8; for group 2 that is 2 × 2 + min(2, 2) = 6. out_num must not be
  // 0.
  const int64_t per_group = figures.nvolumes / figures.out_num;
  const int64_t extra = figures.nvolumes % figures.out_num;
  first = g * per_group + std::min(g, extra);
  count = per_group + (g < extra ? 1 : 0);
}

// Where sub-volume s's connectivity starts in its group file.
int64_t connect_at(const SubVolumeCounts& counts, const GroupPlace& group, int32_t s) {
  // Each earlier sub-volume of the group takes 12 bytes per node and 4 per connectivity entry. The
  // sums run over all sub-volumes, so those at the group's first are subtracted. After one
  // sub-volume of 4 nodes and 4 entries the next starts at 8 + 48 + 16 = 72.
  return kGroupHeaderBytes + 12 * (counts.nodes_at[s] - counts.nodes_at[group.first]) +
         4 * (counts.conns_at[s] - counts.conns_at[group.first]);
}

// Each group is written by one thread.
class GroupedLayout : public OutputLayout {
 public:
  using OutputLayout::OutputLayout;

  bool build_groups(int32_t nvolumes) {
    // A group file without a sub-volume would hold nothing but its range.
    if (out_num_ > nvolumes)
      filter_notice(kGroupCountNotice, static_cast<long long>(out_num_), nvolumes, nvolumes);
    // From here on out_num_ is the real number of files, with 0 and too large numbers resolved;
    // file names and offsets rely on that.
    out_num_ = group_count(out_num_, nvolumes);
    if (!allocate_array(groups_, out_num_, kGroupsAllocation)) return false;
    LayoutFigures figures;
    figures.out_num = out_num_;
    figures.nvolumes = nvolumes;
    for (int64_t g = 0; g < out_num_; ++g) {
      int64_t first = 0;
      int64_t count = 0;
      deal(figures, g, first, count);
      // Stored half-open: the end of one group is the first of the next, so the groups cover the
      // sub-volumes without gap or overlap.
      groups_[g] = {static_cast<int32_t>(first), static_cast<int32_t>(first + count)};
    }
    return true;
  }

  // Each group file opens with its range.
  bool write_geometry(const PassOutput& out, const BlockTotals& totals) override {
    filter_message(kRunLog, kGroupedStartReport);
    const std::vector<SubVolume> volumes = list_subvolumes(out.dec);
    NodeNumbering numbering;
    if (!plan_numbering(out, volumes, group_threads(), numbering)) return false;
    // The buffers are sized by the threads that the numbering was planned for, which index them
    // below.
    const int threads = numbering.threads();
    std::vector<ThreadBuffers> buffers(static_cast<size_t>(threads));
    const bool written = run_ranges(
        groups_, threads,
        [&](const SubVolumeRange& group, int thread) {
          BinaryWriter file;
          // The group's number comes from its address, so the range handed to this function must
          // be the element of groups_ itself, not a copy.
          if (!open_group(out, &group - groups_.data(), group, file)) return false;
          const bool filled = write_numbered_range(
              out, volumes, group, numbering, buffers[static_cast<size_t>(thread)],
              [&](const SubVolume& v, ThreadBuffers& own) {
                // Nothing is written without nodes, which agrees with count_subvolumes giving such
                // a sub-volume no connectivity.
                if (v.nodes < 1) return true;
                // Connectivity goes before coordinates; coord_span counts on this order.
                return set_geom(out, totals, v, *own.nodes_trans, own.geometry) &&
                       file.write(own.geometry.connect.data(), own.geometry.connect.size() * sizeof(uint32_t)) &&
                       file.write(own.geometry.coord.data(), own.geometry.coord.size() * sizeof(float));
              });
          return filled && file.close();
        },
        [&](const SubVolumeRange& group) { report_progress(out, group); });
    if (!written) return false;
    filter_message(kRunLog, kGroupedEndReport);
    return true;
  }

  // Every step has its place in the group files before any is written: the
  // processes of a run write their steps at once.
  bool write_step(const PassOutput& out, BlockTotals& totals, int32_t step) override {
    const std::vector<SubVolume> volumes = list_subvolumes(out.dec);
    // The places must come from the number of groups really dealt, so own_figures is used and not
    // the plain figures of the pass.
    const LayoutFigures figures = own_figures(out, totals);
    const SubVolumeCounts counts = subvolume_counts(volumes);
    const int64_t kinds = out.variables.component_kinds(out.component).count;
    return run_ranges(
        groups_, group_threads(),
        [&](const SubVolumeRange& range, int) {
          if (range.first == range.end) return true;
          const int64_t g = &range - groups_.data();
          const GroupPlace group = group_place(figures, counts, g);
          PositionedWriter file;
          // The file must exist already, since its geometry stays in front of the values. Names
          // count groups from 1, `g` from 0.
          if (!file.open_existing(out.names.path(out.names.group_name(g + 1, out_num_))))
            return write_failed(kWriteValuePerVolError);
          for (int32_t s = range.first; s < range.end; ++s) {
            // Each sub-volume is written at a computed position, so a step does not depend on the
            // steps before it having been written.
            if (!write_value_per_vol(out, file, group_value_at(figures, counts, group, step, s, kinds),
                                     volumes[s].nodes, volumes[s].node_offset))
              return write_failed(kWriteValuePerVolError);
          }
          return file.close() || write_failed(kWriteValuePerVolError);
        },
        [&](const SubVolumeRange& range) { report_progress(out, range); });
  }

  OutputPlan plan(const PassOutput& out, const BlockTotals& totals) const override {
    // One file is added for the index, and 8 bytes per group for its range. The sum is formed in
    // double, where large outputs do not overflow.
    const OutputTotals t = output_totals(out);
    return plan_of(grouped_layout().files(own_figures(out, totals), t.steps) + 1,
                   8.0 * out_num_ + t.geometry_bytes + t.steps * t.value_bytes + t.index_bytes);
  }

 private:
  // The figures of the pass, with the group files dealt.
  LayoutFigures own_figures(const PassOutput& out, const BlockTotals& totals) const {
    LayoutFigures figures = layout_figures(out, totals);
    figures.out_num = out_num_;
    return figures;
  }

  // A group belongs to one thread, so more threads than groups would have no work. The lower bound
  // keeps the count at 1 or more.
  int group_threads() const { return static_cast<int>(std::max<int64_t>(1, std::min<int64_t>(out_num_, omp_get_max_threads()))); }

  // Group g (from 0) of groups_.
  bool open_group(const PassOutput& out, int64_t g, const SubVolumeRange& group, BinaryWriter& file) const {
    // The file records the last sub-volume itself, while ranges are half-open: the range 3 to 6 is
    // written as 3 and 5.
    const int32_t range[2] = {group.first, group.end - 1};
    static_assert(sizeof range == kGroupHeaderBytes, "the group header");
    return file.open(out.names.path(out.names.group_name(g + 1, out_num_))) && file.write(range, sizeof range);
  }

  std::vector<SubVolumeRange> groups_;  // the sub-volumes of each group file
};

// Computes names and places from the figures and counts passed in and keeps no state, so the same
// formulas serve a pass being written and an output set being read back.
class GroupedDescription : public LayoutDescription {
 public:
  int32_t code() const override { return 1; }
  std::unique_ptr<OutputLayout> make_writer(int64_t out_num, int32_t nvolumes) const override {
    // Refused here because group_count would return a negative number unchanged.
    if (out_num < 0) {
      filter_message(kErrorLog, kNegativeGroupCountError, static_cast<long long>(out_num));
      return nullptr;
    }
    auto grouped = std::make_unique<GroupedLayout>(out_num);
    // The groups are dealt before the writer is handed out, so a caller never gets one without
    // them.
    if (!grouped->build_groups(nvolumes)) return nullptr;
    return grouped;
  }
  // The same rule that build_groups applies, so the recorded number equals the number of files.
  int64_t file_number(int64_t out_num, int32_t nvolumes) const override { return group_count(out_num, nvolumes); }
  FileSharing sharing() const override { return FileSharing::kGroups; }
  bool node_major_values() const override { return true; }
  std::string summary(const LayoutFigures& figures) const override {
    return std::to_string(figures.out_num) + " group files of geometry and values";
  }
  // The steps do not matter: their values go into the same group files.
  double files(const LayoutFigures& figures, double) const override { return static_cast<double>(figures.out_num); }
  FileSpan coord_span(const OutputNames& names, const LayoutFigures& figures, const SubVolumeCounts& counts,
                      int32_t s) const override {
    // The coordinates follow the sub-volume's own connectivity. For the first of a group, with 4
    // nodes and 4 entries, connectivity is at 8 for 16 bytes and coordinates at 24 for 48 bytes.
    const int64_t g = group_of(figures, s);
    return {names.group_name(g + 1, figures.out_num),
            connect_at(counts, group_place(figures, counts, g), s) + 4 * counts.conns(s), 12 * counts.nodes(s)};
  }
  FileSpan connect_span(const OutputNames& names, const LayoutFigures& figures, const SubVolumeCounts& counts,
                        int32_t s) const override {
    const int64_t g = group_of(figures, s);
    return {names.group_name(g + 1, figures.out_num), connect_at(counts, group_place(figures, counts, g), s),
            4 * counts.conns(s)};
  }
  FileSpan value_span(const OutputNames& names, const LayoutFigures& figures, const SubVolumeCounts& counts,
                      int64_t step, int32_t s, int64_t per_node) const override {
    const int64_t g = group_of(figures, s);
    return {names.group_name(g + 1, figures.out_num),
            group_value_at(figures, counts, group_place(figures, counts, g), step, s, per_node),
            4 * per_node * counts.nodes(s)};
  }

 protected:
  const std::vector<NamePattern>& patterns() const override {
    // The first number is the group, from 1, the second the count of groups. With 4 groups, 2 and
    // 4 name an own file; 5 and 4, or 2 and 8, have the shape but belong to another output.
    static const std::vector<NamePattern> patterns = {
        {"_#_#.dat", [](const OutputNames& names, const NameNumbers& n) { return names.group_name(n[0], n[1]); },
         [](const LayoutFigures& f, const NameNumbers& n) { return n[1] == f.out_num && n[0] >= 1 && n[0] <= n[1]; }},
    };
    return patterns;
  }
};

}  // namespace

GroupPlace group_place(const LayoutFigures& figures, const SubVolumeCounts& counts, int64_t g) {
  int64_t first = 0;
  int64_t count = 0;
  deal(figures, g, first, count);
  // `end` may equal the number of sub-volumes: the sums have one entry more than that. The
  // geometry size includes the header, so it is also the offset of the group's first value.
  const int64_t end = first + count;
  return {static_cast<int32_t>(first), static_cast<int32_t>(end - 1),
          kGroupHeaderBytes + 12 * (counts.nodes_at[end] - counts.nodes_at[first]) +
              4 * (counts.conns_at[end] - counts.conns_at[first]),
          counts.nodes_at[end] - counts.nodes_at[first]};
}

int64_t group_of(const LayoutFigures& figures, int32_t s) {
  const int64_t per_group = figures.nvolumes / figures.out_num;
  const int64_t extra = figures.nvolumes % figures.out_num;
  const int64_t in_larger = extra * (per_group + 1);
  // The inverse of deal. With 10 sub-volumes in 4 groups the larger groups cover the first 6:
  // sub-volume 4 is in group 4 / 3 = 1, and 7 in 2 + (7 - 6) / 2 = 2. Were there more groups than
  // sub-volumes, per_group would be 0, but then each valid `s` takes the first branch.
  return s < in_larger ? s / (per_group + 1) : extra + (s - in_larger) / per_group;
}

int64_t group_value_at(const LayoutFigures& figures, const SubVolumeCounts& counts, const GroupPlace& group,
                       int64_t step, int32_t s, int64_t per_node) {
  // A step takes per_node values for all nodes of the group. With 200 bytes of geometry, 10 nodes,
  // 3 values per node and 4 nodes ahead of `s`, the third step starts at 200 + 12 × (20 + 4) =
  // 488.
  const int64_t steps_before = step - figures.start_step;
  return group.geometry_bytes +
         4 * per_node * (steps_before * group.nodes + counts.nodes_at[s] - counts.nodes_at[group.first]);
}

int64_t group_count(int64_t out_num, int32_t nvolumes) {
  // 0 asks for one file per sub-volume, and larger numbers are cut to that: for 10 sub-volumes, 0
  // and 12 both give 10, while 4 stays 4.
  return out_num == 0 || out_num > nvolumes ? nvolumes : out_num;
}

const LayoutDescription& grouped_layout() {
  static const GroupedDescription layout;
  return layout;
}

}  // namespace morv
