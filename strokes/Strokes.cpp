#include "strokes/Strokes.h"

#include <chrono>
#include <memory>

#include "strokes/Arcs.h"
#include "strokes/Arena.h"
#include "strokes/Clutter.h"
#include "strokes/Dashes.h"
#include "strokes/Ink.h"
#include "strokes/Joining.h"
#include "strokes/Junctions.h"
#include "strokes/Pieces.h"
#include "strokes/SideBySide.h"

namespace daljice {
namespace {

double MillisecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// The pieces of one half: each a hundred-odd bytes, from three runs up, so at most a few dozen
// bytes per pixel of ink.
std::size_t PiecesReserve(const InkMap& ink) {
  return (std::size_t{1} << 20) + 40 * static_cast<std::size_t>(ink.inkPixels);
}

// The strokes of a picture whose ink map `measure` gives.
template <typename MeasureInkMap>
StrokeResult FindStrokesOf(std::size_t pixels, const StrokeOptions& given, MeasureInkMap measure) {
  StrokeResult result;
  const auto start = std::chrono::steady_clock::now();
  // The ink map and, later, the joining: one byte a pixel, then a few hundred bytes a piece (at
  // most a few per pixel of ink) and a few words per 16 x 16 cell. Only what is written is taken.
  StrokeOptions options = given;
  if (pixels < kTwoThreadsFrom) options.threads = 1;
  Arena inkMemory((std::size_t{4} << 20) + 8 * pixels);
  TwoCores cores;
  const InkMap ink = measure(options.inkLevel, inkMemory.Resource(), cores, options.threads > 1);
  result.inkLevel = ink.level;
  result.inkPixels = ink.inkPixels;
  result.timings.ink = MillisecondsSince(start);

  const auto runsStart = std::chrono::steady_clock::now();
  Arena columnMemory(PiecesReserve(ink)), rowMemory(PiecesReserve(ink));
  std::pmr::vector<Piece> columns(columnMemory.Resource()), rows(rowMemory.Resource());
  // The halves share nothing but the ink map, which neither writes.
  cores.SideBySide(
      options.threads > 1 && ink.inkPixels > 0,
      [&] { columns = FindPieces(ink, Lanes::Columns, options, columnMemory.Resource()); },
      [&] { rows = FindPieces(ink, Lanes::Rows, options, rowMemory.Resource()); });
  result.timings.runs = MillisecondsSince(runsStart);

  const auto joinStart = std::chrono::steady_clock::now();
  // The letters' patches need the ink alone: found beside the joining.
  std::unique_ptr<LetterPatches> letters;
  std::vector<StrokeSegment> shortOnes;
  cores.SideBySide(
      options.threads > 1,
      [&] {
        result.segments = JoinPieces(columns, rows, ink, options, inkMemory.Resource(),
                                     options.dashedLinesShortPieces || options.arcs ? &shortOnes : nullptr);
      },
      [&] { letters = std::make_unique<LetterPatches>(ink, options); });
  DropLetters(result.segments, *letters, options);
  if (options.arcs) {
    std::vector<StrokeSegment> shortCurves = shortOnes;
    DropLetters(shortCurves, *letters, options);
    FindArcs(result.segments, shortCurves, ink, options, result.arcs, result.circles);
  }
  if (options.dashedLinesShortPieces) {
    AddShortPiecesOfDashedLines(result.segments, ink, options, cores);
    AddDashedLinesOfShortDashes(result.segments, shortOnes, ink, options);
  }
  if (options.meetAtJunctions) MeetAtJunctions(result.segments, ink);
  result.timings.joining = MillisecondsSince(joinStart);
  result.timings.total = MillisecondsSince(start);
  return result;
}

std::size_t PixelsOf(int width, int height) {
  return static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
}

}  // namespace

StrokeResult FindStrokes(const Picture& picture, const StrokeOptions& options) {
  return FindStrokesOf(PixelsOf(picture.Width(), picture.Height()), options,
                       [&](int level, std::pmr::memory_resource* memory, TwoCores& cores, bool twoThreads) {
                         return MeasureInk(picture, level, memory, cores, twoThreads);
                       });
}

StrokeResult FindStrokes(GreyPlane&& grey, const StrokeOptions& options) {
  return FindStrokesOf(PixelsOf(grey.width, grey.height), options,
                       [&](int level, std::pmr::memory_resource* memory, TwoCores& cores, bool twoThreads) {
                         return MeasureInk(std::move(grey), level, memory, cores, twoThreads);
                       });
}

}  // namespace daljice
