/*
 * Gathers one run's segments, averaged lines, strokes, chains and curves into a single drawing,
 * taking the drawing run's lists where there are any.
 */
#include "cli/VectorDrawing.h"

#include <vector>

namespace daljice {

VectorDrawing VectorDrawingOf(const OutputContext& context) {
  const PictureRun& run = context.run;
  std::vector<OverlayLine> lines;
  // A drawing run's lines come from all its passes; without --with-lines the list stays empty.
  if (context.options.withLines && run.drawing) {
    for (const DrawnLine& line : run.drawing->lines) lines.push_back({line.a, line.b});
  } else if (context.options.withLines) {
    for (const FoundLine& line : run.lines) lines.push_back({line.a, line.b});
  }
  VectorDrawing drawing = MakeVectorDrawing(run.window->picture.Width(), run.window->picture.Height(),
                                            run.Segments(context.options.preset), lines);
  // Under --drawing the stroke engine's segments carry their widths and inks.
  if (context.options.preset && run.drawing) AddStrokes(drawing, run.drawing->widths, run.window->picture);
  // Chains refer to segments by index, so they are built from the drawing's own, already filled
  // list.
  if (context.options.polylines) {
    drawing.polylines = true;
    drawing.chains = ChainsOf(drawing.segments);
  }
  if (run.drawing) {
    drawing.arcs = run.drawing->arcs;
    drawing.circles = run.drawing->circles;
  }
  return drawing;
}

}  // namespace daljice
