#pragma once
// A VectorDrawing as a DXF drawing for CAD programs, in the plain R12 form (AC1009) every DXF
// reader takes: a header, the tables of one line type and two layers, and one LINE entity per
// segment on layer SEGMENTS (colour 7, black or white by the background); each line of the
// drawing, if any, on layer LINES (colour 8, grey), written before the segments.
//
// CAD's Y axis points up, a picture's rows down: a pixel centre (x, y) becomes
// (x * scale, (height - 1 - y) * scale), so the drawing stands upright with the centre of the
// bottom-left pixel at the origin. `scale` is drawing units per pixel; the header states the
// units ($INSUNITS) and the extents ($EXTMIN, $EXTMAX: the box of the segments and lines drawn,
// or the picture's when there are none, so a CAD program opens zoomed to the drawing). Numbers are written as NumberText writes them.
#include <string>
#include <string_view>

#include "drawing/VectorDrawing.h"

namespace daljice {

// DXF drawing units, by their $INSUNITS codes.
enum class DxfUnits { Unitless = 0, Inches = 1, Feet = 2, Millimetres = 4, Centimetres = 5, Metres = 6 };

inline constexpr std::string_view kDxfSegmentLayer = "SEGMENTS";
inline constexpr std::string_view kDxfLineLayer = "LINES";
// The stroke engine's circles and arcs, when asked for: CIRCLE and ARC entities (colour 7), after
// the segments; the layer is in the table only when there is one.
inline constexpr std::string_view kDxfArcLayer = "ARCS";

// The whole file: group code and value pairs, each on a line ending in "\n", ending with EOF.
std::string DxfText(const VectorDrawing& drawing, double scale = 1, DxfUnits units = DxfUnits::Unitless);

}  // namespace daljice
