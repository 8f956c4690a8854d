// One element type of a mixed mesh with the values of one step, written as
// an AVS UCD binary file.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "mesh/mesh.h"
#include "mesh/parameters.h"
#include "mesh/variables.h"
#include "readers/ucd_binary/ucd_binary_records.h"

namespace morv {

// The mesh and step that the subsets are taken from.
struct UcdSubsetSource {
  const Mesh& mesh;
  const Variables& variables;
  // The node indices (from 0) of every subset, one subset after the other.
  const std::vector<int32_t>& subset_nodes;
};

// The element records of a subset's files (records 9 to 13: the element
// count, ids 1..n, materials, cell types and the connectivity in subset
// numbers), the same in the file of every step: gathered once, written with
// each step's file.
struct UcdSubsetElements {
  int32_t type = 0;
  int64_t nnodes = 0;  // the subset's nodes, numbered 1..nnodes
  std::unique_ptr<char[]> records;  // every byte written by the gathering
  size_t bytes = 0;
};

// Gathers the `nelements` elements of type `type` in mesh order, each corner
// given its number in the subset, nodes_trans[node index]. False after
// the message when the subset is not consistent: a corner without a number
// in 1..nnodes, or another count of elements of the type.
[[nodiscard]] bool gather_subset_elements(const Mesh& mesh, const std::vector<int32_t>& nodes_trans,
                                          int32_t type, int64_t nelements, int64_t nnodes,
                                          UcdSubsetElements& elements);

// The file of element type `type` and `step`:
// "out_dir/TT-out_prefix<step><in_suffix>", the step written with `format`.
std::string type_file_path(const FilterParam& param, int32_t type, int64_t step);

// The bytes of every file of the subset of `elements` that write_ucdbin
// writes with the kinds of `variables`.
int64_t ucdbin_file_bytes(const UcdSubsetElements& elements, const Variables& variables);

// Writes the file of the subset of `elements` for `step` to its
// type_file_path: the header with `title` and `step`, the subset's nodes
// (elements.nnodes of them from node_offset of subset_nodes) with ids 1..n
// in node layout 1, the elements, and every kind of the step's values as
// node data of datatype 1; no element data, no record markers. False
// after a message.
[[nodiscard]] bool write_ucdbin(const UcdSubsetSource& source, const UcdSubsetElements& elements,
                                const UcdTitle& title, const FilterParam& param, int32_t step,
                                int64_t node_offset);

}  // namespace morv
