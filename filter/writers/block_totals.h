// What the writers total over the blocks of a data set whose blocks convert
// one after another into the same sub-volumes: every sub-volume's files
// hold the nodes of block 0, then those of block 1, and so on, and its
// descriptors and the index file give the counts of all blocks. Every pass
// adds to one; any other data set is the case of one block. The index file
// and the descriptors are written once the last block has been added.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "writers/index_mesh_part.h"

namespace morv {

// The sum of the counts of sub-volume s over blocks, per block.
inline int64_t sum_of_blocks(const std::vector<std::vector<int64_t>>& blocks, int32_t s) {
  int64_t sum = 0;
  for (const std::vector<int64_t>& counts : blocks) sum += counts[static_cast<size_t>(s)];
  return sum;
}

struct BlockTotals {
  // The data set's kind: its blocks share the sub-volumes (also when there
  // is one), and its run log tells when the totals are written and let go.
  bool shared = false;
  int32_t block = 0;  // the block being converted, from 0
  int32_t nblocks = 1;
  // The octree depth of every block: the first block's, so that all blocks
  // have the same sub-volumes.
  int64_t n_layer = 0;
  // The blocks added so far. write_qvi adds each block right after the
  // block's geometry is written, so during the geometry mesh.nodes counts
  // the nodes of the blocks before, and from then on those of this block
  // too. A first block starts the totals afresh.
  IndexMeshPart mesh;
  // The nodes and elements of every sub-volume, block by block, for the
  // blocks before the last that were added.
  std::vector<std::vector<int64_t>> block_nodes;
  std::vector<std::vector<int64_t>> block_elems;
  // Per step offset and kind: the value ranges over the blocks whose steps
  // are done.
  std::vector<float> value_min;
  std::vector<float> value_max;

  bool first_block() const { return block == 0; }
  bool last_block() const { return block + 1 == nblocks; }
  // The nodes that the blocks before this one wrote to sub-volume s, the
  // offset of this block's connectivity there. Valid during the geometry.
  int64_t nodes_written(int32_t s) const { return first_block() ? 0 : mesh.nodes[s]; }
  // The element counts of the blocks before this one; null for the first.
  // Valid before the geometry.
  const std::vector<int64_t>* elems_before() const { return first_block() ? nullptr : &mesh.elems; }
  // The nodes and elements of sub-volume s over every block, during the
  // last block, whose own counts are given: what its descriptor counts.
  // Valid on every process.
  int64_t all_nodes(int32_t s, int64_t nodes) const { return nodes + sum_of_blocks(block_nodes, s); }
  int64_t all_elems(int32_t s, int64_t elems) const { return elems + sum_of_blocks(block_elems, s); }
};

}  // namespace morv
