#pragma once
// What razpoznaj prints of one picture: the JSON object (--json), the timing line (--timings) and
// the failure lines, each naming the picture as the user named it.
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "drawing/PictureRun.h"

namespace daljice {

// The "NAME: " that starts a picture's lines on stderr; none for the built-in picture.
std::string WhoOf(const std::optional<std::string>& picture);

// One line on stderr for a failure, naming the picture once: "Cannot open file NAME" names it
// already.
std::string FailureLine(const std::optional<std::string>& picture, const std::string& message);

// The JSON object of a picture that failed before its run, with its newline.
std::string ErrorJson(const std::optional<std::string>& picture, const std::string& message);

// The JSON object of a run: counters, captions, lists, lines and segments; a drawing run's lists
// in place of the last pass's (under the preset "segments" holds the refined ones).
nlohmann::json ResultJson(const std::optional<std::string>& picture, const PictureRun& run, bool preset);

// "razpoznaj: NAME: timings: scan 1.00 ms, ..." with its newline.
std::string TimingsText(const std::string& who, const StageTimings& timings);

}  // namespace daljice
