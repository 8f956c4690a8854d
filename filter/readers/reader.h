// What the conversion driver knows of an input format. A reader is made for
// one data set and keeps everything the format holds: open files,
// descriptions, where the reading stands. The data set converts in passes:
// one, one per block of a multi-block data set, or one per element type of
// a data set that mixes them. Each pass has a mesh source and a step
// source, and writes the output of its element type under its own prefix.
// Every call that fails has written its lines to the error log, the line
// that names the failed operation included, and returns false.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "mesh/mesh.h"
#include "mesh/variables.h"

namespace morv {

// The mesh of a pass.
class MeshSource {
 public:
  virtual ~MeshSource() = default;

  // The mesh, and the layout of its variables (component tables, kind
  // counts). A structured grid's mesh gives its shape in mesh.grid; its
  // coordinates come from read_grid_coordinates.
  [[nodiscard]] virtual bool read_mesh(Mesh& mesh, Variables& variables) = 0;

  // Before the driver allocates by the counts of the mesh read: the files of
  // the data set hold what those counts say, so that a few bytes of text
  // never ask for gigabytes.
  [[nodiscard]] virtual bool check_inputs(const Mesh& mesh) const {
    (void)mesh;
    return true;
  }

  // Structured grids: fills mesh.m_coords (3 * m_nnodes, sized and zeroed
  // by the caller) and sets m_min / m_max to the box of the coordinates (a
  // uniform grid: its extent). Called once per pass.
  [[nodiscard]] virtual bool read_grid_coordinates(Mesh& mesh) {
    (void)mesh;
    return true;
  }
};

// The steps of a pass.
class StepSource {
 public:
  virtual ~StepSource() = default;

  // The files that `step` will read, so that the driver can check that every
  // step of the range has its input before it writes anything. Empty for a
  // format whose steps come from a file already open.
  virtual std::vector<std::string> step_files(int32_t step) const {
    (void)step;
    return {};
  }

  // Loads `step`: the values of every node into variables.m_values (sized
  // by the caller, m_nnodes * m_nkinds) and the step's value ranges into row
  // step - start_step of m_value_min, m_value_max, mt_nullflag and
  // mt_nulldata. Element values are averaged onto the nodes through the
  // mesh's incidence lists, which the caller builds when there are element
  // components. A format whose step files repeat the nodes may move them.
  [[nodiscard]] virtual bool read_step(int32_t step, Mesh& mesh, Variables& variables) = 0;

  // The step's files are written: a reader of temporary inputs may remove
  // the step's file.
  virtual void step_done(int32_t step) { (void)step; }
};

// The files of the steps first_step to last_step of `steps`.
inline std::vector<std::string> step_range_files(const StepSource& steps, int64_t first_step, int64_t last_step) {
  std::vector<std::string> files;
  for (int64_t s = first_step; s <= last_step; ++s) {
    for (std::string& path : steps.step_files(static_cast<int32_t>(s))) files.push_back(std::move(path));
  }
  return files;
}

// One pass: where its mesh and steps come from, and which elements it
// converts.
struct Pass {
  MeshSource& mesh;
  StepSource& steps;
  // The element type code of a pass over one type of a mixed data set,
  // whose output is named after the type; -1 for a pass over every element.
  int32_t element_type = -1;
  // The elements of that type, known before its mesh is read.
  int64_t nelements = 0;
  // The mesh read may mix element types (AVS UCD input): the driver then
  // splits it into one data set per type and converts those type by type.
  bool splits_mixed_types = false;
};

class Reader {
 public:
  virtual ~Reader() = default;

  // What the entry point does before the conversion driver starts: decides
  // the kind of data set (a VTK file's type), reads what every block needs
  // (a PLOT3D configuration and grid).
  [[nodiscard]] virtual bool prepare() { return true; }

  // Multi-block data sets convert block by block into the same sub-volumes.
  virtual int32_t block_count() const { return 1; }
  // The run log's heading of a block, written before the driver's lines for
  // it; empty for none.
  virtual std::string block_title(int32_t block) const {
    (void)block;
    return {};
  }
  // True when the blocks convert into shared sub-volumes, so that the
  // writers total their counts over the blocks (also for a data set of one
  // block, whose output is then written the same way).
  virtual bool blocks_share_subvolumes() const { return false; }

  // Appends the passes of `block` to the empty `passes`, after the driver's
  // start lines: what stays open for the whole run (a step list file) is
  // opened, what the passes depend on (the element types present) is read.
  // The sources stay valid until the next call.
  [[nodiscard]] virtual bool open_block(int32_t block, std::vector<Pass>& passes) = 0;

  // Every file that the steps first_step to last_step are read from, the
  // files of the mesh included (a step list, a description and the files
  // it names, a configuration and its grid), so that the driver can see
  // that no output takes the place of one. Called after the first mesh is
  // read.
  virtual std::vector<std::string> input_files(int64_t first_step, int64_t last_step) const = 0;
};

// A reader whose data set converts in one pass over every element (per
// block), with the reader as its mesh and step source.
class SinglePassReader : public Reader, public MeshSource, public StepSource {
 public:
  // `splits_mixed_types`: see Pass.
  explicit SinglePassReader(bool splits_mixed_types = false) : splits_mixed_types_(splits_mixed_types) {}

  bool open_block(int32_t block, std::vector<Pass>& passes) override {
    (void)block;
    if (!open()) return false;
    passes.push_back(Pass{*this, *this, -1, 0, splits_mixed_types_});
    return true;
  }

  // The step files of the range.
  std::vector<std::string> input_files(int64_t first_step, int64_t last_step) const override {
    return step_range_files(*this, first_step, last_step);
  }

 protected:
  // What open_block opens before the pass.
  [[nodiscard]] virtual bool open() { return true; }

 private:
  bool splits_mixed_types_;
};

}  // namespace morv
