#pragma once
// --svg: the segments as an SVG drawing (SvgText, drawing/SvgText.h); with --with-lines the
// averaged lines, clipped to the picture, beneath them.
#include <string>
#include <string_view>

#include "cli/Outputs.h"

namespace daljice {

// The row's writer: SvgText of the run's VectorDrawing.
std::string SvgOutput(const OutputContext& context, std::string_view name);

}  // namespace daljice
