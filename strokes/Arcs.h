#pragma once
// The circles and circular arcs of a drawing, found from the straight pieces its curves give.
//
// The engine cuts a curve into short straight pieces wherever its centres stray from a straight
// line (Pieces.h), so a curve is a chain of pieces end to end that turn the same way. Such chains
// are followed from piece to piece (ends within four pixels and half the stroke's width, turning
// at most 100 degrees, always the same way), taking a piece on while one circle fitted to the
// ends and middles of all (algebraically) stays within the straightness (plus half a pixel and a
// quarter of the stroke's width) of each. A chain that bends more than 20 degrees and bows more
// than the straightness from its chord is a curve. Its circle is then measured on the ink itself:
// across the stroke at every pixel along it, the centre of the run of ink there (weighted by
// darkness squared, as the runs of the lines are) and the circle of least squared distances to
// those centres (Gauss-Newton from the algebraic one). It is an arc when the ink is there at nine
// in ten of those places and the centres lie within the straightness of its circle.
//
// Arcs on one circle (centres and radii within a pixel and 2 % of the radius) join when the gap
// between them is ink for four fifths of its length and at most four pixels and four stroke widths
// long, as pieces of a line cut by a crossing stroke do: a dashed circle stays dashed. An arc
// whose gap round the circle is such a gap is a circle.
//
// An ellipse or a free curve (a spline) comes out as a few arcs end to end, each within the
// straightness of its ink, where it gave chords before: the fewer pieces a CAD program's arc
// fitting gives, not the ellipse itself.
//
// The listed segments that lie all along a found arc (every pixel within the straightness and
// half the stroke's width of it, within its angles) are its chords and are left out.
#include <span>
#include <vector>

#include "strokes/Ink.h"
#include "strokes/Strokes.h"

namespace daljice {

// Finds the arcs and circles among `segments` and `shortOnes` (pieces too short to list, Joining.h),
// and takes the chords of those found out of `segments`.
void FindArcs(std::vector<StrokeSegment>& segments, std::span<const StrokeSegment> shortOnes, const InkMap& ink,
              const StrokeOptions& options, std::vector<StrokeArc>& arcs, std::vector<StrokeCircle>& circles);

}  // namespace daljice
