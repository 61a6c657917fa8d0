/*
 * Chooses from the kind of run which segments and lines go over the picture as loaded, then
 * encodes the result by the file's name.
 */
#include "cli/OverlayOutput.h"

#include <vector>

#include "cli/PictureFiles.h"
#include "drawing/Overlay.h"

namespace daljice {

std::string OverlayOutput(const OutputContext& context, std::string_view name) {
  const PictureRun& run = context.run;
  // The stroke engine's segments at their widths, as the window shows them.
  if (run.drawing && !run.drawing->widths.empty() && run.drawing->widths.size() == run.drawing->refined.size()) {
    // Widths belong to the refined segments by position, so they are used only when the counts
    // match.
    return PictureBytesFor(name, DrawOverlay(run.original, run.drawing->refined, run.drawing->widths));
  }
  // A drawing run without matching widths gets its segments alone.
  if (run.drawing) return PictureBytesFor(name, DrawOverlay(run.original, {}, run.drawing->refined));
  std::vector<OverlayLine> lines;
  for (const FoundLine& line : run.lines) lines.push_back({line.a, line.b});
  return PictureBytesFor(name, DrawOverlay(run.original, lines, run.window->segments));
}

}  // namespace daljice
