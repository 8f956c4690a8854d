// The writers of the output layouts behind one interface:
//   0: per sub-volume a coordinate and a connectivity file, per sub-volume
//      and step a KVSML descriptor and a value file;
//   1: file_number packed group files, each holding the geometry of its
//      sub-volumes and then their values step after step;
//   2: one coordinate and one connectivity file for all sub-volumes, one
//      value file per step.
// Each layout's writer is in the file of its description
// (layout_description.h).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "decompose/subvolumes.h"
#include "writers/block_totals.h"
#include "writers/layout_description.h"
#include "writers/output_names.h"
#include "writers/pass_output.h"

namespace morv {

// The files and bytes that the output of a pass takes: geometry, every
// step's values and descriptors, the index file.
struct OutputPlan {
  int64_t files = 0;
  int64_t bytes = 0;
};

// The plan of figures worked out in double: a step range of billions gives
// a figure too large for any disk, not one that wrapped around.
OutputPlan plan_of(double files, double bytes);

class OutputLayout {
 public:
  explicit OutputLayout(int64_t out_num) : out_num_(out_num) {}
  virtual ~OutputLayout() = default;
  // The file_number that the index file records.
  int64_t out_num() const { return out_num_; }
  // The geometry of every sub-volume of the block that `totals` is at,
  // with its run-log lines.
  [[nodiscard]] virtual bool write_geometry(const PassOutput& out, const BlockTotals& totals) = 0;
  // The values of every sub-volume at `step` (in variables.m_values).
  [[nodiscard]] virtual bool write_step(const PassOutput& out, BlockTotals& totals, int32_t step) = 0;
  // What write_geometry and write_step of every step will write, with the
  // index file.
  virtual OutputPlan plan(const PassOutput& out, const BlockTotals& totals) const = 0;

 protected:
  int64_t out_num_;
};

// The writer of the layout that `file_type` chooses for `nvolumes`
// sub-volumes. Null after the message of a negative file_number.
std::unique_ptr<OutputLayout> make_output_layout(int8_t file_type, int64_t out_num, int32_t nvolumes);

// Layout 1's group files: file_number of them, one per sub-volume when it
// is 0 or more than the sub-volumes.
int64_t group_count(int64_t out_num, int32_t nvolumes);

// Every name that a pass writes or removes: its index file under both
// names, and the files of its layout for the sub-volumes and the steps.
struct PassNames : LayoutFigures {
  OutputNames names;
  int8_t file_type = 0;

  // Whether `name` (in names.dir, the prefix's folders included) is one of
  // them.
  bool holds(const std::string& name) const;
};

// The names of the pass whose writers see `out` and `totals`.
PassNames pass_names(const PassOutput& out, const BlockTotals& totals);

// For the layouts' writers.

// The figures of the pass whose writers see `out` and `totals`.
LayoutFigures layout_figures(const PassOutput& out, const BlockTotals& totals);

// The counts of the sub-volumes of the list, which place them in the files.
SubVolumeCounts subvolume_counts(const std::vector<SubVolume>& volumes);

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

OutputTotals output_totals(const PassOutput& out);

}  // namespace morv
