#include "drawing/DxfText.h"

#include <algorithm>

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

void Layer(DxfWriter& dxf, std::string_view name, int colour) {
  dxf.Group(0, "LAYER").Group(2, name).Integer(70, 0).Integer(62, colour).Group(6, "CONTINUOUS");
}

}  // namespace

std::string DxfText(const VectorDrawing& drawing, double scale, DxfUnits units) {
  const auto x = [&](double px) { return px * scale; };
  const auto y = [&](double py) { return (drawing.height - 1 - py) * scale; };
  DxfWriter dxf;
  dxf.BeginSection("HEADER")
      .Group(9, "$ACADVER").Group(1, "AC1009")
      .Group(9, "$INSUNITS").Integer(70, static_cast<int>(units))
      .Group(9, "$EXTMIN").Point(10, 0, 0)
      .Group(9, "$EXTMAX").Point(10, x(std::max(drawing.width - 1, 0)), y(0))
      .EndSection();
  dxf.BeginSection("TABLES");
  dxf.Group(0, "TABLE").Group(2, "LTYPE").Integer(70, 1);
  dxf.Group(0, "LTYPE").Group(2, "CONTINUOUS").Integer(70, 0).Group(3, "Solid line").Integer(72, 65).Integer(73, 0)
      .Number(40, 0);
  dxf.Group(0, "ENDTAB");
  const bool curves = !drawing.arcs.empty() || !drawing.circles.empty();
  dxf.Group(0, "TABLE").Group(2, "LAYER").Integer(70, curves ? 3 : 2);
  Layer(dxf, kDxfSegmentLayer, 7);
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
  entities(drawing.segments, kDxfSegmentLayer);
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
