// The VTK benchmarks' data set: a binary VTK legacy unstructured grid of
// cells^3 hexahedra on a (cells + 1)^3 lattice of float points, with three
// float point arrays: the scalars "pressure", the vectors "velocity" and the
// field array "temperature".
#pragma once

#include <string>

// False when VTK's writer fails.
bool write_hexahedra(const std::string& path, int cells);
