// AVS UCD ASCII: the step-list file and the classic single-step file.
//
// The file "in_dir/ucd_inp" is opened once by read_ucd_inp_file and stays
// open; every other call reads on from where the last one stopped, so they
// must come in block order:
//   find_ucd_inp_step(1), read_ucd_ascii_geom, read_ucd_ascii_value(-1),
//   rewind_ucd_inp_file, then per step S: find_ucd_inp_step(S),
//   skip_ucd_ascii_geom when the block has a mesh part, read_ucd_ascii_value(S).
// A classic file (first significant line: nodes, cells, node data, cell data,
// model data) is one step with a mesh part; it serves start_step == end_step.
// Every call but rewind_ucd_inp_file returns true, or false after its message in the error log.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "io/line_reader.h"
#include "mesh/parameters.h"
#include "readers/reader.h"

namespace morv {

// A mesh of several element types is split by the driver.
class UcdAsciiReader : public SinglePassReader {
 public:
  explicit UcdAsciiReader(const FilterParam& param) : SinglePassReader(true), param_(param) {}

  // read_ucd_inp_file.
  bool open() override;
  bool read_mesh(Mesh& mesh, Variables& variables) override;
  bool read_step(int32_t step, Mesh& mesh, Variables& variables) override;
  // The one file, in_dir/ucd_inp.
  std::vector<std::string> input_files(int64_t first_step, int64_t last_step) const override;

  // Opens the file and reads the step count and the mode line (or
  // recognises the classic layout, which behaves as mode 2). Rejects step
  // lists of binary files, which start with a mode line.
  [[nodiscard]] bool read_ucd_inp_file();
  // Reads on to the line that holds "step<step>" (classic file: back to its
  // start). A step that is not found is an error.
  [[nodiscard]] bool find_ucd_inp_step(int32_t step);
  // The mesh part of a block: nodes, elements, their connectivity as node
  // ids (mesh.nodesearch set when the ids are not 1..N).
  [[nodiscard]] bool read_ucd_ascii_geom(Mesh& mesh);
  // Passes over the mesh part of a block, which must have the counts of the
  // mesh read.
  [[nodiscard]] bool skip_ucd_ascii_geom(const Mesh& mesh);
  // The variable part of a block: component tables, node ids and element
  // ids. `step` -1 establishes the variable layout without storing values;
  // a step of 0 or more fills m_values (element values averaged onto the
  // nodes) and the step's value ranges, and must have the layout of the -1
  // call.
  [[nodiscard]] bool read_ucd_ascii_value(int32_t step, Mesh& mesh, Variables& variables);
  // Back to the start of the file, so that the step loop finds step 1 again.
  void rewind_ucd_inp_file();

  // 1: every block has a mesh part, 2: only the first, 3: none (0 before
  // the mode line).
  int32_t mode() const { return m_inp_mode; }
  // The step count of the file's first line.
  int64_t step_count() const { return nstep_; }

 private:
  const FilterParam& param_;
  std::unique_ptr<LineReader> m_inp_file;
  int32_t m_inp_mode = 0;
  int64_t nstep_ = 1;
  // A classic single-step .inp file instead of a step list: its count line
  // also gives the node and cell data counts, which no kinds line repeats.
  bool classic_ = false;
  int32_t classic_nodekinds_ = 0;
  int32_t classic_elemkinds_ = 0;
  // The geometry read for the mesh: where it starts and ends in the file,
  // and its counts. A step whose block is that one skips it by seeking to
  // its end instead of reading its lines again.
  LineReader::Position geometry_start_{-1, 0};
  LineReader::Position geometry_end_{-1, 0};
  int64_t geometry_nodes_ = -1;
  int64_t geometry_elements_ = -1;
};

std::unique_ptr<Reader> make_ucd_ascii_reader(const FilterParam& param);

}  // namespace morv
