#pragma once
// One half of the stroke engine: the straight pieces of the strokes that run nearer one axis.
//
// For the strokes nearer the horizontal every column is cut into runs of ink (Lanes::Columns);
// for those nearer the vertical every row (Lanes::Rows). A run longer than a stroke may be wide
// across (StrokeOptions::maxWidth, widened for a stroke at 45 degrees) belongs to a stroke
// along the lane or to a solid fill, and links nothing. Two runs of neighbouring lanes are linked
// when they touch (8-connected) and neither touches another run there, so a chain follows one
// stroke and stops where strokes meet or cross. A chain is cut where its centres stray more than
// StrokeOptions::straightness from the line between its ends, again and again (the
// Douglas-Peucker rule), and a line is fitted to each piece. Pieces steeper than 46 degrees to
// their half's axis are the other half's and are left out here.
#include <memory_resource>
#include <vector>

#include "strokes/Geometry.h"
#include "strokes/Ink.h"
#include "strokes/Strokes.h"

namespace daljice {

enum class Lanes { Columns, Rows };

struct Piece {
  Moments centres;          // the centres of its runs
  double x0, y0, x1, y1;    // its ends: its first and last centres' feet on its line
  double width;             // across the stroke
  double sagitta;           // how far its centres bow from a straight line, at its middle
  bool free0, free1;        // each end is where its chain ends, not a cut where the chain bends
};

// The pieces come from `piecesMemory`; the runs and links from a block of the call's own.
std::pmr::vector<Piece> FindPieces(const InkMap& ink, Lanes lanes, const StrokeOptions& options,
                                   std::pmr::memory_resource* piecesMemory);

// The longest run a stroke of `maxWidth` across gives in a lane: at 46 degrees to the lanes.
int LongestRun(int maxWidth);

}  // namespace daljice
