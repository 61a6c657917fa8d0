#include "drawing/Refine.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace daljice {

RealSegment EndsOnLine(const LineGeometry& line, const Segment& raw, std::span<const Point> points, double width) {
  const double startAlong = line.Along(raw.startX, raw.startY), endAlong = line.Along(raw.endX, raw.endY);
  const double low = std::min(startAlong, endAlong) - width, high = std::max(startAlong, endAlong) + width;
  double first = HUGE_VAL, last = -HUGE_VAL;
  for (const Point& p : points) {
    if (std::abs(line.Across(p.x, p.y)) > width) continue;
    const double along = line.Along(p.x, p.y);
    if (along < low || along > high) continue;
    first = std::min(first, along);
    last = std::max(last, along);
  }
  if (first > last) {
    first = std::min(startAlong, endAlong);
    last = std::max(startAlong, endAlong);
  }
  if (startAlong > endAlong) std::swap(first, last);
  return line.Between(first, last);
}

namespace {

struct Support {
  std::vector<Point> points;
  double startAlong, endAlong;  // the feet of the raw ends on the line
};

// The points within `width` of the line whose feet fall within `width` of the raw ends' feet.
Support SupportOf(const LineGeometry& line, const Segment& raw, std::span<const Point> points, double width) {
  Support support{{}, line.Along(raw.startX, raw.startY), line.Along(raw.endX, raw.endY)};
  const double low = std::min(support.startAlong, support.endAlong) - width;
  const double high = std::max(support.startAlong, support.endAlong) + width;
  for (const Point& p : points) {
    if (std::abs(line.Across(p.x, p.y)) > width) continue;
    const double along = line.Along(p.x, p.y);
    if (along >= low && along <= high) support.points.push_back(p);
  }
  return support;
}

// The line through the centroid of the points along their principal direction, oriented like
// `like`; `like` itself when the points do not fix a direction.
LineGeometry FitLine(const std::vector<Point>& points, const LineGeometry& like) {
  if (points.size() < 2) return like;
  double mx = 0, my = 0;
  for (const Point& p : points) {
    mx += p.x;
    my += p.y;
  }
  mx /= static_cast<double>(points.size());
  my /= static_cast<double>(points.size());
  double sxx = 0, syy = 0, sxy = 0;
  for (const Point& p : points) {
    sxx += (p.x - mx) * (p.x - mx);
    syy += (p.y - my) * (p.y - my);
    sxy += (p.x - mx) * (p.y - my);
  }
  if (sxx + syy == 0) return like;
  const double angle = 0.5 * std::atan2(2 * sxy, sxx - syy);
  double dx = std::cos(angle), dy = std::sin(angle);
  if (dx * like.dx + dy * like.dy < 0) {
    dx = -dx;
    dy = -dy;
  }
  return {mx, my, dx, dy};
}

}  // namespace

RealSegment FittedEnds(const LineGeometry& line, const Segment& raw, std::span<const Point> points, double width) {
  // The raw ends are points of the stroke, while the run's line may pass up to the search width
  // beside it (when it averages the cells of two near parallel strokes): the band starts on the
  // line through the raw ends, oriented like the run's line.
  const double dx = raw.endX - raw.startX, dy = raw.endY - raw.startY, length = std::hypot(dx, dy);
  LineGeometry chord = line;
  if (length > 0) {
    const double sign = dx * line.dx + dy * line.dy < 0 ? -1 : 1;
    chord = {static_cast<double>(raw.startX), static_cast<double>(raw.startY), sign * dx / length, sign * dy / length};
  }
  // At a corner the raw ends may be points of the strokes met there instead: the band that holds
  // more points is the stroke's.
  Support support = SupportOf(line, raw, points, width);
  Support alongChord = SupportOf(chord, raw, points, width);
  if (alongChord.points.size() > support.points.size()) support = std::move(alongChord);
  if (support.points.size() < 2) return EndsOnLine(line, raw, points, width);
  LineGeometry fitted = FitLine(support.points, line);
  // A stroke a little off the run's whole-degree line leaves the band of that line towards its
  // ends; the band of the fitted line takes them in. A few rounds settle it.
  for (int round = 0; round < 3; ++round) {
    std::vector<Point> band = SupportOf(fitted, raw, points, width).points;
    if (band.size() < 2 || band.size() == support.points.size()) break;
    support.points = std::move(band);
    fitted = FitLine(support.points, fitted);
  }
  std::vector<Point> close;
  for (const Point& p : support.points) {
    if (std::abs(fitted.Across(p.x, p.y)) <= 1) close.push_back(p);
  }
  if (close.size() >= 2) {
    fitted = FitLine(close, fitted);
    support.points = std::move(close);
  }
  double first = HUGE_VAL, last = -HUGE_VAL;
  for (const Point& p : support.points) {
    first = std::min(first, fitted.Along(p.x, p.y));
    last = std::max(last, fitted.Along(p.x, p.y));
  }
  if (support.startAlong > support.endAlong) std::swap(first, last);
  return fitted.Between(first, last);
}

std::vector<RealSegment> SplitAtGaps(const RealSegment& segment, std::span<const Point> points, double width, double gap,
                                     double minLength) {
  const double length = segment.Length();
  if (length == 0) return {segment};
  const LineGeometry line = LineOf(segment);
  std::vector<double> feet;
  for (const Point& p : points) {
    if (const std::optional<double> along = FootInBand(line, length, p.x, p.y, width)) feet.push_back(*along);
  }
  if (feet.empty()) return {segment};
  std::sort(feet.begin(), feet.end());
  std::vector<RealSegment> pieces;
  const auto add = [&](double first, double last) {
    first = std::max(first, 0.0);
    last = std::min(last, length);
    if (last - first <= minLength) return;
    pieces.push_back(line.Between(first, last));
  };
  double first = feet.front();
  for (std::size_t i = 1; i < feet.size(); ++i) {
    if (feet[i] - feet[i - 1] <= gap) continue;
    add(first, feet[i - 1]);
    first = feet[i];
  }
  add(first, feet.back());
  return pieces;
}

}  // namespace daljice
