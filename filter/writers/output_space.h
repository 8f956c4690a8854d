// Room on the output file system for what a pass, or the element-type
// split, will write.
#pragma once

#include <string>

#include "writers/layouts.h"

namespace morv {

// False after a line naming both figures when the file system of `dir`
// has fewer free inodes or fewer free blocks than the plan needs: its
// bytes in whole blocks, and a block more per file for the part of a
// block it may end in. A file system that does not tell is taken to have
// room.
bool output_fits(const std::string& dir, const OutputPlan& plan);

}  // namespace morv
