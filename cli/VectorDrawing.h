#pragma once
// The VectorDrawing (drawing/VectorDrawing.h) of one picture's run, as --svg and --dxf draw it:
// the segments of the result, and with --with-lines the run's averaged lines.
#include "cli/Outputs.h"
#include "drawing/VectorDrawing.h"

namespace daljice {

VectorDrawing VectorDrawingOf(const OutputContext& context);

}  // namespace daljice
