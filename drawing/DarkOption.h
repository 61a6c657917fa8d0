#pragma once
// --dark, which the window and razpoznaj both take: "auto", each picture's own ink level
// (AutoPointRule), or a darkness from 0 to 255 (PointRule::darkness). Each front end reads a whole
// number the way it reads all its numbers and words its own message; what --dark may be is decided
// here.
#include <optional>
#include <string_view>

namespace daljice {

struct DarkChoice {
  bool automatic = false;  // "auto"
  int darkness = 0;        // otherwise
};

// What the text of --dark asks for, `number` being that text read as a whole number by the front
// end (nothing when it is not one); nothing when the text asks for neither.
std::optional<DarkChoice> ReadDarkChoice(std::string_view text, std::optional<long long> number);

}  // namespace daljice
