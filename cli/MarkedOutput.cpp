#include "cli/MarkedOutput.h"

#include "cli/PictureFiles.h"
#include "drawing/Overlay.h"

namespace daljice {

std::string MarkedOutput(const OutputContext& context, std::string_view name) {
  const PictureRun& run = context.run;
  // The stroke engine paints nothing as it goes, so its picture is the one loaded: what it found
  // is painted on it instead, so the file never looks as though nothing had run.
  if (run.drawing && run.drawing->strokes) {
    return PictureBytesFor(name, DrawOverlay(run.window->picture, {}, run.drawing->refined));
  }
  return PictureBytesFor(name, run.window->picture);
}

}  // namespace daljice
