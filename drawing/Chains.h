#pragma once
// Segments that meet end to end as one polyline: a room's outline, a frame, a hole's square.
//
// Two segments are linked where an end of each lies on exactly the same point (the stroke
// engine gives the ends of a corner one point, Junctions.h) and no third end lies there: at a
// point of three or more ends (a Y, a T whose bar was cut) every chain stops. A chain is the
// longest run of linked segments; it is closed when it comes back to its first point. Single
// segments are no chain.
#include <span>
#include <vector>

#include "drawing/Refine.h"

namespace daljice {

struct ChainPoint {
  double x, y;
};

struct Chain {
  std::vector<ChainPoint> points;  // in order; a closed chain's first point is not repeated
  std::vector<std::size_t> segments;  // the indices of its segments, in the same order
  bool closed = false;
};

// The chains of `segments`, by their first segment's index.
std::vector<Chain> ChainsOf(std::span<const RealSegment> segments);

}  // namespace daljice
