#include "drawing/SvgText.h"

namespace daljice {
namespace {

std::string LineElement(const RealSegment& s) {
  return "<line x1=\"" + NumberText(s.x0) + "\" y1=\"" + NumberText(s.y0) + "\" x2=\"" + NumberText(s.x1) +
         "\" y2=\"" + NumberText(s.y1) + "\"/>\n";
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
  text += "</g>\n</g>\n</svg>\n";
  return text;
}

}  // namespace daljice
