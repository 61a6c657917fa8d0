#include "cli/DxfOutput.h"

#include "cli/VectorDrawing.h"

namespace daljice {
namespace {

struct UnitName {
  std::string_view name;
  DxfUnits units;
};
constexpr UnitName kUnitNames[] = {{"unitless", DxfUnits::Unitless}, {"in", DxfUnits::Inches},
                                   {"ft", DxfUnits::Feet},           {"mm", DxfUnits::Millimetres},
                                   {"cm", DxfUnits::Centimetres},    {"m", DxfUnits::Metres}};

}  // namespace

std::optional<DxfUnits> DxfUnitsNamed(std::string_view name) {
  for (const UnitName& unit : kUnitNames) {
    if (unit.name == name) return unit.units;
  }
  return std::nullopt;
}

std::string DxfUnitNames() {
  std::string names;
  for (std::size_t i = 0; i < std::size(kUnitNames); ++i) {
    names += (i == 0 ? "" : i + 1 == std::size(kUnitNames) ? " or " : ", ") + std::string(kUnitNames[i].name);
  }
  return names;
}

std::string DxfOutput(const OutputContext& context, std::string_view) {
  return DxfText(VectorDrawingOf(context), context.options.scale, context.options.units);
}

}  // namespace daljice
