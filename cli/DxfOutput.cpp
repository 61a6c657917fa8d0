/*
 * Renders a run as DXF text and answers questions about drawing units from one table of names,
 * enum values and units per inch. The option check, the help text and the scale taken from a
 * resolution all rest on that table, so a new unit needs a row there.
 */
#include "cli/DxfOutput.h"

#include "cli/VectorDrawing.h"

namespace daljice {
namespace {

struct UnitName {
  std::string_view name;
  DxfUnits units;
  double perInch;  // 0: no length
};
constexpr UnitName kUnitNames[] = {{"unitless", DxfUnits::Unitless, 0}, {"in", DxfUnits::Inches, 1},
                                   {"ft", DxfUnits::Feet, 1.0 / 12},    {"mm", DxfUnits::Millimetres, 25.4},
                                   {"cm", DxfUnits::Centimetres, 2.54}, {"m", DxfUnits::Metres, 0.0254}};

}  // namespace

std::optional<DxfUnits> DxfUnitsNamed(std::string_view name) {
  for (const UnitName& unit : kUnitNames) {
    if (unit.name == name) return unit.units;
  }
  return std::nullopt;
}

double UnitsPerInch(DxfUnits units) {
  for (const UnitName& unit : kUnitNames) {
    if (unit.units == units) return unit.perInch;
  }
  return 0;
}

std::string DxfUnitNames() {
  std::string names;
  for (std::size_t i = 0; i < std::size(kUnitNames); ++i) {
    // The separator goes before each name: none for the first row, " or " before the last, ", "
    // before those between.
    names += (i == 0 ? "" : i + 1 == std::size(kUnitNames) ? " or " : ", ") + std::string(kUnitNames[i].name);
  }
  return names;
}

std::string DxfOutput(const OutputContext& context, std::string_view) {
  return DxfText(VectorDrawingOf(context), context.options.scale, context.options.units);
}

}  // namespace daljice
