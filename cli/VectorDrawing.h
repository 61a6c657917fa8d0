#pragma once
// What the vector formats (SvgOutput.h, DxfOutput.h) draw of one picture's run, in the picture's
// pixel coordinates (x the column, y the row downwards, pixel centres at whole numbers): its size,
// the segments of the result at their real ends, and, when asked for, each averaged line clipped
// to the picture's pixel centres.
#include <string>
#include <vector>

#include "cli/Outputs.h"
#include "drawing/Refine.h"

namespace daljice {

struct VectorDrawing {
  int width = 0, height = 0;
  std::vector<RealSegment> segments;  // PictureRun::Segments: as JSON "segments" holds them
  std::vector<RealSegment> lines;     // the averaged lines across the picture; empty unless asked
};

VectorDrawing VectorDrawingOf(const OutputContext& context);

// The line (a, b) of the coefficient list clipped to 0..width-1 x 0..height-1; none when it
// passes beside the picture. Runs in the line's direction (cos a, -sin a).
std::vector<RealSegment> ClippedLine(double a, double b, int width, int height);

// The shortest decimal text that reads back as `value` exactly ("184", "30.5", "-0.1");
// "0" for negative zero.
std::string NumberText(double value);

}  // namespace daljice
