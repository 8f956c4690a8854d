// What the conversion driver knows of an input format. A reader is made for
// one data set and keeps everything the format holds between calls: open
// files, descriptions, where the reading stands. The driver calls, in this
// order:
//   prepare()                                   once, before the driver's first log line
//   for each block b < block_count():
//     select_block(b); open()                   the driver's start, once per block
//     one pass, or one per element_types() code (select_element_type(code)):
//       read_mesh, check_inputs, read_grid_coordinates (structured grids),
//       then per step read_step(step) and step_done(step)
//     or, for a mesh the element-type split takes (the passes then read the
//     split's files through readers of their own):
//       read_mesh, check_inputs, then per step read_step(step), step_title()
// Every call that fails has written its lines to the error log, the line
// that names the failed operation included, and returns false.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "mesh/mesh.h"
#include "mesh/variables.h"

// The title and the time of a step, as AVS UCD binary files carry them
// (records 3 and 5): 70 bytes of text, not terminated, and a real.
struct UcdTitle {
  char m_title[70] = {};
  float m_step_time = 0;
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
  virtual void select_block(int32_t block) { (void)block; }
  // True when the blocks convert into shared sub-volumes, so that the
  // writers total their counts over the blocks (also for a data set of one
  // block, whose output is then written the same way).
  virtual bool blocks_share_subvolumes() const { return false; }

  // At the start of the driver: what stays open for the whole run (a step
  // list file), what the passes depend on (the element types present).
  [[nodiscard]] virtual bool open() { return true; }

  // A data set of mixed element types that the reader converts type by
  // type: the codes present, in ascending order, one pass each. Empty for
  // one pass over every element.
  virtual std::vector<int32_t> element_types() const { return {}; }
  virtual void select_element_type(int32_t code) { (void)code; }
  // The elements the pass of type `code` converts, one of element_types().
  virtual int64_t element_count(int32_t code) const {
    (void)code;
    return 0;
  }

  // The mesh of the pass, and the layout of its variables (component
  // tables, kind counts). A structured grid's mesh gives its shape in
  // mesh.grid; its coordinates come from read_grid_coordinates.
  [[nodiscard]] virtual bool read_mesh(Mesh& mesh, Variables& variables) = 0;

  // Before the driver allocates by the counts of the mesh read: the files of
  // the data set hold what those counts say, so that a few bytes of text
  // never ask for gigabytes.
  [[nodiscard]] virtual bool check_inputs(const Mesh& mesh) const {
    (void)mesh;
    return true;
  }

  // Structured grids: fills mesh.m_coords (3 * m_nnodes, sized and zeroed
  // by the caller) and sets m_min / m_max to the nodes' box. Called before
  // the distribution unless the grid is decomposed in index space, and
  // after it for every 3-D grid.
  [[nodiscard]] virtual bool read_grid_coordinates(Mesh& mesh) {
    (void)mesh;
    return true;
  }

  // Loads `step`: the values of every node into variables.m_values (sized
  // by the caller, m_nnodes * m_nkinds) and the step's value ranges into row
  // step - start_step of m_value_min, m_value_max, mt_nullflag and
  // mt_nulldata. Element values are averaged onto the nodes through the
  // mesh's incidence lists, which the caller builds when there are element
  // components. A format whose step files repeat the nodes may move them.
  [[nodiscard]] virtual bool read_step(int32_t step, Mesh& mesh, Variables& variables) = 0;

  // The files that `step` will read, so that the driver can check that every
  // step of the range has its input before it writes anything. Empty for a
  // format whose steps come from a file already open.
  virtual std::vector<std::string> step_files(int32_t step) const {
    (void)step;
    return {};
  }

  // Every file that the steps first_step to last_step are read from, the
  // files of the mesh included (a step list, a description and the files
  // it names, a configuration and its grid), so that the driver can see
  // that no output takes the place of one. Called after read_mesh.
  virtual std::vector<std::string> input_files(int64_t first_step, int64_t last_step) const {
    std::vector<std::string> files;
    for (int64_t s = first_step; s <= last_step; ++s) {
      for (std::string& path : step_files(static_cast<int32_t>(s))) files.push_back(std::move(path));
    }
    return files;
  }

  // The step's files are written: a reader of temporary inputs may remove
  // the step's file.
  virtual void step_done(int32_t step) { (void)step; }

  // The title and the time of the step read last; empty and 0 for a format
  // that gives its steps neither.
  virtual UcdTitle step_title() const { return {}; }
};
