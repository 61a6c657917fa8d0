#include "drawing/SvgText.h"

#include <cmath>

namespace daljice {
namespace {

std::string LineElement(const RealSegment& s) {
  return "<line x1=\"" + NumberText(s.x0) + "\" y1=\"" + NumberText(s.y0) + "\" x2=\"" + NumberText(s.x1) +
         "\" y2=\"" + NumberText(s.y1) + "\"/>\n";
}

// An arc runs counter-clockwise as seen, which in the picture's rows downwards is SVG's sweep 0.
std::string ArcElement(const StrokeArc& a) {
  constexpr double kDegree = 3.14159265358979323846 / 180;
  const double x0 = a.cx + a.radius * std::cos(a.start * kDegree), y0 = a.cy - a.radius * std::sin(a.start * kDegree);
  const double x1 = a.cx + a.radius * std::cos(a.end * kDegree), y1 = a.cy - a.radius * std::sin(a.end * kDegree);
  const std::string r = NumberText(a.radius);
  return "<path d=\"M " + NumberText(x0) + " " + NumberText(y0) + " A " + r + " " + r + " 0 " +
         (a.end - a.start > 180 ? "1" : "0") + " 0 " + NumberText(x1) + " " + NumberText(y1) + "\"/>\n";
}

std::string CircleElement(const StrokeCircle& c) {
  return "<circle cx=\"" + NumberText(c.cx) + "\" cy=\"" + NumberText(c.cy) + "\" r=\"" + NumberText(c.radius) +
         "\"/>\n";
}

}  // namespace

std::string SvgText(const VectorDrawing& drawing) {
  const std::string w = std::to_string(drawing.width), h = std::to_string(drawing.height);
  std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                     "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" width=\"" + w + "\" height=\"" + h +
                     "\" viewBox=\"0 0 " + w + " " + h + "\">\n"
                     "<g transform=\"translate(0.5 0.5)\" fill=\"none\" stroke-linecap=\"round\">\n";
  if (!drawing.lines.empty()) {
    text += "<g id=\"lines\" stroke=\"#a0a0a0\" stroke-width=\"0.5\">\n";
    for (const RealSegment& line : drawing.lines) text += LineElement(line);
    text += "</g>\n";
  }
  text += "<g id=\"segments\" stroke=\"#000000\" stroke-width=\"1\">\n";
  for (const RealSegment& segment : drawing.segments) text += LineElement(segment);
  text += "</g>\n";
  if (!drawing.arcs.empty() || !drawing.circles.empty()) {
    text += "<g id=\"arcs\" stroke=\"#000000\" stroke-width=\"1\">\n";
    for (const StrokeArc& arc : drawing.arcs) text += ArcElement(arc);
    for (const StrokeCircle& circle : drawing.circles) text += CircleElement(circle);
    text += "</g>\n";
  }
  text += "</g>\n</svg>\n";
  return text;
}

}  // namespace daljice
