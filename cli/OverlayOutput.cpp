#include "cli/OverlayOutput.h"

#include <vector>

#include "cli/PictureFiles.h"
#include "drawing/Overlay.h"

namespace daljice {

std::string OverlayOutput(const OutputContext& context, std::string_view name) {
  const PictureRun& run = context.run;
  if (run.drawing) return PictureBytesFor(name, DrawOverlay(run.original, {}, run.drawing->refined));
  std::vector<OverlayLine> lines;
  for (const FoundLine& line : run.lines) lines.push_back({line.a, line.b});
  return PictureBytesFor(name, DrawOverlay(run.original, lines, run.window->segments));
}

}  // namespace daljice
