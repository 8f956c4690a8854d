// What the writers of a pass read: the mesh, its variables and its
// decomposition, and where and how the output goes.
#pragma once

#include <cstdint>
#include <functional>

#include "decompose/decomposition.h"
#include "mesh/mesh.h"
#include "mesh/variables.h"
#include "writers/output_names.h"

namespace morv {

struct PassOutput {
  const Mesh& mesh;
  const Variables& variables;
  const Decomposition& dec;
  OutputNames names;
  int64_t component = -1;  // negative: every variable
  int8_t file_type = 0;    // the layout
  int64_t out_num = 0;     // layout 1: the number of group files
  int64_t start_step = 0;
  int64_t end_step = 0;
  // Told, now and then, how many sub-volumes of a step are written; may be
  // empty.
  std::function<void(int64_t done, int64_t total)> progress;
  // Where the index file is written: a descriptor of its part name that
  // the run holds open and locked (on the process that writes it).
  int index_part_fd = -1;
};

}  // namespace morv
