// The variables of a conversion pass: the components and their scalar
// kinds, the values of the current step and the value range of every kind
// in every step.
#pragma once

#include <cstdint>
#include <vector>

#include "mesh/element_types.h"

namespace morv {

// The kinds of one component: `count` kinds from `first` on.
struct KindRange {
  int64_t first;
  int64_t count;
};

struct Variables {
  int32_t m_nnodecomponents = 0;
  int32_t m_nnodekinds = 0;
  int32_t m_nelemcomponents = 0;
  int32_t m_nelemkinds = 0;
  int32_t m_ncomponents = 0;  // node components, then element components
  int32_t m_nkinds = 0;       // the sum of the vector lengths
  std::vector<Text16> m_names;
  std::vector<Text16> m_units;
  std::vector<int32_t> m_veclens;    // per component
  std::vector<int32_t> m_nullflags;  // per kind
  std::vector<float> m_nulldatas;    // per kind

  std::vector<float> m_values;  // the current step, node-major: node * m_nkinds + kind

  // Per step offset (step - start_step) and kind: at offset * m_nkinds + kind.
  int32_t m_nsteps = 0;
  std::vector<float> m_value_min;
  std::vector<float> m_value_max;
  std::vector<float> mt_nulldata;
  std::vector<int32_t> mt_nullflag;

  // The kinds of component c: after the kinds of the components before it,
  // m_veclens[c] of them. All kinds when c is negative or names no
  // component.
  KindRange component_kinds(int64_t c) const;
};

}  // namespace morv
