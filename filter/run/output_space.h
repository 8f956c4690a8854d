// Room on the output file system for what a pass will write.
#pragma once

#include <string>

#include "writers/layouts.h"

// False after a line naming both figures when the file system of `dir`
// has fewer free inodes or less free space than the plan needs. A file
// system that does not tell is taken to have room.
bool output_fits(const std::string& dir, const OutputPlan& plan);
