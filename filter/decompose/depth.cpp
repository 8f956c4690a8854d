#include "decompose/depth.h"

namespace morv {

int64_t choose_depth(const FilterParam& param, int64_t nelements) {
  int64_t n_layer = param.n_layer;
  if (!param.n_layer_set && param.elem_ave >= 1) {
    int64_t volumes = 1;
    for (int64_t layer = 0; layer <= 8; ++layer, volumes *= 8) {
      if (nelements / volumes <= param.elem_ave) {
        n_layer = layer;
        break;
      }
    }
  }
  // A negative depth would give a tree of no nodes; the tree of one
  // sub-volume is what it asks for.
  return n_layer < 0 ? 0 : n_layer;
}

int32_t subvolume_count(int64_t n_layer) {
  int32_t volumes = 1;
  for (int64_t layer = 0; layer < n_layer; ++layer) volumes *= 8;
  return volumes;
}

}  // namespace morv
