// VTK's own messages, routed to the run log and the error log instead of
// standard error.
#pragma once

#include <cstdint>

namespace morv {

// Sends every VTK error and every warning that no object issued (the legacy
// readers' word for unreadable data) to the error log, the other warnings
// and texts to the run log, from the first call on, for the rest of the
// process.
void route_vtk_messages();

// The number of those errors so far: an operation failed when the count
// grew while it ran.
int64_t vtk_error_count();

}  // namespace morv
