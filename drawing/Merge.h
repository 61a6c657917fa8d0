#pragma once
// The merging of refined segments that lie on each other, with its rules and their defaults.
#include <vector>

#include "drawing/LineGeometry.h"

namespace daljice {

// When two segments lie on each other: directions within `angleDegrees`, the shorter one's ends
// within `distance` pixels of the longer one's line, and overlapping or apart along it by at most
// `gap` pixels (pieces of one stroke that a pass split at a small gap). The defaults are the
// drawing mode's.
struct MergeRules {
  double angleDegrees = 3;
  double distance = 2;
  double gap = 2;
};

// Merges the segments that lie on each other by `rules`. A merged segment lies on the longer one's
// line and spans the feet of all four ends. Repeats until no two segments merge; the survivors
// keep the order of their first members.
std::vector<RealSegment> MergeOverlapping(std::vector<RealSegment> segments, const MergeRules& rules = {});

}  // namespace daljice
