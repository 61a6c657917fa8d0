#include "cli/VectorDrawing.h"

#include <vector>

namespace daljice {

VectorDrawing VectorDrawingOf(const OutputContext& context) {
  const PictureRun& run = context.run;
  std::vector<OverlayLine> lines;
  if (context.options.withLines && run.drawing) {
    for (const DrawnLine& line : run.drawing->lines) lines.push_back({line.a, line.b});
  } else if (context.options.withLines) {
    for (const FoundLine& line : run.lines) lines.push_back({line.a, line.b});
  }
  VectorDrawing drawing = MakeVectorDrawing(run.window->picture.Width(), run.window->picture.Height(),
                                            run.Segments(context.options.preset), lines);
  if (run.drawing) {
    drawing.arcs = run.drawing->arcs;
    drawing.circles = run.drawing->circles;
  }
  return drawing;
}

}  // namespace daljice
