// Layout 0: per sub-volume a coordinate and a connectivity file, per
// sub-volume and step a KVSML descriptor and a value file.
#include <omp.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "decompose/subvolumes.h"
#include "io/filter_message.h"
#include "writers/geometry_writer.h"
#include "writers/kvsml_writer.h"
#include "writers/layout_description.h"
#include "writers/layouts.h"
#include "writers/log_texts.h"
#include "writers/parallel_writing.h"
#include "writers/subvolume_ranges.h"
#include "writers/value_writer.h"

namespace morv {

namespace {

// A descriptor is some 900 bytes; this bounds it.
const int64_t kDescriptorBytes = 1024;

// The descriptor and the value file of sub-volume v at `step`; null, or
// the driver's line of the writer that failed.
const char* write_subvolume_step(const PassOutput& out, const BlockTotals& totals, int32_t step, const SubVolume& v,
                                 StepParts* parts) {
  const int32_t nvolumes = out.dec.m_nvolumes;
  const int32_t number = v.index + 1;
  if (!write_kvsml_xmls(out, totals, step, number, nvolumes, v.elems, v.nodes)) return kWriteKvsmlXmlsError;
  if (!write_kvsml_value(out, totals, step, number, nvolumes, v.nodes, v.node_offset, parts))
    return kWriteKvsmlValueError;
  return nullptr;
}

class PerSubvolumeLayout : public OutputLayout {
 public:
  using OutputLayout::OutputLayout;

  bool write_geometry(const PassOutput& out, const BlockTotals& totals) override {
    filter_message(kRunLog, kSubvolumeFilesStartReport);
    const std::vector<SubVolume> volumes = list_subvolumes(out.dec);
    NodeNumbering numbering;
    if (!plan_numbering(out, volumes, omp_get_max_threads(), numbering)) return false;
    const bool written = write_subvolumes(
        out, volumes, writing_threads(out.dec.m_nvolumes, numbering.threads()), &numbering,
        [&](const SubVolume& v, ThreadBuffers& buffers) {
          return write_geom(out, totals, v, *buffers.nodes_trans, buffers.geometry) ||
                 write_failed(kWriteGeomError);
        },
        nothing_to_finish);
    if (!written) return false;
    filter_message(kRunLog, kSubvolumeFilesEndReport);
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
          filter_message(kRunLog, kVolumeLoopReport, v.index);
          filter_message(kRunLog, kSubvolumeIdReport, v.leaf);
          filter_message(kRunLog, kSubvolumeElemsReport, static_cast<long long>(v.elems));
          filter_message(kRunLog, kSubvolumeNodesReport, static_cast<long long>(v.nodes));
          filter_message(kRunLog, kSubvolumeConnsReport, static_cast<long long>(v.conns));
          const char* failure = write_subvolume_step(out, totals, step, v, step_parts);
          return failure == nullptr || write_failed(failure);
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
    const double files = subvolume_files_layout().files(layout_figures(out, totals), t.steps) + 1;
    const double bytes = t.geometry_bytes + t.steps * (t.value_bytes + t.volumes * kDescriptorBytes) + t.index_bytes;
    if (!totals.first_block()) return plan_of(0, bytes);
    return plan_of(writes_step_parts(out, totals) ? files + t.steps * out.variables.m_nkinds : files, bytes);
  }
};

bool is_subvolume(const LayoutFigures& figures, int32_t number, int32_t nvolumes) {
  return nvolumes == figures.nvolumes && number >= 1 && number <= nvolumes;
}

// Every file is a sub-volume's own and holds it whole.
class SubVolumeFilesDescription : public LayoutDescription {
 public:
  int32_t code() const override { return 0; }
  std::unique_ptr<OutputLayout> make_writer(int64_t out_num, int32_t) const override {
    return std::make_unique<PerSubvolumeLayout>(out_num);
  }
  FileSharing sharing() const override { return FileSharing::kPerSubVolume; }
  bool node_major_values() const override { return true; }
  std::string summary(const LayoutFigures&) const override {
    return "coordinate and connectivity files per sub-volume, a descriptor and a value file per sub-volume and step";
  }
  double files(const LayoutFigures& figures, double steps) const override {
    return 2.0 * figures.nvolumes * (1 + steps);
  }
  FileSpan coord_span(const OutputNames& names, const LayoutFigures& figures, const SubVolumeCounts& counts,
                      int32_t s) const override {
    return {names.coord_name(s + 1, figures.nvolumes), 0, 12 * counts.nodes(s)};
  }
  FileSpan connect_span(const OutputNames& names, const LayoutFigures& figures, const SubVolumeCounts& counts,
                        int32_t s) const override {
    return {names.connect_name(s + 1, figures.nvolumes), 0, 4 * counts.conns(s)};
  }
  FileSpan value_span(const OutputNames& names, const LayoutFigures& figures, const SubVolumeCounts& counts,
                      int64_t step, int32_t s, int64_t per_node) const override {
    return {names.value_name(static_cast<int32_t>(step), s + 1, figures.nvolumes), 0,
            4 * per_node * counts.nodes(s)};
  }

 protected:
  const std::vector<NamePattern>& patterns() const override {
    static const std::vector<NamePattern> patterns = {
        {"_#_#_coord.dat", [](const OutputNames& names, const NameNumbers& n) { return names.coord_name(n[0], n[1]); },
         [](const LayoutFigures& f, const NameNumbers& n) { return is_subvolume(f, n[0], n[1]); }},
        {"_#_#_connect.dat",
         [](const OutputNames& names, const NameNumbers& n) { return names.connect_name(n[0], n[1]); },
         [](const LayoutFigures& f, const NameNumbers& n) { return is_subvolume(f, n[0], n[1]); }},
        {"_#_#_#.kvsml",
         [](const OutputNames& names, const NameNumbers& n) { return names.kvsml_name(n[0], n[1], n[2]); },
         [](const LayoutFigures& f, const NameNumbers& n) { return in_steps(f, n[0]) && is_subvolume(f, n[1], n[2]); }},
        {"_#_#_#_value.dat",
         [](const OutputNames& names, const NameNumbers& n) { return names.value_name(n[0], n[1], n[2]); },
         [](const LayoutFigures& f, const NameNumbers& n) { return in_steps(f, n[0]) && is_subvolume(f, n[1], n[2]); }},
        // The temporary file of a step of a data set of several blocks,
        // which no finished run leaves.
        {"_#_value.#.tmp",
         [](const OutputNames& names, const NameNumbers& n) { return names.step_part_name(n[0], n[1]); },
         [](const LayoutFigures& f, const NameNumbers& n) {
           return in_steps(f, n[0]) && n[1] >= 0 && n[1] < f.step_part_kinds;
         }},
    };
    return patterns;
  }
};

}  // namespace

const LayoutDescription& subvolume_files_layout() {
  static const SubVolumeFilesDescription layout;
  return layout;
}

}  // namespace morv
