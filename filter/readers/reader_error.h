// The line the PLOT3D and VTK readers end a read with when their input
// cannot go on: after it the reader writes nothing more, and its Reader
// method gives false.
#pragma once

namespace morv {

// Writes " ##!! Error: <text>. !!## | Aborting at line <line> in <source>.\n"
// to the error log and gives false. `line` and `source` are part of the
// text users' scripts look for: each call site keeps the ones it has always
// given.
bool reader_error(const char* text, int line, const char* source);

}  // namespace morv
