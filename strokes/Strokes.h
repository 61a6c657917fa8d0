#pragma once
// The stroke engine: the straight strokes of a line drawing (floor plans, site plans, schematics,
// mechanical drawings, scans, CAD output) as segments on their centre lines.
//
// A drawing is thin dark strokes on lighter paper, so the engine reads it as strokes rather than
// as points: every stroke crosses each column (when it runs nearer the horizontal) or each row
// (nearer the vertical) in a short run of ink whose centre lies on the stroke's centre line. It
//   1. measures the paper and the ink (InkMap, Ink.h): the paper's brightness block by block,
//      the noise of the paper and the darkness of its ink, and from them the ink level, so a pale
//      scan, a grey print and a clean black drawing each get their own;
//   2. cuts every column and every row into runs of ink no longer than a stroke is wide and
//      takes each run's centre, weighted by darkness squared, to a fraction of a pixel (Pieces.h);
//   3. links the runs of neighbouring columns (rows) that touch each other alone into chains,
//      cuts each chain where it bends (a run merges with another stroke's, a corner, a curve),
//      and fits a line to each straight piece;
//   4. joins pieces of one stroke that a crossing stroke cut apart, over gaps that are ink
//      (Joining.h), never over paper: a dashed line stays dashed;
//   5. takes each free end along its line to the end of the ink, less half the stroke's width,
//      so ends fall on the centre of a corner or a round cap;
//   6. leaves out what is too short to be a stroke and the straight strokes of letters (and, when
//      asked, the chords of curves);
//   7. with StrokeOptions::arcs, lists the circles and arcs that chains of pieces turning
//      steadily make, and leaves out their chords (Arcs.h);
//   8. lists a dashed line's dots and short last dash, found on its line beyond its dashes, and
//      the dashes of a dashed line whose dashes are all too short to list, found along each
//      other (Dashes.h);
//   8. moves the ends of strokes whose ink meets onto one point: both ends of a corner to the
//      crossing of their lines, a T's stem onto its bar's centre line (Junctions.h).
// Each step reads the picture once or reads only its ink; nothing is counted per pair of points,
// so the time grows with the picture and its ink, not with their square. The column and the row
// halves of a large picture run on two threads, as do the two halves of its ink map and the joining
// beside the finding of letters; one helper thread serves them all (SideBySide.h).
//
// Coordinates are pixels: x the column from 0 at the left, y the row from 0 at the top, pixel
// centres at whole numbers.
#include <vector>

#include "surface/GreyPlane.h"
#include "surface/Picture.h"

namespace daljice {

struct StrokeOptions {
  // The widest stroke taken as a line, in pixels across it; wider ink (a solid fill) stops a
  // stroke the way a crossing does.
  int maxWidth = 8;
  // The shortest segment listed, in pixels, but for a dashed line's short pieces below.
  double minLength = 10;
  // How far a stroke's centre may stray from its segment before the segment is cut, in pixels.
  double straightness = 1.0;
  // The ink level: a pixel is ink when it is at least this much darker than its paper (0..255);
  // 0 measures it on the picture (InkMap).
  int inkLevel = 0;
  // Letters are left out: the segments on a patch of ink that fits in a square this many
  // pixels wide when they explain little of it (Clutter.h); 0 keeps them.
  int textSize = 30;
  // Curves are left out: a chain that bends the same way piece after piece, and a piece that
  // bows like a chord. Off by default: a drawing's curves are often polylines whose short edges
  // are lines of the drawing, and the chords then lie on them.
  bool dropCurves = false;
  // A dashed line's dots, and the shorter dash it may end in, are listed though shorter than
  // minLength, when they lie on the line of its dashes (Dashes.h).
  bool dashedLinesShortPieces = true;
  // Where the ink of two strokes meets, their segments' ends meet (Junctions.h); off, each end
  // stays where its own stroke's ink put it.
  bool meetAtJunctions = true;
  // Circles and circular arcs are listed as such (Arcs.h), and their chords are not listed as
  // segments. Off by default.
  bool arcs = false;
  // Threads for the steps in two parts (the column and the row half among them): 1 or 2; a
  // picture of fewer than kTwoThreadsFrom pixels (SideBySide.h) runs on one whatever is asked.
  int threads = 2;
};

struct StrokeSegment {
  double x0, y0, x1, y1;
  double width;  // the stroke's width across, in pixels
};

// Angles in degrees, counter-clockwise as seen on the picture (from +x towards its top), an arc
// running counter-clockwise from start to end: start in [0, 360), start < end < start + 360.
struct StrokeArc {
  double cx, cy, radius, start, end;
  double width;
};

struct StrokeCircle {
  double cx, cy, radius;
  double width;
};

struct StrokeTimings {
  double ink = 0, runs = 0, joining = 0, total = 0;  // milliseconds
};

struct StrokeResult {
  std::vector<StrokeSegment> segments;  // top to bottom, then left to right by first end
  std::vector<StrokeArc> arcs;          // with StrokeOptions::arcs: top to bottom by centre
  std::vector<StrokeCircle> circles;    // the same
  int inkLevel = 0;                     // the ink level used
  long long inkPixels = 0;              // pixels at least that much darker than their paper
  StrokeTimings timings;
};

// The strokes of `picture`. Never throws but std::bad_alloc.
StrokeResult FindStrokes(const Picture& picture, const StrokeOptions& options = {});
// The same strokes from the picture's grey plane (GreyPlaneOf(picture) gives it), which the engine
// takes over as its ink map: a large drawing is then held once, at a byte a pixel.
StrokeResult FindStrokes(GreyPlane&& grey, const StrokeOptions& options = {});

}  // namespace daljice
