#pragma once
// A VectorDrawing as an SVG drawing, for a browser or a vector editor. The picture's size is the
// viewBox, one user unit a pixel; each segment is a <line> between its real ends in pixel
// coordinates, black, one pixel wide with round caps, in the group "segments"; each line of the
// drawing, if any, is a thin grey <line> in the group "lines" beneath them. Coordinates are written
// as the JSON gives them (pixel centres at whole numbers, NumberText); one translation by half a
// pixel puts them on the centres of the rendered pixels.
#include <string>

#include "drawing/VectorDrawing.h"

namespace daljice {

// The whole file, UTF-8, each element on a line of its own ending in "\n".
std::string SvgText(const VectorDrawing& drawing);

}  // namespace daljice
