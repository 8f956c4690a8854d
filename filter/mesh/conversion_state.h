// The state that the stages of a conversion share: the parameter record, the
// mesh, the variables and the sub-volume decomposition of the current pass.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "io/binary_file.h"
#include "decompose/decomposition.h"
#include "mesh/element_types.h"
#include "mesh/mesh.h"
#include "mesh/parameters.h"
#include "mesh/variables.h"
#include "io/line_reader.h"

// Loops over the nodes or elements of one sub-volume run in parallel only
// from this many iterations on: below it, waking the threads costs more than
// the loop (a deep octree has hundreds of thousands of small sub-volumes).
const int64_t kParallelMinimum = 1 << 14;

// Counters and arrays of one conversion pass. Reset gives a fresh value of
// this record: every counter 0, every array empty (and its memory returned).
struct ConversionState : Mesh, Variables, Decomposition {
  char m_title[70] = {};
  float m_step_time = 0;
  int32_t m_nfacets = 0;
  int32_t m_headfoot = 0;
  int32_t m_desctype = 0;
  int32_t m_datatype = 0;
  int64_t m_filesize = 0;

  std::vector<int32_t> m_nodes_trans;  // local number of each node in the sub-volume at hand
  std::vector<int32_t> m_file_vol_first;
  std::vector<int32_t> m_file_vol_last;
  std::vector<float> m_subvolume_coord;
  std::vector<uint32_t> m_subvolume_connect;
  std::vector<float> m_subvolume_value;

  // AVS field value files kept open between steps, one per kind.
  std::vector<std::unique_ptr<BinaryReader>> m_value_files;
  int32_t m_last_value_step = -1;
};

// The one record every operation receives: the parameters, the state of the
// current pass and what lives across passes.
struct FilterContext : ConversionState {
  FilterParam Fparam;

  int32_t numpe = 1;
  int32_t mype = 0;
  int8_t m_multi_element = 0;
  int8_t m_ucdbin = 1;
  int8_t byte_order = 0;  // 0: little-endian, the only order read and written
  int32_t m_block = 0;

  // The AVS UCD ASCII step-list file, open for the whole run.
  std::unique_ptr<LineReader> m_inp_file;
  int32_t m_inp_mode = 0;
  // A classic single-step .inp file instead of a step list: its count line
  // also gives the node and cell data counts, which no kinds line repeats.
  int8_t m_inp_classic = 0;
  int32_t m_inp_nodekinds = 0;
  int32_t m_inp_elemkinds = 0;
};

// Sets every counter of the pass to 0 and every array to empty, returning
// its memory. (With owned arrays, release and reset are the one operation.)
void reset_state(FilterContext& ctx);
