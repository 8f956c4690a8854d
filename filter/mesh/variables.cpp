/*
 * Sums the vector lengths before a component: with lengths 3, 1, 2, component 2 starts at kind 4.
 */
#include "mesh/variables.h"

namespace morv {

KindRange Variables::component_kinds(int64_t c) const {
  if (c < 0 || c >= m_ncomponents) return {0, m_nkinds};
  int64_t first = 0;
  for (int64_t i = 0; i < c; ++i) first += m_veclens[i];
  return {first, m_veclens[c]};
}

}  // namespace morv
