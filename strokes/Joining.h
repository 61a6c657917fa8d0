#pragma once
// The last steps of the stroke engine: pieces of one stroke joined, ends taken to the ink's end,
// the short left out.
//
// Two pieces join when their lines agree within 5 degrees (pieces lying on each other, by their
// width over the shorter's length, if that is more: the column and the row half of a short
// oblique dash), each end of the shorter lies within the straightness (plus a tenth of the
// stroke's width) of the longer's line and of the line fitted to both, and the gap between them
// along it is at most 2 px or is ink for four fifths of its length, or for all of it but one
// pixel (a one-pixel line may step just where it crosses another), read from a pixel inside its
// ends, which lie on the pieces' own last pixels; up to six of the widest strokes' widths:
// where a dense drawing's strokes merge into bands, or a scan's crossings into blots, a line runs
// through long stretches of other ink. Between two pieces of twice the
// shortest length, ink at half the ink level will do, since a scan fades, but then no two
// samples in a row may miss: a blurred scan's halos darken the paper between two strokes the
// line crosses (a capacitor's plates). So a stroke cut by a crossing is one segment again, while
// a dashed line's gaps of paper keep its dashes apart. Longer pieces take in shorter ones first.
//
// A free end (where a chain ended, not where it was cut at a bend) is taken along its line
// to where the stroke's darkness along its line falls to half, at most two stroke widths, then
// drawn back by half the stroke's width (on a picture of soft edges, anti-aliased or scanned,
// by less: the ink level has already cut off part of the fading end): a stroke's round cap, or
// the far side of the stroke it meets at a corner, ends that far beyond its centre line's end.
#include <memory_resource>
#include <span>
#include <vector>

#include "strokes/Ink.h"
#include "strokes/Pieces.h"
#include "strokes/Strokes.h"

namespace daljice {

// The pieces of both halves, joined; those shorter than StrokeOptions::minLength, their ends
// settled all the same, go to `shortOnes` when given (a dashed line of short dashes, Dashes.h).
// The working memory comes from `memory`.
std::vector<StrokeSegment> JoinPieces(std::span<const Piece> columns, std::span<const Piece> rows, const InkMap& ink,
                                      const StrokeOptions& options, std::pmr::memory_resource* memory,
                                      std::vector<StrokeSegment>* shortOnes = nullptr);

// Each segment from its upper end (of a level one, its left), the list top to bottom, then left to
// right (then by the other end): StrokeResult's order.
void PutInListOrder(std::vector<StrokeSegment>& segments);

}  // namespace daljice
