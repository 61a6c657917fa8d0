#pragma once
// The drawing mode, by one of two engines. Unless a pass count or a pair distance is chosen, the
// stroke engine (`strokes`, strokes/Strokes.h) reads the straight strokes from the picture's ink.
// The older pass engine, described here, is the recognition run repeated over what earlier runs
// left unexplained, and the listed segments refined onto their lines. For line drawings (floor plans, sketches, scans),
// whose many strokes of different lengths and directions one run cannot all list: a run keeps
// only the directions and offsets that stand out against all pairs of the picture, so the strong
// walls hide the short and the oblique strokes. Taking out the points the listed segments explain
// and running again lets the next strongest stand out.
//
// Each pass is one RecognitionRun over the shown picture with the points still unexplained as its
// black pixels (every other pixel as it was, an exactly black one made kNearBlack), so every
// threshold is measured against the remaining points only. The lists gather all passes: Memo1 and
// Memo2 get each pass's lines in turn, and the front end is told of each listed segment with its
// line's index in the gathered line list. The picture shows the last pass's marks.
#include <vector>

#include "recognition/RecognitionRun.h"
#include "drawing/Merge.h"
#include "drawing/Refine.h"
#include "strokes/Strokes.h"

namespace daljice {

struct DrawingOptions {
  RunOptions run;           // for every pass; its point rule picks the points once, before the first
  int passes = 1;           // at most this many runs; fewer when a pass lists nothing new
  MergeRules merge;         // the merging of the refined segments (MergeOverlapping)
  // A refined segment is cut where its points leave a gap longer than this (SplitAtGaps): the
  // trace's search square bridges short gaps, which a dashed stroke means.
  double splitGap = 3;
  // The stroke engine (strokes/Strokes.h) in place of the passes: `stroke` says how; `run`'s
  // point rule and `passes` are not used.
  bool strokes = false;
  StrokeOptions stroke;
  // When set, the stroke engine reads this plane, and takes it over, instead of the shown picture
  // (which may then be empty): a large picture decoded straight into its greys (GreyPlane.h).
  GreyPlane* grey = nullptr;
};

struct DrawnLine {
  double a, b;  // the averaged line as its pass found it
  long long votes;
  int pass;     // from 1
};

struct DrawnSegment {
  Segment raw;          // as listed; raw.line is the index in DrawingResult::lines, from 1
  int pass;             // from 1
  RealSegment onLine;   // its ends on the line fitted to its supporting points (FittedEnds)
};

struct DrawingResult {
  std::vector<DrawnLine> lines;
  std::vector<DrawnSegment> segments;
  // The segments' on-line forms cut at the gaps of their points (SplitAtGaps, against every point
  // of the first pass), then those lying on each other merged (MergeOverlapping), in the order of
  // their first members.
  std::vector<RealSegment> refined;
  // Under the stroke engine, each refined segment's stroke width across (pixels); else empty.
  std::vector<double> widths;
  int passes = 0;            // passes run
  bool strokes = false;      // the stroke engine ran: `points` are its ink pixels
  int inkLevel = 0;          // the stroke engine's ink level
  long long points = 0;      // points of the first pass
  long long pairs = 0;       // pairs counted over all passes
  StageTimings timings;      // summed over the passes; refining included in tracing
  StrokeTimings strokeTimings;  // the stroke engine's own steps, when it ran
  // The stroke engine's circles and arcs, when it was asked for them (StrokeOptions::arcs).
  bool arcsListed = false;
  std::vector<StrokeArc> arcs;
  std::vector<StrokeCircle> circles;
};

// Runs the passes; an error in a pass stops there, with what earlier passes found kept in
// `result` (given by the caller so that it survives the exception).
void DrawingRun(RunWindow& window, WorkingTables& tables, const DrawingOptions& options, DrawingResult& result);

// The stroke engine over the shown picture, its segments given as a drawing run's: each segment
// a line of its own (pass 1) and listed, rounded, in both lists; the refined segments as found.
// The picture is left as it was; the caption ends as "Program", as a plain run's. The MinLength
// field is the engine's shortest segment. With `grey` the engine reads that plane, left empty,
// in place of the shown picture.
void StrokeRun(RunWindow& window, const StrokeOptions& options, DrawingResult& result, GreyPlane* grey = nullptr);

// Whether a segment explains a point: the point lies in its band (InBand, LineGeometry.h): within
// `width` of its line and, along it, within `width` of its ends; for a segment of zero length,
// within `width` of its point. Explained points are left out of the following passes.
bool Explains(const RealSegment& segment, Point p, double width);

}  // namespace daljice
