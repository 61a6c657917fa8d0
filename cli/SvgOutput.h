#pragma once
// --svg: the segments as an SVG drawing, for a browser or a vector editor. The picture's size is
// the viewBox, one user unit a pixel; each segment is a <line> between its real ends in pixel
// coordinates, black, one pixel wide with round caps, in the group "segments"; with --with-lines
// each averaged line, clipped to the picture, is a thin grey <line> in the group "lines" beneath
// them. Coordinates are written as the JSON gives them (pixel centres at whole numbers); one
// translation by half a pixel puts them on the centres of the rendered pixels.
#include <string>
#include <string_view>

#include "cli/Outputs.h"
#include "cli/VectorDrawing.h"

namespace daljice {

std::string SvgText(const VectorDrawing& drawing);

// The row's writer: SvgText of the run's VectorDrawing.
std::string SvgOutput(const OutputContext& context, std::string_view name);

}  // namespace daljice
