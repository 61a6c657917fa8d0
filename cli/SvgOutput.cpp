/*
 * Builds the run's drawing, then its SVG text; the name goes unused.
 */
#include "cli/SvgOutput.h"

#include "cli/VectorDrawing.h"
#include "drawing/SvgText.h"

namespace daljice {

std::string SvgOutput(const OutputContext& context, std::string_view) { return SvgText(VectorDrawingOf(context)); }

}  // namespace daljice
