/*
 * Turns a file_type into the description of its layout, and through that into the writer, so the
 * choice is made in a single switch. The rest gathers what the layouts share: the figures and
 * names of a pass, the counts that place sub-volumes in files, and the sizes from which a plan is
 * made. Sizes are summed in double and become integers only in plan_of.
 */
#include "writers/layouts.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "writers/value_writer.h"

namespace morv {

namespace {

// A file_type that names no layout writes no geometry and no values.
class NoLayout : public OutputLayout {
 public:
  using OutputLayout::OutputLayout;
  bool write_geometry(const PassOutput&, const BlockTotals&) override { return true; }
  bool write_step(const PassOutput&, BlockTotals&, int32_t) override { return true; }
  // The one file is the index file, which files() of the description below leaves out with its 0.
  OutputPlan plan(const PassOutput& out, const BlockTotals&) const override {
    return plan_of(1, output_totals(out).index_bytes);
  }
};

// Its files are none; its index file records layout 2, and the set is read
// back as one of that layout.
class NoLayoutDescription : public LayoutDescription {
 public:
  int32_t code() const override { return 2; }
  std::unique_ptr<OutputLayout> make_writer(int64_t out_num, int32_t) const override {
    return std::make_unique<NoLayout>(out_num);
  }
  FileSharing sharing() const override { return joined_layout().sharing(); }
  bool node_major_values() const override { return joined_layout().node_major_values(); }
  std::string summary(const LayoutFigures& figures) const override { return joined_layout().summary(figures); }
  double files(const LayoutFigures&, double) const override { return 0; }
  FileSpan coord_span(const OutputNames&, const LayoutFigures&, const SubVolumeCounts&, int32_t) const override {
    return {};
  }
  FileSpan connect_span(const OutputNames&, const LayoutFigures&, const SubVolumeCounts&, int32_t) const override {
    return {};
  }
  FileSpan value_span(const OutputNames&, const LayoutFigures&, const SubVolumeCounts&, int64_t, int32_t,
                      int64_t) const override {
    return {};
  }

 protected:
  const std::vector<NamePattern>& patterns() const override {
    // With no patterns, a pass of this kind has only the two index names to call its own.
    static const std::vector<NamePattern> none;
    return none;
  }
};

}  // namespace

// Code 2 leads to the joined layout, although the fallback description reports 2 as well; the
// fallback is reached only by a code outside 0 to 2, negative ones included.
const LayoutDescription& layout_description(int32_t code) {
  static const NoLayoutDescription no_layout;
  switch (code) {
    case 0: return subvolume_files_layout();
    case 1: return grouped_layout();
    case 2: return joined_layout();
    default: return no_layout;
  }
}

std::unique_ptr<OutputLayout> make_output_layout(int8_t file_type, int64_t out_num, int32_t nvolumes) {
  return layout_description(file_type).make_writer(out_num, nvolumes);
}

OutputPlan plan_of(double files, double bytes) {
  // INT64_MAX has no exact double and rounds up to 2^63, so the test must be >=: a figure of just
  // 2^63 would no longer fit the cast. Smaller figures lose their fraction.
  const double most = static_cast<double>(INT64_MAX);
  return {files >= most ? INT64_MAX : static_cast<int64_t>(files),
          bytes >= most ? INT64_MAX : static_cast<int64_t>(bytes)};
}

bool PassNames::holds(const std::string& name) const {
  // The index file belongs to no layout's patterns, so its two names are compared first.
  if (name == names.index_name() || name == names.index_part_name()) return true;
  return layout_description(file_type).match_name(names, *this, name) == NameMatch::kOwn;
}

LayoutFigures layout_figures(const PassOutput& out, const BlockTotals& totals) {
  LayoutFigures figures;
  figures.out_num = out.out_num;
  figures.nvolumes = out.dec.m_nvolumes;
  figures.start_step = out.start_step;
  figures.end_step = out.end_step;
  // With 0 kinds no temporary step file counts as belonging to the pass, since its kind number
  // must be below this.
  figures.step_part_kinds = writes_step_parts(out, totals) ? out.variables.m_nkinds : 0;
  return figures;
}

PassNames pass_names(const PassOutput& out, const BlockTotals& totals) {
  PassNames pass;
  // Assigns only the base part of pass; the names and the file type are set after it.
  static_cast<LayoutFigures&>(pass) = layout_figures(out, totals);
  pass.names = out.names;
  pass.file_type = out.file_type;
  return pass;
}

// The position in the list serves as the sub-volume number, so the list must be in sub-volume
// order.
SubVolumeCounts subvolume_counts(const std::vector<SubVolume>& volumes) {
  return count_subvolumes(
      static_cast<int32_t>(volumes.size()), [&](int32_t s) { return volumes[s].nodes; },
      [&](int32_t s) { return volumes[s].conns; });
}

OutputTotals output_totals(const PassOutput& out) {
  OutputTotals t;
  const Decomposition& dec = out.dec;
  t.volumes = dec.m_nvolumes;
  // Both ends count: steps 5 to 7 are 3 steps.
  t.steps = static_cast<double>(out.end_step - out.start_step + 1);
  int64_t nodes = 0;
  int64_t conns = 0;
  for (int32_t s = 0; s < dec.m_nvolumes; ++s) {
    nodes += dec.m_nodes_per_subvolume[s];
    conns += dec.m_conns_per_subvolume[s];
  }
  const double nkinds = out.variables.m_nkinds;
  t.geometry_bytes = 12.0 * nodes + 4.0 * conns;
  // Only the kinds of the chosen component count here, while record_bytes takes all of them.
  t.value_bytes = 4.0 * nodes * out.variables.component_kinds(out.component).count;
  t.record_bytes = 4.0 * nodes * nkinds;
  // 4 sub-volumes, 10 steps and 3 kinds give 60 + 128 + 240 = 428 bytes.
  t.index_bytes = 60 + 32 * t.volumes + 8 * t.steps * nkinds;
  return t;
}

}  // namespace morv
