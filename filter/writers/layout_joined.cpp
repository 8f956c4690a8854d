// Layout 2: one coordinate and one connectivity file for all sub-volumes,
// one value file per step; each holds the parts of the sub-volumes in
// sub-volume order, and a step's file every kind of a sub-volume, kind
// after kind.
#include <omp.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "decompose/subvolumes.h"
#include "io/binary_file.h"
#include "io/filter_message.h"
#include "writers/geometry_writer.h"
#include "writers/layout_description.h"
#include "writers/layouts.h"
#include "writers/log_texts.h"
#include "writers/parallel_writing.h"
#include "writers/subvolume_ranges.h"
#include "writers/value_writer.h"

namespace morv {

namespace {

// Where the parts of sub-volume s start in the joined files, and for
// s = nvolumes where they end; `per_node` values per node in a step's file.
int64_t coord_at(const SubVolumeCounts& counts, int32_t s) { return 12 * counts.nodes_at[s]; }
// Connectivity entries take 4 bytes each. With 8 and 24 entries in sub-volumes 0 and 1,
// conns_at[2] is 32 and sub-volume 2 starts at byte 128.
int64_t connect_at(const SubVolumeCounts& counts, int32_t s) { return 4 * counts.conns_at[s]; }
// The offset scales with per_node because a record holds every value of its sub-volume before the
// next one begins: after 100 nodes with 3 values each, the next record starts at byte 1200.
int64_t record_at(const SubVolumeCounts& counts, int32_t s, int64_t per_node) {
  return 4 * per_node * counts.nodes_at[s];
}

// Every sub-volume's part of the joined files has its place before it is
// written, so the threads write their parts where they go.
class JoinedLayout : public OutputLayout {
 public:
  using OutputLayout::OutputLayout;

  // Opens both files, works out from the counts where each sub-volume goes, and lets the threads
  // fill and write the parts. Any failure returns false at once, so the end line reaches the run
  // log only after both files have closed without error.
  bool write_geometry(const PassOutput& out, const BlockTotals& totals) override {
    filter_message(kRunLog, kJoinedStartReport);
    PositionedWriter coord;
    PositionedWriter connect;
    if (!coord.open(out.names.path(out.names.joined_coord_name())) ||
        !connect.open(out.names.path(out.names.joined_connect_name())))
      return false;
    const std::vector<SubVolume> volumes = list_subvolumes(out.dec);
    const SubVolumeCounts counts = subvolume_counts(volumes);
    const int32_t nvolumes = out.dec.m_nvolumes;
    // The offset for s = nvolumes is the end of the last part, and so the full size of the file.
    coord.reserve(coord_at(counts, nvolumes));
    connect.reserve(connect_at(counts, nvolumes));
    NodeNumbering numbering;
    // This has to come before the writing: the numbering sets the thread count passed below and is
    // handed on to write_subvolumes.
    if (!plan_numbering(out, volumes, omp_get_max_threads(), numbering)) return false;
    const bool written = write_subvolumes(
        out, volumes, writing_threads(nvolumes, numbering.threads()), &numbering,
        [&](const SubVolume& v, ThreadBuffers& buffers) {
          // A sub-volume without nodes counts as written, so it does not fail the pass.
          if (v.nodes < 1) return true;
          // The geometry is made in place.
          float* coord_room = nullptr;
          uint32_t* connect_room = nullptr;
          // The amount asked for must match the spacing of the offsets: 5 nodes take 15 floats,
          // the 60 bytes by which coord_at moves on for the next sub-volume. The connectivity does
          // the same with one 4-byte number per entry.
          if (!buffers.coord_part.extend(coord_at(counts, v.index), 3 * v.nodes, kSubvolumeCoordAllocation,
                                         coord_room) ||
              !buffers.connect_part.extend(connect_at(counts, v.index), v.conns, kSubvolumeConnectAllocation,
                                           connect_room))
            return false;
          // Both rooms must have been obtained by now, as the coordinates and the connectivity are
          // filled in one call.
          fill_geom(out, totals, v, *buffers.nodes_trans, coord_room, connect_room);
          return buffers.coord_part.write(coord, false) && buffers.connect_part.write(connect, false);
        },
        [&](const SubVolumeRange&, ThreadBuffers& buffers) {
          // Runs per range of sub-volumes, not per sub-volume, and passes true where the call
          // above passes false.
          return buffers.coord_part.write(coord, true) && buffers.connect_part.write(connect, true);
        });
    // The closes are part of the result: an error that shows only there still fails the geometry.
    if (!written || !coord.close() || !connect.close()) return false;
    filter_message(kRunLog, kJoinedEndReport);
    return true;
  }

  // Each step opens, fills and closes a file of its own, so no state passes from one step to the
  // next. The totals are not used, as the offsets come from the sub-volume list alone.
  bool write_step(const PassOutput& out, BlockTotals&, int32_t step) override {
    PositionedWriter file;
    if (!file.open(out.names.path(out.names.step_value_name(step)))) return false;
    const std::vector<SubVolume> volumes = list_subvolumes(out.dec);
    const SubVolumeCounts counts = subvolume_counts(volumes);
    // Kept in 64 bits so that the products of nodes and kinds below are worked out in 64 bits too.
    const int64_t nkinds = out.variables.m_nkinds;
    file.reserve(record_at(counts, out.dec.m_nvolumes, nkinds));
    // Values need no node numbering, hence the null and a thread count that starts from the OpenMP
    // maximum.
    const bool written = write_subvolumes(
        out, volumes, writing_threads(out.dec.m_nvolumes, omp_get_max_threads()), nullptr,
        [&](const SubVolume& v, ThreadBuffers& buffers) {
          // The record is made in place, from zeros.
          float* record = nullptr;
          // 10 nodes with 3 kinds take 30 floats, the 120 bytes that record_at leaves before the
          // next sub-volume.
          if (!buffers.record_part.extend(record_at(counts, v.index, nkinds), v.nodes * nkinds,
                                          kSubvolumeValueAllocation, record))
            return false;
          set_value(out, v.nodes, v.node_offset, record);
          return buffers.record_part.write(file, false);
        },
        [&](const SubVolumeRange&, ThreadBuffers& buffers) { return buffers.record_part.write(file, true); });
    return written && file.close();
  }

  OutputPlan plan(const PassOutput& out, const BlockTotals& totals) const override {
    const OutputTotals t = output_totals(out);
    // The description counts the two geometry files and one per step; the 1 added is the index
    // file, so 10 steps give 13. The bytes use record_bytes, not value_bytes, because a step's
    // file holds every kind.
    return plan_of(joined_layout().files(layout_figures(out, totals), t.steps) + 1,
                   t.geometry_bytes + t.steps * t.record_bytes + t.index_bytes);
  }
};

// Tells where the data of a sub-volume lies, using the same offset functions as the writer above.
// A change to the file format made in those functions therefore reaches both sides.
class JoinedDescription : public LayoutDescription {
 public:
  int32_t code() const override { return 2; }
  std::unique_ptr<OutputLayout> make_writer(int64_t out_num, int32_t) const override {
    return std::make_unique<JoinedLayout>(out_num);
  }
  FileSharing sharing() const override { return FileSharing::kJoined; }
  // Inside a record the values run kind after kind, not node by node.
  bool node_major_values() const override { return false; }
  std::string summary(const LayoutFigures&) const override {
    return "one coordinate and one connectivity file, one value file per step";
  }
  double files(const LayoutFigures&, double steps) const override { return 2 + steps; }
  FileSpan coord_span(const OutputNames& names, const LayoutFigures&, const SubVolumeCounts& counts,
                      int32_t s) const override {
    return {names.joined_coord_name(), coord_at(counts, s), 12 * counts.nodes(s)};
  }
  FileSpan connect_span(const OutputNames& names, const LayoutFigures&, const SubVolumeCounts& counts,
                        int32_t s) const override {
    return {names.joined_connect_name(), connect_at(counts, s), 4 * counts.conns(s)};
  }
  // The span fits a written file only when per_node is the number of kinds the writer used, since
  // it also scales the offset of every sub-volume after the first.
  FileSpan value_span(const OutputNames& names, const LayoutFigures&, const SubVolumeCounts& counts, int64_t step,
                      int32_t s, int64_t per_node) const override {
    return {names.step_value_name(static_cast<int32_t>(step)), record_at(counts, s, per_node),
            4 * per_node * counts.nodes(s)};
  }

 protected:
  const std::vector<NamePattern>& patterns() const override {
    // Each entry pairs a pattern with a function that rebuilds the name from its numbers and a
    // test of whether those numbers belong to the pass. The two geometry names carry no number, so
    // their test is always true; a value file must have a step within the range.
    static const std::vector<NamePattern> patterns = {
        {"_coord.dat", [](const OutputNames& names, const NameNumbers&) { return names.joined_coord_name(); },
         [](const LayoutFigures&, const NameNumbers&) { return true; }},
        {"_connect.dat", [](const OutputNames& names, const NameNumbers&) { return names.joined_connect_name(); },
         [](const LayoutFigures&, const NameNumbers&) { return true; }},
        {"_#_value.dat", [](const OutputNames& names, const NameNumbers& n) { return names.step_value_name(n[0]); },
         [](const LayoutFigures& f, const NameNumbers& n) { return in_steps(f, n[0]); }},
    };
    return patterns;
  }
};

}  // namespace

// The one instance is built on first use and lives until the program ends, so callers may keep the
// reference.
const LayoutDescription& joined_layout() {
  static const JoinedDescription layout;
  return layout;
}

}  // namespace morv
