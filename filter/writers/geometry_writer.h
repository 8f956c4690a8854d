// Coordinates and local connectivity of one sub-volume.
#pragma once

#include <cstdint>
#include <vector>

#include "decompose/subvolumes.h"
#include "writers/block_totals.h"
#include "writers/local_numbers.h"
#include "writers/pass_output.h"

namespace morv {

struct GeometryBuffers {
  std::vector<float> coord;       // x, y, z of the sub-volume's nodes in local order
  std::vector<uint32_t> connect;  // local node numbers from 0, element after element
};

// Fills the buffers of sub-volume v (sized here; false after
// "can not allocate memory(m_subvolume_connect).\n"). `nodes_trans` must
// hold the sub-volume's local numbering (LocalNumbers::set). A block after
// the first numbers its nodes after those of the blocks before.
[[nodiscard]] bool set_geom(const PassOutput& out, const BlockTotals& totals, const SubVolume& v,
                            const LocalNumbers& nodes_trans, GeometryBuffers& buffers);

// The same into room the caller has: 3 × v.nodes coordinates at `coord`,
// v.conns local node numbers at `connect`.
void fill_geom(const PassOutput& out, const BlockTotals& totals, const SubVolume& v, const LocalNumbers& nodes_trans,
               float* coord, uint32_t* connect);

// Writes the coordinate and the connectivity file of sub-volume v (layout
// 0). A sub-volume without nodes gets two empty files. A block after the
// first appends to both. False after its message.
[[nodiscard]] bool write_geom(const PassOutput& out, const BlockTotals& totals, const SubVolume& v,
                              const LocalNumbers& nodes_trans, GeometryBuffers& buffers);

}  // namespace morv
