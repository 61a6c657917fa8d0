#pragma once
// The refined segments in the lists' own forms, for the front ends that list them in place of the
// traced ends (a drawing run with refining on): the segment list's two lines per segment and the
// JSON coordinates.
#include <span>
#include <string>
#include <vector>

#include "drawing/Refine.h"

namespace daljice {

// Two lines per segment, as the trace lists its segments ("Z: X=30,Y=30", "K: X=184,Y= 257"),
// each end rounded to the nearest pixel (halves away from zero).
std::vector<std::string> SegmentListLines(std::span<const RealSegment> segments);

// A segment as the lists give it: its ends rounded the same way, with its line's index.
Segment ListedSegment(const RealSegment& segment, int line);

// `value` rounded to 0.01 (halves away from zero), for coordinates whose last digits only
// restate the fit's rounding: 30.000002790451816 gives 30.
double Hundredths(double value);

}  // namespace daljice
