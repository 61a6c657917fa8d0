// The first stage: the scan of the picture and the collection of its points.
#include "recognition/NestedRuns.h"
#include "recognition/StageInternals.h"
#include "recognition/Stages.h"

namespace daljice {

using stage_internals::kRowsPerPump;

namespace {

// One pixel of the scan: read it, paint it red whatever it was, collect it when it was black.
inline void ScanPixel(RunContext& run, Colour colour, int x, int y) {
  if (colour == kBlack) run.tables.points.Append({x, y});
  run.ShowPointCounter(run.tables.points.Count());
}

// Paints row[from..) red up to its first black pixel and returns that pixel's column, or width
// when there is none. Blocks of 16 pixels are tested and painted whole: the scan's cost is its
// writes, so they go out as full vector stores (a plain fill over a run of unknown length stays a
// store per pixel at this optimisation level).
int PaintUpToBlack(Colour* row, int from, int width) {
  int x = from;
  for (; x + 16 <= width; x += 16) {
    unsigned any = 0;
    for (int i = 0; i < 16; ++i) any |= row[x + i] == kBlack ? 1u : 0u;
    if (any != 0) break;
    for (int i = 0; i < 16; ++i) row[x + i] = kScanRed;
  }
  for (; x < width && row[x] != kBlack; ++x) row[x] = kScanRed;
  return x;
}

}  // namespace

void CollectPoints(RunContext& run) {
  BeginStage(run.tables);
  PictureSurface& surface = run.window.Surface();
  const int height = surface.Height();
  const int width = surface.Width();
  for (int y = 0; y < height; ++y) {
    if (y % kRowsPerPump == 0) run.window.PumpEvents();
    Picture& picture = surface.picture();
    if (picture.Width() == width && y < picture.Height()) {
      // The common case: the picture is the one the scan started on, so its row can be walked
      // directly. Painting before collecting keeps the pixel red even if the point list is full.
      Colour* row = picture.Row(y);
      if (width == 0) continue;
      surface.Damage(0, y, width - 1, y);
      // The first pixel as the general case (it shows the count even when it is no point); after
      // it, the point counter already shows the count, so only black pixels can change it and the
      // pixels between them are painted in runs.
      const Colour first = row[0];
      row[0] = kScanRed;
      ScanPixel(run, first, 0, y);
      for (int x = 1; x < width;) {
        const int black = PaintUpToBlack(row, x, width);
        if (black == width) break;
        row[black] = kScanRed;
        ScanPixel(run, kBlack, black, y);
        x = black + 1;
      }
    } else {
      // The picture was replaced inside an event pump: go on pixel by pixel over whatever is shown.
      for (int x = 0; x < width; ++x) {
        const Colour colour = surface.GetPixel(x, y);
        surface.SetPixel(x, y, kScanRed);
        ScanPixel(run, colour, x, y);
      }
    }
  }
}

}  // namespace daljice
