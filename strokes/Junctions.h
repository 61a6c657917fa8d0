#pragma once
// Where strokes meet, their segments meet: the last step of the stroke engine.
//
// Each segment's end is looked at with the segments whose lines cross its own (more than 5
// degrees apart) near it. Where the ink of the two strokes runs on from the end to the crossing
// of their lines without a break of paper (read along the end's line, every half pixel), and
// the crossing lies within the sum of the two strokes' widths of the end:
//   - a corner (L, V, Y): the crossing lies as near the other's end: both ends go to it; three
//     or more ends that meet so go to the mean of their lines' crossings;
//   - a T: the crossing lies inside the other, further than that from its ends: the end goes to
//     it, the stem onto the bar's centre line;
//   - an X: the crossing lies inside both: nothing moves.
// An end that would move further, or over paper (a gap in the drawing, a dashed line's gap), is
// left where it is. Ends that meet get one and the same point, to the last bit, so a CAD tool
// sees one point and a list rounded to 0.01 px prints the same digits.
#include <vector>

#include "strokes/Ink.h"
#include "strokes/Strokes.h"

namespace daljice {

// Moves the ends of `segments` together where their strokes meet, and puts the list back into
// StrokeResult's order.
void MeetAtJunctions(std::vector<StrokeSegment>& segments, const InkMap& ink);

}  // namespace daljice
