// The three output layouts behind one interface:
//   0: per sub-volume a coordinate and a connectivity file, per sub-volume
//      and step a KVSML descriptor and a value file;
//   1: file_number packed group files, each holding the geometry of its
//      sub-volumes and then their values step after step;
//   2: one coordinate and one connectivity file for all sub-volumes, one
//      value file per step.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "writers/block_totals.h"
#include "writers/output_names.h"
#include "writers/pass_output.h"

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

// The layout that `file_type` chooses for `nvolumes` sub-volumes. Null
// after the message of a negative file_number.
std::unique_ptr<OutputLayout> make_output_layout(int8_t file_type, int64_t out_num, int32_t nvolumes);

// Layout 1's group files: file_number of them, one per sub-volume when it
// is 0 or more than the sub-volumes.
int64_t group_count(int64_t out_num, int32_t nvolumes);

// Every name that a pass writes or removes: its index file under both
// names, and the files of its layout for the sub-volumes and the steps.
struct PassNames {
  OutputNames names;
  int8_t file_type = 0;
  int64_t out_num = 0;  // layout 1: the group files (group_count)
  int32_t nvolumes = 1;
  int64_t start_step = 0;
  int64_t end_step = 0;
  // Layout 0 over several blocks: the kinds of the temporary files of
  // every step; 0 for none.
  int32_t step_part_kinds = 0;

  // Whether `name` (in names.dir, the prefix's folders included) is one of
  // them. A name spells its numbers in decimal, so only the runs of digits
  // it holds can be the numbers that make it: each is tried in every field,
  // and the name made again from them, so that a sub-volume count of
  // millions takes no list of millions of names.
  bool holds(const std::string& name) const;
};

// The names of the pass whose writers see `out` and `totals`.
PassNames pass_names(const PassOutput& out, const BlockTotals& totals);
