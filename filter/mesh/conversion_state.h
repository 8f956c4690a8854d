// The state that the stages of a conversion share: the parameter record, the
// mesh, the variables and the sub-volume decomposition of the current pass.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "io/binary_file.h"
#include "mesh/parameters.h"
#include "io/line_reader.h"

// Element type codes (AVS UCD cell type numbers), used for every input.
enum ElementCode : int8_t {
  kPoint = 0,
  kLine = 1,
  kTriangle = 2,
  kQuadrilateral = 3,
  kTetrahedron = 4,
  kPyramid = 5,
  kPrism = 6,
  kHexahedron = 7,
  kLine2 = 8,
  kTriangle2 = 9,
  kQuadrilateral2 = 10,
  kTetrahedron2 = 11,
  kPyramid2 = 12,
  kPrism2 = 13,
  kHexahedron2 = 14,
};

// Nodes per element, by AVS UCD code (entry 15 is 0), and by the element
// code that the VTK reader stores.
extern const int32_t kUcdNodeCounts[16];
extern const int32_t kVtkNodeCounts[20];

// Loops over the nodes or elements of one sub-volume run in parallel only
// from this many iterations on: below it, waking the threads costs more than
// the loop (a deep octree has hundreds of thousands of small sub-volumes).
const int64_t kParallelMinimum = 1 << 14;

// Element type code of element-type index t (0 to 15) of a mixed run.
int element_code_of_type_index(int type_index);

// The twelve "|||| Trai    (type 2)  : ..." lines of the per-type counts.
struct FilterContext;
void log_element_type_counts(const FilterContext& ctx);

// A 16-byte text field (component name or unit): ends at its first zero
// byte or after 16 bytes.
using Text16 = std::array<char, 16>;
std::string text16_string(const Text16& text);

// One octree node: upper corner first, then lower corner.
struct tree_node {
  float max[3];
  float min[3];
  int32_t nchild;
  int32_t child[8];
  int32_t parent;
};

// Counters and arrays of one conversion pass. Reset gives a fresh value of
// this record: every counter 0, every array empty (and its memory returned).
struct ConversionState {
  int32_t m_nsteps = 0;
  int32_t m_nvolumes = 0;

  // Mesh.
  int64_t m_nnodes = 0;
  int64_t m_nelements = 0;
  int64_t m_connectsize = 0;
  int8_t m_element_type = 0;
  int32_t m_elemcoms = 0;
  std::vector<int32_t> m_ids;          // node id of each node
  std::vector<float> m_coords;         // x, y, z per node
  std::vector<int32_t> m_connections;  // node numbers from 1, element after element
  std::vector<int32_t> m_elemids;
  std::vector<int32_t> m_materials;
  std::vector<int8_t> m_elemtypes;
  // Connectivity start of each element (m_nelements + 1 entries), built for
  // meshes of mixed types; single-type meshes start element e at e*m_elemcoms.
  std::vector<int64_t> m_conn_offsets;
  int32_t m_headfoot = 0;
  int32_t m_desctype = 0;
  int32_t m_datatype = 0;
  int64_t m_filesize = 0;
  float m_min[3] = {0, 0, 0};
  float m_max[3] = {0, 0, 0};
  char m_title[70] = {};
  float m_step_time = 0;
  int32_t m_nfacets = 0;

  // Components and values.
  int32_t m_nnodecomponents = 0;
  int32_t m_nnodekinds = 0;
  int32_t m_nelemcomponents = 0;
  int32_t m_nelemkinds = 0;
  int32_t m_ncomponents = 0;
  int32_t m_nkinds = 0;
  std::vector<Text16> m_names;
  std::vector<Text16> m_units;
  std::vector<int32_t> m_veclens;
  std::vector<int32_t> m_nullflags;
  std::vector<float> m_nulldatas;
  std::vector<float> m_values;  // node-major: node * m_nkinds + kind
  std::vector<float> m_value_min;  // step offset * m_nkinds + kind
  std::vector<float> m_value_max;
  std::vector<float> mt_nulldata;
  std::vector<int32_t> mt_nullflag;

  // Sub-volumes.
  std::vector<tree_node> m_octree;
  int64_t m_octree_nodes = 0;
  std::vector<int32_t> m_elem_leaf;
  std::vector<int32_t> m_elems_per_subvolume;
  // Element list of every sub-volume, in ascending element order: list s is
  // m_subvolume_elist[m_subvolume_elist_start[s] .. m_subvolume_elist_start[s+1]).
  std::vector<int32_t> m_subvolume_elist;
  std::vector<int64_t> m_subvolume_elist_start;
  std::vector<int32_t> m_cell_origin;  // first corner (from 1) of each grid cell
  std::vector<int32_t> m_nodes_per_subvolume;
  std::vector<int32_t> m_conns_per_subvolume;
  std::vector<int32_t> m_subvolume_nodes;  // node index (from 0), sub-volume after sub-volume
  std::vector<int32_t> m_subvolume_trans;  // local number (from 1) of each entry
  std::vector<int32_t> m_subvolume_elems;  // element index (from 0), sub-volume after sub-volume
  int64_t prov_len = 0;
  int64_t prov_len_e = 0;
  std::vector<int32_t> m_nodes_trans;  // local number of each node in the sub-volume at hand
  std::vector<int32_t> m_elem_in_node_count;
  std::vector<int64_t> m_elem_in_node_start;
  std::vector<int32_t> m_elem_in_node;  // element numbers from 1, node after node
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
  // Elements per type code; zeroed only at the start of the driver, so the
  // counts of a mixed run's first read last through all passes.
  int64_t m_types[16] = {};
  const int32_t* m_elemcoms_table = kUcdNodeCounts;
  int32_t m_elemcoms_table_size = 16;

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
