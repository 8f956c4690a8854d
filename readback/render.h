// A picture of the sub-volumes of one step, rendered offscreen by VTK.
#pragma once

#include <cstdint>
#include <string>

#include "readback/output_set.h"
#include "readback/subvolume_data.h"

namespace morv {

struct RenderRequest {
  int32_t step = 0;
  int64_t variable = -1;  // the value to colour by; negative: the sub-volume number
  ValueLayout layout;
  std::string path;  // the PNG file
};

// Renders the mesh surface of every sub-volume coloured by its number or
// by a value, the sub-volume boxes as outlines, a colour bar and a title,
// and writes the picture as a PNG file. False after an error line, also
// when there is no display to render on (VTK here renders offscreen
// through an X server), with a line that names xvfb-run.
[[nodiscard]] bool render_png(const OutputSet& set, const RenderRequest& request);

}  // namespace morv
