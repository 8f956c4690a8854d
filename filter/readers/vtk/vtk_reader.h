// VTK legacy files of every dataset type, read through VTK. Structured
// points, rectilinear grids and structured grids become structured grids;
// polygonal data and unstructured grids become a mesh of one element type
// per pass, every cell corner a node of its own. Every point-data and
// cell-data array becomes float32 kinds, the cell data averaged onto the
// nodes.
//
// The files: param.in_dir + "/" + param.field_file for every step, or else
// in_dir + "/" + in_prefix + the step as "%06d" + "." + in_suffix.
#pragma once

#include <memory>

#include "mesh/parameters.h"
#include "readers/reader.h"

namespace morv {

// A reader of the data set that `param` names. It keeps `param` for its
// lifetime.
std::unique_ptr<Reader> make_vtk_reader(const FilterParam& param);

}  // namespace morv
