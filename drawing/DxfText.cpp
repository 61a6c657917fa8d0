#include "drawing/DxfText.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "drawing/Inks.h"

namespace daljice {
namespace {

// Every DXF line pair is a group code, right-aligned in three columns as the format's own examples
// write them, and its value on the next line.
class DxfWriter {
 public:
  DxfWriter& Group(int code, const std::string& value) {
    const std::string number = std::to_string(code);
    text_ += std::string(number.size() < 3 ? 3 - number.size() : 0, ' ') + number + "\n" + value + "\n";
    return *this;
  }
  DxfWriter& Group(int code, std::string_view value) { return Group(code, std::string(value)); }
  DxfWriter& Group(int code, const char* value) { return Group(code, std::string(value)); }
  DxfWriter& Number(int code, double value) { return Group(code, NumberText(value)); }
  DxfWriter& Integer(int code, int value) { return Group(code, std::to_string(value)); }
  // A point's X, Y and Z under codes `code`, `code` + 10 and `code` + 20.
  DxfWriter& Point(int code, double x, double y) { return Number(code, x).Number(code + 10, y).Number(code + 20, 0); }
  DxfWriter& BeginSection(const char* name) { return Group(0, "SECTION").Group(2, name); }
  DxfWriter& EndSection() { return Group(0, "ENDSEC"); }
  std::string Text() { return std::move(Group(0, "EOF").text_); }

 private:
  std::string text_;
};

// A layer; in an R2000 file with its line weight (hundredths of a millimetre) when it has one.
void Layer(DxfWriter& dxf, std::string_view name, int colour, int lineWeight = 0) {
  dxf.Group(0, "LAYER").Group(2, name).Integer(70, 0).Integer(62, colour).Group(6, "CONTINUOUS");
  if (lineWeight > 0) dxf.Integer(370, lineWeight);
}

struct SegmentLayer {
  std::string_view name;
  int colour;
  int lineWeight = 0;  // hundredths of a millimetre; 0: none
};

// Each segment's layer: its ink's colour when that is one, else its pen; SEGMENTS when the
// drawing knows neither.
std::vector<SegmentLayer> SegmentLayers(const VectorDrawing& drawing) {
  std::vector<SegmentLayer> layers(drawing.segments.size(), SegmentLayer{kDxfSegmentLayer, 7});
  if (drawing.widths.size() != drawing.segments.size()) return layers;
  const std::vector<Pen> pens = PensOf(drawing.widths);
  for (std::size_t k = 0; k < layers.size(); ++k) {
    const PenClass& pen = PenClassOf(pens[k]);
    layers[k] = {pen.layer, pen.colour, static_cast<int>(std::lround(pen.lineWeight * 100))};
    if (k < drawing.inks.size()) {
      const InkClass& ink = InkClassOf(drawing.inks[k]);
      if (!IsBlackInk(ink)) layers[k] = {ink.layer, ink.colour};
    }
  }
  return layers;
}

// The drawing's extent in CAD coordinates, {xmin, ymin, xmax, ymax}: the box of what it draws, so
// a CAD program opens zoomed to the drawing; the picture's box when it draws nothing.
std::array<double, 4> Extent(const VectorDrawing& drawing, double scale) {
  const auto x = [&](double px) { return px * scale; };
  const auto y = [&](double py) { return (drawing.height - 1 - py) * scale; };
  if (drawing.segments.empty() && drawing.lines.empty() && drawing.arcs.empty() && drawing.circles.empty()) {
    return {0, 0, x(std::max(drawing.width - 1, 0)), y(0)};
  }
  std::array<double, 4> box = {HUGE_VAL, HUGE_VAL, -HUGE_VAL, -HUGE_VAL};
  const auto take = [&](double cx, double cy) {
    box[0] = std::min(box[0], cx);
    box[1] = std::min(box[1], cy);
    box[2] = std::max(box[2], cx);
    box[3] = std::max(box[3], cy);
  };
  for (const auto* list : {&drawing.lines, &drawing.segments}) {
    for (const RealSegment& s : *list) {
      take(x(s.x0), y(s.y0));
      take(x(s.x1), y(s.y1));
    }
  }
  // A curve's box: its ends and each quarter point of its circle it passes through.
  constexpr double kDegree = 3.14159265358979323846 / 180;
  const auto point = [&](double cx, double cy, double r, double degrees) {
    take(x(cx + r * std::cos(degrees * kDegree)), y(cy - r * std::sin(degrees * kDegree)));
  };
  for (const StrokeCircle& c : drawing.circles) {
    for (const double quarter : {0.0, 90.0, 180.0, 270.0}) point(c.cx, c.cy, c.radius, quarter);
  }
  for (const StrokeArc& a : drawing.arcs) {
    point(a.cx, a.cy, a.radius, a.start);
    point(a.cx, a.cy, a.radius, a.end);
    for (double quarter = 90 * std::ceil(a.start / 90); quarter < a.end; quarter += 90) {
      point(a.cx, a.cy, a.radius, quarter);
    }
  }
  return box;
}

}  // namespace

std::string DxfText(const VectorDrawing& drawing, double scale, DxfUnits units) {
  const auto x = [&](double px) { return px * scale; };
  const auto y = [&](double py) { return (drawing.height - 1 - py) * scale; };
  const std::array<double, 4> extent = Extent(drawing, scale);
  DxfWriter dxf;
  dxf.BeginSection("HEADER")
      .Group(9, "$ACADVER").Group(1, drawing.polylines ? "AC1015" : "AC1009")
      .Group(9, "$INSUNITS").Integer(70, static_cast<int>(units))
      .Group(9, "$EXTMIN").Point(10, extent[0], extent[1])
      .Group(9, "$EXTMAX").Point(10, extent[2], extent[3])
      .EndSection();
  dxf.BeginSection("TABLES");
  dxf.Group(0, "TABLE").Group(2, "LTYPE").Integer(70, 1);
  dxf.Group(0, "LTYPE").Group(2, "CONTINUOUS").Integer(70, 0).Group(3, "Solid line").Integer(72, 65).Integer(73, 0)
      .Number(40, 0);
  dxf.Group(0, "ENDTAB");
  const bool curves = !drawing.arcs.empty() || !drawing.circles.empty();
  // The stroke engine's segments go on their pens' and inks' layers, the rest on SEGMENTS.
  const std::vector<SegmentLayer> layers = SegmentLayers(drawing);
  std::vector<SegmentLayer> table;
  for (const SegmentLayer& layer : layers) {
    if (std::none_of(table.begin(), table.end(), [&](const SegmentLayer& l) { return l.name == layer.name; })) {
      table.push_back(layer);
    }
  }
  dxf.Group(0, "TABLE").Group(2, "LAYER").Integer(70, static_cast<int>(table.size()) + (curves ? 2 : 1));
  for (const SegmentLayer& layer : table) Layer(dxf, layer.name, layer.colour, drawing.polylines ? layer.lineWeight : 0);
  Layer(dxf, kDxfLineLayer, 8);
  if (curves) Layer(dxf, kDxfArcLayer, 7);
  dxf.Group(0, "ENDTAB").EndSection();
  dxf.BeginSection("ENTITIES");
  const auto entities = [&](const std::vector<RealSegment>& segments, std::string_view layer) {
    for (const RealSegment& s : segments) {
      dxf.Group(0, "LINE").Group(8, layer).Point(10, x(s.x0), y(s.y0)).Point(11, x(s.x1), y(s.y1));
    }
  };
  entities(drawing.lines, kDxfLineLayer);
  std::vector<char> chained(drawing.segments.size(), 0);
  for (const Chain& chain : drawing.chains) {
    for (const std::size_t k : chain.segments) chained[k] = 1;
  }
  for (std::size_t k = 0; k < drawing.segments.size(); ++k) {
    if (chained[k]) continue;
    const RealSegment& s = drawing.segments[k];
    dxf.Group(0, "LINE").Group(8, layers[k].name).Point(10, x(s.x0), y(s.y0)).Point(11, x(s.x1), y(s.y1));
  }
  // A chain on its first segment's layer.
  for (const Chain& chain : drawing.chains) {
    dxf.Group(0, "LWPOLYLINE").Group(100, "AcDbEntity").Group(8, layers[chain.segments.front()].name);
    dxf.Group(100, "AcDbPolyline").Integer(90, static_cast<int>(chain.points.size())).Integer(70, chain.closed ? 1 : 0);
    for (const ChainPoint& p : chain.points) dxf.Number(10, x(p.x)).Number(20, y(p.y));
  }
  // The picture's angles are counter-clockwise as seen, and so are DXF's with Y upwards.
  for (const StrokeArc& a : drawing.arcs) {
    dxf.Group(0, "ARC").Group(8, kDxfArcLayer).Point(10, x(a.cx), y(a.cy)).Number(40, a.radius * scale)
        .Number(50, a.start).Number(51, a.end >= 360 ? a.end - 360 : a.end);
  }
  for (const StrokeCircle& c : drawing.circles) {
    dxf.Group(0, "CIRCLE").Group(8, kDxfArcLayer).Point(10, x(c.cx), y(c.cy)).Number(40, c.radius * scale);
  }
  dxf.EndSection();
  return dxf.Text();
}

}  // namespace daljice
