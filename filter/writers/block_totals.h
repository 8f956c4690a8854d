// What the writers total over the blocks of a data set whose blocks convert
// one after another into the same sub-volumes: every sub-volume's files
// hold the nodes of block 0, then those of block 1, and so on, and its
// descriptors and the index file give the counts of all blocks. The driver
// keeps one across the block passes; the writers of a pass reach it through
// PassOutput::blocks.
#pragma once

#include <cstdint>
#include <vector>

#include "writers/index_mesh_part.h"

struct BlockTotals {
  int32_t block = 0;  // the block being converted, from 0
  int32_t nblocks = 1;
  // The octree depth of every block: the first block's, so that all blocks
  // have the same sub-volumes.
  int64_t n_layer = 0;
  // The blocks added so far. write_qvi_multi adds each block right after
  // the block's geometry is written, so during the geometry mesh.nodes
  // counts the nodes of the blocks before, and from then on those of this
  // block too.
  IndexMeshPart mesh;
  // The nodes of every sub-volume, block by block, for the blocks added.
  std::vector<std::vector<int64_t>> block_nodes;
  // Per step offset and kind: the value ranges over the blocks whose steps
  // are done.
  std::vector<float> value_min;
  std::vector<float> value_max;

  bool first_block() const { return block == 0; }
  bool last_block() const { return block + 1 == nblocks; }
  // The nodes that the blocks before this one wrote to sub-volume s, the
  // offset of this block's connectivity there. Valid during the geometry.
  int64_t nodes_written(int32_t s) const { return first_block() ? 0 : mesh.nodes[s]; }
};
