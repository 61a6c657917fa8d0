#pragma once
// What razpoznaj prints of one picture: the JSON object (--json), the timing line (--timings) and
// the failure lines, each naming the picture as the user named it.
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <utility>

#include "drawing/PictureRun.h"

namespace daljice {

// The "NAME: " that starts a picture's lines on stderr; none for the built-in picture.
std::string WhoOf(const std::optional<std::string>& picture);

// A failure as razpoznaj reports it: a daljice::Error's detailed text, "Out of memory", or any
// other exception's message.
struct Failure {
  std::string message;
  bool namesFile = false;  // the message names the file it failed on ("Cannot open file NAME")
};

// Runs `step`; what it threw, if anything. Running out of memory fails one picture, not the
// program: the memory is free again once the step has unwound.
std::optional<Failure> FailureOf(const std::function<void()>& step);

// One line on stderr for a failure, naming the picture once: a failure that names its file (the
// picture that could not be opened) names it already.
std::string FailureLine(const std::optional<std::string>& picture, const Failure& failure);

// The JSON object of a picture that failed before its run, with its newline.
std::string ErrorJson(const std::optional<std::string>& picture, const std::string& message);

// A JSON object written member by member, as nlohmann::json's dump() writes one (members in the
// order of their names, no spaces): each value is written out when it is set, and a list element
// by element, so the tree of a drawing's thousands of segments (a kilobyte or two each) never
// stands whole in memory beside the picture.
class JsonMembers {
 public:
  void Set(const std::string& name, const nlohmann::json& value) { members_[name] = value.dump(); }
  // `items` as a JSON array, each element made by `element` and written at once.
  template <typename Items, typename Element>
  void SetList(const std::string& name, const Items& items, Element element) {
    SetListText(name, items, [&](std::string& text, const auto& item) { text += element(item).dump(); });
  }
  // The same, each element's text appended to the list's by `write(text, item)`: for the long
  // lists, whose elements built as trees cost more than finding them.
  template <typename Items, typename Write>
  void SetListText(const std::string& name, const Items& items, Write write) {
    std::string text = "[";
    bool first = true;
    for (const auto& item : items) {
      if (!first) text += ',';
      write(text, item);
      // Room for the rest at once, by the first element's length: grown by doubling, a list of
      // megabytes would be copied into fresh memory a dozen times.
      if (first) text.reserve(text.size() * (std::size(items) + 1) * 9 / 8);
      first = false;
    }
    text += ']';
    members_[name] = std::move(text);
  }
  std::string Dump() const;

 private:
  std::map<std::string, std::string> members_;  // name -> its value's JSON text
};

// A number's JSON text appended to `text`, as dump() writes it: integers as such, reals in digits
// that read back the same with ".0" when they have no fraction, null for what is not finite.
void AppendJsonNumber(std::string& text, long long value);
void AppendJsonNumber(std::string& text, double value);

// The JSON object of a run: counters, captions, lists, lines and segments; a drawing run's lists
// in place of the last pass's (under the preset "segments" holds the refined ones).
JsonMembers ResultJson(const std::optional<std::string>& picture, const PictureRun& run, bool preset);

// "razpoznaj: NAME: timings: scan 1.00 ms, ..." with its newline: the stages of the run, or under
// the stroke engine its own steps ("ink 1.00 ms, runs …, joining …, total …": Strokes.h).
std::string TimingsText(const std::string& who, const PictureRun& run);

}  // namespace daljice
