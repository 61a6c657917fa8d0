#include "strokes/Strokes.h"

#include <chrono>
#include <thread>

#include "strokes/Clutter.h"
#include "strokes/Ink.h"
#include "strokes/Joining.h"
#include "strokes/Pieces.h"

namespace daljice {
namespace {

double MillisecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

StrokeResult FindStrokes(const Picture& picture, const StrokeOptions& options) {
  StrokeResult result;
  const auto start = std::chrono::steady_clock::now();
  const InkMap ink = MeasureInk(picture, options.inkLevel);
  result.inkLevel = ink.level;
  result.inkPixels = ink.inkPixels;
  result.timings.ink = MillisecondsSince(start);

  const auto runsStart = std::chrono::steady_clock::now();
  std::vector<Piece> rows;
  std::vector<Piece> pieces;
  if (options.threads > 1 && ink.inkPixels > 0) {
    // The halves share nothing but the ink map, which neither writes.
    std::thread other([&] { rows = FindPieces(ink, Lanes::Rows, options); });
    pieces = FindPieces(ink, Lanes::Columns, options);
    other.join();
  } else {
    pieces = FindPieces(ink, Lanes::Columns, options);
    rows = FindPieces(ink, Lanes::Rows, options);
  }
  pieces.insert(pieces.end(), rows.begin(), rows.end());
  result.timings.runs = MillisecondsSince(runsStart);

  const auto joinStart = std::chrono::steady_clock::now();
  result.segments = JoinPieces(pieces, ink, options);
  DropLetters(result.segments, ink, options);
  result.timings.joining = MillisecondsSince(joinStart);
  result.timings.total = MillisecondsSince(start);
  return result;
}

}  // namespace daljice
