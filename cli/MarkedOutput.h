#pragma once
// --marked: the picture as the recognition painted it (scanned pixels red, points yellow, traced
// gaps blue), or under the stroke engine, which paints nothing as it runs, with the found segments
// painted in green as --overlay draws them; as PNG for a ".png" name and as 24-bit BMP for any
// other, "-" included.
#include <string>
#include <string_view>

#include "cli/Outputs.h"

namespace daljice {

std::string MarkedOutput(const OutputContext& context, std::string_view name);

}  // namespace daljice
