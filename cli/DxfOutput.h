#pragma once
// --dxf: the segments as a DXF drawing for CAD (DxfText, drawing/DxfText.h), --scale drawing units
// per pixel in the --units; with --with-lines the averaged lines, clipped to the picture, on
// their own layer.
#include <optional>
#include <string>
#include <string_view>

#include "cli/Outputs.h"
#include "drawing/DxfText.h"

namespace daljice {

// The units by their --units names: "unitless", "in", "ft", "mm", "cm", "m"; nothing for another.
std::optional<DxfUnits> DxfUnitsNamed(std::string_view name);
// How many of the units make an inch (25.4 for mm); 0 for unitless.
double UnitsPerInch(DxfUnits units);
// Those names for help texts: "unitless, in, ft, mm, cm or m".
std::string DxfUnitNames();

// The row's writer: DxfText of the run's VectorDrawing with the scale and units of the options.
std::string DxfOutput(const OutputContext& context, std::string_view name);

}  // namespace daljice
