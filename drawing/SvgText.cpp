/*
 * Builds the whole drawing as one string, its groups in painting order: averaged lines first, then
 * segments, then arcs and circles, so later groups lie over earlier ones. Segments that belong to
 * a chain are marked beforehand, skipped in the pass that writes single lines, and drawn
 * afterwards through their chain's points. Widths and colours set on an element override those of
 * its group.
 */
#include "drawing/SvgText.h"

#include <cmath>
#include <vector>

#include "drawing/Inks.h"

namespace daljice {
namespace {

std::string LineElement(const RealSegment& s, const std::string& attributes = {}) {
  return "<line x1=\"" + NumberText(s.x0) + "\" y1=\"" + NumberText(s.y0) + "\" x2=\"" + NumberText(s.x1) +
         "\" y2=\"" + NumberText(s.y1) + "\"" + attributes + "/>\n";
}

std::string HexColour(Colour c) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text = "#";
  for (const int channel : {RedOf(c), GreenOf(c), BlueOf(c)}) {
    // Each channel gives two digits, the high four bits first: 160 is 10 and 0, so "a0".
    text += kDigits[channel >> 4];
    text += kDigits[channel & 15];
  }
  return text;
}

// A stroke's width to the hundredth of a pixel and, when its ink is a colour, that colour.
std::string StrokeAttributes(const VectorDrawing& drawing, std::size_t k) {
  std::string text = " stroke-width=\"" + NumberText(std::round(drawing.widths[k] * 100) / 100) + "\"";
  // Black ink adds no colour and so inherits the group's; the size test covers a drawing with
  // widths but no inks.
  if (k < drawing.inks.size() && !IsBlackInk(InkClassOf(drawing.inks[k]))) {
    text += " stroke=\"" + HexColour(drawing.inks[k]) + "\"";
  }
  return text;
}

// An arc runs counter-clockwise as seen, which in the picture's rows downwards is SVG's sweep 0.
std::string ArcElement(const StrokeArc& a) {
  constexpr double kDegree = 3.14159265358979323846 / 180;
  // The sine is subtracted because rows grow downwards: centre (10, 10), radius 5 and 90 degrees
  // give (10, 5), above the centre.
  const double x0 = a.cx + a.radius * std::cos(a.start * kDegree), y0 = a.cy - a.radius * std::sin(a.start * kDegree);
  const double x1 = a.cx + a.radius * std::cos(a.end * kDegree), y1 = a.cy - a.radius * std::sin(a.end * kDegree);
  const std::string r = NumberText(a.radius);
  // The flag before the sweep picks the longer way round: 30 to 240 degrees spans 210 and gives 1,
  // 30 to 200 gives 0. An end past the full turn must be counted on, as 300 to 420, not wrapped to
  // 60.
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
  // Widths are used only when there is one per segment, which keeps the indexing in
  // StrokeAttributes within bounds.
  const bool widths = drawing.widths.size() == drawing.segments.size();
  std::vector<char> chained(drawing.segments.size(), 0);
  for (const Chain& chain : drawing.chains) {
    for (const std::size_t k : chain.segments) chained[k] = 1;
  }
  for (std::size_t k = 0; k < drawing.segments.size(); ++k) {
    if (chained[k]) continue;
    text += LineElement(drawing.segments[k], widths ? StrokeAttributes(drawing, k) : std::string());
  }
  for (const Chain& chain : drawing.chains) {
    // A polygon joins its last point to its first by itself; a polyline stays open.
    text += chain.closed ? "<polygon points=\"" : "<polyline points=\"";
    for (std::size_t p = 0; p < chain.points.size(); ++p) {
      // Appended piece by piece: GCC 12 takes a literal joined to a temporary for an overlapping
      // copy (-Wrestrict) at -O3, and the package's build allows no warning.
      if (p > 0) text += ' ';
      text += NumberText(chain.points[p].x);
      text += ',';
      text += NumberText(chain.points[p].y);
    }
    text += '"';
    // One element has one stroke, so the chain takes the width and ink of its first segment; with
    // widths present, a chain must therefore hold at least one segment.
    if (widths) text += StrokeAttributes(drawing, chain.segments.front());
    text += "/>\n";
  }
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
