#include "cli/Report.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

#include "cli/PictureFiles.h"
#include "drawing/Chains.h"
#include "drawing/SegmentLines.h"
#include "surface/Error.h"

namespace daljice {
namespace {

// A list element's text, written as dump() writes the element's tree: names in their order.
class ElementText {
 public:
  explicit ElementText(std::string& text) : text_(text) { text_ += '{'; }
  ~ElementText() { text_ += '}'; }
  ElementText(const ElementText&) = delete;
  ElementText& operator=(const ElementText&) = delete;

  std::string& Name(const char* name) {
    if (!first_) text_ += ',';
    first_ = false;
    text_ += '"';
    text_ += name;
    text_ += "\":";
    return text_;
  }
  template <typename Value>
  void Number(const char* name, Value value) {
    Append(Name(name), value);
  }
  template <typename Value>
  void Pair(const char* name, Value x, Value y) {
    std::string& text = Name(name);
    text += '[';
    Append(text, x);
    text += ',';
    Append(text, y);
    text += ']';
  }

 private:
  template <typename Value>
  static void Append(std::string& text, Value value) {
    if constexpr (std::is_integral_v<Value>) {
      AppendJsonNumber(text, static_cast<long long>(value));
    } else {
      AppendJsonNumber(text, static_cast<double>(value));
    }
  }

  std::string& text_;
  bool first_ = true;
};

// Under --drawing real coordinates are given to 0.01 px, which is finer than any fit is good for.
// `line` is the index of the segment's line in "lines", when it has one of its own.
void AppendRealSegment(std::string& text, const RealSegment& s, bool hundredths, std::optional<long long> line = {}) {
  const auto coordinate = [&](double v) { return hundredths ? Hundredths(v) : v; };
  ElementText element(text);
  element.Pair("end", coordinate(s.x1), coordinate(s.y1));
  if (line) element.Number("line", *line);
  element.Pair("start", coordinate(s.x0), coordinate(s.y0));
}

// JSON arrays count from 0, the line lists from 1.
void AppendSegment(std::string& text, const Segment& s) {
  ElementText element(text);
  element.Pair("end", s.endX, s.endY);
  element.Number("line", s.line - 1);
  element.Pair("start", s.startX, s.startY);
}

// The stroke engine's circles and arcs: centre, radius and width in pixels, an arc's angles in
// degrees counter-clockwise as seen on the picture, the arc running counter-clockwise from start
// to end.
void AddArcsJson(JsonMembers& result, const DrawingResult& drawing, bool hundredths) {
  const auto value = [&](double v) { return hundredths ? Hundredths(v) : v; };
  result.SetListText("arcs", drawing.arcs, [&](std::string& text, const StrokeArc& a) {
    ElementText element(text);
    element.Pair("centre", value(a.cx), value(a.cy));
    element.Number("end", value(a.end));
    element.Number("radius", value(a.radius));
    element.Number("start", value(a.start));
    element.Number("width", value(a.width));
  });
  result.SetListText("circles", drawing.circles, [&](std::string& text, const StrokeCircle& c) {
    ElementText element(text);
    element.Pair("centre", value(c.cx), value(c.cy));
    element.Number("radius", value(c.radius));
    element.Number("width", value(c.width));
  });
}

// The lists of a drawing run in place of the last pass's: every pass's lines and segments, each
// with its pass; the segments with their ends on the line; the refined segments. Under --drawing
// "segments" holds the refined ones (what a consumer of drawings wants) and "listed_segments" the
// listed ones.
// The stroke engine gives each segment a line of its own, in the same order, so its refined
// segments name their lines as the listed ones do; the pass engine's refined segments are merged
// across lines and name none.
void AddDrawingJson(JsonMembers& result, const DrawingResult& drawing, bool preset) {
  const auto real = [&](double v) { return preset ? Hundredths(v) : v; };
  const auto line = [&](std::string& text, const DrawnLine& l) {
    ElementText element(text);
    element.Number("a", real(l.a));
    element.Number("b", real(l.b));
    element.Number("pass", l.pass);
    element.Number("votes", l.votes);
  };
  const auto listed = [&](std::string& text, const DrawnSegment& s) {
    ElementText element(text);
    element.Pair("end", s.raw.endX, s.raw.endY);
    element.Number("line", s.raw.line - 1);
    AppendRealSegment(element.Name("on_line"), s.onLine, preset);
    element.Number("pass", s.pass);
    element.Pair("start", s.raw.startX, s.raw.startY);
  };
  long long index = 0;
  const auto refined = [&](std::string& text, const RealSegment& s) {
    AppendRealSegment(text, s, preset, drawing.strokes ? std::optional<long long>(index++) : std::nullopt);
  };
  // Under --drawing the stroke engine's segments carry their stroke's width, and each names its
  // line (a line of its own, in the same order).
  std::size_t next = 0;
  const auto withWidth = [&](std::string& text, const RealSegment& s) {
    ElementText element(text);
    element.Pair("end", Hundredths(s.x1), Hundredths(s.y1));
    if (drawing.strokes) element.Number("line", static_cast<long long>(next));
    element.Pair("start", Hundredths(s.x0), Hundredths(s.y0));
    element.Number("width", Hundredths(drawing.widths[next++]));
  };
  result.Set("points", drawing.points);
  result.Set("pairs", drawing.pairs);
  result.Set("passes", drawing.passes);
  result.SetListText("lines", drawing.lines, line);
  if (preset && drawing.widths.size() == drawing.refined.size() && !drawing.widths.empty()) {
    result.SetListText("segments", drawing.refined, withWidth);
    // The chains of segments that meet end to end: their points and their segments' indices.
    const auto chain = [](std::string& text, const Chain& c) {
      ElementText element(text);
      element.Name("closed") += c.closed ? "true" : "false";
      std::string& points = element.Name("points");
      points += '[';
      for (std::size_t p = 0; p < c.points.size(); ++p) {
        if (p > 0) points += ',';
        points += '[';
        AppendJsonNumber(points, Hundredths(c.points[p].x));
        points += ',';
        AppendJsonNumber(points, Hundredths(c.points[p].y));
        points += ']';
      }
      points += ']';
      std::string& indices = element.Name("segments");
      indices += '[';
      for (std::size_t k = 0; k < c.segments.size(); ++k) {
        if (k > 0) indices += ',';
        AppendJsonNumber(indices, static_cast<long long>(c.segments[k]));
      }
      indices += ']';
    };
    result.SetListText("polylines", ChainsOf(drawing.refined), chain);
  } else {
    result.SetListText(preset ? "segments" : "refined", drawing.refined, refined);
  }
  result.SetListText(preset ? "listed_segments" : "segments", drawing.segments, listed);
  if (drawing.arcsListed) AddArcsJson(result, drawing, preset);
}

}  // namespace

void AppendJsonNumber(std::string& text, long long value) {
  std::array<char, 24> digits;
  const char* end = std::to_chars(digits.data(), digits.data() + digits.size(), value).ptr;
  text.append(digits.data(), static_cast<std::size_t>(end - digits.data()));
}

void AppendJsonNumber(std::string& text, double value) {
  if (!std::isfinite(value)) {
    text += "null";
    return;
  }
  // The routine dump() itself writes reals with, so the text is the tree's to the digit.
  std::array<char, 64> digits;
  const char* end = nlohmann::detail::to_chars(digits.data(), digits.data() + digits.size(), value);
  text.append(digits.data(), static_cast<std::size_t>(end - digits.data()));
}

std::string WhoOf(const std::optional<std::string>& picture) { return picture ? DisplayNameOf(*picture) + ": " : ""; }

std::optional<Failure> FailureOf(const std::function<void()>& step) {
  try {
    step();
    return std::nullopt;
  } catch (const Error& error) {
    return Failure{error.Detailed(), error.Kind() == ErrorKind::CannotOpenFile};
  } catch (const std::bad_alloc&) {
    return Failure{"Out of memory"};
  } catch (const std::exception& error) {
    return Failure{error.what()};
  }
}

std::string FailureLine(const std::optional<std::string>& picture, const Failure& failure) {
  const bool named = picture && failure.namesFile;
  // Control characters (of a name in the message too) are written escaped.
  return "razpoznaj: " + (named ? "" : WhoOf(picture)) + EscapeControlCharacters(failure.message) + "\n";
}

std::string ErrorJson(const std::optional<std::string>& picture, const std::string& message) {
  nlohmann::json result = {{"error", message}};
  if (picture) result["file"] = *picture;
  return result.dump() + "\n";
}

std::string JsonMembers::Dump() const {
  // A drawing's lists run to megabytes: the text is put together in one block, as each copy of
  // it costs the writing of fresh memory.
  std::vector<std::string> names;
  std::size_t size = 2;
  for (const auto& [name, value] : members_) {
    names.push_back(nlohmann::json(name).dump());
    size += names.back().size() + value.size() + 2;
  }
  std::string text;
  text.reserve(size + 1);  // and the newline a caller may end it with
  text += '{';
  std::size_t k = 0;
  for (const auto& member : members_) {
    if (k > 0) text += ',';
    text += names[k++];
    text += ':';
    text += member.second;
  }
  text += '}';
  return text;
}

JsonMembers ResultJson(const std::optional<std::string>& picture, const PictureRun& run, bool preset) {
  const MemoryWindow& window = *run.window;
  JsonMembers result;
  result.Set("width", run.width);
  result.Set("height", run.height);
  result.Set("points", run.points);
  result.Set("pairs", run.pairs);
  result.Set("caption", window.caption);
  result.Set("label1", window.pointCounter);
  result.Set("label2", window.pairCounter);
  result.SetList("memo1", window.coefficientLines, [](const std::string& line) { return nlohmann::json(line); });
  result.SetList("memo2", window.segmentLines, [](const std::string& line) { return nlohmann::json(line); });
  if (picture) result.Set("file", *picture);
  // A drawing run's lines and segments are its own, not the last pass's.
  if (run.drawing) {
    AddDrawingJson(result, *run.drawing, preset);
    return result;
  }
  result.SetListText("lines", run.lines, [](std::string& text, const FoundLine& line) {
    ElementText element(text);
    element.Number("a", line.a);
    element.Number("b", line.b);
    element.Number("votes", line.votes);
  });
  result.SetListText("segments", window.segments, AppendSegment);
  return result;
}

std::string TimingsText(const std::string& who, const PictureRun& run) {
  char text[256];
  if (run.drawing && run.drawing->strokes) {
    const StrokeTimings& t = run.drawing->strokeTimings;
    std::snprintf(text, sizeof text, "razpoznaj: %stimings: ink %.2f ms, runs %.2f ms, joining %.2f ms, total %.2f ms\n",
                  who.c_str(), t.ink, t.runs, t.joining, t.total);
    return text;
  }
  const StageTimings& t = run.timings;
  const auto ms = [](double seconds) { return seconds * 1e3; };
  std::snprintf(text, sizeof text,
                "razpoznaj: %stimings: scan %.2f ms, pairs %.2f ms, frequency %.2f ms, grouping %.2f ms, "
                "tracing %.2f ms, total %.2f ms\n",
                who.c_str(), ms(t.scan), ms(t.pairs), ms(t.frequency), ms(t.grouping), ms(t.tracing),
                ms(t.scan + t.pairs + t.frequency + t.grouping + t.tracing));
  return text;
}

}  // namespace daljice
