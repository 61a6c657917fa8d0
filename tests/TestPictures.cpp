/*
 * Draws small test pictures pixel by pixel and runs the recognition over a picture in memory. The
 * fixed pictures come from the two line helpers or from a loop over t. RunPicture lets the run
 * paint its own copy, then moves or copies the results out, because the window and tables end with
 * the call.
 */
#include "TestPictures.h"

#include "recognition/MemoryWindow.h"
#include "recognition/RecognitionRun.h"
#include "surface/Error.h"

namespace daljice::testing_pictures {

Picture Drawn(int width, int height, const std::function<bool(int, int)>& isBlack) {
  Picture picture(width, height, kWhite);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      if (isBlack(x, y)) picture.At(x, y) = kBlack;
    }
  }
  return picture;
}

// Both ends are included: 50..149 blackens 100 pixels, and first > last draws nothing.
void BlackRow(Picture& picture, int row, int first, int last) {
  for (int x = first; x <= last; ++x) picture.At(x, row) = kBlack;
}

void BlackColumn(Picture& picture, int column, int first, int last) {
  for (int y = first; y <= last; ++y) picture.At(column, y) = kBlack;
}

Picture SlopeOneHalf() {
  Picture p(200, 150);
  // Integer division rounds the half step up: t = 0, 1, 2, 3 gives rows 30, 31, 31, 32, and t =
  // 160 ends at (180, 110).
  for (int t = 0; t <= 160; ++t) p.At(20 + t, 30 + (t + 1) / 2) = kBlack;
  return p;
}

Picture Crossing() {
  Picture p(200, 200);
  BlackRow(p, 100, 50, 149);
  BlackColumn(p, 100, 50, 149);
  return p;
}

Picture RisingDiagonal() {
  Picture p(200, 200);
  for (int t = 0; t <= 99; ++t) p.At(30 + t, 149 - t) = kBlack;
  return p;
}

Picture RowWithGap(int secondStart) {
  Picture p(200, 120);
  BlackRow(p, 50, 20, 79);
  // A secondStart of 83 leaves columns 80..82 white; 80 or less closes the gap.
  BlackRow(p, 50, secondStart, 139);
  return p;
}

// A run to the last column; the lone pixel below it comes later in scan order, so the run's last
// pixel is a first point of pairs and gets its mark.
Picture RunToLastColumn() {
  Picture p(120, 60);
  BlackRow(p, 20, 60, 119);
  p.At(10, 50) = kBlack;
  return p;
}

Picture RunFromColumnZero() {
  Picture p(120, 60);
  BlackRow(p, 20, 0, 59);
  return p;
}

Picture WideWithFarColumn() {
  Picture p(3000, 40);
  BlackColumn(p, 2500, 5, 34);
  return p;
}

RunOutcome RunPicture(Picture picture, const SettingTexts& settings, const RunOptions& options) {
  MemoryWindow window(std::move(picture));
  for (const auto& [setting, text] : settings) window.Field(setting) = text;
  WorkingTables tables;
  RunOutcome outcome;
  try {
    RecognitionRun(window, tables, options);
  } catch (const Error& error) {
    // A stopped run still falls through to the copying below, so the outcome shows what it left
    // behind; other exception types reach the test.
    outcome.stopped = true;
    outcome.message = error.what();
  }
  outcome.caption = window.caption;
  outcome.coefficientLines = window.coefficientLines;
  outcome.segmentLines = window.segmentLines;
  outcome.points = tables.points.Count();
  outcome.pairs = tables.pairs.Count();
  outcome.picture = std::move(window.picture);
  return outcome;
}

}  // namespace daljice::testing_pictures
