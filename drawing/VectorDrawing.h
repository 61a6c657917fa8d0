#pragma once
// What the vector drawings (SvgText.h, DxfText.h) show of one picture's result, in the picture's
// pixel coordinates (x the column, y the row downwards, pixel centres at whole numbers): its size,
// the segments of the result at their real ends, and, when asked for, each averaged line clipped
// to the picture's pixel centres. razpoznaj --svg/--dxf and the window's "Shrani" build one and
// turn it into a file's bytes through the same writers.
#include <span>
#include <string>
#include <vector>

#include "drawing/LineGeometry.h"
#include "drawing/Overlay.h"
#include "drawing/Chains.h"
#include "drawing/Refine.h"
#include "surface/Colour.h"
#include "surface/Picture.h"
#include "strokes/Strokes.h"

namespace daljice {

struct VectorDrawing {
  int width = 0, height = 0;
  std::vector<RealSegment> segments;  // the result's segments, as JSON "segments" holds them
  std::vector<RealSegment> lines;     // the averaged lines across the picture; empty unless asked
  // Of the stroke engine's segments, each one's stroke width (pixels) and ink colour, in their
  // order; empty for other results (Inks.h).
  std::vector<double> widths;
  std::vector<Colour> inks;
  // With --polylines: the chains of the segments (Chains.h), each drawn as one polyline in
  // place of its segments.
  bool polylines = false;
  std::vector<Chain> chains;
  std::vector<StrokeArc> arcs;        // the stroke engine's, when it was asked for them
  std::vector<StrokeCircle> circles;
};

// A drawing of `segments` over a width x height picture, with each of `lines` clipped to it
// (ClippedLine), in their order; a line beside the picture is left out.
VectorDrawing MakeVectorDrawing(int width, int height, std::vector<RealSegment> segments,
                                std::span<const OverlayLine> lines = {});

// The stroke engine's `widths` of the drawing's segments, and their inks read from `picture`;
// left as it is when they are not one per segment.
void AddStrokes(VectorDrawing& drawing, const std::vector<double>& widths, const Picture& picture);

// A traced segment, whose ends are pixels, as a segment of real ends.
RealSegment RealSegmentOf(const Segment& segment);

// The line (a, b) of the coefficient list clipped to 0..width-1 x 0..height-1; none when it
// passes beside the picture. Runs in the line's direction (cos a, -sin a).
std::vector<RealSegment> ClippedLine(double a, double b, int width, int height);

// The shortest decimal text that reads back as `value` exactly ("184", "30.5", "-0.1");
// "0" for negative zero.
std::string NumberText(double value);

}  // namespace daljice
