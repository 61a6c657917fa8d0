#pragma once
// What a drawing's vector files say of each stroke beyond its ends: its pen (a width class among
// the drawing's own widths) and its ink's colour, for the layers of a DXF drawing and the
// stroke widths of an SVG one.
//
// Width classes are the drawing's own pens: its segments' widths in order, cut at the two
// largest steps from one width to the next where the wider is at least 1.3 times the narrower
// (widths under half a pixel as half a pixel). Below the lower cut THIN, above the upper THICK,
// between MEDIUM; with one such step THIN and THICK, with none all THIN. A plan's 1 px
// dimension lines, 3 px partitions and 5 px walls fall in one class each, however a scan's blur
// widens them all.
//
// A segment's ink is the median, channel by channel, of the darkest pixel within a pixel of its
// centre line, a pixel at a time along it. An ink is a colour when its channels lie at least 60
// apart and the widest is at least a third above the narrowest; else it is BLACK (black, grey
// and a neutral scan's ink). A colour goes by its hue to the nearest of RED, YELLOW, GREEN, CYAN,
// BLUE and MAGENTA, with the DXF colour numbers 1 to 6.
#include <span>
#include <string_view>
#include <vector>

#include "drawing/Refine.h"
#include "surface/Colour.h"
#include "surface/Picture.h"

namespace daljice {

enum class Pen { Thin, Medium, Thick };

struct PenClass {
  Pen pen;
  std::string_view layer;
  int colour;         // DXF colour number of its layer
  double lineWeight;  // mm, as a CAD program's line weights go
};
const PenClass& PenClassOf(Pen pen);

// Each width's class among `widths` (the widths of all a drawing's segments).
std::vector<Pen> PensOf(std::span<const double> widths);

struct InkClass {
  std::string_view layer;  // "BLACK", "RED", ...
  int colour;              // DXF colour number
};

// The ink of a segment drawn on `picture`, and the class it goes to.
Colour InkOf(const Picture& picture, const RealSegment& segment);
const InkClass& InkClassOf(Colour ink);
bool IsBlackInk(const InkClass& ink);

}  // namespace daljice
