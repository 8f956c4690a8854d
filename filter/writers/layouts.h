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

#include "writers/pass_output.h"

// The files and bytes that the output of a pass takes: geometry, every
// step's values and descriptors, the index file.
struct OutputPlan {
  int64_t files = 0;
  int64_t bytes = 0;
};

class OutputLayout {
 public:
  explicit OutputLayout(int64_t out_num) : out_num_(out_num) {}
  virtual ~OutputLayout() = default;
  // The file_number that the index file records.
  int64_t out_num() const { return out_num_; }
  // The geometry of every sub-volume, with its run-log lines.
  [[nodiscard]] virtual bool write_geometry(const PassOutput& out) = 0;
  // The values of every sub-volume at `step` (in variables.m_values).
  [[nodiscard]] virtual bool write_step(const PassOutput& out, int32_t step) = 0;
  // What write_geometry and write_step of every step will write, with the
  // index file.
  virtual OutputPlan plan(const PassOutput& out) const = 0;

 protected:
  int64_t out_num_;
};

// The layout that `file_type` chooses for `nvolumes` sub-volumes. Null
// after the message of a negative file_number.
std::unique_ptr<OutputLayout> make_output_layout(int8_t file_type, int64_t out_num, int32_t nvolumes);
