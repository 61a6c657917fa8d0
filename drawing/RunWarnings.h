#pragma once
// Why a run found nothing, in words a user can act on: the warnings the command line prints to
// stderr and the Python module returns. Each names the option to change, spelled as the front end
// spells its options ("--dark 128" on the command line, "dark=128" in Python).
#include <string>
#include <string_view>
#include <vector>

#include "drawing/Hints.h"
#include "drawing/PictureRun.h"

namespace daljice {

// The warnings of a run that ended without an error (Hints.h), in this order: no point although
// the picture holds dark pixels (counted on the picture as loaded); points but no line, or lines
// but no segment (naming the setting that stopped it); after a plain run, listed segments that
// pass by most of the points. Each suggests the drawing mode where it would help.
std::vector<std::string> RunWarnings(const PictureRun& run, OptionSpelling spelling);

}  // namespace daljice
