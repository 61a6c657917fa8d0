#pragma once
// The picture of a result: the original picture with each averaged line drawn thin in grey where it
// crosses the picture, and each listed segment drawn over it in green, a colour the recognition
// never paints. The grey line leaves black pixels alone, so points a line missed stay visible.
// razpoznaj --overlay writes it and the window shows it; a drawing run's result is drawn with its
// refined segments only, since its dozens of lines across the picture would hide its strokes.
#include <vector>

#include "drawing/LineGeometry.h"
#include "recognition/RunWindow.h"
#include "recognition/Tables.h"
#include "surface/Picture.h"

namespace daljice {

inline constexpr Colour kOverlayGreen = 0x0000FF00;
inline constexpr Colour kOverlayGrey = 0x00A0A0A0;

struct OverlayLine {
  double inclination;  // degrees, counter-clockwise on screen, 0 horizontal
  double offset;       // >= 0: row where it crosses column 0; < 0: minus the column where it crosses row 0
};

// The averaged lines of a run's line list, in its order.
std::vector<OverlayLine> OverlayLinesOf(const WorkingTables& tables);

Picture DrawOverlay(const Picture& original, const std::vector<OverlayLine>& lines,
                    const std::vector<Segment>& segments);
// The same with segments of real ends (refined ones), each drawn between its ends rounded to the
// nearest pixels.
Picture DrawOverlay(const Picture& original, const std::vector<OverlayLine>& lines,
                    const std::vector<RealSegment>& segments);
// The stroke engine's segments each at its stroke's width: every pixel within half the width
// (at least half a pixel) of the segment, so a wall shows as wide as it is drawn.
Picture DrawOverlay(const Picture& original, const std::vector<RealSegment>& segments,
                    const std::vector<double>& widths);

}  // namespace daljice
