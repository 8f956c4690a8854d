// Layout 1: the sub-volumes are dealt to the file_number group files like
// cards: the first (N mod G) groups hold one more, and each group a
// contiguous range in sub-volume order. A group file opens with the first
// and the last sub-volume of its range, holds the connectivity and then
// the coordinates of each of its sub-volumes with nodes, and then one
// record of its sub-volumes per step, in step order.
#pragma once

#include <cstdint>

#include "writers/layout_description.h"

namespace morv {

// Group g (from 0) of the figures' out_num groups: its sub-volumes first to
// last (from 0, inclusive), and what its geometry part takes. A group past
// the sub-volumes holds none: a range that ends before it starts.
struct GroupPlace {
  int32_t first;
  int32_t last;
  int64_t geometry_bytes;  // the two-number header, then connectivity and coordinates
  int64_t nodes;           // of all its sub-volumes: the values of a step take 4 bytes per node and value
};

GroupPlace group_place(const LayoutFigures& figures, const SubVolumeCounts& counts, int64_t g);

// The group (from 0) that holds sub-volume s.
int64_t group_of(const LayoutFigures& figures, int32_t s);

// Where the values of sub-volume s, one of `group`, start at `step` in its
// group file, with `per_node` values per node.
int64_t group_value_at(const LayoutFigures& figures, const SubVolumeCounts& counts, const GroupPlace& group,
                       int64_t step, int32_t s, int64_t per_node);

}  // namespace morv
