// Assignment of every element to one sub-volume.
#pragma once

#include "conversion_state.h"

// Structured grids (3-D, or 2-D when Fparam.ndim is 2): fills m_elem_leaf,
// m_elems_per_subvolume, the element lists and m_cell_origin. 0 or 255.
int distribution_structure(FilterContext& ctx);

// Unstructured meshes, single or mixed element types. 0 or 255.
int distribution_unstructure(FilterContext& ctx);

// Gives a structured grid's elements and components the values an AVS UCD
// mesh would carry. Always 0.
int set_etc(FilterContext& ctx);
