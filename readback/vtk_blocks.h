// The sub-volumes of one step and the octree leaf boxes as VTK data sets.
#pragma once

#include <vtkMultiBlockDataSet.h>
#include <vtkPolyData.h>
#include <vtkSmartPointer.h>

#include <cstdint>
#include <string>

#include "readback/output_set.h"
#include "readback/subvolume_data.h"

namespace morv {

// The cell data array of every sub-volume piece: its number (from 1).
extern const char kSubVolumeArray[];

// The point data array of value j: "kind_j" when the files hold every kind,
// "value_j" when they hold one component, whose kinds the index does not
// name.
std::string value_array_name(const OutputSet& set, const ValueLayout& layout, int64_t j);

// One unstructured grid per sub-volume at `step`, block s for sub-volume
// s + 1, named after it; a sub-volume without nodes is an empty block.
// False after an error line.
[[nodiscard]] bool read_subvolume_blocks(const OutputSet& set, int32_t step, const ValueLayout& layout,
                                         vtkMultiBlockDataSet* blocks);

// The twelve edges of every sub-volume box of the index, with the
// sub-volume number as cell data; boxes that enclose nothing (a structured
// grid's empty sub-volume) are left out.
vtkSmartPointer<vtkPolyData> leaf_box_outlines(const IndexFileContents& index);

}  // namespace morv
