#pragma once
// A dashed line's pieces too short to list on their own: the dots of a dot-dash line, and the
// shorter dash a dashed line often ends in.
//
// Beyond each end of a listed segment the darkness along the segment's line is read
// (StrokeDarkness) for twice StrokeOptions::minLength: first the segment's own ink, then paper,
// then perhaps a short stretch of ink and paper again. Such a stretch is listed as a segment on
// the line when
//  - it begins within minLength of the segment's end, ends in paper before twice that, and is
//    shorter than minLength, so that nothing listed lies on it;
//  - it stands alone: paper all round it, one and a half pixels beyond half the stroke's width,
//    so a stroke crossing the line, or a letter, is no dot;
//  - the line goes on: more ink on the line after the stretch, within twice minLength of the
//    segment's end (a dot between two dashes), or beyond the segment's other end, past paper,
//    within minLength (the segment is a dash, and the stretch its line's last).
// The stretch's ends are where its darkness falls to half that of the segment's end, less
// CapBack (AlongLine.h), as the segments' own ends are settled (Joining.h); it is at least a
// pixel long. A dot that both dashes beside it find is listed once.
//
// A dashed line whose dashes are all shorter than minLength (short dashes, or a coarse scan of
// longer ones) has no listed segment to read beyond. Its dashes are found among the pieces too
// short to list (AddDashedLinesOfShortDashes): a row of at least four, each three pixels long or
// more and standing alone as above, one after the other along one line, is a dashed line when
//  - each dash's ends lie within the straightness (plus a quarter of the stroke's width) of the
//    line fitted to all of them, so a dashed arc, whose dashes turn, is none;
//  - the gaps between them are paper, at least a pixel and at most minLength long, the longest
//    at most twice the shortest and two pixels, as a pen's or a CAD program's pattern repeats;
//  - from its first dash to its last it is at least three times minLength long.
// Then each of its dashes is listed, its ends put on that line, but one that a listed segment
// passes through already.
#include <span>
#include <vector>

#include "strokes/Ink.h"
#include "strokes/SideBySide.h"
#include "strokes/Strokes.h"

namespace daljice {

// Adds to `segments` the dots and short last dashes of their dashed lines, the two halves of the
// list read side by side on `cores`.
void AddShortPiecesOfDashedLines(std::vector<StrokeSegment>& segments, const InkMap& ink, const StrokeOptions& options,
                                 TwoCores& cores);

// Adds to `segments` the dashes among `shortOnes` (JoinPieces' pieces too short to list) that
// make dashed lines of their own.
void AddDashedLinesOfShortDashes(std::vector<StrokeSegment>& segments, std::span<const StrokeSegment> shortOnes,
                                 const InkMap& ink, const StrokeOptions& options);

}  // namespace daljice
