// VTK 9.1's legacy readers trust a file's counts and its ends: a cell list
// whose cell sizes disagree with its length makes them read past their
// buffer, and a section that ends early, or holds a word where a number
// belongs, makes them read on through the stream they have just closed.
// So a file is walked first the way those readers read it, with the same
// stream operations, and VTK reads only a file whose every section is
// complete, whose counts the file backs and whose cell lists add up.
#pragma once

#include <string>

namespace morv {

// True when VTK's legacy readers can read the file at `path` to its end:
// the header, a dataset of one of the five types, and every section of its
// geometry, cells and attributes complete. False after an error line
// naming the file, the first thing that is wrong and where it is.
bool check_vtk_legacy_file(const std::string& path);

}  // namespace morv
