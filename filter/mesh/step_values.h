// What every unstructured step reader does once a step's values are
// loaded: element values averaged onto the nodes, and the value ranges.
#pragma once

#include <cstdint>

#include "mesh/mesh.h"
#include "mesh/variables.h"

namespace morv {

// For every node n and element kind k: m_values[n*m_nkinds + m_nnodekinds + k]
// becomes the mean of kind k over the elements that the incidence lists
// (m_elem_in_node_*) give for n, leaving out a value that equals the null
// value of a kind whose null flag is set; the kind's null value when no
// value is left. `elem_values` is element-major: e*m_nelemkinds + k. The sum
// and the division are made in double precision, in incidence-list order,
// and rounded once to float32, so the result does not depend on threads.
void average_element_values(const Mesh& mesh, Variables& variables, const float* elem_values);

// The range of every kind over all nodes for the step at `step_offset`
// (step - start_step): kinds with a null flag leave their null values out
// and start from -/+3.40282347e+38; the others start at node 0. Copies each
// kind's null flag and value to mt_nullflag and mt_nulldata.
void set_step_value_ranges(int64_t nnodes, Variables& variables, int64_t step_offset);

// Sizes and zeroes what the step readers fill: m_value_min, m_value_max,
// mt_nulldata and mt_nullflag (m_nsteps * m_nkinds entries each) and
// m_values (m_nnodes * m_nkinds). False after the allocation message.
[[nodiscard]] bool allocate_step_arrays(const Mesh& mesh, Variables& variables);

}  // namespace morv
