/*
 * Tests for the word before the number, so "auto" needs none.
 */
#include "drawing/DarkOption.h"

namespace daljice {

std::optional<DarkChoice> ReadDarkChoice(std::string_view text, std::optional<long long> number) {
  if (text == "auto") return DarkChoice{.automatic = true};
  // 0 and 255 pass; -1 and 256 give nothing.
  if (!number || *number < 0 || *number > 255) return std::nullopt;
  return DarkChoice{.darkness = static_cast<int>(*number)};
}

}  // namespace daljice
