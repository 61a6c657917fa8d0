#pragma once
// --dxf: the segments as a DXF drawing for CAD programs, in the plain R12 form (AC1009) every DXF
// reader takes: a header, the tables of one line type and two layers, and one LINE entity per
// segment on layer SEGMENTS (colour 7, black or white by the background); with --with-lines each
// averaged line clipped to the picture on layer LINES (colour 8, grey).
//
// CAD's Y axis points up, a picture's rows down: a pixel centre (x, y) becomes
// (x * scale, (height - 1 - y) * scale), so the drawing stands upright with the centre of the
// bottom-left pixel at the origin. `scale` is drawing units per pixel (--scale); the header states
// the units ($INSUNITS, --units) and the extents.
#include <optional>
#include <string>
#include <string_view>

#include "cli/Outputs.h"
#include "cli/VectorDrawing.h"

namespace daljice {

inline constexpr std::string_view kDxfSegmentLayer = "SEGMENTS";
inline constexpr std::string_view kDxfLineLayer = "LINES";

// The units by their --units names: "unitless", "in", "ft", "mm", "cm", "m"; nothing for another.
std::optional<DxfUnits> DxfUnitsNamed(std::string_view name);
// Those names for help texts: "unitless, in, ft, mm, cm or m".
std::string DxfUnitNames();

std::string DxfText(const VectorDrawing& drawing, double scale, DxfUnits units);

// The row's writer: DxfText of the run's VectorDrawing with the scale and units of the options.
std::string DxfOutput(const OutputContext& context, std::string_view name);

}  // namespace daljice
