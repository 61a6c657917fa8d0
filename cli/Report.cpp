#include "cli/Report.h"

#include <cstdio>
#include <new>

#include "cli/PictureFiles.h"
#include "drawing/SegmentLines.h"
#include "surface/Error.h"

namespace daljice {
namespace {

// Under --drawing real coordinates are given to 0.01 px, which is finer than any fit is good for.
nlohmann::json PointJson(double x, double y, bool hundredths) {
  if (hundredths) return nlohmann::json::array({Hundredths(x), Hundredths(y)});
  return nlohmann::json::array({x, y});
}

nlohmann::json RealSegmentJson(const RealSegment& s, bool hundredths) {
  return {{"start", PointJson(s.x0, s.y0, hundredths)}, {"end", PointJson(s.x1, s.y1, hundredths)}};
}

// The lists of a drawing run in place of the last pass's: every pass's lines and segments, each
// with its pass; the segments with their ends on the line; the refined segments. Under --drawing
// "segments" holds the refined ones (what a consumer of drawings wants) and "listed_segments" the
// listed ones.
void AddDrawingJson(JsonMembers& result, const DrawingResult& drawing, bool preset) {
  const auto line = [](const DrawnLine& l) -> nlohmann::json {
    return {{"a", l.a}, {"b", l.b}, {"votes", l.votes}, {"pass", l.pass}};
  };
  const auto listed = [&](const DrawnSegment& s) -> nlohmann::json {
    return {{"start", {s.raw.startX, s.raw.startY}},
            {"end", {s.raw.endX, s.raw.endY}},
            {"line", s.raw.line - 1},
            {"pass", s.pass},
            {"on_line", RealSegmentJson(s.onLine, preset)}};
  };
  const auto refined = [&](const RealSegment& s) { return RealSegmentJson(s, preset); };
  result.Set("points", drawing.points);
  result.Set("pairs", drawing.pairs);
  result.Set("passes", drawing.passes);
  result.SetList("lines", drawing.lines, line);
  result.SetList(preset ? "segments" : "refined", drawing.refined, refined);
  result.SetList(preset ? "listed_segments" : "segments", drawing.segments, listed);
}

}  // namespace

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
  std::string text = "{";
  for (const auto& [name, value] : members_) {
    if (text.size() > 1) text += ',';
    text += nlohmann::json(name).dump() + ":" + value;
  }
  return text + "}";
}

JsonMembers ResultJson(const std::optional<std::string>& picture, const PictureRun& run, bool preset) {
  const MemoryWindow& window = *run.window;
  JsonMembers result;
  result.Set("width", window.picture.Width());
  result.Set("height", window.picture.Height());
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
  result.SetList("lines", run.lines, [](const FoundLine& line) -> nlohmann::json {
    return {{"a", line.a}, {"b", line.b}, {"votes", line.votes}};
  });
  // JSON arrays count from 0, the line list from 1.
  result.SetList("segments", window.segments, [](const Segment& s) -> nlohmann::json {
    return {{"start", {s.startX, s.startY}}, {"end", {s.endX, s.endY}}, {"line", s.line - 1}};
  });
  return result;
}

std::string TimingsText(const std::string& who, const StageTimings& t) {
  char text[256];
  const auto ms = [](double seconds) { return seconds * 1e3; };
  std::snprintf(text, sizeof text,
                "razpoznaj: %stimings: scan %.2f ms, pairs %.2f ms, frequency %.2f ms, grouping %.2f ms, "
                "tracing %.2f ms, total %.2f ms\n",
                who.c_str(), ms(t.scan), ms(t.pairs), ms(t.frequency), ms(t.grouping), ms(t.tracing),
                ms(t.scan + t.pairs + t.frequency + t.grouping + t.tracing));
  return text;
}

}  // namespace daljice
