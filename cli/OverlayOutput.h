#pragma once
// --overlay: the original picture with the found segments drawn over it (DrawOverlay).
#include <string>
#include <string_view>

#include "cli/Outputs.h"

namespace daljice {

// DrawOverlay of the run's picture as loaded, as PNG or BMP by the name (as --marked). A drawing
// run's dozens of lines would hide its strokes: it gets its refined segments only.
std::string OverlayOutput(const OutputContext& context, std::string_view name);

}  // namespace daljice
