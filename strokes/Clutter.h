#pragma once
// Straight-looking strokes that are no lines: the stems and bars of letters and digits.
//
// A letter is a small patch of ink of its own, and its straight strokes explain only part of it
// (the rest is curves and pieces too short to list), while a short line, a dash or a small square
// is all explained by its segments. So a segment is left out when the 8-connected patch of ink
// it lies on fits in a square of StrokeOptions::textSize and the segments on that patch cover
// less than four fifths of its ink (each segment covering its length times its width, the ink
// counted in pixels of full darkness, so an anti-aliased stroke's half-dark pixels count half).
#include <vector>

#include "strokes/Ink.h"
#include "strokes/Strokes.h"

namespace daljice {

void DropLetters(std::vector<StrokeSegment>& segments, const InkMap& ink, const StrokeOptions& options);

}  // namespace daljice
